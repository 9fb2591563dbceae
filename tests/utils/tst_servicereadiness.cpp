#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include "servicereadiness.h"


namespace {

QList<int> repeat(int code, int times)
{
    QList<int> codes;
    for (int i = 0; i < times; ++i)
        codes << code;
    return codes;
}

} // namespace

// The readiness loop: scripted answers to sys/details, one per ask.
class TstServiceReadiness : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void countersLastAcrossStarts();
    void missingAnswers_data();
    void missingAnswers();
    void asksOnAfterFailure();
    void followUpRequests_data();
    void followUpRequests();

private:
    // Feeds the first code, then one more at each askAgain; returns the
    // outcome ("ready", "failed" or "waiting") and the number of asks.
    static QString run(ServiceReadiness &readiness, QList<int> codes, int *asks);
};

QString TstServiceReadiness::run(ServiceReadiness &readiness, QList<int> codes, int *asks)
{
    QSignalSpy ready(&readiness, &ServiceReadiness::ready);
    QSignalSpy failed(&readiness, &ServiceReadiness::failed);
    QSignalSpy again(&readiness, &ServiceReadiness::askAgain);
    // The questions asked up to the outcome; the asking may go on after it.
    int asksAtOutcome = -1;
    const auto outcome = [&] {
        if (asksAtOutcome < 0)
            asksAtOutcome = again.size();
    };
    auto readyNoted = QObject::connect(&readiness, &ServiceReadiness::ready, &readiness, outcome);
    auto failedNoted = QObject::connect(&readiness, &ServiceReadiness::failed, &readiness, outcome);
    auto feed = QObject::connect(&readiness, &ServiceReadiness::askAgain, &readiness, [&] {
        if (!codes.isEmpty())
            readiness.handleReply(codes.takeFirst());
    });
    readiness.handleReply(codes.takeFirst());
    QDeadlineTimer deadline(20000);
    while (ready.isEmpty() && failed.isEmpty() && !codes.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // An armed retry with nothing left to answer: the loop is still waiting.
    QObject::disconnect(feed);
    QObject::disconnect(readyNoted);
    QObject::disconnect(failedNoted);
    *asks = asksAtOutcome >= 0 ? asksAtOutcome : again.size();
    readiness.cancelRetry();
    if (!ready.isEmpty())
        return QStringLiteral("ready");
    return failed.isEmpty() ? QStringLiteral("waiting") : QStringLiteral("failed");
}

void TstServiceReadiness::sequences_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("asks");

    QTest::newRow("ready at once") << QList<int>{0} << "ready" << 0;
    QTest::newRow("ten 1001 then ready") << repeat(1001, 10) + QList<int>{0} << "ready" << 10;
    QTest::newRow("eleventh 1001 fails") << repeat(1001, 11) << "failed" << 10;
    QTest::newRow("300 1008 then ready") << repeat(1008, 300) + QList<int>{0} << "ready" << 300;
    QTest::newRow("301st 1008 fails") << repeat(1008, 301) << "failed" << 300;
    QTest::newRow("counted apart: ten 1001 and ten 1008") << repeat(1001, 10) + repeat(1008, 10) + QList<int>{0}
                                                         << "ready" << 20;
    QTest::newRow("any other code is ready") << QList<int>{1001, 500} << "ready" << 1;
}

void TstServiceReadiness::sequences()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, outcome);
    QFETCH(int, asks);
    ServiceReadiness readiness;
    readiness.setRetryInterval(0);
    int asked = 0;
    QCOMPARE(run(readiness, codes, &asked), outcome);
    QCOMPARE(asked, asks);
}

void TstServiceReadiness::countersLastAcrossStarts()
{
    ServiceReadiness readiness;
    readiness.setRetryInterval(0);
    int asks = 0;
    QCOMPARE(run(readiness, repeat(1001, 6) + QList<int>{0}, &asks), QStringLiteral("ready"));
    QCOMPARE(readiness.startingCount(), 6);
    // The service restarts: its answers add to the same count.
    QCOMPARE(run(readiness, repeat(1001, 5), &asks), QStringLiteral("failed"));
    QCOMPARE(readiness.startingCount(), 0);
    // After a failure the count starts again; the 1008 count was never touched.
    QCOMPARE(run(readiness, repeat(1008, 3) + QList<int>{0}, &asks), QStringLiteral("ready"));
    QCOMPARE(readiness.loadingCount(), 3);
}

void TstServiceReadiness::missingAnswers_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("starting");
    QTest::addColumn<int>("asks");
    QTest::newRow("service not listening yet: asked again") << true << 1 << 1 << 1;
    QTest::newRow("never listening: failure reported, asked again") << true << 11 << 0 << 11;
    QTest::newRow("failures before any question are not counted") << false << 3 << 0 << 0;
}

void TstServiceReadiness::missingAnswers()
{
    QFETCH(bool, asked);
    QFETCH(int, failures);
    QFETCH(int, starting);
    QFETCH(int, asks);
    ServiceReadiness readiness;
    readiness.setRetryInterval(0);
    QSignalSpy again(&readiness, &ServiceReadiness::askAgain);
    QSignalSpy failed(&readiness, &ServiceReadiness::failed);
    int left = failures;
    // Each question finds no service; the client reports the failed request.
    connect(&readiness, &ServiceReadiness::askAgain, &readiness, [&] {
        if (left-- > 0)
            readiness.connectError(false);
    });
    if (asked)
        readiness.asked();
    if (left-- > 0)
        readiness.connectError(false);
    QTRY_COMPARE(again.size(), asks);
    readiness.cancelRetry();
    QCOMPARE(readiness.startingCount(), starting);
    QCOMPARE(failed.size(), failures == 11 ? 1 : 0);
    // After the failure the question goes on: a request that finds no
    // service still counts, and the failure is not reported again.
    if (!failed.isEmpty()) {
        readiness.connectError(false);
        QCOMPARE(readiness.startingCount(), 1);
        QCOMPARE(failed.size(), 1);
        readiness.cancelRetry();
    }
}

// A service whose port was taken at its start ends and is started again by
// the front end, later than eleven questions: the asking goes on after the
// failure is reported, reports it once until the service is ready, and the
// service that comes at last is taken as ready.
void TstServiceReadiness::asksOnAfterFailure()
{
    ServiceReadiness readiness;
    readiness.setRetryInterval(0);
    int asks = 0;
    QCOMPARE(run(readiness, repeat(1001, 11), &asks), QStringLiteral("failed"));
    QCOMPARE(asks, 10);
    // Every answer after the failure is followed by another question.
    QCOMPARE(run(readiness, repeat(1001, 25) + repeat(1008, 3) + QList<int>{0}, &asks), QStringLiteral("ready"));
    QCOMPARE(asks, 28);
    QVERIFY(!readiness.isWaiting());
    // A later start that fails again is reported again.
    readiness.asked();
    QCOMPARE(run(readiness, repeat(1001, 11), &asks), QStringLiteral("failed"));
}

void TstServiceReadiness::followUpRequests_data()
{
    QTest::addColumn<QString>("lanSync");
    QTest::addColumn<QString>("scaleType");
    QTest::addColumn<QString>("scaleUnit");
    QTest::addColumn<bool>("syncRequested");
    QTest::addColumn<QString>("scaleOpen");
    QTest::newRow("nothing set") << "" << "" << "" << false << "kg";
    QTest::newRow("sync off") << "0" << "1" << "0" << false << "kg";
    QTest::newRow("sync on") << "1" << "0" << "1" << true << "kg";
    QTest::newRow("half-kilo scale") << "" << "2" << "1" << false << "500g";
}

void TstServiceReadiness::followUpRequests()
{
    QFETCH(QString, lanSync);
    QFETCH(QString, scaleType);
    QFETCH(QString, scaleUnit);
    QFETCH(bool, syncRequested);
    QFETCH(QString, scaleOpen);
    const ServiceReadiness::FollowUp followUp = ServiceReadiness::followUp(lanSync, scaleType, scaleUnit);
    QCOMPARE(followUp.syncOnLearn, syncRequested);
    QCOMPARE(followUp.scaleOpenUnit, scaleOpen);
}

QTEST_GUILESS_MAIN(TstServiceReadiness)
#include "tst_servicereadiness.moc"
