#include "mariadbfixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <unistd.h>

namespace {

const QStringList serverFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};

QString serverProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("mariadbd"), serverFolders) : found;
}

QString installProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"), serverFolders)
                           : found;
}

// Small memory and log sizes: the server starts in about a second.
QStringList smallServerOptions()
{
    QStringList options{QStringLiteral("--innodb-buffer-pool-size=8M"), QStringLiteral("--innodb-log-file-size=4M"),
                        QStringLiteral("--innodb-flush-log-at-trx-commit=2"), QStringLiteral("--skip-name-resolve"),
                        QStringLiteral("--open-files-limit=1024"), QStringLiteral("--max-connections=64"),
                        QStringLiteral("--table-open-cache=200")};
    if (::geteuid() == 0)
        options << QStringLiteral("--user=root");   // mariadbd refuses to run as root otherwise
    return options;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Copies the folder's files and subfolders (a data folder: no links).
bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Where a freshly installed data folder is kept for the next fixtures: in
// the build folder, named after the server program's size and time, so
// that an upgraded server makes a new one. Empty: no cache.
QString templateFolder()
{
    const QString build = qEnvironmentVariable("YALO_BUILD_DIR");
    if (build.isEmpty())
        return QString();
    const QFileInfo program(serverProgram());
    return QStringLiteral("%1/mariadb-template-%2-%3")
        .arg(build)
        .arg(program.size())
        .arg(program.lastModified().toSecsSinceEpoch());
}

QString tail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll().right(1500));
}

} // namespace

MariaDbFixture::MariaDbFixture() = default;

MariaDbFixture::~MariaDbFixture()
{
    stop();
}

bool MariaDbFixture::isInstalled()
{
    return !serverProgram().isEmpty() && !installProgram().isEmpty();
}

QString MariaDbFixture::socketPath() const
{
    return dir ? dir->filePath(QStringLiteral("mysqld.sock")) : QString();
}

bool MariaDbFixture::start(int timeoutMs)
{
    if (!isInstalled()) {
        error = QStringLiteral("mariadbd is not installed");
        return false;
    }
    // Socket paths are short: keep the folder near the root.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/yalo-mariadb-XXXXXX"));
    if (!dir->isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!install())
        return false;
    // A port taken free may be taken again before the server binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (launch(timeoutMs))
            break;
        if (attempt == 2)
            return false;
    }
    return exec({QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4").arg(database()),
                 QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'")
                     .arg(user(), QString(password()).replace(QLatin1Char('\''), QStringLiteral("''"))),
                 QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(database(), user())},
                &error);
}

bool MariaDbFixture::install()
{
    const QString data = dir->filePath(QStringLiteral("data"));
    const QString cache = templateFolder();
    if (cache.isEmpty())
        return installInto(data);
    // One installation at a time; the others copy its result.
    QLockFile lock(cache + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000)) {
        error = QStringLiteral("the MariaDB template folder stays locked");
        return false;
    }
    if (QFileInfo::exists(cache + QStringLiteral("/ready")))
        return copyFolder(cache + QStringLiteral("/data"), data) || (error = QStringLiteral("copy failed"), false);
    if (!installInto(data))
        return false;
    QDir(cache).removeRecursively();
    if (copyFolder(data, cache + QStringLiteral("/data"))) {
        QFile ready(cache + QStringLiteral("/ready"));
        ready.open(QIODevice::WriteOnly);
    }
    return true;
}

bool MariaDbFixture::installInto(const QString &data)
{
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(installProgram(), QStringList{QStringLiteral("--no-defaults"),
                                                  QStringLiteral("--datadir=") + data,
                                                  QStringLiteral("--auth-root-authentication-method=normal"),
                                                  QStringLiteral("--skip-test-db")}
                                          + smallServerOptions());
    if (!installer.waitForFinished(120000) || installer.exitStatus() != QProcess::NormalExit
        || installer.exitCode() != 0) {
        error = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(installer.readAll().right(1500));
        return false;
    }
    return true;
}

bool MariaDbFixture::launch(int timeoutMs)
{
    serverPort = freePort();
    const QString log = dir->filePath(QStringLiteral("error.log"));
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(serverProgram(), QStringList{QStringLiteral("--no-defaults"),
                                              QStringLiteral("--datadir=") + dir->filePath(QStringLiteral("data")),
                                              QStringLiteral("--socket=") + socketPath(),
                                              QStringLiteral("--port=") + QString::number(serverPort),
                                              QStringLiteral("--bind-address=127.0.0.1"),
                                              QStringLiteral("--pid-file=") + dir->filePath(QStringLiteral("mysqld.pid")),
                                              QStringLiteral("--log-error=") + log}
                                      + smallServerOptions());
    if (!server.waitForStarted(10000)) {
        error = QStringLiteral("mariadbd did not start: ") + server.errorString();
        return false;
    }
    // Ready when root can connect through the socket.
    const QDeadlineTimer deadline(timeoutMs);
    const QString probe = QStringLiteral("mariadb-fixture-probe");
    bool ready = false;
    while (!ready && !deadline.hasExpired()) {
        if (server.waitForFinished(25))
            break;   // it ended: port taken or a broken data folder
        if (!QFileInfo::exists(socketPath()))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), probe);
            db.setHostName(QStringLiteral("localhost"));
            db.setUserName(QStringLiteral("root"));
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socketPath());
            ready = db.open();
            db.close();
        }
        QSqlDatabase::removeDatabase(probe);
    }
    if (!ready) {
        error = QStringLiteral("mariadbd did not become ready: ") + tail(log);
        stop();
        return false;
    }
    return true;
}

void MariaDbFixture::stop()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(20000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}

QSqlDatabase MariaDbFixture::rootConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(QStringLiteral("localhost"));
    db.setUserName(QStringLiteral("root"));
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socketPath());
    if (!db.isOpen()) {
        db.open();
        QSqlQuery(db).exec(QStringLiteral("USE `%1`").arg(database()));
    }
    return db;
}

bool MariaDbFixture::exec(const QStringList &statements, QString *failure)
{
    const QString name = QStringLiteral("mariadb-fixture-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    bool ok = true;
    {
        if (failure)
            failure->clear();
        QSqlDatabase db = rootConnection(name);
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                ok = false;
                if (failure)
                    *failure = statement + QStringLiteral(": ") + query.lastError().text();
                break;
            }
        }
        if (ok && !db.isOpen() && failure)
            *failure = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

int MariaDbFixture::waitingForTableLock()
{
    const QString name = QStringLiteral("mariadb-fixture-probe-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    int count = -1;
    {
        QSqlDatabase db = rootConnection(name);
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select count(*) from information_schema.processlist where user = ?"
                                     " and state like 'Waiting for table%'"));
        query.addBindValue(user());
        if (query.exec() && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

MariaDbTableLock::MariaDbTableLock(MariaDbFixture &server, const QString &table)
    : name(QStringLiteral("mariadb-fixture-lock-%1").arg(table))
{
    server.rootConnection(name);
    held = exec(QStringLiteral("LOCK TABLES `%1` WRITE").arg(table));
}

MariaDbTableLock::~MariaDbTableLock()
{
    release();
    QSqlDatabase::removeDatabase(name);
}

bool MariaDbTableLock::exec(const QString &statement)
{
    return QSqlQuery(QSqlDatabase::database(name, false)).exec(statement);
}

void MariaDbTableLock::release()
{
    if (held)
        exec(QStringLiteral("UNLOCK TABLES"));
    held = false;
}
