#include <QTemporaryDir>
#include <QtTest>

#include "comportresolver.h"
#include "ptypair.h"
#include "scalesimulator.h"
#include "serialthread.h"
#include "serialthreadprobe.h"

// The error notice of a scale that falls silent. On its own because the
// 102 failed reads take the library's read window each (about 30 s).
class TstSerialThreadError : public QObject
{
    Q_OBJECT
private slots:
    void errorAfterReadsKeepFailing();
};

void TstSerialThreadError::errorAfterReadsKeepFailing()
{
    QTemporaryDir ports;
    ComPortResolver::setPortsDirectory(ports.path());
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    // 顶尖 frame; \x70 is the exclusive or of "S  1.000kg".
    const QByteArray frame = QByteArray("\x01\x02S  1.000kg\x70\x03\x04y", 16);
    scale.send(frame + frame);

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    SerialThreadProbe probe(&thread);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(!probe.atOrAbove.isEmpty(), 10000);
    QCOMPARE(probe.errors, 0);

    // The scale says nothing more: the loop keeps reading and, after the
    // 102nd empty read, reports it once.
    QTRY_VERIFY_WITH_TIMEOUT(probe.errors >= 1, 90000);
    QVERIFY(thread.isRunning());
    QCOMPARE(probe.errors, 1);
    thread.setRunRet(0);
    QVERIFY(thread.wait(10000));
    ComPortResolver::setPortsDirectory(QString());
}

QTEST_MAIN(TstSerialThreadError)
#include "tst_serialthread_error.moc"
