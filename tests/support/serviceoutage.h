#pragma once

// The stand-in service as a clerk meets it when it fails: "silent" (the
// process stopped with SIGSTOP: connections are taken, nothing is answered;
// the client's time-out is made short), "ended" (killed), "restarted" (a new
// process that remembers no recognition of the old one); "running" leaves it
// as it is. Header-only.

#include <QProcess>
#include <QString>
#include <signal.h>

#include "servicefixture.h"
#include "stoppedprocess.h"
#include "yalohttpthread.h"

inline bool setServiceState(ServiceFixture &service, YaloHttpThread &client, const QString &state)
{
    QProcess &process = service.process().process();
    if (state == QLatin1String("silent")) {
        client.setRequestTimeout(800);
        return Stopped::stopAndWait(process.processId());
    }
    if (state == QLatin1String("ended")) {
        process.kill();
        return process.waitForFinished(10000);
    }
    if (state == QLatin1String("restarted")) {
        if (!service.process().stop() || !service.start())
            return false;
        client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    }
    return true;
}

// Running again, whatever the state: a stopped process goes on, an ended one
// starts anew (on another port, which the client is pointed at when given).
inline bool resumeService(ServiceFixture &service, YaloHttpThread *client = nullptr, int timeoutMs = 10000)
{
    QProcess &process = service.process().process();
    if (process.state() == QProcess::Running) {
        kill(pid_t(process.processId()), SIGCONT);
    } else if (!service.start()) {
        return false;
    }
    if (client) {
        client->setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
        client->setRequestTimeout(timeoutMs);
    }
    return true;
}
