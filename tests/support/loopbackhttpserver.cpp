#include "loopbackhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    qRegisterMetaType<LoopbackHttpRequest>("LoopbackHttpRequest");
    listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QByteArray &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromUtf8(pathAndQuery)));
}

void LoopbackHttpServer::setReply(const QByteArray &path, int status, const QByteArray &body,
                                  const QByteArray &contentType)
{
    Script script;
    script.status = status;
    script.body = body;
    script.headers.append({"Content-Type", contentType});
    scripts.insert(path, script);
}

void LoopbackHttpServer::setReplyHeaders(const QByteArray &path,
                                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    scripts[path].headers = headers;
}

void LoopbackHttpServer::setRedirect(const QByteArray &path, const QByteArray &location, int status)
{
    Script script;
    script.status = status;
    script.headers.append({"Location", location});
    scripts.insert(path, script);
}

void LoopbackHttpServer::setDelayedReply(const QByteArray &path, int delayMs, int status, const QByteArray &body,
                                         const QByteArray &contentType)
{
    setReply(path, status, body, contentType);
    scripts[path].delayMs = delayMs;
}

void LoopbackHttpServer::setSilent(const QByteArray &path)
{
    Script script;
    script.kind = Kind::Silent;
    scripts.insert(path, script);
}

void LoopbackHttpServer::setUnsizedReply(const QByteArray &path, const QByteArray &body)
{
    Script script;
    script.kind = Kind::Unsized;
    script.body = body;
    scripts.insert(path, script);
}

void LoopbackHttpServer::setStalledReply(const QByteArray &path, qint64 declaredSize, const QByteArray &sent)
{
    Script script;
    script.kind = Kind::Stalled;
    script.body = sent;
    script.declaredSize = declaredSize;
    scripts.insert(path, script);
}

void LoopbackHttpServer::sendMore(const QByteArray &path, const QByteArray &data)
{
    for (const QPointer<QTcpSocket> &socket : stalled.value(path)) {
        if (socket)
            socket->write(data);
    }
}

void LoopbackHttpServer::closeStalled(const QByteArray &path)
{
    for (const QPointer<QTcpSocket> &socket : stalled.take(path)) {
        if (socket)
            socket->disconnectFromHost();
    }
}

int LoopbackHttpServer::requestCount(const QByteArray &path) const
{
    int count = 0;
    for (const LoopbackHttpRequest &request : received)
        count += request.path == path ? 1 : 0;
    return count;
}

quint16 LoopbackHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(socketDescriptor);
    buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        buffers.remove(socket);
        socket->deleteLater();
    });
}

// Takes every complete request out of the connection's buffer; a client may
// send several on one kept-alive connection.
void LoopbackHttpServer::readRequests(QTcpSocket *socket)
{
    QByteArray &buffer = buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        LoopbackHttpRequest request;
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        const QByteArray target = start.value(1);
        const int question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        received.append(request);
        emit requestReceived(request);
        answer(socket, request);
        if (!buffers.contains(socket))
            return;
    }
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const LoopbackHttpRequest &request)
{
    Script script;
    if (scripts.contains(request.path)) {
        script = scripts.value(request.path);
    } else {
        script.status = 404;
        script.body = "not found";
    }
    if (script.kind == Kind::Silent)
        return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(script.status) + ' ' + reasonPhrase(script.status) + "\r\n";
    for (const auto &header : script.headers)
        head += header.first + ": " + header.second + "\r\n";
    switch (script.kind) {
    case Kind::Normal:
        head += "Content-Length: " + QByteArray::number(script.body.size()) + "\r\n\r\n";
        if (script.delayMs > 0) {
            const QPointer<QTcpSocket> later(socket);
            QTimer::singleShot(script.delayMs, this, [later, bytes = head + script.body] {
                if (later)
                    later->write(bytes);
            });
        } else {
            socket->write(head + script.body);
        }
        break;
    case Kind::Unsized:
        head += "Connection: close\r\n\r\n";
        socket->write(head + script.body);
        socket->disconnectFromHost();
        break;
    case Kind::Stalled:
        if (script.declaredSize >= 0)
            head += "Content-Length: " + QByteArray::number(script.declaredSize) + "\r\n\r\n";
        else
            head += "Connection: close\r\n\r\n";
        socket->write(head + script.body);
        stalled[request.path].append(socket);
        break;
    case Kind::Silent:
        break;
    }
}
