#include "upgradeinforetry.h"

#include "yalohttpthread.h"

namespace {

// Every retry after this many ms instead (YALO_UPGRADE_RETRY_MS, read once;
// tests); 0: the intervals as set.
int retryOverrideMs()
{
    static const int ms = qMax(0, qEnvironmentVariableIntValue("YALO_UPGRADE_RETRY_MS"));
    return ms;
}

} // namespace

UpgradeInfoRetry::UpgradeInfoRetry(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [] {
        if (YaloHttpThread *client = YaloHttpThread::current())
            client->requestUpgradeInfo(false);
    });
}

bool UpgradeInfoRetry::answered(const QString &version)
{
    YaloHttpThread *client = YaloHttpThread::current();
    // The settings window's question about the model is not the program's.
    if (count == -1 || (client && client->upgradeInfoReplyForModel()))
        return false;
    if (version.isEmpty()) {
        if (!timer.isActive()) {
            ++count;
            const int overrideMs = retryOverrideMs();
            timer.start(overrideMs > 0 ? overrideMs
                        : count <= 5   ? times.shortMs
                        : count <= 10  ? times.mediumMs
                                       : times.longMs);
        }
        return false;
    }
    count = -1;
    timer.stop();
    return true;
}
