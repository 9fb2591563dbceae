/*
 * Runs a private CUPS scheduler for tests and drives its print queues. `start` builds
 * configuration files inside a temporary folder, picks a free loopback port, runs `cupsd` in the
 * foreground and waits until the port answers; it then points `CUPS_SERVER` at that port for the
 * whole process. The queue methods run the CUPS command-line tools with `-h` set to the same
 * server, so `start` has to succeed before they are used. Every failing step returns false and
 * leaves a message in `error`. `stop` ends the scheduler and also runs on destruction.
 */
#include "cupsfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {

QString findTool(const QString &name)
{
    // This searches PATH first, then falls back to the listed system folders when PATH has no
    // match.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin"});
    return path;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // This truncates any existing file, and succeeds only when the file opens and every byte is
    // written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

CupsFixture::CupsFixture() = default;

CupsFixture::~CupsFixture()
{
    stop();
}

QString CupsFixture::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

bool CupsFixture::start()
{
    const QString program = findTool(QStringLiteral("cupsd"));
    if (program.isEmpty()) {
        error = QStringLiteral("cupsd is not installed");
        return false;
    }
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    // The scheduler's helpers run as another user and read the spool files.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString root = dir.filePath(QStringLiteral("root"));
    for (const char *sub : {"root", "spool", "cache", "state", "log"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));

    {
        // Binding to port 0 makes the system pick a free port. The probe server closes at the end
        // of this block, which lets `cupsd` listen on that port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            error = QStringLiteral("no free port");
            return false;
        }
        port = probe.serverPort();
    }

    const QByteArray base = dir.path().toUtf8();
    // Every file the scheduler writes is kept inside the temporary folder. Its helper programs and
    // data are taken from the system's CUPS folders.
    QByteArray files = "ServerRoot " + base + "/root\n"
                       "RequestRoot " + base + "/spool\n"
                       "TempDir " + base + "/spool\n"
                       "CacheDir " + base + "/cache\n"
                       "StateDir " + base + "/state\n"
                       "AccessLog " + base + "/log/access_log\n"
                       "ErrorLog " + base + "/log/error_log\n"
                       "PageLog " + base + "/log/page_log\n"
                       "Printcap " + base + "/state/printcap\n"
                       "ServerBin /usr/lib/cups\n"
                       "DataDir /usr/share/cups\n";
    // The user and group lines are added only when the process runs with an effective user id of
    // 0.
    if (geteuid() == 0)
        files += "User lp\nGroup lp\nSystemGroup root\n";
    // The scheduler listens only on the loopback port picked above. It has browsing, the web
    // interface and authentication turned off, and lets every client in.
    const QByteArray config = "Listen 127.0.0.1:" + QByteArray::number(port) + "\n"
                              "LogLevel info\n"
                              "Browsing Off\n"
                              "WebInterface No\n"
                              "DefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QString filesPath = root + QStringLiteral("/cups-files.conf");
    const QString configPath = root + QStringLiteral("/cupsd.conf");
    if (!writeFile(filesPath, files) || !writeFile(configPath, config)) {
        error = QStringLiteral("cannot write the configuration");
        return false;
    }

    // The output channels are merged so that `readAll` returns everything the scheduler printed
    // when it ends early.
    cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // `-f` keeps `cupsd` in the foreground as this child process. `-c` and `-s` pass the two files
    // written above.
    cupsd.start(program, {QStringLiteral("-f"), QStringLiteral("-c"), configPath, QStringLiteral("-s"), filesPath});
    if (!cupsd.waitForStarted(5000)) {
        error = QStringLiteral("cupsd did not start: ") + cupsd.errorString();
        return false;
    }
    const QDeadlineTimer deadline(15000);
    // Each pass first checks that the scheduler is still running, then tries a connection for up
    // to 200 ms, then pauses for 50 ms. With the 15 second limit this allows at least 60 tries.
    while (!deadline.hasExpired()) {
        if (cupsd.state() != QProcess::Running) {
            error = QStringLiteral("cupsd ended: ") + QString::fromLocal8Bit(cupsd.readAll()) + logTail();
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            // Setting `CUPS_SERVER` sends this process's own CUPS client calls to the fixture.
            qputenv("CUPS_SERVER", server().toUtf8());
            return true;
        }
        QThread::msleep(50);
    }
    error = QStringLiteral("cupsd does not answer on ") + server() + logTail();
    stop();
    return false;
}

void CupsFixture::stop()
{
    // Calling this when the scheduler is not running does nothing, so the destructor can call it
    // after a failed or finished start.
    if (cupsd.state() == QProcess::NotRunning)
        return;
    // The scheduler first gets 5 seconds to end after `terminate`. If it is still running, it is
    // killed and given 2 more seconds.
    cupsd.terminate();
    if (!cupsd.waitForFinished(5000)) {
        cupsd.kill();
        cupsd.waitForFinished(2000);
    }
}

bool CupsFixture::addQueue(const QString &name, const QString &deviceUri, const QString &ppdFile)
{
    // `-E` enables the new queue and makes it accept jobs. A PPD file is passed only when one is
    // given.
    QStringList arguments{QStringLiteral("-h"), server(), QStringLiteral("-p"), name,
                          QStringLiteral("-E"), QStringLiteral("-v"), deviceUri};
    if (!ppdFile.isEmpty())
        arguments << QStringLiteral("-P") << ppdFile;
    return runTool(QStringLiteral("lpadmin"), arguments);
}

bool CupsFixture::removeQueue(const QString &name)
{
    return runTool(QStringLiteral("lpadmin"), {QStringLiteral("-h"), server(), QStringLiteral("-x"), name});
}

bool CupsFixture::setAcceptingJobs(const QString &name, bool accept)
{
    return runTool(accept ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"),
                   {QStringLiteral("-h"), server(), name});
}

bool CupsFixture::setEnabled(const QString &name, bool enable)
{
    return runTool(enable ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"),
                   {QStringLiteral("-h"), server(), name});
}

bool CupsFixture::runTool(const QString &tool, const QStringList &arguments)
{
    const QString program = findTool(tool);
    if (program.isEmpty()) {
        error = tool + QStringLiteral(" is not installed");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool counts as failed when it is not found, has not finished within 15 seconds, crashes or
    // exits with a non-zero code. `error` then carries the tool's merged output.
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

QString CupsFixture::logTail() const
{
    QFile log(dir.filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = log.readAll();
    // Only the last 2000 bytes of the error log are kept. The text starts on a new line so it can
    // be appended to a message. When the log cannot be read, the result is empty.
    return QStringLiteral("\n") + QString::fromLocal8Bit(text.right(2000));
}
