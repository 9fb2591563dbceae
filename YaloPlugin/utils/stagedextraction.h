#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Unpacks a ZIP archive into the program folder all or nothing: every entry is
// inflated in pieces into a staging folder beside the live files, counting
// the bytes really inflated; only when all came out are the live files swapped
// for them (and put back when a swap fails). A refused or broken archive
// leaves nothing behind. Written files are their owner's alone: nothing
// unpacked is ever executable.
struct StagedExtraction
{
    // Why an extraction did not happen; the live files are as they were
    // except after PutBackFailed.
    enum class Failure {
        None,
        Unreadable,    // not a ZIP archive, or its directory is broken or empty
        Refused,       // an entry that may not come out, or more bytes than allowed
        Damaged,       // an entry's data does not inflate to what the directory says
        WriteFailed,   // a staged file could not be written (disk full, no permission)
        SwapFailed,    // a live file could not be replaced; the ones replaced are back
        PutBackFailed, // and some replaced ones could not be put back: they wait aside
    };

    // Entry names exactly as the archive stores them (folders end in "/");
    // one name it refuses refuses the whole archive. Names that climb out of
    // the folder, absolute names and links are refused before it is asked.
    std::function<bool(const QString &name)> allowed;
    // Bytes really inflated, all entries together; beyond it the archive is
    // refused. 0: no cap beyond the sizes the entries declare.
    qint64 maxBytes = 0;
    // QTemporaryDir patterns of the staging folder and of the folder the
    // replaced live files wait in, relative to the program folder.
    QString stagingPattern;
    QString asidePattern;
    // Where a replaced live file waits instead of the aside folder (empty:
    // the aside folder).
    std::function<QString(const QString &relative)> asideName;
    // Files that belong to a live file and go aside with it when it is
    // replaced (a database's journal and write-ahead log, which would
    // otherwise be played into the file that replaces it): they come back
    // when the swap fails and are removed when it succeeds.
    std::function<QStringList(const QString &relative)> companions;
    // The journal and logs SQLite keeps beside the database `relative`: the
    // companions of a database.
    static QStringList journalsOf(const QString &relative);

    // True when every entry came out and now stands in place under root;
    // otherwise `failure` (when given) says why not.
    bool extract(const QString &zipPath, const QString &root, Failure *failure = nullptr) const;
};
