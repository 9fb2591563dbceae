#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "yalohttpthread.h"

// Asks `client` for the progress of the automatic re-learning; every answer
// with a body reaches the windows through btProgressReply, which ask on. A
// question left without one (the service restarting, busy) is asked again
// after `pollMs` on `context` while `wanted` holds, so that a window waiting
// for the run never waits for want of an answer.
inline void askRelearnProgress(YaloHttpThread *client, QObject *context, int pollMs, std::function<bool()> wanted)
{
    if (!client || !wanted())
        return;
    const QPointer<YaloHttpThread> asked(client);
    const quint64 request = client->requestBatchLearnProgress();
    client->whenAnswered(request, context, [asked, context, pollMs, wanted](const ServiceAnswer &answer) {
        if (answer.reply.contains(QStringLiteral("code")))
            return;
        QTimer::singleShot(pollMs, context, [asked, context, pollMs, wanted] {
            askRelearnProgress(asked, context, pollMs, wanted);
        });
    });
}
