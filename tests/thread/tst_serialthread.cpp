/*
 * Tests the SerialThread scale reader against simulated scales on pty pairs that are created under
 * a temporary ports directory. initTestCase points ComPortResolver at that directory, so names
 * such as COM5 resolve there, and cleanupTestCase resets it. Each test creates a PtyPair, has a
 * ScaleSimulator repeat a frame on the far side, starts the thread, and reads the results through
 * SerialThreadProbe, whose fields fill in through queued signals while QTRY_* spins the event
 * loop. Tests that start the thread end it with stopReader, and auto-connect tests wait for the
 * global thread pool, where the search runs.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "comportresolver.h"
#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "serialthread.h"
#include "serialthreadprobe.h"

namespace {

// Clearing the run flag ends the reading loop, and the wait joins the thread within 10 s; a failed
// wait fails the calling test.
void stopReader(SerialThread &thread)
{
    thread.setRunRet(0);
    QVERIFY(thread.wait(10000));
}

} // namespace

// The scale reading thread against a simulated scale on a socat pty pair.
class TstSerialThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void getSerialType_data();
    void getSerialType();
    void failureCount_data();
    void failureCount();
    void weightSplit_data();
    void weightSplit();
    void firstResult_data();
    void firstResult();
    void stopThenRestartEndsAtOnce();
    void stopWhileOpeningEnds();
    void tareAndZeroReachScale();
    void mirrorReachesFarEnd();
    void autoConnectFindsScaleOnCom3();
    void autoConnectReportsNothingFound();
    void searchEndsBeforeReaderGoes_data();
    void searchEndsBeforeReaderGoes();

private:
    QTemporaryDir ports;
};

void TstSerialThread::initTestCase()
{
    QVERIFY(ports.isValid());
    // Must happen before any SerialThread resolves a port name.
    ComPortResolver::setPortsDirectory(ports.path());
    // A plain file named COM1 keeps this machine's own /dev/ttyS0 out of the search.
    QFile blocker(ports.filePath(QStringLiteral("COM1")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

void TstSerialThread::cleanupTestCase()
{
    ComPortResolver::setPortsDirectory(QString());
}

void TstSerialThread::getSerialType_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    // An empty name falls back to the configured name, and an empty configured name counts as DJ,
    // which gives type 3.
    QTest::newRow("empty name is the configured one, empty configured is DJ") << "" << "" << 3;
    QTest::newRow("ZKYT") << "DJ" << "ZKYT" << 6;
    QTest::newRow("YT") << "DJ" << "YT" << 5;
    QTest::newRow("LF") << "DJ" << "LF" << 4;
    QTest::newRow("DH") << "DJ" << "DH" << 2;
    QTest::newRow("WD") << "DJ" << "WD" << 7;
    // Names are matched exactly, so lowercase "zkyt" matches nothing and gives −1.
    QTest::newRow("lower case is looked up in the list") << "DJ" << "zkyt" << -1;
    QTest::newRow("numbered list entry") << "DJ" << SerialThread::scaleTypeList(0).value(8) << 8;
}

void TstSerialThread::getSerialType()
{
    QFETCH(QString, configured);
    QFETCH(QString, name);
    QFETCH(int, type);
    SerialThread thread(configured, QStringLiteral("COM2"), 9600);
    QCOMPARE(thread.getSerialType(name), type);
}

void TstSerialThread::failureCount_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("notices");
    // failed() returns true on the 102nd failure in a row and then counts again from zero: 203 =
    // 102 + 101 gives one notice, and 204 reaches 102 a second time.
    QTest::newRow("101 in a row: nothing") << 101 << 0;
    QTest::newRow("the 102nd") << 102 << 1;
    QTest::newRow("counting starts again") << 203 << 1;
    QTest::newRow("and again after 102 more") << 204 << 2;
}

// One failure and then a success come first, so each row starts from a cleared count.
void TstSerialThread::failureCount()
{
    QFETCH(int, failures);
    QFETCH(int, notices);
    ReadFailureCounter counter;
    counter.failed();
    counter.succeeded();   // a good reading clears the count
    int due = 0;
    for (int i = 0; i < failures; ++i)
        due += counter.failed() ? 1 : 0;
    QCOMPARE(due, notices);
}

void TstSerialThread::weightSplit_data()
{
    QTest::addColumn<double>("recWeightGrams");
    QTest::addColumn<double>("presetTare");
    QTest::addColumn<QByteArray>("frameWeight");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QString>("text");
    // The recognition weight is in grams and the frame weight in kilograms: 0.015 kg is 15 g,
    // below 20. At 0.020 kg, equal to 20 g, the reading goes to atOrAbove.
    QTest::newRow("below the recognition weight") << 20.0 << 0.0 << QByteArray("0.015") << true << "0.015";
    QTest::newRow("equal goes up") << 20.0 << 0.0 << QByteArray("0.020") << false << "0.02";
    QTest::newRow("above") << 20.0 << 0.0 << QByteArray("1.234") << false << "1.234";
    QTest::newRow("exactly 0 with no recognition weight") << 0.0 << 0.0 << QByteArray("0.000") << true << "0";
    // The preset tare is subtracted first: 1.2 − 0.5 = 0.7 and 0.3 − 0.5 = −0.2. The reported text
    // drops trailing zeros, as "0.02" and "0" show.
    QTest::newRow("preset tare taken off") << 20.0 << 0.5 << QByteArray("1.2") << false << "0.7";
    QTest::newRow("negative after tare") << 0.0 << 0.5 << QByteArray("0.300") << true << "-0.2";
}

void TstSerialThread::weightSplit()
{
    QFETCH(double, recWeightGrams);
    QFETCH(double, presetTare);
    QFETCH(QByteArray, frameWeight);
    QFETCH(bool, below);
    QFETCH(QString, text);

    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame(frameWeight));

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    thread.setRecWeight(recWeightGrams);
    thread.setPresetTare(presetTare);
    SerialThreadProbe probe(&thread);
    thread.start();
    // At least two readings are awaited, so the check that the other list stays empty covers more
    // than one frame.
    QTRY_VERIFY_WITH_TIMEOUT(probe.below.size() + probe.atOrAbove.size() >= 2, 10000);
    stopReader(thread);

    QCOMPARE(probe.connections.value(0), true);
    const QStringList &expected = below ? probe.below : probe.atOrAbove;
    const QStringList &other = below ? probe.atOrAbove : probe.below;
    QVERIFY(other.isEmpty());
    QCOMPARE(expected.first(), text);
}

void TstSerialThread::firstResult_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("connected");
    QTest::newRow("no frame at all") << QByteArray() << false;
    QTest::newRow("first frame holds a number") << dingjiangFrame("+1.234") << true;
    QTest::newRow("first frame holds no number") << dingjiangFrame("ABC.DEF") << false;
}

// Whether the thread reports a connection depends on whether the first frame parses as a number.
// On failure the loop ends by itself without reporting any weight.
void TstSerialThread::firstResult()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, connected);
    PtyPair pair(ports.path(), QStringLiteral("COM6"), QStringLiteral("SIM6"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(frame);

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM6"), 9600);
    SerialThreadProbe probe(&thread);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(!probe.connections.isEmpty(), 10000);
    QCOMPARE(probe.connections.first(), connected);
    if (!connected) {
        // The loop ends by itself and gives the port back.
        QVERIFY(thread.wait(10000));
        QVERIFY(probe.below.isEmpty() && probe.atOrAbove.isEmpty());
    }
    stopReader(thread);
}

// The run flag is cleared before restart, so the run ends at once and reports a single failed
// connection. No pty exists for COM9.
void TstSerialThread::stopThenRestartEndsAtOnce()
{
    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM9"), 9600);
    SerialThreadProbe probe(&thread);
    thread.setRunRet(0);
    thread.restart();
    QVERIFY(thread.wait(10000));
    QTRY_COMPARE(probe.connections, QList<bool>{false});
}

// A stop asked while the loop is still opening the port ends the loop: the
// open's result must not start it reading after the stop. Stopped at once
// after each start, most stops land during the open.
void TstSerialThread::stopWhileOpeningEnds()
{
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("1.500"));
    // Thirty rounds, because each round only sometimes lands the stop during the open.
    for (int round = 0; round < 30; ++round) {
        SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
        thread.start();
        thread.setRunRet(0);
        QVERIFY2(thread.wait(10000), qPrintable(QStringLiteral("round %1 still reading").arg(round)));
    }
}

void TstSerialThread::tareAndZeroReachScale()
{
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("1.000"));

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    SerialThreadProbe probe(&thread);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(!probe.atOrAbove.isEmpty(), 10000);
    // peel and zero each return 5 here, and the simulator must then receive the matching tare and
    // zero commands.
    QCOMPARE(thread.peel(), 5);
    QVERIFY(scale.waitForReceived("<TK>\t", 5000));
    QCOMPARE(thread.zero(), 5);
    QVERIFY(scale.waitForReceived("<ZK>\t", 5000));
    stopReader(thread);
}

void TstSerialThread::mirrorReachesFarEnd()
{
    PtyPair scalePair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    PtyPair virtualPair(ports.path(), QStringLiteral("COMYALO"), QStringLiteral("FAR"));
    QVERIFY2(scalePair.isReady(), qPrintable(scalePair.errorString()));
    QVERIFY2(virtualPair.isReady(), qPrintable(virtualPair.errorString()));
    ScaleSimulator scale(scalePair.secondPath());
    ScaleSimulator farEnd(virtualPair.secondPath());
    QVERIFY(scale.start());
    QVERIFY(farEnd.start());
    const QByteArray frame = dingjiangFrame("2.500");
    scale.repeat(frame);

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    // With the virtual port on, every frame read from COM5 is also written to COMYALO, where the
    // far-end simulator must receive it unchanged.
    thread.setVirtualPort(true);   // not open yet: the run applies it
    thread.start();
    QVERIFY(farEnd.waitForReceived(frame, 10000));
    stopReader(thread);
}

void TstSerialThread::autoConnectFindsScaleOnCom3()
{
    PtyPair pair(ports.path(), QStringLiteral("COM3"), QStringLiteral("SIM3"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("0.750"));

    // Configured for a port that is not there: the search has to find it.
    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM7"), 4800);
    SerialThreadProbe probe(&thread);
    thread.setRecWeight(20);
    // The search tries other ports and settings. It reports type 3, which is DJ in the
    // getSerialType table, at 9600 on COM3, and the thread's port name changes to the port it
    // found.
    thread.startAutoConnect(4);
    QTRY_VERIFY_WITH_TIMEOUT(!probe.found.isEmpty(), 40000);
    QCOMPARE(probe.found, QStringLiteral("3 9600 COM3"));
    QVERIFY(!probe.searchFailed);
    // The thread now reads from the port it found.
    QTRY_VERIFY_WITH_TIMEOUT(!probe.atOrAbove.isEmpty(), 10000);
    QCOMPARE(probe.atOrAbove.first(), QStringLiteral("0.75"));
    QCOMPARE(thread.portName(), QStringLiteral("COM3"));
    stopReader(thread);
    // The search runs in the global thread pool, so the test waits for it to finish before its pty
    // pair goes away.
    QThreadPool::globalInstance()->waitForDone();
}

void TstSerialThread::autoConnectReportsNothingFound()
{
    // No pty is created in this test, so the search finds nothing and reports
    // serialAutoConnectFailed.
    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM7"), 9600);
    SerialThreadProbe probe(&thread);
    thread.startAutoConnect(0);
    QTRY_VERIFY_WITH_TIMEOUT(probe.searchFailed, 20000);
    QVERIFY(probe.found.isEmpty());
    QThreadPool::globalInstance()->waitForDone();
}

void TstSerialThread::searchEndsBeforeReaderGoes_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("the hub's shut-down: stop, wait, delete") << true;
    QTest::newRow("deleted while searching") << false;
}

void TstSerialThread::searchEndsBeforeReaderGoes()
{
    QFETCH(bool, stopFirst);
    // A port that opens but never answers: the full search on it takes minutes.
    PtyPair pair(ports.path(), QStringLiteral("COM4"), QStringLiteral("SIM4"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator silent(pair.secondPath());
    QVERIFY(silent.start());

    auto *thread = new SerialThread(QStringLiteral("DJ"), QStringLiteral("COM4"), 9600);
    SerialThreadProbe probe(thread);
    // Searching the full type list on a port that never answers would take minutes, so the stop or
    // the deletion must cut it short.
    thread->startAutoConnect(SerialThread::scaleTypeList(0).size());
    if (stopFirst) {
        thread->setRunRet(0);
        QVERIFY(thread->wait(10000));
    }
    // Deleting the reader while it searches must still let the search end and report failure
    // first. The probe outlives the thread, so that queued report still reaches it.
    delete thread;
    // The search reported its end while the reader still existed.
    QTRY_VERIFY(probe.searchFailed);
    QVERIFY(probe.found.isEmpty());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
}

QTEST_MAIN(TstSerialThread)
#include "tst_serialthread.moc"
