#include <QtTest>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtEndian>

#include "singleapplication.h"

// Runs real instances: this test program started again with "--instance"
// becomes a front end with the guard. Every run gets its own TMPDIR, which
// holds the shared memory key file and the local server socket, so runs
// side by side do not meet.

namespace {

bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

qint32 blockPid()
{
    QSharedMemory block(QStringLiteral("yalo_win_share"));
    if (!block.attach(QSharedMemory::ReadOnly) || !block.lock())
        return -1;
    const qint32 pid = qFromLittleEndian<qint32>(block.constData());
    block.unlock();
    return pid;
}

// One started instance and what it printed.
class Instance
{
public:
    explicit Instance(const QStringList &extra = {}, const QString &program = QString())
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                      QStringList{"--instance"} + extra);
    }
    ~Instance()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Waits for the line starting with `word`; returns its fields.
    QStringList waitFor(const QString &word)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QStringList fields = QString::fromUtf8(process.readLine()).simplified().split(' ');
                if (fields.value(0) == word)
                    return fields;
            }
            if (!process.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        return {};
    }

    QProcess process;
};

} // namespace

class TstSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newerInstanceTakesOver();
    void firstInstanceAfterNormalEnd();
    void staleBlock_data();
    void staleBlock();
    void otherProgramNameIsSeparate();

private:
    QTemporaryDir tmp;
    const QString serverName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
};

void TstSingleApplication::initTestCase()
{
    QVERIFY(tmp.isValid());
    qRegisterMetaType<QProcess::ExitStatus>();
    // For this process and, by inheritance, every instance it starts.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    QCOMPARE(QDir::tempPath(), QDir(tmp.path()).canonicalPath());
}

void TstSingleApplication::newerInstanceTakesOver()
{
    Instance first({"spawn"});
    const QStringList firstReady = first.waitFor("ready");
    QCOMPARE(firstReady.value(1), QString("0"));   // not running before
    const qint64 firstPid = first.process.processId();
    const qint64 firstChild = firstReady.value(2).toLongLong();
    QVERIFY(isAlive(firstChild));
    QCOMPARE(blockPid(), qint32(firstPid));

    Instance second;
    QSignalSpy firstEnded(&first.process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    const QStringList secondReady = second.waitFor("ready");
    QCOMPARE(secondReady.value(1), QString("1"));   // found the first
    QVERIFY(QString::fromUtf8(second.process.readAllStandardError()).contains(serverName + " already running."));

    // The first instance and the process it started end; the second runs on.
    QVERIFY(firstEnded.count() == 1 || firstEnded.wait(10000));
    QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);   // ended by force
    QTRY_VERIFY(!isAlive(firstChild));
    QCOMPARE(second.process.state(), QProcess::Running);
    QCOMPARE(blockPid(), qint32(second.process.processId()));

    QLocalSocket probe;
    probe.connectToServer(serverName);
    QVERIFY(probe.waitForConnected(5000));
}

void TstSingleApplication::firstInstanceAfterNormalEnd()
{
    {
        Instance earlier;
        QCOMPARE(earlier.waitFor("ready").value(1), QString("0"));
        earlier.process.terminate();
        QVERIFY(earlier.process.waitForFinished(10000));
    }
    Instance later;
    QCOMPARE(later.waitFor("ready").value(1), QString("0"));
    QCOMPARE(blockPid(), qint32(later.process.processId()));
}

void TstSingleApplication::staleBlock_data()
{
    QTest::addColumn<QString>("named");     // who the block names
    QTest::addColumn<bool>("listening");    // whether something answers the probe

    QTest::newRow("crash left the block, nothing listens") << "unrelated" << false;
    QTest::newRow("unrelated live process while the name answers") << "unrelated" << true;
    QTest::newRow("the starter of the new instance") << "ancestor" << true;
}

void TstSingleApplication::staleBlock()
{
    QFETCH(QString, named);
    QFETCH(bool, listening);

    QProcess unrelated;
    unrelated.start("sleep", {"300"});
    QVERIFY(unrelated.waitForStarted());
    const qint64 namedPid = named == "ancestor" ? QCoreApplication::applicationPid() : unrelated.processId();

    QSharedMemory block(QStringLiteral("yalo_win_share"));
    QVERIFY2(block.create(8) || block.attach(), qPrintable(block.errorString()));
    QVERIFY(block.lock());
    qToLittleEndian<qint32>(qint32(namedPid), block.data());
    block.unlock();

    QLocalServer answering;
    if (listening) {
        QLocalServer::removeServer(serverName);
        QVERIFY(answering.listen(serverName));
    }

    Instance instance;
    const QStringList ready = instance.waitFor("ready");
    QCOMPARE(ready.value(1), QString(listening ? "1" : "0"));
    // Nobody was ended, and the new instance owns the name and the block.
    QVERIFY(isAlive(unrelated.processId()));
    QCOMPARE(instance.process.state(), QProcess::Running);
    QCOMPARE(blockPid(), qint32(instance.process.processId()));

    unrelated.kill();
    unrelated.waitForFinished();
}

void TstSingleApplication::otherProgramNameIsSeparate()
{
    Instance usual;
    QCOMPARE(usual.waitFor("ready").value(1), QString("0"));

    // A copy under another name probes its own name and starts as the first.
    const QString copy = tmp.filePath("yalo_copy");
    QFile::remove(copy);
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    Instance other({}, copy);
    QCOMPARE(other.waitFor("ready").value(1), QString("0"));
    QCOMPARE(usual.process.state(), QProcess::Running);
    QCOMPARE(blockPid(), qint32(other.process.processId()));
}

// An instance: the guard as the start-up runs it, then "ready <running>
// <child pid>" on standard output. With "spawn" it first starts a child
// process, as the front end starts the service.
static int runInstance(int argc, char **argv)
{
    SingleApplication app(argc, argv);
    const bool running = app.isRunning();
    if (running) {
        app.killPreviousInstance();
        app.newLocalServer();
    }
    qint64 child = 0;
    QProcess service;
    if (argc > 2 && qstrcmp(argv[2], "spawn") == 0) {
        service.start("sleep", {"300"});
        service.waitForStarted();
        child = service.processId();
    }
    std::printf("ready %d %lld\n", running ? 1 : 0, child);
    std::fflush(stdout);
    const int code = app.exec();
    service.kill();
    service.waitForFinished();
    return code;
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--instance") == 0)
        return runInstance(argc, argv);
    QCoreApplication app(argc, argv);
    TstSingleApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
