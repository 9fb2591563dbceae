/*
 * Exercises BackupArchive's daily archive, pruning and restore on real files. Each test builds a
 * fresh program folder inside a temporary directory, fills it with SQLite stores and pictures,
 * calls backupToday() or restore(), and checks both the result and what is left on disk. The
 * archive's clock is pinned to one day. Its space probe reports a 100 GiB disk whose free space
 * falls by a set amount for each file in "backup", so pruning can be driven by numbers. Hostile or
 * damaged archives come from rawZip, which writes the ZIP bytes itself so that entry names and
 * declared sizes reach restore exactly as given.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QtGui/private/qzipreader_p.h>

#include "backuparchive.h"
#include "filesizelimit.h"

namespace {

// The day the clock returns. Archive names in the tests are this day as eight digits, year then
// month then day, and it is also the day whose archive pruning must keep.
const QDate today(2026, 12, 13);

// A ZIP archive written byte by byte (stored entries), so that entry names
// and sizes are exactly what a hostile or damaged archive would carry.
QByteArray rawZip(const QList<QPair<QString, QByteArray>> &entries, qint64 lastDeclaredSize = -1)
{
    // Standard reflected CRC-32 as ZIP stores it, computed bit by bit with no table; the
    // well-known check value for the ASCII digits 1 to 9 is 0xCBF43926.
    auto crc32 = [](const QByteArray &data) {
        quint32 crc = 0xffffffffu;
        for (const char byte : data) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // ZIP fields are little-endian: le16 of 0x0314 appends 0x14 then 0x03, and le32 writes its low
    // half first.
    auto le16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray &out, quint32 v) { le16(out, quint16(v & 0xffff)); le16(out, quint16(v >> 16)); };

    // Local headers and their data go into body, while the central directory is built alongside
    // and appended after all of it, because readers find entries through the directory at the end.
    QByteArray body;
    QByteArray directory;
    for (int i = 0; i < entries.size(); ++i) {
        const QByteArray name = entries[i].first.toUtf8();
        const QByteArray &data = entries[i].second;
        // Only the last entry may claim a size other than its real one. Its data is still written
        // in full, so a declared 4096 for five bytes makes a reader run past the data into the
        // directory.
        const quint32 size = (i == entries.size() - 1 && lastDeclaredSize >= 0) ? quint32(lastDeclaredSize)
                                                                                  : quint32(data.size());
        // The directory must point at where this entry's local header begins, which is the body
        // length before it is appended.
        const quint32 offset = quint32(body.size());
        le32(body, 0x04034b50u);
        // Version needed 2.0, then zero flags, compression method 0 (stored), and zero time and
        // date.
        le16(body, 20); le16(body, 0); le16(body, 0); le16(body, 0); le16(body, 0);
        // Stored entries have equal compressed and uncompressed sizes, so the one declared size
        // fills both; the CRC is always of the real data.
        le32(body, crc32(data)); le32(body, size); le32(body, size);
        le16(body, quint16(name.size())); le16(body, 0);
        body += name + data;

        le32(directory, 0x02014b50u);
        // Version made by 0x0314 puts Unix in the high byte, so the external attributes below are
        // read as a Unix mode.
        le16(directory, 0x0314); le16(directory, 20); le16(directory, 0); le16(directory, 0);
        le16(directory, 0); le16(directory, 0);
        le32(directory, crc32(data)); le32(directory, size); le32(directory, size);
        le16(directory, quint16(name.size())); le16(directory, 0); le16(directory, 0);
        // The external attributes carry mode 0100644, a regular file, in their upper 16 bits,
        // followed by the local header offset.
        le16(directory, 0); le16(directory, 0); le32(directory, 0100644u << 16); le32(directory, offset);
        directory += name;
    }
    QByteArray out = body + directory;
    // End of central directory record: both disk numbers are zero, and the entry count appears
    // twice, once for this disk and once in total.
    le32(out, 0x06054b50u);
    le16(out, 0); le16(out, 0);
    le16(out, quint16(entries.size())); le16(out, quint16(entries.size()));
    // The directory starts right after the body, so its offset is the body's size; a comment
    // length of zero closes the record.
    le32(out, quint32(directory.size())); le32(out, quint32(body.size()));
    le16(out, 0);
    return out;
}

} // namespace

// The daily archive and its restore, on real ZIP and SQLite files in a
// temporary program folder, with a fixed clock and a disk whose free space
// shrinks with every archive in "backup".
class TstBackupArchive : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before and cleanup after every test function and every data row, so each row
    // gets its own empty program folder.
    void init();
    void cleanup();

    void surplusAbove_data();
    void surplusAbove();

    void archive_entriesInOrder();
    void archive_firstStartWithoutErrors();
    void pruning_data();
    void pruning();

    void restore_bringsBackTheDay();
    void restore_refused_data();
    void restore_refused();
    void restore_failedSwapPutsFilesBack();
    void restore_leavesNoStaleJournal_data();
    void restore_leavesNoStaleJournal();
    void restore_onlyWhatBackupWrites_data();
    void restore_onlyWhatBackupWrites();
    void restore_diskFullKeepsLiveFiles();
    void restore_largeEntryInBoundedMemory();
    void restore_leavesNoStagingBehind();
    void archiveAndRestoredFilesOwnerOnly();

private:
    // All paths in the tests are relative to the program folder; this joins them onto it.
    QString file(const QString &relative) const { return root->filePath(relative); }
    void write(const QString &relative, const QByteArray &data) const;
    QByteArray read(const QString &relative) const;
    // A real SQLite file holding one row with this text.
    void makeDatabase(const QString &relative, const QString &text) const;
    QString databaseText(const QString &relative) const;
    // The journal that an update of the database leaves when the program
    // ends in the middle of it (a hot journal); the database stays as it was.
    QByteArray hotJournal(const QString &relative) const;
    QStringList leftovers() const;

    // Owns the temporary directory, whose destruction removes everything a test left, so it must
    // outlive root and archive.
    std::unique_ptr<QTemporaryDir> outer;
    std::unique_ptr<QDir> root;        // the program folder, inside outer
    std::unique_ptr<BackupArchive> archive;
    double freeBaseGiB = 50;     // free space with an empty "backup"
    double perArchiveGiB = 1;    // what each archive takes of it
};

void TstBackupArchive::init()
{
    // The program folder sits one level inside the temporary directory, so an entry escaping
    // upward would land in outer, where restore_refused looks for it.
    outer = std::make_unique<QTemporaryDir>();
    QVERIFY(outer->isValid());
    QVERIFY(QDir(outer->path()).mkdir(QStringLiteral("program")));
    root = std::make_unique<QDir>(outer->filePath(QStringLiteral("program")));
    archive = std::make_unique<BackupArchive>(root->path());
    // Pins the day, so archive names and the rule that today's archive is kept behave the same on
    // every run.
    archive->setClock([] { return today; });
    // Reset here because pruning rows change these values and the test object lives on across
    // rows.
    freeBaseGiB = 50;
    perArchiveGiB = 1;
    // Free space is recomputed at each call from the files now in backup: with the defaults, three
    // archives leave 50 - 3 = 47 GiB of a 100 GiB disk.
    archive->setSpaceProbe([this] {
        const int count = QDir(file(QStringLiteral("backup"))).entryList(QDir::Files).size();
        const double freeGiB = freeBaseGiB - perArchiveGiB * count;
        // Both values are in bytes. The cast truncates, and halves come out exact, for example
        // 10.5 GiB gives 11274289152.
        return BackupArchive::DiskSpace{qint64(100) << 30, qint64(freeGiB * double(qint64(1) << 30))};
    });
}

void TstBackupArchive::cleanup()
{
    // Released in reverse order of creation, so the archive object is gone before its folder is
    // deleted.
    archive.reset();
    root.reset();
    outer.reset();
}

void TstBackupArchive::write(const QString &relative, const QByteArray &data) const
{
    // Creates missing parent folders first, so tests can write deep paths in one call.
    QDir().mkpath(QFileInfo(file(relative)).path());
    QFile out(file(relative));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data);
}

QByteArray TstBackupArchive::read(const QString &relative) const
{
    QFile in(file(relative));
    // A missing or unreadable file yields an empty array, which the journal test uses to mean the
    // file is gone.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void TstBackupArchive::makeDatabase(const QString &relative, const QString &text) const
{
    QDir().mkpath(QFileInfo(file(relative)).path());
    // Removing the file first gives a fresh database, since on an existing file the create table
    // statement fails because t already exists.
    QFile::remove(file(relative));
    {
        // A named connection leaves the default one alone. The database and query live only in
        // this block, so removeDatabase below finds no connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(file(relative));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("create table t(v)")));
        query.prepare(QStringLiteral("insert into t(v) values(?)"));
        query.addBindValue(text);
        QVERIFY(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
}

QString TstBackupArchive::databaseText(const QString &relative) const
{
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(file(relative));
        // Read-only, so checking the text creates neither the file nor a journal; on a missing
        // file or an empty table the text stays empty.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select v from t"), db);
            if (query.next())
                text = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return text;
}

QByteArray TstBackupArchive::hotJournal(const QString &relative) const
{
    QByteArray journal;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(file(relative));
        if (db.open()) {
            QSqlQuery query(db);
            // Unsynced, the journal's header says how many pages it holds.
            if (query.exec(QStringLiteral("pragma synchronous = off")) && query.exec(QStringLiteral("begin immediate"))
                && query.exec(QStringLiteral("update t set v = 'never committed'"))) {
                // Read while the transaction is still open. The rollback below removes the journal
                // again, so the caller gets its bytes without the file staying on disk.
                QFile file(this->file(relative + QStringLiteral("-journal")));
                if (file.open(QIODevice::ReadOnly))
                    journal = file.readAll();
            }
            // The database keeps its committed text; the caller writes the captured bytes back to
            // recreate the hot journal.
            query.exec(QStringLiteral("rollback"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    return journal;
}

// Set-aside copies and staging folders that must not outlive a restore.
QStringList TstBackupArchive::leftovers() const
{
    QStringList found;
    for (const QString &name : {QStringLiteral("db/pelo_old.db"), QStringLiteral("YALO_Service_gRPC/yalo_old.db")}) {
        if (QFileInfo::exists(file(name)))
            found << name;
    }
    // Staging folders start with a dot, so Hidden is needed to list them; AllEntries also catches
    // a stray file of that name.
    found << root->entryList({QStringLiteral(".restore*")}, QDir::AllEntries | QDir::Hidden);
    return found;
}

void TstBackupArchive::surplusAbove_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("above");
    const qint64 gib = qint64(1) << 30;
    // 10 of 100 GiB is exactly 10 percent, and only a share strictly above the limit counts.
    QTest::newRow("exactly ten percent is not above") << 100 * gib << 10 * gib << false;
    QTest::newRow("a little above") << 100 * gib << (10 * gib + gib / 2) << true;
    QTest::newRow("below") << 100 * gib << 5 * gib << false;
    QTest::newRow("size counted in whole GiB") << (100 * gib + gib - 1) << 10 * gib << false;
    // A half-GiB drive has no whole GiB, yet a quarter GiB free (50 percent) is expected to count
    // as room, while the next row, with nothing free, does not.
    QTest::newRow("drive under 1 GiB with room") << gib / 2 << gib / 4 << true;
    QTest::newRow("drive under 1 GiB, nothing free") << gib / 2 << qint64(0) << false;
}

void TstBackupArchive::surplusAbove()
{
    QFETCH(qint64, total);
    QFETCH(qint64, free);
    QFETCH(bool, above);
    // 10.0f is the percentage the free share must exceed.
    QCOMPARE(BackupArchive::surplusAbove({total, free}, 10.0f), above);
}

void TstBackupArchive::archive_entriesInOrder()
{
    // Pictures are written b before a, so the check sees the archive's sorted order rather than
    // creation order. The front store comes first and the service's store last.
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("front"));
    write(QStringLiteral("img/CustomPic/b.png"), "picture b");
    write(QStringLiteral("img/CustomPic/a.png"), "picture a");
    write(QStringLiteral("img/CustomPic/sub/c.png"), "not packed");
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("service"));

    // A file in a folder below CustomPic is left out and reported as a zip error debug message.
    // QTest fails if that expected message never arrives.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("zip error:.*img/CustomPic/sub")));
    QVERIFY(archive->backupToday());

    QCOMPARE(archive->archives(), QStringList{QStringLiteral("20261213")});
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(file(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("20261213")});

    // Qt's own ZIP reader checks the file independently of BackupArchive's listing.
    QZipReader zip(file(QStringLiteral("backup/20261213")));
    QStringList names;
    for (const QZipReader::FileInfo &info : zip.fileInfoList())
        names << info.filePath;
    QCOMPARE(names, (QStringList{QStringLiteral("db/pelo.db"), QStringLiteral("img/CustomPic/a.png"),
                                 QStringLiteral("img/CustomPic/b.png"), QStringLiteral("YALO_Service_gRPC/yalo.db")}));
    QCOMPARE(zip.fileData(QStringLiteral("img/CustomPic/a.png")), QByteArray("picture a"));
    // The stores are compared byte for byte with the files on disk, because their exact bytes
    // depend on SQLite.
    QCOMPARE(zip.fileData(QStringLiteral("db/pelo.db")), read(QStringLiteral("db/pelo.db")));
    QCOMPARE(zip.fileData(QStringLiteral("YALO_Service_gRPC/yalo.db")),
             read(QStringLiteral("YALO_Service_gRPC/yalo.db")));
}

void TstBackupArchive::archive_firstStartWithoutErrors()
{
    // Before the first run the service's store and the picture folder do not exist yet.
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("front"));
    // A message handler is a plain function pointer, so the captureless lambda reaches the local
    // list through this static.
    static QStringList *sink = nullptr;
    QStringList logged;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });
    const bool written = archive->backupToday();
    // The old handler is put back before any QVERIFY. A failed QVERIFY returns, and would
    // otherwise leave the handler writing into a list that no longer exists.
    qInstallMessageHandler(previous);
    QVERIFY(written);
    for (const QString &line : qAsConst(logged))
        QVERIFY2(!line.contains(QLatin1String("zip error")), qPrintable(line));
    QZipReader zip(file(QStringLiteral("backup/20261213")));
    QCOMPARE(zip.count(), 1);
    QCOMPARE(zip.fileInfoList().value(0).filePath, QStringLiteral("db/pelo.db"));
}

void TstBackupArchive::pruning_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<double>("freeBase");
    QTest::addColumn<double>("perArchive");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("todayThere");

    // Free is 50 GiB minus one per archive, so room never runs short, yet only the three newest
    // remain once today's archive is added.
    QTest::newRow("four old with room: two oldest go, three remain")
        << QStringList{"20261201", "20261202", "20261203", "20261204"} << 50.0 << 1.0
        << QStringList{"20261203", "20261204", "20261213"} << true;
    QTest::newRow("today already there: nothing changes")
        << QStringList{"20261201", "20261202", "20261203", "20261213"} << 50.0 << 1.0
        << QStringList{"20261201", "20261202", "20261203", "20261213"} << true;
    // Free is 14 GiB minus the archive count, above 10 percent only with three or fewer: the two
    // oldest go, and today's makes three, leaving 11 GiB.
    QTest::newRow("exactly ten percent free: oldest go until there is room")
        << QStringList{"20261201", "20261202", "20261203", "20261204"} << 14.0 << 1.0
        << QStringList{"20261203", "20261204", "20261213"} << true;
    // Even with no archives free is exactly 10 GiB, which is not above the limit, so every old
    // archive goes and none is written.
    QTest::newRow("no room even without archives: no backup")
        << QStringList{"20261201", "20261202"} << 10.0 << 1.0 << QStringList{} << false;
    // Two archives leave 9 GiB, and removing the old one reaches 10, still not above the limit.
    // Today's archive stays anyway, and the call reports it as there.
    QTest::newRow("short of room: today's archive is never deleted")
        << QStringList{"20261201", "20261213"} << 11.0 << 1.0 << QStringList{"20261213"} << true;
    // Two old archives leave 10.5 GiB, so writing goes ahead. With today's archive, three leave 9,
    // and removing the oldest brings it back to 10.5.
    QTest::newRow("short of room after writing: old ones go, today's stays")
        << QStringList{"20261201", "20261202"} << 13.5 << 1.5 << QStringList{"20261202", "20261213"} << true;
}

void TstBackupArchive::pruning()
{
    QFETCH(QStringList, existing);
    QFETCH(double, freeBase);
    QFETCH(double, perArchive);
    QFETCH(QStringList, remaining);
    QFETCH(bool, todayThere);

    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("front"));
    // The old archives are not ZIP files. Pruning goes by name, and the kept one is compared as
    // bytes.
    for (const QString &name : existing)
        write(QStringLiteral("backup/") + name, "old archive " + name.toLatin1());
    freeBaseGiB = freeBase;
    perArchiveGiB = perArchive;

    QCOMPARE(archive->backupToday(), todayThere);
    QCOMPARE(archive->archives(), remaining);
    // An archive made earlier today is kept as it was.
    if (existing.contains(QStringLiteral("20261213")) && todayThere)
        QCOMPARE(read(QStringLiteral("backup/20261213")), QByteArray("old archive 20261213"));
}

void TstBackupArchive::restore_bringsBackTheDay()
{
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("that day"));
    write(QStringLiteral("img/CustomPic/a.png"), "a of that day");
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("learned that day"));
    QVERIFY(archive->backupToday());

    // Everything changes after the backup. The restore must bring back both stores and a.png,
    // while c.png, absent from the archive, is expected to stay.
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("later"));
    write(QStringLiteral("img/CustomPic/a.png"), "a later");
    write(QStringLiteral("img/CustomPic/c.png"), "c added later");
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("learned later"));

    QVERIFY(archive->restore(QStringLiteral("20261213")));
    QCOMPARE(databaseText(QStringLiteral("db/pelo.db")), QStringLiteral("that day"));
    QCOMPARE(databaseText(QStringLiteral("YALO_Service_gRPC/yalo.db")), QStringLiteral("learned that day"));
    QCOMPARE(read(QStringLiteral("img/CustomPic/a.png")), QByteArray("a of that day"));
    QCOMPARE(read(QStringLiteral("img/CustomPic/c.png")), QByteArray("c added later"));
    // No set-aside copy or staging folder may remain after a successful restore.
    QCOMPARE(leftovers(), QStringList());
}

void TstBackupArchive::restore_refused_data()
{
    // Entries as "name=data"; "@OUT@" stands for the folder around the
    // program folder, where an escaping entry would land.
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("lastDeclaredSize");   // -1: the true size
    QTest::addColumn<int>("failure");            // BackupArchive::RestoreFailure
    // A sound store entry comes before each bad one, so a refusal cannot rely on the bad entry
    // being first.
    const QString store = QStringLiteral("db/pelo.db=replacement");
    const int missing = int(BackupArchive::RestoreFailure::Missing);
    const int unreadable = int(BackupArchive::RestoreFailure::Unreadable);
    const int refused = int(BackupArchive::RestoreFailure::Refused);

    QTest::newRow("missing archive") << "20261201" << QStringList{} << -1 << missing;
    // Relative to the backup folder this names a file in the program folder, which the test does
    // write, and restore must still report it missing.
    QTest::newRow("archive name leaving the folder") << "../20261213" << QStringList{store} << -1 << missing;
    // The leading ! makes the rest of the string the archive's raw bytes instead of entries.
    QTest::newRow("not a ZIP file") << "20261213" << QStringList{"!plain text"} << -1 << unreadable;
    // With no entries under the archive's own name, rawZip writes only the end record.
    QTest::newRow("empty archive") << "20261213" << QStringList{} << -1 << unreadable;
    QTest::newRow("parent entry") << "20261213" << QStringList{store, "../evil.txt=x"} << -1 << refused;
    QTest::newRow("empty parent entry") << "20261213" << QStringList{store, "../evil.txt="} << -1 << refused;
    QTest::newRow("parent inside the path") << "20261213" << QStringList{store, "img/../../evil.txt=x"} << -1
                                            << refused;
    // A backslash as the separator, so a check that looks only at / would not catch it.
    QTest::newRow("backslash parent") << "20261213" << QStringList{store, "..\\evil.txt=x"} << -1 << refused;
    QTest::newRow("absolute entry") << "20261213" << QStringList{store, "@OUT@/evil.txt=x"} << -1 << refused;
    // The empty variants check that an entry carrying no data is refused as well.
    QTest::newRow("empty absolute entry") << "20261213" << QStringList{store, "@OUT@/evil.txt="} << -1 << refused;
    QTest::newRow("drive entry") << "20261213" << QStringList{store, "C:/evil.txt=x"} << -1 << refused;
    // The last entry declares 4096 bytes but carries five.
    QTest::newRow("entry shorter than it says") << "20261213" << QStringList{store, "img/CustomPic/a.png=short"}
                                                << 4096 << int(BackupArchive::RestoreFailure::Damaged);
}

void TstBackupArchive::restore_refused()
{
    QFETCH(QString, archiveName);
    QFETCH(QStringList, entries);
    QFETCH(int, lastDeclaredSize);
    QFETCH(int, failure);

    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("live"));
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("live learned"));
    write(QStringLiteral("img/CustomPic/a.png"), "live a");
    // The folder around the program folder, that is, the temporary directory itself.
    const QString outside = QFileInfo(root->path()).path();
    // An archive is written for every row except the missing one, which has no entries and another
    // name.
    if (!entries.isEmpty() || archiveName == QLatin1String("20261213")) {
        QByteArray zip;
        // value(0) gives an empty string when there are no entries, so the empty-archive row goes
        // on to rawZip.
        if (entries.value(0).startsWith(QLatin1Char('!'))) {
            zip = entries.first().mid(1).toUtf8();
        } else {
            QList<QPair<QString, QByteArray>> pairs;
            for (QString entry : entries) {
                entry.replace(QStringLiteral("@OUT@"), outside);
                // Only the first = separates the name from the data, so an entry ending in = gets
                // empty data.
                const int cut = entry.indexOf(QLatin1Char('='));
                pairs.append({entry.left(cut), entry.mid(cut + 1).toUtf8()});
            }
            zip = rawZip(pairs, lastDeclaredSize);
        }
        write(QStringLiteral("backup/20261213"), zip);
        // The name that leaves the folder points at a real archive one level up.
        write(QStringLiteral("20261213"), zip);
    }

    // Set to None first, so the comparison shows that restore filled in a reason.
    BackupArchive::RestoreFailure why = BackupArchive::RestoreFailure::None;
    QVERIFY(!archive->restore(archiveName, &why));
    QCOMPARE(int(why), failure);
    // Whatever the failure, the live files must be untouched and nothing may appear outside or at
    // the top of the program folder.
    QCOMPARE(databaseText(QStringLiteral("db/pelo.db")), QStringLiteral("live"));
    QCOMPARE(databaseText(QStringLiteral("YALO_Service_gRPC/yalo.db")), QStringLiteral("live learned"));
    QCOMPARE(read(QStringLiteral("img/CustomPic/a.png")), QByteArray("live a"));
    QVERIFY(!QFileInfo::exists(QDir(outside).filePath(QStringLiteral("evil.txt"))));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("evil.txt"))));
    QCOMPARE(leftovers(), QStringList());
}

void TstBackupArchive::restore_failedSwapPutsFilesBack()
{
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("that day"));
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("learned that day"));
    // Opened now and read while the archive is built below, before makeDatabase replaces them, so
    // the archive holds that day's stores.
    QFile db(file(QStringLiteral("db/pelo.db")));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QFile service(file(QStringLiteral("YALO_Service_gRPC/yalo.db")));
    QVERIFY(service.open(QIODevice::ReadOnly));
    // The databases come first; the last entry cannot be placed because a
    // plain file stands where the picture folder should be.
    write(QStringLiteral("backup/20261213"),
          rawZip({{QStringLiteral("db/pelo.db"), db.readAll()},
                  {QStringLiteral("YALO_Service_gRPC/yalo.db"), service.readAll()},
                  {QStringLiteral("img/CustomPic/picture.png"), "x"}}));

    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("live"));
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("live learned"));
    // A plain file at the picture folder's path, so the third entry cannot be placed after both
    // stores already have been.
    write(QStringLiteral("img/CustomPic"), "a file, not a folder");

    BackupArchive::RestoreFailure why = BackupArchive::RestoreFailure::None;
    QVERIFY(!archive->restore(QStringLiteral("20261213"), &why));
    // SwapFailed rather than Refused: the archive is sound, the failure comes while placing its
    // files, and the live stores must be back as they were.
    QCOMPARE(why, BackupArchive::RestoreFailure::SwapFailed);
    QCOMPARE(databaseText(QStringLiteral("db/pelo.db")), QStringLiteral("live"));
    QCOMPARE(databaseText(QStringLiteral("YALO_Service_gRPC/yalo.db")), QStringLiteral("live learned"));
    QCOMPARE(read(QStringLiteral("img/CustomPic")), QByteArray("a file, not a folder"));
    QCOMPARE(leftovers(), QStringList());
}

void TstBackupArchive::restore_leavesNoStaleJournal_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("swapFails");
    QTest::newRow("store") << "db/pelo.db" << false;
    QTest::newRow("service's store") << "YALO_Service_gRPC/yalo.db" << false;
    QTest::newRow("store, swap fails") << "db/pelo.db" << true;
}

// The live database's journal, played into the restored one at its first
// opening, would bring the live pages back into it: it goes with the live
// database, and comes back with it when the restore does not happen.
void TstBackupArchive::restore_leavesNoStaleJournal()
{
    QFETCH(QString, database);
    QFETCH(bool, swapFails);
    makeDatabase(database, QStringLiteral("that day"));
    write(QStringLiteral("img/CustomPic/a.png"), "a of that day");
    QVERIFY(archive->backupToday());
    makeDatabase(database, QStringLiteral("later"));
    // Captured after the later text is committed, so its pages belong to the live database.
    const QByteArray journal = hotJournal(database);
    QVERIFY(!journal.isEmpty());
    // The rollback removed the journal, so it exists again only once it is written back on the
    // next line.
    QVERIFY(!QFileInfo::exists(file(database + QStringLiteral("-journal"))));
    write(database + QStringLiteral("-journal"), journal);
    // Made-up contents, because only whether these files exist after the restore is checked.
    write(database + QStringLiteral("-wal"), "a log of the live database");
    write(database + QStringLiteral("-shm"), "its index");
    // Raw bytes are compared after a failed swap, since opening the database would replay its
    // journal.
    const QByteArray live = read(database);
    if (swapFails) {
        // The picture cannot be placed: a plain file stands where its folder should be.
        QVERIFY(QDir(file(QStringLiteral("img/CustomPic"))).removeRecursively());
        write(QStringLiteral("img/CustomPic"), "a file, not a folder");
    }

    QCOMPARE(archive->restore(QStringLiteral("20261213")), !swapFails);
    // After a success read returns empty because the journal is gone; after a failure the journal
    // must be back byte for byte.
    QCOMPARE(read(database + QStringLiteral("-journal")), swapFails ? journal : QByteArray());
    QCOMPARE(QFileInfo::exists(file(database + QStringLiteral("-wal"))), swapFails);
    QCOMPARE(QFileInfo::exists(file(database + QStringLiteral("-shm"))), swapFails);
    if (swapFails)
        QCOMPARE(read(database), live);   // with its journal, as the program left it
    else
        QCOMPARE(databaseText(database), QStringLiteral("that day"));
    QCOMPARE(leftovers(), QStringList());
}

// A disk that fills while the archive is unpacked: the restore stops, says
// so, and the live files are as they were, with nothing staged left behind.
void TstBackupArchive::restore_diskFullKeepsLiveFiles()
{
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("that day"));
    // A 512 KiB picture, eight times the 64 KiB passed to limitFileSize below.
    write(QStringLiteral("img/CustomPic/a.png"), QByteArray(512 * 1024, 'a'));
    QVERIFY(archive->backupToday());
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("live"));
    write(QStringLiteral("img/CustomPic/a.png"), "live a");

    BackupArchive::RestoreFailure why = BackupArchive::RestoreFailure::None;
    {
        // Kept in its own block, so the object is destroyed before the checks below read the
        // files.
        const auto full = limitFileSize(64 * 1024);
        QVERIFY(!archive->restore(QStringLiteral("20261213"), &why));
    }
    // WriteFailed rather than Damaged: the archive is whole, and the writing is what fails.
    QCOMPARE(why, BackupArchive::RestoreFailure::WriteFailed);
    QCOMPARE(databaseText(QStringLiteral("db/pelo.db")), QStringLiteral("live"));
    QCOMPARE(read(QStringLiteral("img/CustomPic/a.png")), QByteArray("live a"));
    QCOMPARE(leftovers(), QStringList());
}

void TstBackupArchive::restore_onlyWhatBackupWrites_data()
{
    QTest::addColumn<QString>("entry");   // added after a sound store entry

    // Each row adds a file where a backup only ever has a folder, or a file a backup never
    // contains. Every such archive must be refused, even after a good store entry.
    QTest::newRow("file named like the store folder")        << "db";
    QTest::newRow("file named like the picture folder")      << "img";
    QTest::newRow("file named like the service folder")      << "YALO_Service_gRPC";
    QTest::newRow("file named like the backup folder")       << "backup";
    QTest::newRow("file named like the program")             << "YaloPlugin";
    QTest::newRow("file where the pictures' folder is")      << "img/CustomPic";
    QTest::newRow("another file beside the store")           << "db/other.db";
    QTest::newRow("a picture in a folder below")             << "img/CustomPic/sub/x.png";
    QTest::newRow("a file of the service's other than its store") << "YALO_Service_gRPC/yalo_configure.ini";
    QTest::newRow("an archive into the backup folder")       << "backup/20261212";
    QTest::newRow("folder entry of the backup folder")       << "backup/";
}

void TstBackupArchive::restore_onlyWhatBackupWrites()
{
    QFETCH(QString, entry);

    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("live"));
    makeDatabase(QStringLiteral("YALO_Service_gRPC/yalo.db"), QStringLiteral("live learned"));
    write(QStringLiteral("img/CustomPic/a.png"), "live a");
    write(QStringLiteral("YALO_Service_gRPC/yalo_configure.ini"), "[setting]");
    // Files that live beside the backed-up ones, so the test can see that restore leaves them
    // alone.
    write(QStringLiteral("YaloPlugin"), "program");
    write(QStringLiteral("backup/20261212"), "an older archive");
    write(QStringLiteral("backup/20261213"),
          rawZip({{QStringLiteral("db/pelo.db"), QByteArray("replacement")}, {entry, QByteArray("plain file")}}));

    BackupArchive::RestoreFailure why = BackupArchive::RestoreFailure::None;
    QVERIFY(!archive->restore(QStringLiteral("20261213"), &why));
    QCOMPARE(why, BackupArchive::RestoreFailure::Refused);
    QCOMPARE(databaseText(QStringLiteral("db/pelo.db")), QStringLiteral("live"));
    QCOMPARE(databaseText(QStringLiteral("YALO_Service_gRPC/yalo.db")), QStringLiteral("live learned"));
    QCOMPARE(read(QStringLiteral("img/CustomPic/a.png")), QByteArray("live a"));
    QCOMPARE(read(QStringLiteral("YALO_Service_gRPC/yalo_configure.ini")), QByteArray("[setting]"));
    QCOMPARE(read(QStringLiteral("YaloPlugin")), QByteArray("program"));
    QCOMPARE(read(QStringLiteral("backup/20261212")), QByteArray("an older archive"));
    // Hidden is included so that a staging folder or set-aside copy at the top would show up; the
    // sorted names must be exactly the five made above.
    QStringList names = root->entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    QCOMPARE(names, (QStringList{"YALO_Service_gRPC", "YaloPlugin", "backup", "db", "img"}));
}

namespace {

// Peak resident memory of this process in KiB; -1 when unknown.
qint64 peakResidentKiB()
{
    // Only on Linux does this file exist; elsewhere the function returns -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Sets the peak back to what is resident now.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to clear_refs resets the process's peak resident size. The write must
    // take its one byte.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

void TstBackupArchive::restore_largeEntryInBoundedMemory()
{
    // One picture entry many times the bound, deflated as the backup writes it.
    constexpr int entryBytes = 96 * 1024 * 1024;
    // The peak may grow by at most 24 of the 96 MiB, so reading the whole entry into memory would
    // fail the check.
    constexpr qint64 boundKiB = 24 * 1024;
    {
        QByteArray picture(entryBytes, Qt::Uninitialized);
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 131) >> 9);
        write(QStringLiteral("img/CustomPic/big.png"), picture);
        makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("that day"));
        QVERIFY(archive->backupToday());
    }
    // Removed so the restore must write the picture back, which the size check below proves.
    QFile::remove(file(QStringLiteral("img/CustomPic/big.png")));

    // Without a reset, the peak would still include the buffer built above and the measurement
    // would mean nothing.
    if (!resetPeakResident())
        QSKIP("the peak of resident memory cannot be reset here");
    const qint64 before = peakResidentKiB();
    QVERIFY(archive->restore(QStringLiteral("20261213")));
    const qint64 growth = peakResidentKiB() - before;
    QVERIFY2(growth < boundKiB, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));

    QFile restored(file(QStringLiteral("img/CustomPic/big.png")));
    QCOMPARE(restored.size(), qint64(entryBytes));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    bool same = true;
    // Compared one MiB at a time with the pattern recomputed, so the check itself stays small in
    // memory.
    for (qint64 at = 0; same && at < entryBytes; at += 1 << 20) {
        const QByteArray piece = restored.read(1 << 20);
        for (int i = 0; same && i < piece.size(); ++i)
            same = piece.at(i) == char(((at + i) * 131) >> 9);
    }
    QVERIFY(same);
    QCOMPARE(leftovers(), QStringList());
}

void TstBackupArchive::restore_leavesNoStagingBehind()
{
    // A restore cut off by the end of the program left its staging folder.
    QVERIFY(root->mkpath(QStringLiteral(".restore-Ab12Cd/img/CustomPic")));
    write(QStringLiteral(".restore-Ab12Cd/img/CustomPic/a.png"), "half");
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("that day"));
    QVERIFY(archive->backupToday());

    QVERIFY(archive->restore(QStringLiteral("20261213")));
    QCOMPARE(leftovers(), QStringList());
    // A failed restore leaves none either.
    write(QStringLiteral("backup/20261212"), rawZip({{QStringLiteral("img/CustomPic/a.png"), "x"}}, 4096));
    QVERIFY(!archive->restore(QStringLiteral("20261212")));
    QCOMPARE(leftovers(), QStringList());
}

void TstBackupArchive::archiveAndRestoredFilesOwnerOnly()
{
    makeDatabase(QStringLiteral("db/pelo.db"), QStringLiteral("that day"));
    write(QStringLiteral("img/CustomPic/a.png"), "a");
    QVERIFY(archive->backupToday());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Every read, write and execute bit for owner, group and others. Masking with these drops Qt's
    // per-user flags, which depend on who runs the test.
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(file(QStringLiteral("backup/20261213"))) & all, ownerOnly);
    // The folder also keeps the owner's execute bit, needed to enter it, and gives nothing to
    // group or others.
    QCOMPARE(QFile::permissions(file(QStringLiteral("backup"))) & all, ownerOnly | QFileDevice::ExeOwner);

    QVERIFY(archive->restore(QStringLiteral("20261213")));
    QCOMPARE(QFile::permissions(file(QStringLiteral("db/pelo.db"))) & all, ownerOnly);
    QCOMPARE(QFile::permissions(file(QStringLiteral("img/CustomPic/a.png"))) & all, ownerOnly);
}

QTEST_GUILESS_MAIN(TstBackupArchive)
#include "tst_backuparchive.moc"
