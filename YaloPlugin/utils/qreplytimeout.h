#pragma once

#include <QObject>

class QNetworkReply;

// Aborts a reply that is still running after the given time. A child of the
// reply, so a reply that finishes earlier takes its time-out with it.
class QReplyTimeout : public QObject
{
    Q_OBJECT
public:
    QReplyTimeout(QNetworkReply *reply, int timeout);

private slots:
    void onTimeout();
};
