// A stand-in recognition service for the hub's tests: answers on loopback at
// YALO_SERVICE_PORT like the service's sys routes. Each sys/details answer
// takes the next code from the file "codes" in the working folder (0 once it
// is empty); every start and every request is noted in "starts" and
// "requests" there. sys/exit answers and ends the program.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

void note(const QString &file, const QString &line)
{
    QFile out(file);
    if (out.open(QIODevice::Append))
        out.write(line.toUtf8() + '\n');
}

int nextCode()
{
    QFile file(QStringLiteral("codes"));
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    if (lines.isEmpty())
        return 0;
    const int code = lines.takeFirst().trimmed().toInt();
    file.resize(0);
    file.seek(0);
    for (const QByteArray &line : lines)
        file.write(line + '\n');
    return code;
}

void answer(QTcpSocket *socket)
{
    const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    const QByteArray path = head.split(' ').value(1);
    note(QStringLiteral("requests"), QString::fromLatin1(path));
    QByteArray body = "{\"code\":0}";
    if (path.startsWith("/yalo/sys/details"))
        body = "{\"code\":" + QByteArray::number(nextCode()) + "}";
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    if (path.startsWith("/yalo/sys/exit"))
        QObject::connect(socket, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = quint16(qEnvironmentVariableIntValue("YALO_SERVICE_PORT"));
    QTcpServer server;
    if (port == 0 || !server.listen(QHostAddress::LocalHost, port))
        return 1;
    note(QStringLiteral("starts"), QStringLiteral("%1 %2").arg(QCoreApplication::applicationPid()).arg(QDir::currentPath()));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return app.exec();
}
