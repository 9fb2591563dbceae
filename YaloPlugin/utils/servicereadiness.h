#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Whether the recognition service has finished initialising. It counts the
// service's not-ready answers to sys/details (1001 and 1008, each on its own,
// for the whole run and across restarts of the service), asks again after
// the retry interval and says when the service is ready. The 11th 1001 or
// the 301st 1008 reports a failure, once until the service is ready, but
// the asking goes on: a service that could not bind its port at first is
// started again by the front end and may still come.
class ServiceReadiness : public QObject
{
    Q_OBJECT
public:
    static constexpr int notReadyStarting = 1001;
    static constexpr int notReadyLoading = 1008;
    static constexpr int startingLimit = 10;    // 1001 answers tolerated
    static constexpr int loadingLimit = 300;    // 1008 answers tolerated

    explicit ServiceReadiness(QObject *parent = nullptr);

    void setRetryInterval(int ms) { retry.setInterval(ms); }
    int startingCount() const { return starting; }
    int loadingCount() const { return loading; }

    // The question went out; from now until the service is ready, a
    // question that finds no service counts as "starting".
    void asked() { waiting = true; }
    bool isWaiting() const { return waiting; }
    // One answer of sys/details.
    void handleReply(int code);
    // A pending retry is dropped (shut-down).
    void cancelRetry() { retry.stop(); }

    // What the requests sent once the service is ready depend on. They are,
    // in order: version, camera list, crop area, upgrade info (false), batch
    // learning progress, sync on learn (1) when `syncOnLearn`, and scale open
    // with `scaleOpenUnit`.
    struct FollowUp
    {
        bool syncOnLearn = false;
        QString scaleOpenUnit;   // "kg" or "500g"
    };
    // lanSync is ai_set `lan_sycn`; scaleType and scaleUnit are weight_set
    // `scale_type` and `scale_unit`.
    static FollowUp followUp(const QString &lanSync, const QString &scaleType, const QString &scaleUnit);

public slots:
    // A request of the service client failed (the client's flag is the
    // success value, so always false). While waiting, a service that is not
    // listening yet is asked again like one that is still starting, instead
    // of never being asked again.
    void connectError(bool success);

signals:
    void askAgain();   // the retry interval is over: ask sys/details again
    void ready();
    void failed();

private:
    QTimer retry;
    void reportFailure();

    int starting = 0;
    int loading = 0;
    bool waiting = false;
    bool failureReported = false;   // since the last time the service was ready
};
