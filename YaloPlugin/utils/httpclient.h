#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// One-off HTTP requests whose answer goes to a callback: the reply body as
// UTF-8 text on success, the error callback on any failure or time-out. Each
// request keeps the callbacks it was sent with, so replies of requests in
// flight together never reach each other's handlers.
class Http : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(QString)>;
    using Errorback = std::function<void()>;

    // Reply time-outs in milliseconds.
    static constexpr int getTimeout = 2000;
    static constexpr int postTimeout = 60000;
    static constexpr int postJsonTimeout = 5000;

    Http();
    // Abandons requests still outstanding: neither of their callbacks runs.
    ~Http() override;

    void get(const QString &url, Callback callback, Errorback errorback);
    // Each parameter is "key|value"; sent as an URL-encoded form.
    void post(const QString &url, const QVector<QString> &params, Callback callback, Errorback errorback);
    // The first item of `body` is the JSON text.
    void postJson(const QString &url, const QVector<QString> &body, Callback callback, Errorback errorback);

    // Largest reply body taken, in bytes (0: no limit). A reply that
    // announces or sends more is read no further and aborted: replyTooLarge,
    // then its error callback.
    void setMaxReplyBytes(qint64 bytes) { maxReplyBytes = bytes; }

    // Address as logged: no query or user info, which may carry tokens.
    static QString loggedUrl(const QUrl &url);

signals:
    void requestError();
    // Just before the error callback of a reply over the limit.
    void replyTooLarge();

public slots:
    void finishedSlot(QNetworkReply *reply);

private:
    struct Handlers
    {
        Callback callback;
        Errorback errorback;
        QByteArray body;          // read so far, when the size is limited
        bool tooLarge = false;
    };
    void track(QNetworkReply *reply, int timeout, Callback callback, Errorback errorback);
    void readLimited(QNetworkReply *reply);

    QNetworkAccessManager *manager;
    QHash<QNetworkReply *, Handlers> pending;
    qint64 maxReplyBytes = 0;
};
