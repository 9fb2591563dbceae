#include "backuparchive.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

namespace {

const QString backupFolder = QStringLiteral("backup");
const QString storeFile = QStringLiteral("db/pelo.db");
const QString pictureFolder = QStringLiteral("img/CustomPic");
const QString serviceStoreFile = QStringLiteral("YALO_Service_gRPC/yalo.db");
constexpr float minimumFreePercent = 10.0f;

// Where a live file waits while the restore replaces it: the two databases
// keep their customary "_old" names, other files go to the aside folder.
QString asideName(const QString &relative)
{
    if (relative == storeFile)
        return QStringLiteral("db/pelo_old.db");
    if (relative == serviceStoreFile)
        return QStringLiteral("YALO_Service_gRPC/yalo_old.db");
    return {};
}

quint32 le32(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 le16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// The entry names exactly as the archive's central directory stores them.
// Qt's reader hands out names with leading dots and slashes stripped, which
// would hide a hostile name instead of refusing it. False when the directory
// cannot be read.
bool rawEntryNames(const QString &zipPath, QStringList *names)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The end record is in the last 22 bytes plus at most a 64 KiB comment.
    const qint64 tailSize = qMin<qint64>(file.size(), 22 + 0xffff);
    if (tailSize < 22 || !file.seek(file.size() - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    int end = -1;
    for (int at = tail.size() - 22; at >= 0; --at) {
        if (le32(tail, at) == 0x06054b50u) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const int count = le16(tail, end + 10);
    const quint32 directorySize = le32(tail, end + 12);
    const quint32 directoryOffset = le32(tail, end + 16);
    if (qint64(directoryOffset) + directorySize > file.size() || !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || le32(directory, at) != 0x02014b50u)
            return false;
        const int nameLength = le16(directory, at + 28);
        const int skip = 46 + nameLength + le16(directory, at + 30) + le16(directory, at + 32);
        if (at + skip > directory.size())
            return false;
        *names << QString::fromLocal8Bit(directory.mid(at + 46, nameLength));
        at += skip;
    }
    return true;
}

} // namespace

BackupArchive::BackupArchive(const QString &root)
    : rootDir(root)
    , today([] { return QDate::currentDate(); })
    , space([] {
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
    if (!QDir(path(backupFolder)).exists() && !QDir(rootDir).mkpath(backupFolder)) {
        qDebug() << "mkdir backup failed";
        return false;
    }
    const QString todayName = archiveName(today());
    const QString todayPath = archivePath(todayName);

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

    if (QFileInfo::exists(todayPath))
        return true;

    // Two earlier archives stay; with today's that makes three.
    QStringList old = archives();
    while (old.size() > 2) {
        if (!removeArchive(old.first()))
            break;
        old.removeFirst();
    }

    writeArchive(todayName);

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
    return QFileInfo::exists(todayPath);
}

bool BackupArchive::writeArchive(const QString &name) const
{
    const QString finalPath = archivePath(name);
    // Written under a hidden name and renamed when complete, so that a failed
    // write never stands as the day's archive.
    const QString partPath = archivePath(QLatin1Char('.') + name + QStringLiteral(".part"));
    QFile::remove(partPath);

    int added = 0;
    bool written = false;
    {
        QZipWriter zip(partPath);
        if (zip.status() != QZipWriter::NoError) {
            qDebug() << "zip error:" << finalPath;
            return false;
        }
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
        written = check.status() == QZipReader::NoError && check.count() == added;
    }
    if (!written || !QFile::rename(partPath, finalPath)) {
        QFile::remove(partPath);
        qDebug() << "zip error:" << finalPath;
        return false;
    }
    return true;
}

bool BackupArchive::isSafeEntryName(const QString &name)
{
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

bool BackupArchive::restore(const QString &archiveName)
{
    const QString zipPath = archivePath(archiveName);
    const bool plainName = !archiveName.isEmpty() && !archiveName.contains(QLatin1Char('/'))
                           && !archiveName.contains(QLatin1Char('\\')) && archiveName != QLatin1String(".")
                           && archiveName != QLatin1String("..");
    if (!plainName || !QFileInfo(zipPath).isFile()) {
        qDebug() << "ZIP file does not exist: " << zipPath;
        return false;
    }

    QZipReader reader(zipPath);
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    if (!reader.isReadable() || reader.status() != QZipReader::NoError || entries.isEmpty()) {
        qDebug() << "Failed to open ZIP file for reading: " << zipPath;
        return false;
    }
    QStringList names;
    if (!rawEntryNames(zipPath, &names) || names.size() != entries.size()) {
        qDebug() << "Failed to open ZIP file for reading: " << zipPath;
        return false;
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).isSymLink || !isSafeEntryName(names.at(i)) || !isSafeEntryName(entries.at(i).filePath)) {
            qWarning() << "Failed to extract ZIP file: " << zipPath << "refused entry" << names.at(i);
            return false;
        }
    }

    // Everything comes out into a staging folder beside the live files first.
    QTemporaryDir staging(path(QStringLiteral(".restore-XXXXXX")));
    if (!staging.isValid()) {
        qDebug() << "Failed to extract ZIP file: " << zipPath;
        return false;
    }
    QStringList files;
    for (const QZipReader::FileInfo &entry : entries) {
        const QString relative = QDir::cleanPath(entry.filePath);
        const QString target = staging.filePath(relative);
        if (entry.isDir) {
            if (QDir().mkpath(target))
                continue;
        } else {
            const QByteArray data = reader.fileData(entry.filePath);
            QFile out(target);
            if (data.size() == entry.size && QDir().mkpath(QFileInfo(target).path())
                && out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(data) == data.size()
                && out.flush()) {
                out.close();
                files << relative;
                continue;
            }
        }
        qDebug() << "Failed to extract ZIP file: " << zipPath << "at" << entry.filePath;
        return false;
    }
    reader.close();
    files.removeDuplicates();

    // Swap the extracted files in; the live ones wait aside until all are in.
    QTemporaryDir aside(path(QStringLiteral(".restore-old-XXXXXX")));
    aside.setAutoRemove(false);
    struct Swap
    {
        QString target;
        QString setAside;   // empty when there was no live file
    };
    QList<Swap> done;
    bool swapped = aside.isValid();
    for (const QString &relative : qAsConst(files)) {
        if (!swapped)
            break;
        Swap swap{path(relative), {}};
        if (QFileInfo::exists(swap.target) || QFileInfo(swap.target).isSymLink()) {
            const QString named = asideName(relative);
            swap.setAside = named.isEmpty() ? aside.filePath(relative) : path(named);
            QDir().mkpath(QFileInfo(swap.setAside).path());
            QFile::remove(swap.setAside);
            if (!QFile::rename(swap.target, swap.setAside)) {
                swapped = false;
                break;
            }
        }
        if (!QDir().mkpath(QFileInfo(swap.target).path())
            || !QFile::rename(staging.filePath(relative), swap.target)) {
            if (!swap.setAside.isEmpty())
                QFile::rename(swap.setAside, swap.target);
            swapped = false;
            break;
        }
        done << swap;
    }

    if (!swapped) {
        bool putBack = true;
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            QFile::remove(it->target);
            if (!it->setAside.isEmpty())
                putBack = QFile::rename(it->setAside, it->target) && putBack;
        }
        qDebug() << "Failed to extract ZIP file: " << zipPath;
        if (putBack)
            aside.remove();
        else
            qWarning() << "the replaced files are kept in" << aside.path();
        return false;
    }

    for (const Swap &swap : qAsConst(done)) {
        if (!swap.setAside.isEmpty())
            QFile::remove(swap.setAside);
    }
    aside.remove();
    return true;
}
