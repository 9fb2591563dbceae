#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The main window's question for the program's upgrade information, asked
// again while the service answers without a version: after 1 minute five
// times, then every 5 minutes five times, then every 30 minutes, until an
// answer with a version ends it. Answers are told apart by kind only, so any
// window's question may bring an empty one: one question waits at a time,
// however many arrive. YALO_UPGRADE_RETRY_MS (read once) replaces every
// interval, for tests. GUI thread only.
class UpgradeInfoRetry : public QObject
{
    Q_OBJECT
public:
    struct Intervals
    {
        int shortMs = 60000;     // questions 1 to 5
        int mediumMs = 300000;   // questions 6 to 10
        int longMs = 1800000;    // from the eleventh on
    };

    explicit UpgradeInfoRetry(QObject *parent = nullptr);

    void setIntervals(const Intervals &intervals) { times = intervals; }

    // Takes an upgrade answer (YaloHttpThread::upgradeInfoReply). True for
    // the first answer with a version, which the window offers; answers
    // about the model and answers after that one are not the window's.
    bool answered(const QString &version);

    // A question is waiting to be asked.
    bool isWaiting() const { return timer.isActive(); }
    // Questions scheduled so far; -1 once a version came.
    int retries() const { return count; }

private:
    QTimer timer;
    int count = 0;
    Intervals times;
};
