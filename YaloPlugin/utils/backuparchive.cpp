/*
 * Keeps dated zip backups of the shop database, the saved pictures and the service database in a
 * backup folder under a root, and restores one of them. backupToday frees space by removing
 * earlier archives, keeps at most two of them besides today's, and has writeArchive build a hidden
 * part file, check its entry count by reading it back, and rename it. restore accepts only a bare
 * archive name, clears staging folders left from an earlier run, and gives StagedExtraction the
 * rules: only backup paths may be written, the databases get aside names, and database journals
 * count as companions. The date and the disk figures come from function members that the
 * constructor sets.
 */
#include "backuparchive.h"
#include "stagedextraction.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

namespace {

const QString backupFolder = QStringLiteral("backup");
const QString storeFile = QStringLiteral("db/pelo.db");
const QString pictureFolder = QStringLiteral("img/CustomPic");
const QString serviceStoreFile = QStringLiteral("YALO_Service_gRPC/yalo.db");
// The free share of the drive, in percent, that backupToday tries to keep.
constexpr float minimumFreePercent = 10.0f;

// Where a live file waits while the restore replaces it: the two databases
// keep their customary "_old" names, other files go to the aside folder.
QString asideName(const QString &relative)
{
    if (relative == storeFile)
        return QStringLiteral("db/pelo_old.db");
    if (relative == serviceStoreFile)
        return QStringLiteral("YALO_Service_gRPC/yalo_old.db");
    // An empty name leaves the place of the file to StagedExtraction.
    return {};
}

// What a restore may write: exactly what the backup itself holds. Folder
// entries of those paths are allowed and change nothing.
bool isRestorable(const QString &name)
{
    static const QStringList folders{QStringLiteral("db/"), QStringLiteral("img/"), pictureFolder + QLatin1Char('/'),
                                     QStringLiteral("YALO_Service_gRPC/")};
    if (name == storeFile || name == serviceStoreFile || folders.contains(name))
        return true;
    const QString prefix = pictureFolder + QLatin1Char('/');
    if (!name.startsWith(prefix))
        return false;
    // Only a plain file directly in the picture folder passes. "img/CustomPic/a.jpg" is accepted,
    // while "img/CustomPic/sub/a.jpg", "img/CustomPic/.." and "img/CustomPic/x\\y" are refused.
    const QString picture = name.mid(prefix.size());
    return !picture.isEmpty() && picture != QLatin1String(".") && picture != QLatin1String("..")
        && !picture.contains(QLatin1Char('/')) && !picture.contains(QLatin1Char('\\'));
}

// Staging folders of a restore that was cut off (the program ended during it).
void removeStaleStaging(const QString &root)
{
    // Six characters after ".restore-" match what stagingPattern produces. Aside folders
    // (".restore-old-" plus six) are longer and are left alone.
    const QStringList stale = QDir(root).entryList({QStringLiteral(".restore-??????")},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : stale)
        QDir(QDir(root).filePath(name)).removeRecursively();
}

} // namespace

BackupArchive::BackupArchive(const QString &root)
    : rootDir(root)
    , today([] { return QDate::currentDate(); })
    , space([] {
        // Disk space is measured on the drive of the application's directory, not of rootDir. It
        // is refreshed on every call, so each check sees the current figures.
        QStorageInfo storage(QCoreApplication::applicationDirPath());
        storage.refresh();
        return DiskSpace{storage.bytesTotal(), storage.bytesFree()};
    })
{
}

QString BackupArchive::path(const QString &relative) const
{
    return QDir(rootDir).filePath(relative);
}

QString BackupArchive::archivePath(const QString &archiveName) const
{
    return path(backupFolder + QLatin1Char('/') + archiveName);
}

bool BackupArchive::surplusAbove(const DiskSpace &disk, float percent)
{
    // Total GiB is truncated to whole units while free GiB keeps its fraction. For example, with
    // 15.9 GiB total and 1.5 GiB free the share is 1.5 × 100 / 15 = 10.0, which is not above 10,
    // so the result is false.
    const qint64 totalGiB = disk.total / (qint64(1) << 30);
    const double freeGiB = double(disk.free) * (1.0 / 1024) * (1.0 / 1024) * (1.0 / 1024);
    // A drive under 1 GiB divides by zero: infinite share, or NaN when nothing is free.
    const double share = freeGiB * 100.0 / double(totalGiB);
    return share > double(percent);
}

bool BackupArchive::diskSurplusCheck(float percent) const
{
    const DiskSpace disk = space();
    qDebug() << "disk detail:" << disk.total / (qint64(1) << 30) << "GB"
             << double(disk.free) / double(qint64(1) << 30) << "GB" << percent << "%";
    return surplusAbove(disk, percent);
}

QStringList BackupArchive::archives() const
{
    // Hidden files (a half-written archive) are not archives.
    QStringList names = QDir(path(backupFolder)).entryList(QDir::Files, QDir::NoSort);
    // Sorted by name; backupToday removes from the front of this order first.
    std::sort(names.begin(), names.end());
    return names;
}

bool BackupArchive::removeArchive(const QString &name) const
{
    const QString file = archivePath(name);
    if (QFile::remove(file))
        return true;
    qWarning() << "Failed to remove file:" << QFileInfo(file).absoluteFilePath();
    return false;
}

bool BackupArchive::backupToday()
{
    // An existing folder skips mkpath; only a folder that cannot be created ends the backup.
    if (!QDir(path(backupFolder)).exists() && !QDir(rootDir).mkpath(backupFolder)) {
        qDebug() << "mkdir backup failed";
        return false;
    }
    // The archives hold the shop's data: the folder is its owner's alone.
    QFile::setPermissions(path(backupFolder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString todayName = archiveName(today());
    const QString todayPath = archivePath(todayName);

    // When space is short, archives are removed from the front, never today's, until enough is
    // free or a removal fails. If it is still short, nothing is written and the result is whether
    // today's archive already exists.
    if (!diskSurplusCheck(minimumFreePercent)) {
        for (const QString &name : archives()) {
            if (diskSurplusCheck(minimumFreePercent))
                break;
            if (name == todayName)
                continue;
            if (!removeArchive(name))
                break;
        }
        if (!diskSurplusCheck(minimumFreePercent)) {
            qDebug() << "not enough disk space";
            return QFileInfo::exists(todayPath);
        }
    }

    // At most one archive per day: an existing one for today is kept as it is.
    if (QFileInfo::exists(todayPath))
        return true;

    // Two earlier archives stay; with today's that makes three.
    QStringList old = archives();
    // Trims to two earlier archives before writing. A failed removal stops the trimming but not
    // the write.
    while (old.size() > 2) {
        if (!removeArchive(old.first()))
            break;
        old.removeFirst();
    }

    writeArchive(todayName);

    // A second round of removals in case the new archive took the free share below the limit.
    if (!diskSurplusCheck(minimumFreePercent)) {
        for (const QString &name : archives()) {
            if (diskSurplusCheck(minimumFreePercent))
                break;
            if (name == todayName)
                continue;
            if (!removeArchive(name))
                break;
        }
    }
    // Success is judged by whether today's file is in place, whatever writeArchive reported.
    return QFileInfo::exists(todayPath);
}

bool BackupArchive::writeArchive(const QString &name) const
{
    const QString finalPath = archivePath(name);
    // Written under a hidden name and renamed when complete, so that a failed
    // write never stands as the day's archive.
    const QString partPath = archivePath(QLatin1Char('.') + name + QStringLiteral(".part"));
    // Removes a part file left by an earlier failed write, so the writer starts from nothing.
    QFile::remove(partPath);

    int added = 0;
    bool written = false;
    {
        // The writer lives in this scope so that it is destroyed before the file is read back and
        // renamed.
        QZipWriter zip(partPath);
        if (zip.status() != QZipWriter::NoError) {
            qDebug() << "zip error:" << finalPath;
            return false;
        }
        QFile::setPermissions(partPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // added counts each file actually packed; the read-back below compares it with the
        // archive's entries.
        auto addFile = [&](const QString &relative) {
            QFile file(path(relative));
            // Before the first run made it (the service's store, saved pictures) there is nothing to pack.
            if (!QFileInfo::exists(file.fileName())) {
                qDebug() << "backup: not there yet:" << relative;
                return;
            }
            if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
                qDebug() << "zip error:" << relative;
                return;
            }
            zip.addFile(relative, &file);
            ++added;
        };

        addFile(storeFile);
        const QFileInfo pictures(path(pictureFolder));
        // Only regular files directly in the folder are packed. Subfolders and other entries are
        // logged and skipped, which keeps every written archive within what isRestorable allows.
        if (pictures.isDir()) {
            const QFileInfoList entries = QDir(pictures.filePath())
                                              .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                             | QDir::Hidden | QDir::System);
            for (const QFileInfo &entry : entries) {
                const QString relative = pictureFolder + QLatin1Char('/') + entry.fileName();
                if (entry.isFile())
                    addFile(relative);
                else
                    qDebug() << "zip error:" << relative;
            }
        } else if (pictures.exists()) {
            qDebug() << "zip error:" << pictureFolder;
        } else {
            qDebug() << "backup: not there yet:" << pictureFolder;
        }
        addFile(serviceStoreFile);
        zip.close();
        written = zip.status() == QZipWriter::NoError;
    }

    // The writer does not notice every failed write; read the directory back.
    if (written) {
        QZipReader check(partPath);
        // For example, the shop database, three pictures and the service database make added 5,
        // and the archive must list exactly 5 entries.
        written = check.status() == QZipReader::NoError && check.count() == added;
    }
    // On any failure the part file is removed, so no archive for the day appears and the next run
    // tries again.
    if (!written || !QFile::rename(partPath, finalPath)) {
        QFile::remove(partPath);
        qDebug() << "zip error:" << finalPath;
        return false;
    }
    return true;
}

bool BackupArchive::isSafeEntryName(const QString &name)
{
    // Refuses an empty name, a NUL, an absolute path, a drive letter, and any ".." component after
    // splitting on either slash. "a/../b" is refused, while "a/..b" passes.
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))   // "C:..."
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators, Qt::SkipEmptyParts);
    return !parts.contains(QStringLiteral(".."));
}

bool BackupArchive::restore(const QString &archiveName, RestoreFailure *failure)
{
    RestoreFailure ignored = RestoreFailure::None;
    RestoreFailure &why = failure ? *failure : ignored;
    why = RestoreFailure::None;
    const QString zipPath = archivePath(archiveName);
    // The archive must be a bare file name inside the backup folder. "x/y.zip", ".." or an empty
    // name is reported as Missing, like an absent file.
    const bool plainName = !archiveName.isEmpty() && !archiveName.contains(QLatin1Char('/'))
                           && !archiveName.contains(QLatin1Char('\\')) && archiveName != QLatin1String(".")
                           && archiveName != QLatin1String("..");
    if (!plainName || !QFileInfo(zipPath).isFile()) {
        qDebug() << "ZIP file does not exist: " << zipPath;
        why = RestoreFailure::Missing;
        return false;
    }

    // Clears leftover staging folders before a new one is made under the same root.
    removeStaleStaging(rootDir);
    // The archive may only bring back what a backup writes, and nothing
    // changes when one entry is anything else.
    StagedExtraction extraction;
    extraction.allowed = isRestorable;
    extraction.stagingPattern = QStringLiteral(".restore-XXXXXX");
    extraction.asidePattern = QStringLiteral(".restore-old-XXXXXX");
    extraction.asideName = asideName;
    // A journal or log of the live database would be played into the
    // restored one at its first opening.
    extraction.companions = [](const QString &relative) {
        // Only the two databases have companions; every other file has none.
        if (relative != storeFile && relative != serviceStoreFile)
            return QStringList();
        return StagedExtraction::journalsOf(relative);
    };
    StagedExtraction::Failure extractionFailure = StagedExtraction::Failure::None;
    // True only when the whole extraction succeeded; otherwise its reason is mapped below.
    if (extraction.extract(zipPath, rootDir, &extractionFailure))
        return true;
    switch (extractionFailure) {
    // A false result that carries no reason is still reported as Unreadable, so a caller never
    // gets a failure with None.
    case StagedExtraction::Failure::None:
    case StagedExtraction::Failure::Unreadable:
        why = RestoreFailure::Unreadable;
        break;
    case StagedExtraction::Failure::Refused:
        why = RestoreFailure::Refused;
        break;
    case StagedExtraction::Failure::Damaged:
        why = RestoreFailure::Damaged;
        break;
    case StagedExtraction::Failure::WriteFailed:
        why = RestoreFailure::WriteFailed;
        break;
    case StagedExtraction::Failure::SwapFailed:
        why = RestoreFailure::SwapFailed;
        break;
    case StagedExtraction::Failure::PutBackFailed:
        why = RestoreFailure::PutBackFailed;
        break;
    }
    return false;
}
