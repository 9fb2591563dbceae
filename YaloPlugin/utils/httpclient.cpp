#include "httpclient.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "qreplytimeout.h"
#include "querytext.h"

Http::Http()
    : manager(new QNetworkAccessManager)
{
    connect(manager, &QNetworkAccessManager::finished, this, &Http::finishedSlot);
}

Http::~Http()
{
    disconnect(manager, nullptr, this, nullptr);
    pending.clear();
    delete manager;
}

QString Http::loggedUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void Http::track(QNetworkReply *reply, int timeout, Callback callback, Errorback errorback)
{
    pending.insert(reply, Handlers{std::move(callback), std::move(errorback), QByteArray(), false});
    new QReplyTimeout(reply, timeout);
    if (maxReplyBytes <= 0)
        return;
    // The body is taken as it arrives, so that no more than the limit is
    // ever held; a length announced beyond it ends the reply at once.
    reply->setReadBufferSize(qMin<qint64>(maxReplyBytes, 1 << 20));
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxReplyBytes && pending.contains(reply)) {
            pending[reply].tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QIODevice::readyRead, this, [this, reply] { readLimited(reply); });
}

void Http::readLimited(QNetworkReply *reply)
{
    auto found = pending.find(reply);
    if (found == pending.end() || found->tooLarge)
        return;
    const QByteArray part = reply->read(maxReplyBytes + 1 - found->body.size());
    found->body += part;
    if (found->body.size() > maxReplyBytes) {
        found->tooLarge = true;
        found->body.clear();
        reply->abort();
    }
}

void Http::get(const QString &url, Callback callback, Errorback errorback)
{
    const QUrl address(url);
    qDebug() << loggedUrl(address);
    QNetworkReply *reply = manager->get(QNetworkRequest(address));
    track(reply, getTimeout, std::move(callback), std::move(errorback));
}

void Http::post(const QString &url, const QVector<QString> &params, Callback callback, Errorback errorback)
{
    const QUrl address(url);
    qDebug() << loggedUrl(address);
    QueryItems query;
    for (const QString &param : params) {
        const QStringList parts = param.split(QLatin1Char('|'));
        query << qMakePair(parts.value(0), parts.value(1));
    }
    // Fully encoded: "+" is "%2B" (a form reads "+" as a space), a space is
    // "%20", non-ASCII is percent-encoded UTF-8.
    const QByteArray body = queryText(query).toLatin1();
    // The values may be passwords or tokens: only the size is logged.
    qDebug() << "form body of" << body.size() << "bytes";
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager->post(request, body);
    track(reply, postTimeout, std::move(callback), std::move(errorback));
}

void Http::postJson(const QString &url, const QVector<QString> &body, Callback callback, Errorback errorback)
{
    const QUrl address(url);
    qDebug() << loggedUrl(address);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = manager->post(request, body.value(0).toUtf8());
    track(reply, postJsonTimeout, std::move(callback), std::move(errorback));
}

void Http::finishedSlot(QNetworkReply *reply)
{
    if (maxReplyBytes > 0 && reply->error() == QNetworkReply::NoError)
        readLimited(reply);
    const Handlers handlers = pending.take(reply);
    reply->deleteLater();
    // A callback may delete this object.
    QPointer<Http> self(this);

    if (handlers.tooLarge) {
        qWarning() << "reply of" << loggedUrl(reply->url()) << "refused: larger than" << maxReplyBytes << "bytes";
        emit replyTooLarge();
        if (self && handlers.errorback)
            handlers.errorback();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        QString text = reply->errorString();
        text.replace(reply->url().toString(), loggedUrl(reply->url()));
        qDebug() << text;
        if (handlers.errorback)
            handlers.errorback();
        if (self)
            emit requestError();
        return;
    }

    qDebug() << "http get statusCode:" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString text = QString::fromUtf8(maxReplyBytes > 0 ? handlers.body : reply->readAll());
    if (handlers.callback)
        handlers.callback(text);
}
