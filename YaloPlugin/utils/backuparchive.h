#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "stagedextraction.h"

// The daily backup of the program's data as one ZIP archive per day,
// "backup/yyyyMMdd", holding "db/pelo.db", the pictures saved in
// "img/CustomPic" and the service's "YALO_Service_gRPC/yalo.db"; and the
// restore of such an archive. Every path is relative to the program folder
// given at construction. The clock and the disk figures can be replaced.
class BackupArchive
{
public:
    struct DiskSpace
    {
        qint64 total = 0;   // bytes of the drive
        qint64 free = 0;    // all free bytes, not only those the user may take
    };
    using Clock = std::function<QDate()>;
    using SpaceProbe = std::function<DiskSpace()>;

    // Defaults: today's local date, and the drive holding the program file.
    explicit BackupArchive(const QString &root = QStringLiteral("."));

    void setClock(Clock clock) { today = std::move(clock); }
    void setSpaceProbe(SpaceProbe probe) { space = std::move(probe); }

    // True when the free share of the drive is above percent; computed in
    // whole GiB of size, so a drive under 1 GiB gives true (false when empty).
    static bool surplusAbove(const DiskSpace &disk, float percent);
    bool diskSurplusCheck(float percent) const;

    // Makes today's archive unless it exists; prunes old archives first (at
    // most three are kept) and when space is short. Today's archive is never
    // deleted. True when today's archive exists afterwards.
    bool backupToday();

    // Why a restore did not happen: Missing when there is no such archive,
    // else what the extraction found (StagedExtraction::Failure).
    enum class RestoreFailure {
        None,
        Missing,
        Unreadable,
        Refused,
        Damaged,
        WriteFailed,
        SwapFailed,
        PutBackFailed,
    };

    // Replaces the program's files by the entries of "backup/<archiveName>".
    // Only what a backup writes may come back (the store, the service's
    // "yalo.db", pictures directly in "img/CustomPic"); an archive with any
    // other entry, an absolute or ".." one included, is refused as a whole and
    // nothing changes. Every entry is extracted in pieces into a staging
    // folder first; the live files are swapped only when all came out, and
    // put back when a swap fails. Restored files are their owner's alone.
    // When it returns false, `failure` (when given) says why.
    bool restore(const QString &archiveName, RestoreFailure *failure = nullptr);

    QString archivePath(const QString &archiveName) const;
    static QString archiveName(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")); }
    // The archives in "backup", sorted by name: oldest first.
    QStringList archives() const;
    // True for an archive entry name that stays inside the program folder.
    static bool isSafeEntryName(const QString &name);

private:
    QString path(const QString &relative) const;
    bool removeArchive(const QString &name) const;
    bool writeArchive(const QString &name) const;

    QString rootDir;
    Clock today;
    SpaceProbe space;
};
