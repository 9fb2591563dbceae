#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// One request as the loopback server received it.
struct LoopbackHttpRequest
{
    QByteArray method;
    QByteArray path;                          // without the query
    QByteArray query;                         // after "?", still encoded
    QMap<QByteArray, QByteArray> headers;     // names in lower case
    QByteArray body;
};

// A small HTTP/1.1 server on 127.0.0.1 with scripted replies per path, for
// tests of HTTP clients: plain replies, redirects, replies without a length,
// replies that stop half way, and silence. Listens on a free port chosen by
// the system; unknown paths answer 404.
class LoopbackHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);

    quint16 port() const { return serverPort(); }
    QUrl url(const QByteArray &pathAndQuery) const;

    void setReply(const QByteArray &path, int status, const QByteArray &body,
                  const QByteArray &contentType = "text/plain; charset=utf-8");
    // A reply with extra headers (name, value), sent as given.
    void setReplyHeaders(const QByteArray &path, const QList<QPair<QByteArray, QByteArray>> &headers);
    void setRedirect(const QByteArray &path, const QByteArray &location, int status = 302);
    // The reply, sent `delayMs` after the request came in (a service that
    // answers when its work is done); nothing is sent before.
    void setDelayedReply(const QByteArray &path, int delayMs, int status, const QByteArray &body,
                         const QByteArray &contentType = "application/json");
    // The request is read and never answered; the connection stays open.
    void setSilent(const QByteArray &path);
    // The body without a Content-Length, ended by closing the connection.
    void setUnsizedReply(const QByteArray &path, const QByteArray &body);
    // Announces `declaredSize` bytes (no length when negative), sends `sent`
    // and then nothing more until sendMore or closeStalled.
    void setStalledReply(const QByteArray &path, qint64 declaredSize, const QByteArray &sent);
    // More body bytes on the open stalled connections of `path`.
    void sendMore(const QByteArray &path, const QByteArray &data);
    // Closes the stalled connections of `path` (ends a body without length).
    void closeStalled(const QByteArray &path);

    QList<LoopbackHttpRequest> requests() const { return received; }
    int requestCount(const QByteArray &path) const;

    // A port on 127.0.0.1 where nothing listens (taken free, then released).
    static quint16 closedPort();

signals:
    void requestReceived(const LoopbackHttpRequest &request);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    enum class Kind { Normal, Silent, Unsized, Stalled };
    struct Script
    {
        Kind kind = Kind::Normal;
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 declaredSize = 0;
        int delayMs = 0;
    };

    void readRequests(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const LoopbackHttpRequest &request);

    QHash<QByteArray, Script> scripts;
    QHash<QTcpSocket *, QByteArray> buffers;
    QList<LoopbackHttpRequest> received;
    QHash<QByteArray, QList<QPointer<QTcpSocket>>> stalled;
};
