#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "yalohttpthread.h"

// One window's questions for the progress of the automatic re-learning.
// Every answer with a body reaches all windows through btProgressReply, also
// the answers to other windows' questions (the AI page polls a batch or a
// model update); a window that asked again for each would multiply its
// questions with every answer. So a window keeps one question at most:
// scheduled or waiting for its answer, and none once stopped (the run has
// ended). A question left without a body (the service restarting, busy) is
// asked again, so that a window waiting for the run never waits for want of
// an answer.
class RelearnPoller : public QObject
{
public:
    explicit RelearnPoller(QObject *parent)
        : QObject(parent)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] { ask(); });
    }

    // Asks `client` once more after `pollMs`, unless a question is already
    // scheduled or unanswered: then that one's answer brings the next.
    void askLater(YaloHttpThread *client, int pollMs)
    {
        if (stopped || !client)
            return;
        asking = client;
        interval = pollMs;
        if (waitingFor != 0) {
            again = true;
            return;
        }
        if (!timer.isActive())
            timer.start(pollMs);
    }

    // The run has ended for this window: nothing more is asked.
    void stop()
    {
        stopped = true;
        again = false;
        timer.stop();
    }

private:
    void ask()
    {
        if (stopped || !asking)
            return;
        const quint64 request = asking->requestBatchLearnProgress();
        waitingFor = request;
        asking->whenAnswered(request, this, [this, request](const ServiceAnswer &answer) {
            if (waitingFor == request)
                waitingFor = 0;
            // A body also came through the broadcast, whose slot asks on;
            // when that slot ran first, its wish was kept for now.
            const bool noBody = !answer.reply.contains(QStringLiteral("code"));
            if (again || noBody) {
                again = false;
                askLater(asking, interval);
            }
        });
    }

    QTimer timer;
    QPointer<YaloHttpThread> asking;
    int interval = 2000;
    quint64 waitingFor = 0;   // the question without its answer yet; 0: none
    bool again = false;       // asked on while a question was unanswered
    bool stopped = false;
};
