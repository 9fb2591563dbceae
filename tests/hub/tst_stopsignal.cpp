#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

bool portFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

bool processAlive(qint64 pid)
{
    // A zombie still answers kill(); its state in /proc says it has ended.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = status.readAll();
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

// Pids of the running processes of a program file.
QList<qint64> runningPrograms(const QString &program)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && processAlive(pid)
            && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == wanted)
            found << pid;
    }
    return found;
}

} // namespace

// The front end as its own process, in a program folder with a stand-in
// service and the keyboard-input program: a stop request from outside takes
// the ordered shut-down, which ends the service and frees its port; a crash
// ends what the front end started as well.
class TstStopSignal : public QObject
{
    Q_OBJECT
private slots:
    void stopSignalEndsService_data();
    void stopSignalEndsService();
};

void TstStopSignal::stopSignalEndsService_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("crash") << int(SIGSEGV);
}

void TstStopSignal::stopSignalEndsService()
{
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(dir.mkpath(QStringLiteral("YALO_Service_gRPC")));
    QVERIFY(QFile::copy(QStringLiteral(FRONTEND_PATH), dir.filePath(QStringLiteral("YaloPlugin"))));
    QVERIFY(QFile::copy(QStringLiteral(FAKESERVICE_PATH), dir.filePath(QStringLiteral("YALO_Service_gRPC/YALOService"))));
    const QString keyboardInput = dir.filePath(QStringLiteral("sendinput"));
    QVERIFY(QFile::copy(QStringLiteral(SENDINPUT_PATH), keyboardInput));

    const quint16 port = freePort();
    QVERIFY(port != 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("YALO_SERVICE_PORT"), QString::number(port));
    environment.insert(QStringLiteral("YALO_SERVICE_WS_PORT"), QString::number(freePort()));
    environment.insert(QStringLiteral("YALO_POS_PORT"), QString::number(freePort()));
    environment.insert(QStringLiteral("YALO_POS_REPLY_PORT"), QString::number(freePort()));
    environment.insert(QStringLiteral("YALO_SENDINPUT_KEY_SUFFIX"), QStringLiteral("_stop%1").arg(port));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

    QProcess frontEnd;
    frontEnd.setProcessEnvironment(environment);
    frontEnd.setProcessChannelMode(QProcess::ForwardedChannels);
    frontEnd.start(dir.filePath(QStringLiteral("YaloPlugin")), QStringList());
    QVERIFY(frontEnd.waitForStarted(10000));

    // The hub starts its service a little after its own start; the service notes its pid.
    const QString starts = dir.filePath(QStringLiteral("YALO_Service_gRPC/starts"));
    // The file is made a moment before its line is written.
    auto firstStartPid = [&starts] {
        QFile startsFile(starts);
        if (!startsFile.open(QIODevice::ReadOnly))
            return qint64(0);
        const QByteArray line = startsFile.readLine();
        return line.endsWith('\n') ? line.split(' ').value(0).toLongLong() : qint64(0);
    };
    // A failed check leaves nothing running: the service would keep the
    // test's output open, and the test would never end.
    auto leaveNothingRunning = qScopeGuard([&] {
        if (frontEnd.state() != QProcess::NotRunning) {
            frontEnd.kill();
            frontEnd.waitForFinished(5000);
        }
        const qint64 pid = firstStartPid();
        if (pid > 0 && processAlive(pid))
            ::kill(pid_t(pid), SIGKILL);
        for (qint64 left : runningPrograms(keyboardInput))
            ::kill(pid_t(left), SIGKILL);
    });
    QTRY_VERIFY_WITH_TIMEOUT(firstStartPid() > 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(listening(port), 30000);
    const qint64 servicePid = firstStartPid();
    QVERIFY(processAlive(servicePid));

    // The keyboard-input program comes a second after the front end.
    QTRY_VERIFY_WITH_TIMEOUT(!runningPrograms(keyboardInput).isEmpty(), 30000);

    QCOMPARE(::kill(pid_t(frontEnd.processId()), signal), 0);
    QVERIFY(frontEnd.waitForFinished(60000));
    QCOMPARE(frontEnd.exitStatus(), signal == SIGSEGV ? QProcess::CrashExit : QProcess::NormalExit);

    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(servicePid), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(portFree(port), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(runningPrograms(keyboardInput).isEmpty(), 20000);
}

QTEST_GUILESS_MAIN(TstStopSignal)
#include "tst_stopsignal.moc"
