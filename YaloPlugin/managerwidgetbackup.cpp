// The hub's daily backup and the restore at the end of shut-down.

#include "managerwidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>

#include "backuparchive.h"
#include "serviceinstance.h"
#include "wholefile.h"
#include "yalomessagebox.h"

namespace {

// How long the start-up backup waits for a service left running to end, and
// how often it looks.
constexpr qint64 oldServiceWaitMs = 15000;
constexpr int oldServicePollMs = 100;

} // namespace

void ManagerWidget::backupToday()
{
    BackupArchive().backupToday();
}

void ManagerWidget::backupWhenOldServiceEnded()
{
    if (!ServiceInstance::isHeld()) {
        backupToday();
        return;
    }
    // A copy taken while a service writes "yalo.db" may be torn; the service
    // ends once its exit request (sent by init) is answered.
    qInfo() << "backup waits for the service left running to end";
    backupWaiting = true;
    auto *poll = new QTimer(this);
    QElapsedTimer waited;
    waited.start();
    connect(poll, &QTimer::timeout, this, [this, poll, waited] {
        const bool ended = !ServiceInstance::isHeld();
        if (!ended && !quitting && !waited.hasExpired(oldServiceWaitMs))
            return;
        poll->deleteLater();
        backupWaiting = false;
        if (quitting)
            return;
        if (ended)
            backupToday();
        else
            qWarning() << "the service left running has not ended: no backup at this start";
        if (serviceStartWaiting) {
            serviceStartWaiting = false;
            startService(false);
        }
    });
    poll->start(oldServicePollMs);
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
    BackupArchive::RestoreFailure failure = BackupArchive::RestoreFailure::None;
    const bool restored = BackupArchive().restore(restoreArchive, &failure);

    // The program starts again on whatever data is there now: the next start
    // tells the clerk when it is not the archive's. A failed extraction has
    // freed its staged files, so this small note still fits on a full disk.
    QFile::remove(restoreFailedFile());
    if (!restored) {
        const QByteArray text = restoreArchive.toUtf8() + '\n' + QByteArray::number(int(failure)) + '\n';
        QString error;
        if (!writeWholeFile(restoreFailedFile(), text, &error))
            qWarning() << "the failed restore cannot be noted for the next start:" << error;
    }
    return restored;
}

QString ManagerWidget::restoreFailureText(const QString &archiveName, int failure)
{
    using Failure = BackupArchive::RestoreFailure;
    QString reason;
    switch (Failure(failure)) {
    case Failure::Missing:
        reason = tr("备份文件不存在");
        break;
    case Failure::Refused:
        reason = tr("备份文件含有不属于备份的内容");
        break;
    case Failure::Damaged:
        reason = tr("备份文件已损坏");
        break;
    case Failure::WriteFailed:
        reason = tr("磁盘空间不足或无法写入");
        break;
    case Failure::SwapFailed:
        reason = tr("数据文件无法替换");
        break;
    case Failure::PutBackFailed:
        // The replaced files wait in a ".restore-old-" folder of the program folder.
        return tr("恢复备份%1失败：数据文件无法替换，部分原数据未能放回，请联系技术人员。").arg(archiveName);
    case Failure::None:
    case Failure::Unreadable:
    default:
        reason = tr("备份文件无法读取");
        break;
    }
    return tr("恢复备份%1失败：%2。当前仍使用恢复前的数据。").arg(archiveName, reason);
}

bool ManagerWidget::tellRestoreFailure()
{
    QFile note(restoreFailedFile());
    if (!note.exists())
        return false;
    QByteArray text;
    if (note.open(QIODevice::ReadOnly))
        text = note.read(4096);
    note.close();
    // Told once: the note goes before the message shows.
    if (!QFile::remove(restoreFailedFile()))
        qWarning() << "the failed restore's note cannot be removed";
    const QList<QByteArray> lines = text.split('\n');
    bool known = false;
    const int failure = lines.value(1).toInt(&known);
    const QString message = restoreFailureText(QString::fromUtf8(lines.value(0)),
                                                known ? failure : int(BackupArchive::RestoreFailure::Unreadable));
    qWarning().noquote() << "restore before the restart failed, clerk told:" << message;
    new YaloMessageBox(message, 1, 0, QCoreApplication::translate("YaloMessageBox", "提示"));
    return true;
}
