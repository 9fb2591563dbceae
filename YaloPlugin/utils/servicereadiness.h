#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariant>

// One request of the service client, named by its slot, with its argument.
struct ServiceCall
{
    QByteArray method;
    QVariant argument;   // invalid when the request takes none

    bool operator==(const ServiceCall &other) const
    {
        return method == other.method && argument == other.argument;
    }
};

// Whether the recognition service has finished initialising. It counts the
// service's not-ready answers to sys/details (1001 and 1008, each on its own,
// for the whole run and across restarts of the service), asks again after
// the retry interval, gives up after the 11th 1001 or the 301st 1008, and
// says when the service is ready.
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

    // The question went out; from now until the service is ready or given
    // up on, a question that finds no service counts as "starting".
    void asked() { waiting = true; }
    bool isWaiting() const { return waiting; }
    // One answer of sys/details.
    void handleReply(int code);
    // A pending retry is dropped (shut-down).
    void cancelRetry() { retry.stop(); }

    // The requests sent once the service is ready, in order. lanSync is
    // ai_set `lan_sycn`; scaleType and scaleUnit are weight_set `scale_type`
    // and `scale_unit`.
    static QList<ServiceCall> followUpRequests(const QString &lanSync, const QString &scaleType,
                                               const QString &scaleUnit);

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
    int starting = 0;
    int loading = 0;
    bool waiting = false;
};
