#include <QtTest>

#include "crashhandler.h"
#include "crashtime.h"

#include <csignal>

// The crash layer: real crashes in a child program, and the time in dump names.
class TstCrashHandler : public QObject
{
    Q_OBJECT
private slots:
    void crashLeavesDumpAndMarker_data();
    void crashLeavesDumpAndMarker();
    void missingFolderStillEndsProcess();
    void crashEndsAddedProcesses();
    void takeMarkerOnce();
    void formatCrashTime_data();
    void formatCrashTime();

private:
    static QString probePath();
};

QString TstCrashHandler::probePath()
{
    return QDir(qEnvironmentVariable("YALO_BUILD_DIR")).filePath(QStringLiteral("tests/crashprobe"));
}

void TstCrashHandler::crashLeavesDumpAndMarker_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("frame");   // a function the backtrace must show

    QTest::newRow("null pointer on main thread")   << "segv" << SIGSEGV << "probeNullWrite";
    QTest::newRow("null pointer on other thread")  << "thread" << SIGSEGV << "probeOnThread";
    QTest::newRow("stack overflow")                << "overflow" << SIGSEGV << "probeRecurse";
    QTest::newRow("division by zero")              << "fpe" << SIGFPE << "probeDivide";
    QTest::newRow("illegal instruction")           << "ill" << SIGILL << "probeTrap";
    QTest::newRow("mapped page past end of file")  << "bus" << SIGBUS << "probeBusError";
    QTest::newRow("abort")                         << "abort" << SIGABRT << "abort";
}

void TstCrashHandler::crashLeavesDumpAndMarker()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(QString, frame);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A dump of an earlier crash is replaced, not appended to.
    QFile old(folder.filePath("crash.dmp"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray("earlier dump\n").repeated(2000));
    old.close();

    QProcess probe;
    probe.start(probePath(), {folder.path(), "crash.dmp", "crash.marker", how});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);

    const QString dumpPath = folder.filePath("crash.dmp");
    QFile dump(dumpPath);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(dump.readAll());
    QVERIFY2(text.startsWith("crashprobe\nsignal " + QString::number(signal) + ' '), qPrintable(text.left(200)));
    QVERIFY(text.contains("backtrace:\n"));
    QVERIFY(!text.contains("earlier dump"));
    QVERIFY2(text.contains('(' + frame + '+'), qPrintable(text));

    std::string marked;
    QVERIFY(CrashHandler::takeMarker(folder.filePath("crash.marker").toStdString(), &marked));
    QCOMPARE(QString::fromStdString(marked), dumpPath);
}

void TstCrashHandler::missingFolderStillEndsProcess()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("gone");
    QProcess probe;
    probe.start(probePath(), {missing, "crash.dmp", "crash.marker", "segv"});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The processes a program added are ended by its crash; one removed again
// is left running.
void TstCrashHandler::crashEndsAddedProcesses()
{
    QProcess added;
    QProcess removed;
    for (QProcess *child : {&added, &removed}) {
        child->start(QStringLiteral("sleep"), {QStringLiteral("300")});
        QVERIFY(child->waitForStarted(10000));
    }
    auto leaveNothingRunning = qScopeGuard([&] {
        for (QProcess *child : {&added, &removed}) {
            child->kill();
            child->waitForFinished(5000);
        }
    });

    QTemporaryDir folder;
    QProcess probe;
    probe.start(probePath(), {folder.path(), "crash.dmp", "crash.marker", "segv", QString::number(added.processId()),
                              QString::number(-removed.processId())});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QVERIFY(added.waitForFinished(10000));
    QCOMPARE(added.exitStatus(), QProcess::CrashExit);   // ended by a signal
    // Still running: neither gone nor a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(removed.processId()));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    QVERIFY(line.lastIndexOf(')') > 0);
    QVERIFY(line.mid(line.lastIndexOf(')') + 2, 1) != "Z");
    QVERIFY(QFile::exists(folder.filePath("crash.dmp")));
}

void TstCrashHandler::takeMarkerOnce()
{
    QTemporaryDir folder;
    const QString markerPath = folder.filePath("crash.marker");
    std::string marked;
    QVERIFY(!CrashHandler::takeMarker(markerPath.toStdString(), &marked));

    QFile marker(markerPath);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("dumps/error_20241127153045_3fe1991d.dmp\n");
    marker.close();
    QVERIFY(CrashHandler::takeMarker(markerPath.toStdString(), &marked));
    QCOMPARE(marked, std::string("dumps/error_20241127153045_3fe1991d.dmp"));
    QVERIFY(!QFile::exists(markerPath));
    QVERIFY(!CrashHandler::takeMarker(markerPath.toStdString(), &marked));
}

void TstCrashHandler::formatCrashTime_data()
{
    QTest::addColumn<qint64>("utc");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");

    QTest::newRow("epoch")                     << qint64(0) << 0 << "19700101000000";
    QTest::newRow("example in UTC+8")          << qint64(1732692645) << 8 * 3600 << "20241127153045";
    QTest::newRow("leap day")                  << qint64(1709164800) << 0 << "20240229000000";
    QTest::newRow("offset crosses into 2025")  << qint64(1735660800) << 8 * 3600 << "20250101000000";
    QTest::newRow("negative offset day back")  << qint64(1735689600) << -5 * 3600 << "20241231190000";
    QTest::newRow("last second of a day")      << qint64(1700006399) << 0 << "20231114235959";
    QTest::newRow("before 1970")               << qint64(-86400) << 0 << "19691231000000";
}

void TstCrashHandler::formatCrashTime()
{
    QFETCH(qint64, utc);
    QFETCH(int, offset);
    QFETCH(QString, text);

    char out[15];
    QVERIFY(::formatCrashTime(std::time_t(utc), offset, out));
    QCOMPARE(QString::fromLatin1(out), text);
    // The same moment as the library computes it.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(utc, Qt::OffsetFromUTC, offset);
    QCOMPARE(moment.toString("yyyyMMddHHmmss"), text);
}

QTEST_GUILESS_MAIN(TstCrashHandler)
#include "tst_crashhandler.moc"
