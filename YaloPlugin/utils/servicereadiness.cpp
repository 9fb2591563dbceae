/*
 * Decides from the codes of sys/details answers whether the service is ready. handleReply counts
 * the two not-ready codes and restarts a one-shot timer whose timeout emits askAgain; any other
 * code emits ready. connectError feeds a failed request in as a starting answer, but only after
 * asked() has set waiting.
 */
#include "servicereadiness.h"

ServiceReadiness::ServiceReadiness(QObject *parent)
    : QObject(parent)
{
    retry.setSingleShot(true);
    retry.setTimerType(Qt::PreciseTimer);
    retry.setInterval(1000);
    connect(&retry, &QTimer::timeout, this, &ServiceReadiness::askAgain);
}

void ServiceReadiness::handleReply(int code)
{
    // Any other code, success or another error, counts as ready and allows one new failure report.
    if (code != notReadyStarting && code != notReadyLoading) {
        waiting = false;
        failureReported = false;
        emit ready();
        return;
    }
    if (code == notReadyStarting)
        ++starting;
    else
        ++loading;

    // The counter restarts at zero, so a failure is raised again only after the limit is passed
    // anew.
    if (starting > startingLimit) {
        starting = 0;
        reportFailure();
    } else if (loading > loadingLimit) {
        loading = 0;
        reportFailure();
    }
    retry.start();
}

void ServiceReadiness::reportFailure()
{
    if (failureReported)
        return;
    failureReported = true;
    emit failed();
}

void ServiceReadiness::connectError(bool success)
{
    Q_UNUSED(success)
    if (waiting)
        handleReply(notReadyStarting);
}

ServiceReadiness::FollowUp ServiceReadiness::followUp(const QString &lanSync, const QString &scaleType,
                                                      const QString &scaleUnit)
{
    FollowUp followUp;
    followUp.syncOnLearn = !lanSync.isEmpty() && lanSync.toInt() == 1;
    const bool halfKilo = scaleType.toInt() != 0 && scaleUnit.toInt() != 0;
    followUp.scaleOpenUnit = halfKilo ? QStringLiteral("500g") : QStringLiteral("kg");
    return followUp;
}
