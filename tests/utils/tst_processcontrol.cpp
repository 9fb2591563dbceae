/*
 * Tests the process-control helpers against real processes. A sleep child started through QProcess
 * stands in for another program. This same test binary, run with --idle, stands in for an older
 * instance of the program. main checks for --idle before it builds the application, so that run
 * only starts its own sleep child, prints the child's pid and waits. endsSameProgramWithItsTree
 * reads that pid back and checks that the whole tree is gone after endOtherInstance.
 */
#include <QtTest>

#include <QProcess>

#include <unistd.h>

#include "processcontrol.h"

// The pids come from a shared memory block that may be stale: only a
// process running this very program file is ever ended, with its tree.

namespace {

// Reads the state letter from /proc/<pid>/stat. For "42 (sleep) S ..." the last ')' is followed by
// a space, so mid(close + 2, 1) yields "S". The last ')' is searched because the name in
// parentheses can hold one itself. A zombie ("Z") or a file that cannot be opened counts as not
// alive.
bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

} // namespace

class TstProcessControl : public QObject
{
    Q_OBJECT

private slots:
    void identity();
    void refusals_data();
    void refusals();
    void endsSameProgramWithItsTree();
};

void TstProcessControl::identity()
{
    const qint64 self = QCoreApplication::applicationPid();
    QVERIFY(ProcessControl::isSameProgram(self));
    QVERIFY(ProcessControl::isSelfOrAncestor(self));
    // Pid 1 is an ancestor of every process, so it must count as well.
    QVERIFY(ProcessControl::isSelfOrAncestor(1));

    QProcess other;
    other.start("sleep", {"300"});
    QVERIFY(other.waitForStarted());
    QVERIFY(!ProcessControl::isSameProgram(other.processId()));
    QVERIFY(!ProcessControl::isSelfOrAncestor(other.processId()));
    QVERIFY(ProcessControl::descendants(self).contains(other.processId()));
    other.kill();
    other.waitForFinished();
}

void TstProcessControl::refusals_data()
{
    QTest::addColumn<QString>("who");
    QTest::newRow("itself") << "self";
    QTest::newRow("its parent") << "parent";
    QTest::newRow("another program") << "other";
    QTest::newRow("no such process") << "gone";
    QTest::newRow("zero") << "zero";
    QTest::newRow("negative") << "negative";
}

void TstProcessControl::refusals()
{
    QFETCH(QString, who);

    QProcess other;
    other.start("sleep", {"300"});
    QVERIFY(other.waitForStarted());

    qint64 pid = 0;
    // The "zero" row matches no branch and keeps pid at its initial 0.
    if (who == "self")
        pid = QCoreApplication::applicationPid();
    else if (who == "parent")
        pid = qint64(getppid());
    else if (who == "other")
        pid = other.processId();
    else if (who == "gone")
        pid = 0x3ffffff0;
    else if (who == "negative")
        pid = -1;

    QVERIFY(!ProcessControl::endOtherInstance(pid));
    // Each refusal must leave the unrelated sleep child untouched and running.
    QVERIFY(isAlive(other.processId()));
    other.kill();
    other.waitForFinished();
}

void TstProcessControl::endsSameProgramWithItsTree()
{
    QProcess older;
    older.start(QCoreApplication::applicationFilePath(), {"--idle"});
    QVERIFY(older.waitForStarted());
    QVERIFY(older.waitForReadyRead(20000));
    const qint64 child = older.readLine().trimmed().toLongLong();
    QVERIFY(isAlive(child));

    QVERIFY(ProcessControl::endOtherInstance(older.processId()));
    QVERIFY(older.waitForFinished(10000));
    // The instance is ended by a signal, so QProcess reports a crash rather than a normal exit.
    QCOMPARE(older.exitStatus(), QProcess::CrashExit);
    // Polled, because the grandchild can take a moment to disappear after its parent is ended.
    QTRY_VERIFY(!isAlive(child));
}

// Another run of this program that starts a child and waits.
static int idle()
{
    QProcess child;
    child.start("sleep", {"300"});
    child.waitForStarted();
    // Flushed at once: stdout is a pipe here, and the parent's waitForReadyRead waits for this
    // line.
    std::printf("%lld\n", child.processId());
    std::fflush(stdout);
    // Waits without a time limit, so this run lasts until it is ended from outside.
    child.waitForFinished(-1);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--idle") == 0)
        return idle();
    QCoreApplication app(argc, argv);
    TstProcessControl test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processcontrol.moc"
