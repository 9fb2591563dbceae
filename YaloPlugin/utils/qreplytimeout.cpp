#include "qreplytimeout.h"

#include <QNetworkReply>
#include <QTimer>

QReplyTimeout::QReplyTimeout(QNetworkReply *reply, int timeout)
    : QObject(reply)
{
    if (reply && reply->isRunning())
        QTimer::singleShot(timeout, this, &QReplyTimeout::onTimeout);
}

void QReplyTimeout::onTimeout()
{
    auto *reply = qobject_cast<QNetworkReply *>(parent());
    if (reply && reply->isRunning()) {
        // Finishes the reply with OperationCanceledError.
        reply->abort();
        reply->deleteLater();
    }
}
