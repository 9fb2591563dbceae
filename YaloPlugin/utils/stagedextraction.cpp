/*
 * Unpacks a ZIP archive in three passes over its directory. The first pass checks every entry's
 * name, link flag, any folder standing in its way, and the running total of declared sizes. The
 * second pass inflates each file entry into a staging folder through extractEntry, with one byte
 * budget shared by all entries. The third pass swaps the staged files in, moving live files and
 * their companions aside first and recording each move so that a failure can be undone newest
 * first. Only after every file is in place are the set-aside originals deleted.
 */
#include "stagedextraction.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <zlib.h>

#include "backuparchive.h"
#include "zipentrynames.h"

namespace {

using Failure = StagedExtraction::Failure;

// Writes one entry's data into `target` in pieces, inflating it when it is
// deflated, and checks its size and checksum. `budget` is what may still be
// inflated (negative: no cap); the entry stops as soon as it writes more than
// it declared or than the budget allows. A write that fails (a full disk) is
// told apart from data that is not what the directory says.
Failure extractEntry(QFile &zip, const ZipEntry &entry, const QString &target, qint64 *budget)
{
    // Both reads from the archive and each inflate output buffer are capped at 64 KiB, so memory
    // use stays flat whatever an entry's size.
    constexpr qint64 chunk = 64 * 1024;
    if ((entry.flags & 0x1) != 0 || (entry.method != 0 && entry.method != 8))
        return Failure::Damaged;   // encrypted, or compressed in a way we never write
    if (!zip.seek(entry.localOffset))
        return Failure::Damaged;
    // The local header must start with its own signature; a directory offset that points anywhere
    // else is treated as damage.
    const QByteArray header = zip.read(30);
    if (header.size() != 30 || zipLe32(header, 0) != 0x04034b50u)
        return Failure::Damaged;
    // The local header's name and extra-field lengths, at offsets 26 and 28 of its fixed 30 bytes,
    // may differ from the directory's, so the data start is computed from the lengths read here.
    const qint64 dataStart = qint64(entry.localOffset) + 30 + zipLe16(header, 26) + zipLe16(header, 28);
    // Data that would run past the end of the file is caught before anything is created on disk.
    if (dataStart + entry.compressedSize > zip.size() || !zip.seek(dataStart))
        return Failure::Damaged;
    // A stored entry is copied byte for byte, so its two sizes must agree; for example,
    // compressedSize 100 with size 120 could never pass the final size check.
    if (entry.method == 0 && entry.compressedSize != entry.size)
        return Failure::Damaged;

    // Truncate matters when two entries clean to the same name: the later entry overwrites the
    // earlier one instead of appending to it.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Failure::WriteFailed;
    // Owner read and write only, so no staged file is executable or open to others once it is
    // swapped in.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    z_stream stream{};
    const bool deflated = entry.method == 8;
    // The negative window size makes zlib read raw deflate data with no zlib header, which is how
    // method 8 is stored in a ZIP.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Failure::Damaged;
    uLong crc = crc32(0L, Z_NULL, 0);
    quint64 written = 0;
    qint64 left = entry.compressedSize;
    bool ok = true;
    bool writeFailed = false;
    bool overBudget = false;
    // A stored entry has no stream to end, so it counts as ended from the start; a deflated entry
    // must reach Z_STREAM_END or it is judged damaged.
    bool streamEnded = !deflated;
    QByteArray input;
    QByteArray output(int(chunk), Qt::Uninitialized);
    // The single sink for every produced piece. It checks the bytes against the declared size,
    // then against the shared budget, and only then updates the checksum and writes. Example: with
    // a budget of 100 and two pieces of 64 bytes, the second piece leaves -28, so take sets
    // overBudget and stops.
    auto take = [&](const char *data, qint64 length) {
        written += quint64(length);
        // Stopping as soon as output passes the declared size bounds an over-expanding entry by
        // the directory as well as by the budget.
        if (written > entry.size)
            return false;
        // A negative budget means there is no cap, and it is never decremented.
        if (*budget >= 0) {
            *budget -= length;
            if (*budget < 0) {
                overBudget = true;
                return false;
            }
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(length));
        if (out.write(data, length) != length) {
            writeFailed = true;
            return false;
        }
        return true;
    };
    while (ok && left > 0) {
        input = zip.read(qMin(left, chunk));
        // An empty read before compressedSize bytes have arrived means the archive file is short.
        if (input.isEmpty()) {
            ok = false;
            break;
        }
        left -= input.size();
        if (!deflated) {
            ok = take(input.constData(), input.size());
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(input.size());
        // Drains one input piece through the output buffer as many times as needed. The loop
        // leaves when the input is used up or the stream has ended; any input bytes after the
        // stream end are ignored.
        while (ok && stream.avail_in > 0 && !streamEnded) {
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                ok = false;
                break;
            }
            ok = take(output.constData(), output.size() - qint64(stream.avail_out));
            streamEnded = result == Z_STREAM_END;
        }
    }
    // Output the inflater still holds once its input is all in.
    while (ok && deflated && !streamEnded) {
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(output.size());
        // Z_FINISH asks for whatever output remains. Z_BUF_ERROR only says that no progress was
        // possible this round, and the check below turns that into damage when nothing came out.
        const int result = inflate(&stream, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            ok = false;
            break;
        }
        const qint64 produced = output.size() - qint64(stream.avail_out);
        // Without this check, a truncated stream that yields nothing would loop here forever.
        if (produced == 0 && result != Z_STREAM_END) {
            ok = false;
            break;
        }
        ok = take(output.constData(), produced);
        streamEnded = result == Z_STREAM_END;
    }
    // zlib's inflate state is freed on every path past inflateInit2, before any result is
    // returned.
    if (deflated)
        inflateEnd(&stream);
    // take stops at the first problem, so a write failure is reported ahead of the others: a full
    // disk must not read as a damaged archive.
    if (writeFailed)
        return Failure::WriteFailed;
    if (overBudget)
        return Failure::Refused;
    // Success needs all of these: the stream ended, exactly the declared size written, and a
    // matching checksum.
    if (!ok || !streamEnded || written != entry.size || crc != entry.crc)
        return Failure::Damaged;
    // Buffered bytes reach the disk here; a full disk may show only now.
    return out.flush() ? Failure::None : Failure::WriteFailed;
}

} // namespace

bool StagedExtraction::extract(const QString &zipPath, const QString &root, Failure *failure) const
{
    // why refers to the caller's Failure or to a local one, so every path can set it without a
    // null check.
    Failure ignored = Failure::None;
    Failure &why = failure ? *failure : ignored;
    why = Failure::None;
    const auto path = [&root](const QString &relative) { return QDir(root).filePath(relative); };
    QFile zip(zipPath);
    QList<ZipEntry> entries;
    // An archive with no entries counts as unreadable, not as a successful extraction of nothing.
    if (!zip.open(QIODevice::ReadOnly) || !readZipDirectory(zip, &entries) || entries.isEmpty()) {
        qDebug() << "Failed to open ZIP file for reading: " << zipPath;
        why = Failure::Unreadable;
        return false;
    }
    // Nothing changes when one entry is anything else than what is allowed.
    qint64 declared = 0;
    for (const ZipEntry &entry : qAsConst(entries)) {
        // An unset allowed function refuses every entry rather than allowing every entry.
        if (entry.symLink || !BackupArchive::isSafeEntryName(entry.name) || !allowed || !allowed(entry.name)) {
            qWarning() << "Failed to extract ZIP file: " << zipPath << "refused entry" << entry.name;
            why = Failure::Refused;
            return false;
        }
        // A live folder at a file entry's path could never be replaced by a rename, so this is
        // caught before any work. A symlink to a folder passes, because the link itself is moved
        // aside during the swap.
        if (!entry.name.endsWith(QLatin1Char('/')) && QFileInfo(path(entry.name)).isDir()
            && !QFileInfo(path(entry.name)).isSymLink()) {
            qWarning() << "Failed to extract ZIP file: " << zipPath << "a folder stands at" << entry.name;
            why = Failure::SwapFailed;
            return false;
        }
        // Declared sizes are summed first, so an archive that admits to being too large is refused
        // before any byte is inflated; the budget below catches entries whose declared sizes
        // understate their data.
        declared += entry.size;
        if (maxBytes > 0 && declared > maxBytes) {
            qWarning() << "Failed to extract ZIP file: " << zipPath << "larger than" << maxBytes << "bytes";
            why = Failure::Refused;
            return false;
        }
    }

    // Everything comes out into a staging folder beside the live files first,
    // one piece of an entry at a time.
    QTemporaryDir staging(path(stagingPattern));
    if (!staging.isValid()) {
        qDebug() << "Failed to extract ZIP file: " << zipPath;
        why = Failure::WriteFailed;
        return false;
    }
    // One budget covers all entries: with maxBytes 1000 and two entries inflating 600 bytes each,
    // the second entry is refused mid-write.
    qint64 budget = maxBytes > 0 ? maxBytes : -1;
    QStringList files;
    for (const ZipEntry &entry : qAsConst(entries)) {
        // Folder entries make no file; mkpath creates parent folders as the files need them.
        if (entry.name.endsWith(QLatin1Char('/')))
            continue;
        // cleanPath folds a name such as a/./b into a/b, so two entries may land on one relative
        // path; removeDuplicates below swaps that path only once.
        const QString relative = QDir::cleanPath(entry.name);
        const QString target = staging.filePath(relative);
        why = QDir().mkpath(QFileInfo(target).path()) ? extractEntry(zip, entry, target, &budget)
                                                      : Failure::WriteFailed;
        if (why != Failure::None) {
            qDebug() << "Failed to extract ZIP file: " << zipPath << "at" << entry.name;
            return false;
        }
        files << relative;
    }
    zip.close();
    files.removeDuplicates();

    // Swap the extracted files in; the live ones wait aside until all are in.
    QTemporaryDir aside(path(asidePattern));
    // The aside folder is not removed automatically, because after PutBackFailed it holds the only
    // copies of the replaced files.
    aside.setAutoRemove(false);
    struct Swap
    {
        QString target;
        QString setAside;   // empty when there was no live file
    };
    QList<Swap> done;
    // If the aside folder cannot be made, nothing is moved and the result is SwapFailed.
    bool swapped = aside.isValid();
    for (const QString &relative : qAsConst(files)) {
        if (!swapped)
            break;
        // The live file's journal and log go aside first: none may stay
        // beside the file that replaces it.
        const QStringList belonging = companions ? companions(relative) : QStringList();
        // A companion that does not exist is skipped; a dangling link still counts as existing, so
        // it is moved aside too.
        for (const QString &companion : belonging) {
            Swap away{path(companion), aside.filePath(companion)};
            if (!QFileInfo::exists(away.target) && !QFileInfo(away.target).isSymLink())
                continue;
            QDir().mkpath(QFileInfo(away.setAside).path());
            if (!QFile::rename(away.target, away.setAside)) {
                swapped = false;
                break;
            }
            done << away;
        }
        if (!swapped)
            break;
        Swap swap{path(relative), {}};
        if (QFileInfo::exists(swap.target) || QFileInfo(swap.target).isSymLink()) {
            const QString named = asideName ? asideName(relative) : QString();
            // asideName may send a replaced file to a path under root outside the aside folder;
            // whatever already stands there is removed first so that the rename can succeed.
            swap.setAside = named.isEmpty() ? aside.filePath(relative) : path(named);
            QDir().mkpath(QFileInfo(swap.setAside).path());
            QFile::remove(swap.setAside);
            if (!QFile::rename(swap.target, swap.setAside)) {
                swapped = false;
                break;
            }
        }
        // When the staged file cannot be moved in, the live file is put straight back, so done
        // lists only completed moves.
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
        // Undoes the moves newest first: each swapped-in file is removed and its set-aside
        // original renamed back. putBack stays true only if every rename back succeeds.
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
        why = putBack ? Failure::SwapFailed : Failure::PutBackFailed;
        return false;
    }

    // On success, the replaced live files and their companions are deleted, including any kept
    // outside the aside folder through asideName.
    for (const Swap &swap : qAsConst(done)) {
        if (!swap.setAside.isEmpty())
            QFile::remove(swap.setAside);
    }
    aside.remove();
    return true;
}

QStringList StagedExtraction::journalsOf(const QString &relative)
{
    // SQLite keeps a rollback journal, or a write-ahead log and its shared-memory index, beside
    // the database under these suffixes.
    return {relative + QStringLiteral("-journal"), relative + QStringLiteral("-wal"), relative + QStringLiteral("-shm")};
}
