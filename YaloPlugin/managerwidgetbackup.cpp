// The hub's daily backup and the restore at the end of shut-down.

#include "managerwidget.h"

#include <QDebug>
#include <QWidget>
#include <QFileInfo>
#include <QSqlDatabase>

#include "backuparchive.h"

void ManagerWidget::backupToday()
{
    BackupArchive().backupToday();
}

bool ManagerWidget::diskSurplusCheck(float percent)
{
    return BackupArchive().diskSurplusCheck(percent);
}

void ManagerWidget::setRestoreBackup(bool restore, QString archiveName)
{
    restoreRequested = restore;
    restoreArchive = archiveName;
}

bool ManagerWidget::restoreBackup()
{
    if (!restoreRequested)
        return false;
    restoreRequested = false;

    // The store's file is about to be replaced: no connection of this thread
    // may keep writing to the copy that is set aside.
    const QString storePath = QFileInfo(QStringLiteral("db/pelo.db")).absoluteFilePath();
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.isOpen() && QFileInfo(db.databaseName()).absoluteFilePath() == storePath)
            db.close();
    }
    return BackupArchive().restore(restoreArchive);
}
