#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <memory>

#include "backuparchive.h"
#include "managerwidget.h"
#include "sqlite.h"
#include "hubstore.h"

// The restore that the hub runs as the last step of shut-down, on the open
// store of a temporary program folder.
class TstBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestedRestoreReplacesOpenStore();
    void noRequestTouchesNothing();
    void missingArchiveKeepsStore();

private:
    QString marker() const;
    void setMarker(const QString &text);
    void makeArchive();

    std::unique_ptr<HubStore> store;
};

void TstBackupRestore::init()
{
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

QTEST_MAIN(TstBackupRestore)
#include "tst_backuprestore.moc"
