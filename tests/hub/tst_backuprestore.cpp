#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include <csignal>

#include "backuparchive.h"
#include "dialogprobe.h"
#include "exitcodeloop.h"
#include "filesizelimit.h"
#include "hubparts.h"
#include "hubstore.h"
#include "managerwidget.h"
#include "screenshot.h"
#include "serviceprocess.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "stoppedprocess.h"

namespace {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Everything the front end logged in a program folder so far.
QString loggedText(const QString &folder)
{
    QString text;
    QDirIterator logs(QDir(folder).filePath(QStringLiteral("YALO_Service_gRPC/YALOLog/WinLog")), {QStringLiteral("*.log")},
                      QDir::Files);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

} // namespace

// The restore that the hub runs as the last step of shut-down, on the open
// store of a temporary program folder; what the clerk is told after the
// restart when it did not happen.
class TstBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestedRestoreReplacesOpenStore();
    void noRequestTouchesNothing();
    void missingArchiveKeepsStore();
    void restoreThroughSystemPage_data();
    void restoreThroughSystemPage();
    void nextStartTellsOnce();
    void startBackupWaitsForOldService();

private:
    QString marker() const;
    void setMarker(const QString &text);
    void makeArchive();

    std::unique_ptr<HubStore> store;
};

void TstBackupRestore::init()
{
    // As in the program: the last box closing does not end the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    store = std::make_unique<HubStore>();
}

void TstBackupRestore::cleanup()
{
    ManagerWidget::instance()->setRestoreBackup(false, QString());
    store.reset();
}

// Read through a connection of its own, as the next start would.
QString TstBackupRestore::marker() const
{
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(QStringLiteral("db/pelo.db"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select v from db where k = 'marker'"), db);
            if (query.next())
                text = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return text;
}

void TstBackupRestore::setMarker(const QString &text)
{
    (*store)->replaceSqlRow(QStringLiteral("k,v"), QVariantList{QStringLiteral("marker"), text}, QStringLiteral("db"));
}

void TstBackupRestore::makeArchive()
{
    BackupArchive archive;
    archive.setClock([] { return QDate(2026, 12, 13); });
    archive.setSpaceProbe([] { return BackupArchive::DiskSpace{qint64(100) << 30, qint64(50) << 30}; });
    QVERIFY(archive.backupToday());
}

void TstBackupRestore::requestedRestoreReplacesOpenStore()
{
    setMarker(QStringLiteral("that day"));
    makeArchive();
    setMarker(QStringLiteral("later"));
    QCOMPARE(marker(), QStringLiteral("later"));

    ManagerWidget::instance()->setRestoreBackup(true, QStringLiteral("20261213"));
    QVERIFY(ManagerWidget::instance()->restoreBackup());
    // The store's connection was closed before its file was set aside.
    QVERIFY(!QSqlDatabase::database(QStringLiteral("sqlite"), false).isOpen());
    QCOMPARE(marker(), QStringLiteral("that day"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("db/pelo_old.db")));
    // The request is used up.
    QVERIFY(!ManagerWidget::instance()->restoreBackup());
}

void TstBackupRestore::noRequestTouchesNothing()
{
    setMarker(QStringLiteral("that day"));
    makeArchive();
    setMarker(QStringLiteral("later"));
    ManagerWidget::instance()->setRestoreBackup(false, QStringLiteral("20261213"));
    QVERIFY(!ManagerWidget::instance()->restoreBackup());
    QCOMPARE(marker(), QStringLiteral("later"));
}

void TstBackupRestore::missingArchiveKeepsStore()
{
    setMarker(QStringLiteral("live"));
    ManagerWidget::instance()->setRestoreBackup(true, QStringLiteral("20261201"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("ZIP file does not exist: .*backup/20261201")));
    QVERIFY(!ManagerWidget::instance()->restoreBackup());
    QCOMPARE(marker(), QStringLiteral("live"));
}

void TstBackupRestore::restoreThroughSystemPage_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");   // empty: the archive's data is back and nothing is said
    QTest::newRow("sound archive") << QString() << QString();
    QTest::newRow("damaged data") << QStringLiteral("flip") << QStringLiteral("备份文件已损坏");
    QTest::newRow("not an archive") << QStringLiteral("text") << QStringLiteral("备份文件无法读取");
    QTest::newRow("gone before the restart") << QStringLiteral("remove") << QStringLiteral("备份文件不存在");
    QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("磁盘空间不足或无法写入");
}

// The clerk picks an archive on the system page and confirms; the program's
// loop shuts the hub down on 773 (the restore runs there) and starts its
// copy. The start after that tells, once, when the old data is still there.
void TstBackupRestore::restoreThroughSystemPage()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QString archive = QStringLiteral("20261213");
    const QString archivePath = QStringLiteral("backup/") + archive;
    // Big enough that its copy cannot be staged on the "full" disk below.
    (*store)->replaceSqlRow(QStringLiteral("k,v"),
                            QVariantList{QStringLiteral("bulk"), QString(256 * 1024, QLatin1Char('x'))},
                            QStringLiteral("db"));
    setMarker(QStringLiteral("that day"));
    makeArchive();
    setMarker(QStringLiteral("later"));
    if (damage == QLatin1String("flip") || damage == QLatin1String("text")) {
        QFile file(archivePath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == QLatin1String("text")) {
            bytes = "not a zip archive";
        } else {
            // Inside the store's deflated data; the directory stays intact.
            for (int i = 60; i < 90; ++i)
                bytes[i] = char(bytes.at(i) ^ 0x5a);
        }
        QVERIFY(file.resize(0));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    std::unique_ptr<SettingWidget> window(hubParts().createSettingWidget());
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([&window] { return window->isPageReady(); }, 10000));
    auto *list = window->findChild<QComboBox *>(QStringLiteral("comboBox_backup"));
    QVERIFY(list);
    QCOMPARE(list->currentText(), archive);
    if (damage == QLatin1String("remove"))
        QVERIFY(QFile::remove(archivePath));

    window->findChild<QPushButton *>(QStringLiteral("pushButton_backup_reset"))->click();
    QVERIFY(messageBoxText().contains(QStringLiteral("确认恢复备份：%1？").arg(archive)));
    QTimer::singleShot(0, [] { answerMessageBox(true); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(30000);

    // The program's own loop on the hub: shut-down, then the copy's start.
    ManagerWidget *hub = ManagerWidget::instance();
    bool shutDown = false;
    bool copyStartedAfterShutDown = false;
    ExitCodeLoop loop;
    loop.exec = [] { return QApplication::exec(); };
    loop.reboot = [] {};
    loop.uninit = [hub, &shutDown, &damage] {
        if (damage == QLatin1String("full")) {
            const auto limit = limitFileSize(64 * 1024);
            hub->uninit();
        } else {
            hub->uninit();
        }
        shutDown = true;
    };
    loop.startCopy = [&] { copyStartedAfterShutDown = shutDown; };
    QCOMPARE(loop.run(), ExitCodeLoop::restart);
    QVERIFY(copyStartedAfterShutDown);
    window.reset();

    QCOMPARE(marker(), reason.isEmpty() ? QStringLiteral("that day") : QStringLiteral("later"));
    QCOMPARE(QFile::exists(ManagerWidget::restoreFailedFile()), !reason.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("db/pelo_old.db")));

    // The next start.
    closeMessageBoxes();
    QCOMPARE(hub->tellRestoreFailure(), !reason.isEmpty());
    if (!reason.isEmpty()) {
        const QString told = messageBoxText();
        QVERIFY2(told.contains(QStringLiteral("恢复备份%1失败：%2").arg(archive, reason)), qPrintable(told));
        QVERIFY(told.contains(QStringLiteral("当前仍使用恢复前的数据")));
        if (damage == QLatin1String("flip"))
            QVERIFY(!saveScreenshot(openMessageBox(), QStringLiteral("restore_failed_after_restart")).isEmpty());
        QVERIFY(answerMessageBox(true));
    }
    QVERIFY(!openMessageBox());
    // Told once.
    QVERIFY(!hub->tellRestoreFailure());
    QVERIFY(!openMessageBox());
}

// The front end as its own process, started in a program folder where the
// restore before the restart failed: it tells the clerk while it starts, and
// removes the note so that the start after it says nothing.
void TstBackupRestore::nextStartTellsOnce()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    // Its own program name, so that it probes no other front end running on this machine.
    const QString program = dir.filePath(QStringLiteral("YaloPluginRestoreCheck"));
    QVERIFY(QFile::copy(QStringLiteral(FRONTEND_PATH), program));
    QVERIFY(dir.mkpath(QStringLiteral("YALO_Service_gRPC")));
    {
        QFile note(dir.filePath(ManagerWidget::restoreFailedFile()));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("20261212\n" + QByteArray::number(int(BackupArchive::RestoreFailure::Damaged)) + "\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"YALO_SERVICE_PORT", "YALO_SERVICE_WS_PORT", "YALO_POS_PORT", "YALO_POS_REPLY_PORT",
                             "YALO_SYNC_PORT"})
        environment.insert(QString::fromLatin1(name), QString::number(freePort()));
    environment.insert(QStringLiteral("YALO_SENDINPUT_KEY_SUFFIX"),
                       QStringLiteral("_restore%1").arg(QCoreApplication::applicationPid()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString told = ManagerWidget::restoreFailureText(QStringLiteral("20261212"),
                                                           int(BackupArchive::RestoreFailure::Damaged));
    const QString startLine = QStringLiteral("disk detail:");   // the day's backup, late in every start
    for (int start = 0; start < 2; ++start) {
        const int startsBefore = loggedText(dir.path()).count(startLine);
        QProcess frontEnd;
        frontEnd.setProcessEnvironment(environment);
        frontEnd.setProcessChannelMode(QProcess::ForwardedChannels);
        frontEnd.start(program, QStringList());
        QVERIFY(frontEnd.waitForStarted(10000));
        auto stop = qScopeGuard([&frontEnd] {
            if (frontEnd.state() != QProcess::NotRunning) {
                frontEnd.kill();
                frontEnd.waitForFinished(5000);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(loggedText(dir.path()).count(startLine) > startsBefore, 30000);
        // A stop request is taken once the start is over and the loop runs.
        QCOMPARE(::kill(pid_t(frontEnd.processId()), SIGTERM), 0);
        QVERIFY(frontEnd.waitForFinished(60000));
        QCOMPARE(frontEnd.exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFile::exists(dir.filePath(ManagerWidget::restoreFailedFile())));
        QCOMPARE(loggedText(dir.path()).count(told), 1);
    }
}

// A service left running by an earlier front end still writes its database
// when the front end starts: the day's backup copies it only once that
// service, asked to exit, has ended.
void TstBackupRestore::startBackupWaitsForOldService()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    if (!BackupArchive(dir.path()).diskSurplusCheck(10))
        QSKIP("too little free disk space for the day's backup");
    const QString program = dir.filePath(QStringLiteral("YaloPluginBackupCheck"));
    QVERIFY(QFile::copy(QStringLiteral(FRONTEND_PATH), program));
    QVERIFY(dir.mkpath(QStringLiteral("YALO_Service_gRPC")));

    ServiceProcess old;
    old.setWorkingDirectory(dir.filePath(QStringLiteral("YALO_Service_gRPC")));
    QVERIFY(old.start());
    QVERIFY(!old.record().contains(QStringLiteral("YaloUnInit")));
    // Held still, it takes the exit request only when let go below.
    auto held = std::make_unique<Stopped>(old.process().processId());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"YALO_SERVICE_WS_PORT", "YALO_POS_PORT", "YALO_POS_REPLY_PORT", "YALO_SYNC_PORT"})
        environment.insert(QString::fromLatin1(name), QString::number(freePort()));
    environment.insert(QStringLiteral("YALO_SERVICE_PORT"), QString::number(old.port()));
    environment.insert(QStringLiteral("YALO_SERVICE_INSTANCE"), old.instanceName());
    environment.insert(QStringLiteral("YALO_SENDINPUT_KEY_SUFFIX"),
                       QStringLiteral("_backup%1").arg(QCoreApplication::applicationPid()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess frontEnd;
    frontEnd.setProcessEnvironment(environment);
    frontEnd.setProcessChannelMode(QProcess::ForwardedChannels);
    frontEnd.start(program, QStringList());
    QVERIFY(frontEnd.waitForStarted(10000));
    auto stop = qScopeGuard([&frontEnd] {
        if (frontEnd.state() != QProcess::NotRunning) {
            frontEnd.kill();
            frontEnd.waitForFinished(5000);
        }
    });

    const QString archive = dir.filePath(QStringLiteral("backup/") + BackupArchive::archiveName(QDate::currentDate()));
    QTRY_VERIFY_WITH_TIMEOUT(
        loggedText(dir.path()).contains(QStringLiteral("backup waits for the service left running to end")), 30000);
    QVERIFY(!QFileInfo::exists(archive));
    held.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(archive), 30000);
    // The service had shut its core down before the archive was written.
    QVERIFY(old.record().contains(QStringLiteral("YaloUnInit")));
    QTRY_COMPARE_WITH_TIMEOUT(old.process().state(), QProcess::NotRunning, 10000);

    QCOMPARE(::kill(pid_t(frontEnd.processId()), SIGTERM), 0);
    QVERIFY(frontEnd.waitForFinished(60000));
}

QTEST_MAIN(TstBackupRestore)
#include "tst_backuprestore.moc"
