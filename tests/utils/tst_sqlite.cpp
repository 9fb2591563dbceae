/*
 * Runs the SqLite store and its settings helpers through Qt Test, one fresh temporary folder per
 * test. init moves the current directory into that folder and constructs a store; cleanup destroys
 * the store, removes the shared "sqlite" connection and returns to the previous directory. A test
 * that must see what reached the disk calls closeStore then openStore in the middle, and one that
 * needs different connection settings registers "sqlite" itself before openStore. Each data-driven
 * test pairs a foo_data table with a foo body that reads its columns through QFETCH. The groups
 * are start-up and schema, settings text, settings rows, statement builders, CSV transfer of pr,
 * and commits refused by a lock on another connection.
 */
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

#include "sqlite.h"

// Each test runs in a fresh folder with a fresh store, against the real
// SQLite file "db/pelo.db".
class TstSqLite : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every case starts with the default rows
    // of a newly created file.
    void init();
    void cleanup();

    // Start-up checks: which tables exist, the default db rows, the pr columns, and what happens
    // on reopen, on an older file and on an unreadable file.
    void schema_tables();
    void schema_defaultRows_data();
    void schema_defaultRows();
    void schema_productColumns();
    void restart_keepsChangesAndRestoresDeletedRows();
    void migration_addsColumnsAndKeepsRows();
    void unreadableFile_readsEmpty();
    void secondStore_reusesConnection();
    void cleanUp_oncePerRun();

    void getValue_data();
    void getValue();
    void setValue_data();
    void setValue();
    void removeValue_data();
    void removeValue();
    void settingsPairs_data();
    void settingsPairs();

    void selectKeyValues_data();
    void selectKeyValues();
    void writers_data();
    void writers();
    // Settings row writers: the key-inside-a-row edits, their return values, values holding
    // separators, and two threads writing at once.
    void writer_missingRow_changesNothing();
    void singleValueRow_write_data();
    void singleValueRow_write();
    void singleValueRow_unreadableStoreFails();
    void writers_valuesWithSeparators_data();
    void writers_valuesWithSeparators();
    void writers_twoThreadsDifferentKeys_loseNothing();

    void select_shapes();
    void count_data();
    void count();
    void update_emptyCondition_updatesAll();
    void update_reportsResult_data();
    void update_reportsResult();
    void insert_returnsRowId();
    void boundValues_keepOutsideTextAsData();
    void replace_rows_data();
    void replace_rows();
    void replace_emptyListTouchesNothing();

    void csv_roundTrip();
    void csv_failedImport_keepsTable_data();
    void csv_failedImport_keepsTable();
    void csv_headerOnly_intoEmptyTable();
    void csv_emptyFields_data();
    void csv_emptyFields();

    // A commit refused because another connection holds a read lock must roll back fully and leave
    // the store usable.
    void refusedCommit_nextWritesStored_data();
    void refusedCommit_nextWritesStored();

private:
    // Helpers. Tests that reopen the file or change connection settings go through these, never
    // through store directly.
    void openStore();
    void closeStore();
    void seedProducts(const QList<QStringList> &rows);
    QString rowText(const QString &key);
    // One write of the transaction kind `kind` naming `code`; whether it was
    // told as stored, and whether the store holds it.
    bool writeTogether(const QString &kind, const QString &code);
    bool holdsTogether(const QString &kind, const QString &code);

    // Held through a pointer so that cleanup can delete the folder only after the current
    // directory has been moved back out of it.
    std::unique_ptr<QTemporaryDir> dir;
    // Replaced by openStore and reset by closeStore; a null value between those calls means no
    // store is open.
    std::unique_ptr<SqLite> store;
    // The directory that was current before init, restored by cleanup.
    QString previousDir;
};

// Constructs a store in the current directory. When a connection named "sqlite" is already
// registered, the store uses it with the options set there, as refusedCommit_nextWritesStored
// depends on.
void TstSqLite::openStore()
{
    store = std::make_unique<SqLite>();
}

// The store is reset first, so nothing of its own still holds the "sqlite" connection when that
// connection is removed. The next openStore therefore opens the file anew, and that is how tests
// check what survived on disk.
void TstSqLite::closeStore()
{
    store.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
}

// The current path is saved before it changes. The store opens inside the new folder and creates
// db/pelo.db relative to it, which schema_tables checks.
void TstSqLite::init()
{
    previousDir = QDir::currentPath();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QDir::setCurrent(dir->path());
    openStore();
}

// Order matters here. The store and its connection close before the directory is left and the
// temporary folder is deleted, so the database file is no longer open when QTemporaryDir removes
// it.
void TstSqLite::cleanup()
{
    closeStore();
    QDir::setCurrent(previousDir);
    dir.reset();
}

// Reads column v of the db row whose k is key, with key bound as a parameter. A missing row or an
// unreadable store gives an empty string, because QList::value returns a default value when the
// index is out of range. For example, rowText("system_set") is "{}" on a fresh store.
QString TstSqLite::rowText(const QString &key)
{
    return store->selectSqlValue("v", "k = ?", "db", {key}).value(0).value(0).toString();
}

// Inserts one pr row per list, putting its first four entries into bh, mc, dw and lsj in that
// order. row.value gives a null QVariant for any entry the list lacks.
void TstSqLite::seedProducts(const QList<QStringList> &rows)
{
    for (const QStringList &row : rows)
        store->insertSqlValue("bh,mc,dw,lsj", QVariantList{row.value(0), row.value(1), row.value(2), row.value(3)},
                              "pr");
}

// ---- schema -------------------------------------------------------------------

void TstSqLite::schema_tables()
{
    // The store creates the file on construction, so init alone must leave it on disk.
    QVERIFY(QFile::exists("db/pelo.db"));
    // sqlite_master lists every schema object. The filter keeps tables only and drops SQLite's own
    // sqlite_-prefixed tables.
    const SqlRows rows = store->selectSqlValue("name", "type = 'table' and name not like 'sqlite_%'",
                                               "sqlite_master");
    QStringList names;
    for (const auto &row : rows)
        names << row.value(0).toString();
    // The names are sorted so the comparison does not depend on creation order. Exactly these
    // eight tables must exist, no more and no fewer.
    names.sort();
    QCOMPARE(names, QStringList({"bq", "db", "labelTemplete", "labelTempleteItem", "lb", "paragraph",
                                 "pr", "priceGroup"}));
}

// One row per default db entry: the expected text of v and its SQLite storage class from typeof. A
// "0" stored as integer is therefore told apart from a "0" stored as text.
void TstSqLite::schema_defaultRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");
    const QString text = "text";
    QTest::newRow("system_set") << "system_set" << "{}" << text;
    QTest::newRow("weight_set") << "weight_set" << "{}" << text;
    QTest::newRow("db_set") << "db_set" << "{}" << text;
    QTest::newRow("ai_set") << "ai_set" << "{}" << text;
    QTest::newRow("guide_set") << "guide_set" << "{}" << text;
    QTest::newRow("print_set") << "print_set" << "{}" << text;
    QTest::newRow("serial_port") << "serial_port" << "COM1,COM2,COM3,COM4,COM5,COM6,COM7,COM8,COM9" << text;
    QTest::newRow("scale_type") << "scale_type" << "DJ:DJ,ZKYT:ZKYT,YT:YT" << text;
    QTest::newRow("filter_key") << "filter_key"
                                << "{特惠:1;特价:1;半价:1;折价:1;打折:1;临时:1;系列:1;新鲜:1;特级:1;一级:1;二级:1;三级:1;}"
                                << text;
    QTest::newRow("nolearn_key") << "nolearn_key"
                                 << "{特惠:0;特价:0;半价:0;折价:0;打折:0;临时:0;系列:0;新鲜:0;特级:0;一级:0;二级:0;三级:0;}"
                                 << text;
    // The empty-value defaults must hold '' rather than NULL, because typeof of a NULL reports
    // "null", not "text".
    QTest::newRow("filter_sku") << "filter_sku" << "" << text;
    QTest::newRow("postionx") << "postionx" << "0" << "integer";
    QTest::newRow("postiony") << "postiony" << "0" << "integer";
    QTest::newRow("floating_pos") << "floating_pos" << "-1,-1" << text;
    QTest::newRow("maining_pos") << "maining_pos" << "-1,-1" << text;
    QTest::newRow("maining_size") << "maining_size" << "0,0" << text;
    QTest::newRow("crop_image_pos") << "crop_image_pos" << "0.0,0.0,1.0,1.0" << text;
    QTest::newRow("crop_image_goods") << "crop_image_goods" << "0.0,0.0,0.5,0.5" << text;
    QTest::newRow("show_setting") << "show_setting" << "{col:4;name:26;price:24;nu:16;sort:0;}" << text;
    QTest::newRow("select_temp") << "select_temp" << "" << text;
    QTest::newRow("scale_time") << "scale_time" << "" << text;
    QTest::newRow("logo_path") << "logo_path" << "" << text;
    QTest::newRow("custom_title") << "custom_title" << "" << text;
    QTest::newRow("selected_scale_type_index") << "selected_scale_type_index" << "-1" << "integer";
    QTest::newRow("selected_language_index") << "selected_language_index" << "0" << "integer";
    QTest::newRow("default_price_change_sku") << "default_price_change_sku" << "" << text;
    QTest::newRow("version") << "version" << "" << text;
    QTest::newRow("main_button_list") << "main_button_list" << "" << text;
    QTest::newRow("function_button_list") << "function_button_list" << "" << text;
    QTest::newRow("tts_status") << "tts_status" << "" << text;
}

void TstSqLite::schema_defaultRows()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, type);
    // Exactly 30 rows, one for each data row above, so an extra or missing default fails whichever
    // row runs.
    QCOMPARE(store->countSqlValue("db", "k", ""), 30);
    const SqlRows rows = store->selectSqlValue("v,typeof(v)", "k = ?", "db", {key});
    // A size of exactly one also proves that no key was seeded twice.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(0).toString(), value);
    QCOMPARE(rows.first().value(1).toString(), type);
}

static QStringList productColumns(SqLite &store)
{
    QStringList names;
    for (const auto &row : store.selectSqlValue("name", "", "pragma_table_info('pr')"))
        names << row.value(0).toString();
    return names;
}

// All 22 pr columns in declared order. The last two, paragraphId and groupId, are the ones the
// older schema in migration_addsColumnsAndKeepsRows lacks.
static const QStringList allProductColumns = {
    "bh", "plu", "mc", "mc2", "zjf", "tp", "tm", "bs", "dw", "bq", "bzq", "lsj", "lbbh", "zt", "xs",
    "bz", "jzfs", "cjrq", "oprq", "px", "paragraphId", "groupId"};

void TstSqLite::schema_productColumns()
{
    QCOMPARE(productColumns(*store), allProductColumns);

    // Only bh and mc are given, so every value checked below comes from a column default.
    store->insertSqlValue("bh,mc", QVariantList{"1001", "苹果"}, "pr");
    const SqlRows rows = store->selectSqlValue("bs,bzq,lsj,px,typeof(cjrq),length(cjrq)", "bh = ?", "pr",
                                               {"1001"});
    QCOMPARE(rows.first().value(0).toDouble(), 1.0);
    QCOMPARE(rows.first().value(1).toInt(), 0);
    QCOMPARE(rows.first().value(2).toDouble(), 0.0);
    QCOMPARE(rows.first().value(3).toInt(), 100);
    // cjrq must receive text, not NULL. Its length of 19 is 4+1+2+1+2 for the date, 1 for the
    // space and 2+1+2+1+2 for the time.
    QCOMPARE(rows.first().value(4).toString(), QString("text"));
    QCOMPARE(rows.first().value(5).toInt(), 19);   // "yyyy-MM-dd hh:mm:ss"
}

void TstSqLite::restart_keepsChangesAndRestoresDeletedRows()
{
    // On the "{}" row this writes "{pluginMode:1;}", which must still be there after the reopen
    // below.
    store->setKeyValue("k = 'system_set'", "pluginMode", "1");
    // Two defaults are deleted, one holding text and one holding an integer. Start-up must seed
    // both again, with postionx coming back as integer.
    store->deleteSqlValue("k = ?", "db", {"tts_status"});
    store->deleteSqlValue("k = ?", "db", {"postionx"});
    // Closing and reopening runs the store's start-up again on the same file.
    closeStore();
    openStore();
    QCOMPARE(rowText("system_set"), QString("{pluginMode:1;}"));
    QCOMPARE(store->countSqlValue("db", "k", ""), 30);
    QCOMPARE(store->selectSqlValue("typeof(v)", "k = 'postionx'", "db").value(0).value(0).toString(),
             QString("integer"));
}

void TstSqLite::migration_addsColumnsAndKeepsRows()
{
    closeStore();
    // Start from no file, so the store's start-up sees only the older schema built here.
    QFile::remove("db/pelo.db");
    {
        // A separate connection name keeps this setup apart from "sqlite". It is closed and
        // removed before the store opens.
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old");
        old.setDatabaseName("db/pelo.db");
        QVERIFY(old.open());
        QSqlQuery q(old);
        // The older pr schema: the same columns up to px, without paragraphId and groupId.
        QVERIFY(q.exec("create table pr(bh TEXT primary key,plu,mc,mc2,zjf,tp,tm,bs real DEFAULT 1,dw,bq,"
                       "bzq int default 0,lsj real default 0,lbbh,zt,xs,bz,jzfs,cjrq,oprq,px default 100)"));
        QVERIFY(q.exec("insert into pr(bh,mc,lsj) values('2001','香蕉',3.5)"));
        old.close();
    }
    // removeDatabase runs only after the QSqlDatabase handle has left its scope, so no copy of the
    // connection is still alive.
    QSqlDatabase::removeDatabase("old");
    openStore();
    // The store must add the two missing columns in place, keep the existing row and its values,
    // and leave groupId of that row NULL.
    QCOMPARE(productColumns(*store), allProductColumns);
    const SqlRows rows = store->selectSqlValue("mc,lsj,groupId", "bh = '2001'", "pr");
    QCOMPARE(rows.first().value(0).toString(), QString("香蕉"));
    QCOMPARE(rows.first().value(1).toDouble(), 3.5);
    QVERIFY(rows.first().value(2).isNull());
}

void TstSqLite::unreadableFile_readsEmpty()
{
    closeStore();
    QFile file("db/pelo.db");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of 'x' make no valid SQLite header, so the file cannot be read as a database. The
    // store must still construct, and every call below must return.
    file.write(QByteArray(4096, 'x'));
    file.close();
    openStore();
    // Reads fall back to empty results: one empty string per requested key, and -1 from the count,
    // the same -1 that count_data expects for a missing table.
    QCOMPARE(store->selectKeyValues({"pluginMode"}, "v", "k = 'system_set'", "db"), QStringList({""}));
    QCOMPARE(store->countSqlValue("db", "k", ""), -1);
    store->setKeyValue("k = 'system_set'", "pluginMode", "1");   // lost, without a crash
    QCOMPARE(rowText("system_set"), QString());
}

// The start opens the store twice (the crash check, then the hub): the file
// is rewritten by the clean-up at the first opening only.
void TstSqLite::cleanUp_oncePerRun()
{
    // A nested folder lets a raw connection make the file before any store touches it.
    closeStore();
    QVERIFY(QDir().mkpath("fresh/db"));
    QDir::setCurrent("fresh");
    // freelist_count is the number of unused pages in the file. Rewriting the file, as VACUUM
    // does, brings it to 0.
    auto freePages = [] {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("sqlite")));
        return query.exec("PRAGMA freelist_count") && query.next() ? query.value(0).toInt() : -1;
    };
    // Inserting and then deleting a 400000-byte zero blob leaves its pages on the free list, so
    // the count ends above zero.
    auto makeFreePages = [] {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("sqlite")));
        return query.exec("create table if not exists junk(b)")
               && query.exec("insert into junk values (zeroblob(400000))") && query.exec("delete from junk");
    };
    {
        // The store's own connection name is used so that both lambdas, which look up "sqlite",
        // reach this raw connection as well.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlite"));
        raw.setDatabaseName("db/pelo.db");
        QVERIFY(raw.open());
        QVERIFY(makeFreePages());
        QVERIFY(freePages() > 0);
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));

    openStore();
    // The first store of the run rewrote the file, so no free page is left.
    QCOMPARE(freePages(), 0);
    QVERIFY(makeFreePages());
    const int free = freePages();
    QVERIFY(free > 0);
    // A second store in the same run must not rewrite the file again, so the free page count stays
    // at free.
    SqLite second;
    QCOMPARE(freePages(), free);
}

void TstSqLite::secondStore_reusesConnection()
{
    SqLite second;
    // Two stores are alive, yet only one connection named "sqlite" exists. A write through second
    // is therefore read through store at once.
    QCOMPARE(QSqlDatabase::connectionNames().count("sqlite"), 1);
    second.setKeyValue("k = 'system_set'", "language", "qt_en.qm");
    QCOMPARE(store->selectKeyValues({"language"}, "v", "k = 'system_set'", "db"), QStringList({"qt_en.qm"}));
}

// ---- settings text ------------------------------------------------------------

static const QString display = "{col:4;name:26;price:24;nu:16;sort:0;}";

// A key matches only as a whole key, so "type" finds nothing in "output_type:2;". A pair counts
// only when a ';' ends it, so "{a:1}" yields an empty value.
void TstSqLite::getValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("present") << display << "name" << "26";
    QTest::newRow("missing") << display << "size" << "";
    QTest::newRow("key tail") << "{output_type:2;type:1;}" << "type" << "1";
    QTest::newRow("tail only") << "{output_type:2;}" << "type" << "";
    QTest::newRow("no braces") << "col:4;name:26;" << "col" << "4";
    QTest::newRow("empty value") << "{a:;b:2;}" << "a" << "";
    QTest::newRow("no semicolon") << "{a:1}" << "a" << "";
    QTest::newRow("quote in value") << "{title:it's;}" << "title" << "it's";
    QTest::newRow("keyword") << "{特价:1;特惠:0;}" << "特惠" << "0";
}

void TstSqLite::getValue()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(SqLite::getValue(text, key), value);
}

// An existing key has its value replaced; a missing key is appended as key:value; inside the
// braces; text without braces gets wrapped. For example, "b:2;" with a=1 becomes "{b:2;a:1;}". A
// pair with no ';' is neither replaced nor added to.
void TstSqLite::setValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("change last") << display << "sort" << "1" << "{col:4;name:26;price:24;nu:16;sort:1;}";
    QTest::newRow("add missing") << display << "size" << "3" << "{col:4;name:26;price:24;nu:16;sort:0;size:3;}";
    QTest::newRow("empty text") << "" << "a" << "1" << "{a:1;}";
    QTest::newRow("no braces") << "b:2;" << "a" << "1" << "{b:2;a:1;}";
    QTest::newRow("key tail untouched") << "{output_type:2;type:1;}" << "type" << "5"
                                        << "{output_type:2;type:5;}";
    QTest::newRow("tail key added") << "{output_type:2;}" << "type" << "5" << "{output_type:2;type:5;}";
    // Only the pair whose key is exactly a changes. The pair ba, which ends in a and holds the
    // same value, stays as it is.
    QTest::newRow("same value elsewhere") << "{a:1;ba:1;}" << "a" << "7" << "{a:7;ba:1;}";
    QTest::newRow("keyword prefix") << "{特价:1;}" << "特" << "0" << "{特价:1;特:0;}";
    QTest::newRow("no semicolon kept") << "{a:1}" << "a" << "2" << "{a:1}";
}

void TstSqLite::setValue()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    SqLite::setValue(text, key, value);
    QCOMPARE(text, expected);
}

// removeValue drops the whole key:value; pair. A key that is only part of another key, as type in
// output_type or 特 in 特价, leaves that pair in place, and a missing key leaves the text unchanged.
void TstSqLite::removeValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << display << "col" << "{name:26;price:24;nu:16;sort:0;}";
    QTest::newRow("missing") << display << "size" << display;
    QTest::newRow("key tail") << "{output_type:2;type:1;}" << "type" << "{output_type:2;}";
    QTest::newRow("keyword prefix") << "{特价:1;特:1;}" << "特" << "{特价:1;}";
}

void TstSqLite::removeValue()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    SqLite::removeValue(text, key);
    QCOMPARE(text, expected);
}

// Read pair by pair and written back whole: every pair that getValue would
// read stays readable, and what setValue could misplace is left out.
void TstSqLite::settingsPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "{a:1;b:2;}" << "{a:1;b:2;}";
    QTest::newRow("last pair unclosed") << "{a:1;b:2}" << "{a:1;b:2;}";
    QTest::newRow("no braces") << "a:1;b:2" << "{a:1;b:2;}";
    QTest::newRow("a key twice kept twice") << "{a:1;a:2;}" << "{a:1;a:2;}";
    // "%3B" inside a value is kept byte for byte; reading the pairs does not unescape it.
    QTest::newRow("escaped value as stored") << "{a:{x%3By;b:2;}" << "{a:{x%3By;b:2;}";
    QTest::newRow("colon in a value") << "{t:12:30;}" << "{t:12:30;}";
    QTest::newRow("piece without colon") << "{junk;a:1;}" << "{a:1;}";
    QTest::newRow("empty key") << "{:1;a:1;}" << "{a:1;}";
    // A piece with a brace inside its key or value is dropped, not rewritten. For example,
    // "{x}a:1;b:2;}" keeps only b:2.
    QTest::newRow("brace in a key") << "{x}a:1;b:2;}" << "{b:2;}";
    QTest::newRow("brace inside a value") << "{a:x{y;b:{z}w;c:3;}" << "{c:3;}";
    QTest::newRow("Chinese keys") << "{特价:1;特惠:0;}" << "{特价:1;特惠:0;}";
    // Empty input gives "{}", an empty set of pairs.
    QTest::newRow("empty") << "" << "{}";
}

void TstSqLite::settingsPairs()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    // Parse then write, and then parse and write the result once more. The second pass must change
    // nothing, so all normalising happens in the first.
    const QString back = SqLite::settingsText(SqLite::settingsPairs(text));
    QCOMPARE(back, written);
    QCOMPARE(SqLite::settingsText(SqLite::settingsPairs(back)), back);   // written back, read the same
}

// ---- settings rows --------------------------------------------------------------

void TstSqLite::selectKeyValues_data()
{
    // When keys are given, there is one value per key in that order, empty for an absent key or a
    // missing row. When no keys are given, every pair comes back as key:value and the list ends
    // with one empty entry, so a "{}" row returns {""}.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("several") << QStringList{"price", "size", "col"} << "k = 'show_setting'"
                             << QStringList{"24", "", "4"};
    QTest::newRow("all pairs") << QStringList() << "k = 'show_setting'"
                               << QStringList{"col:4", "name:26", "price:24", "nu:16", "sort:0", ""};
    QTest::newRow("all of empty group") << QStringList() << "k = 'system_set'" << QStringList{""};
    QTest::newRow("no such row") << QStringList{"a", "b"} << "k = 'nothing'" << QStringList{"", ""};
}

void TstSqLite::selectKeyValues()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, where);
    QFETCH(QStringList, values);
    QCOMPARE(store->selectKeyValues(keys, "v", where, "db"), values);
}

// a and b are the writer's arguments: set takes key and value, replace takes old and new text,
// append takes text, remove takes key. Append writes inside the braces of a "{}" row but leaves a
// row whose v is empty untouched.
void TstSqLite::writers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << "set" << "show_setting" << "sort" << "1" << "{col:4;name:26;price:24;nu:16;sort:1;}";
    // Single quotes in the value reach the row unchanged.
    QTest::newRow("set quote") << "set" << "system_set" << "title" << "Joe's 'fresh'" << "{title:Joe's 'fresh';}";
    QTest::newRow("replace") << "replace" << "filter_key" << "特价:1;" << "特价:0;"
                             << "{特惠:1;特价:0;半价:1;折价:1;打折:1;临时:1;系列:1;新鲜:1;特级:1;一级:1;二级:1;三级:1;}";
    QTest::newRow("append") << "append" << "system_set" << "新鲜:1;" << "" << "{新鲜:1;}";
    QTest::newRow("append to empty") << "append" << "filter_sku" << "x:1;" << "" << "";
    QTest::newRow("remove") << "remove" << "show_setting" << "col" << "" << "{name:26;price:24;nu:16;sort:0;}";
}

void TstSqLite::writers()
{
    QFETCH(QString, operation);
    QFETCH(QString, row);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    // The row key is pasted into the condition. Every row name in the data table is a known key
    // without quotes.
    const QString where = QString("k = '%1'").arg(row);
    if (operation == "set")
        store->setKeyValue(where, a, b);
    else if (operation == "replace")
        store->replaceInValue(where, a, b);
    else if (operation == "append")
        store->appendKeyValue(where, a);
    else
        store->removeKeyValue(where, a);
    QCOMPARE(rowText(row), expected);
}

void TstSqLite::writer_missingRow_changesNothing()
{
    // A condition that matches no row must not insert one, so the table still holds exactly its 30
    // defaults.
    store->setKeyValue("k = 'nothing'", "a", "1");
    QCOMPARE(store->countSqlValue("db", "k", ""), 30);
    QCOMPARE(store->countSqlValue("db", "k", "k = 'nothing'"), 0);
}

// A single-value row write reports whether it wrote: a default row deleted
// by hand or by a sync comes back with the new value, and a key that matches
// no row is a failure, instead of an update of no row counting as done.
void TstSqLite::singleValueRow_write_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");
    QTest::newRow("present row") << "maining_size" << false << "865,465" << true;
    QTest::newRow("missing default row created") << "maining_size" << true << "865,465" << true;
    QTest::newRow("missing default row created with an empty value") << "custom_title" << true << "" << true;
    QTest::newRow("unknown key is a failure") << "no_such_row" << false << "x" << false;
    // The key is bound as data, so this quote-laden text matches no row instead of every row.
    QTest::newRow("key is a value, not SQL") << "k' or '1'='1" << false << "x" << false;
}

void TstSqLite::singleValueRow_write()
{
    QFETCH(QString, key);
    QFETCH(bool, deleteFirst);
    QFETCH(QString, value);
    QFETCH(bool, written);
    if (deleteFirst)
        store->deleteSqlValue("k = ?", "db", {key});
    // Rows other than key are counted before the write, to prove afterwards that the write touched
    // only its own row.
    const int others = store->countSqlValue("db", "k", "k <> ?", {key});
    // setDbRowValue must return true exactly when the row afterwards exists and holds value,
    // including a default row that had been deleted.
    QCOMPARE(setDbRowValue(store.get(), key, value), written);
    QCOMPARE(store->countSqlValue("db", "k", "k = ?", {key}), written ? 1 : 0);
    if (written) {
        QCOMPARE(dbRowValue(store.get(), key), value);
        // An empty value must be stored as '' and not as NULL, which is why the null check runs
        // even when value is empty.
        QVERIFY(!store->selectSqlValue("v", "k = ?", "db", {key}).value(0).value(0).isNull());
    }
    // No other row is touched.
    QCOMPARE(store->countSqlValue("db", "k", "k <> ?", {key}), others);
    QCOMPARE(dbRowValue(store.get(), "show_setting"), QString("{col:4;name:26;price:24;nu:16;sort:0;}"));
}

void TstSqLite::singleValueRow_unreadableStoreFails()
{
    closeStore();
    QFile file("db/pelo.db");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    openStore();
    // An unreadable store and a null store pointer must both report failure rather than true.
    QVERIFY(!setDbRowValue(store.get(), "maining_size", "1,2"));
    QVERIFY(!setDbRowValue(nullptr, "maining_size", "1,2"));
}

// A value holding ";", "{" or "}" reads back exactly and leaves the keys
// around it alone; a value without them is stored as it always was.
void TstSqLite::writers_valuesWithSeparators_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");   // the row text, when it must be exactly that
    QTest::newRow("closing brace") << "p}ss" << "";
    QTest::newRow("opening brace") << "p{ss" << "";
    QTest::newRow("statement with semicolon") << "select 1;" << "";
    QTest::newRow("escape clause") << "{d '2024-01-01'}" << "";
    QTest::newRow("key-like text after brace") << "{port:1;" << "";
    QTest::newRow("percent and colon with brace") << "50%:{x}" << "";
    // Plain values pin the exact row text. Values holding separators are checked only by reading
    // them back, so how they are stored is left open.
    QTest::newRow("plain") << "secret" << "{port:1433;password:secret;user:sa;}";
    QTest::newRow("plain percent") << "50%3B" << "{port:1433;password:50%3B;user:sa;}";
    QTest::newRow("plain colon") << "a:b" << "{port:1433;password:a:b;user:sa;}";
    QTest::newRow("plain quote") << "it's" << "{port:1433;password:it's;user:sa;}";
    QTest::newRow("empty") << "" << "{port:1433;password:;user:sa;}";
}

void TstSqLite::writers_valuesWithSeparators()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    const QString where = "k = 'db_set'";
    // These three writes build "{port:1433;password:old;user:sa;}", and the value under test then
    // replaces old in the middle.
    QVERIFY(store->setKeyValue(where, "port", "1433"));
    QVERIFY(store->setKeyValue(where, "password", "old"));
    QVERIFY(store->setKeyValue(where, "user", "sa"));
    QVERIFY(store->setKeyValue(where, "password", value));
    QCOMPARE(store->selectKeyValues({"port", "password", "user"}, "v", where, "db"),
             QStringList({"1433", value, "sa"}));
    if (!stored.isEmpty())
        QCOMPARE(rowText("db_set"), stored);

    // Another key set afterwards lands inside the braces, not inside the value.
    QVERIFY(store->setKeyValue(where, "timeout", "5"));
    QCOMPARE(store->selectKeyValues({"password", "timeout", "user"}, "v", where, "db"),
             QStringList({value, "5", "sa"}));
    // Reading all pairs must give password with its value whole, so a separator inside the value
    // does not split it into extra pairs.
    QCOMPARE(store->selectKeyValues({}, "v", where, "db"),
             QStringList({"port:1433", "password:" + value, "user:sa", "timeout:5", ""}));
    QVERIFY(store->removeKeyValue(where, "password"));
    // Removing password removes its value completely, separators included, and leaves the other
    // three pairs in their order.
    QCOMPARE(rowText("db_set"), QString("{port:1433;user:sa;timeout:5;}"));
}

void TstSqLite::writers_twoThreadsDifferentKeys_loseNothing()
{
    const int writes = 200;
    // Each thread writes 200 keys under its own prefix into the one system_set row through the
    // shared store. The check after the join needs all 400 keys, so no write from one thread may
    // overwrite a write from the other.
    auto writer = [this, writes](const QString &prefix) {
        return QThread::create([this, prefix, writes] {
            for (int i = 0; i < writes; ++i)
                store->setKeyValue("k = 'system_set'", prefix + QString::number(i), QString::number(i));
        });
    };
    // QThread::create returns a thread that has not started yet and that the caller owns.
    // unique_ptr deletes it after the waits.
    std::unique_ptr<QThread> first(writer("a"));
    std::unique_ptr<QThread> second(writer("b"));
    first->start();
    second->start();
    // The 60-second limit makes a deadlock fail the test instead of hanging it.
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));

    const QString text = rowText("system_set");
    for (int i = 0; i < writes; ++i) {
        QCOMPARE(SqLite::getValue(text, "a" + QString::number(i)), QString::number(i));
        QCOMPARE(SqLite::getValue(text, "b" + QString::number(i)), QString::number(i));
    }
}

// ---- statement builders -----------------------------------------------------------

void TstSqLite::select_shapes()
{
    seedProducts({{"1", "苹果", "千克", "5.5"}, {"2", "梨", "千克", "4"}});
    // With one column and no matching row, the result is one row holding a null value. With two
    // columns, the result is no rows at all.
    QCOMPARE(store->selectSqlValue("v", "k = 'nothing'", "db"), SqlRows({{QString()}}));
    QCOMPARE(store->selectSqlValue("k,v", "k = 'nothing'", "db"), SqlRows());
    // "*" yields a single value per row, the first column bh, not the whole row.
    const SqlRows star = store->selectSqlValue("*", "", "pr");
    QCOMPARE(star.size(), 2);
    QCOMPARE(star.first().size(), 1);
    QCOMPARE(star.first().first().toString(), QString("1"));
    QCOMPARE(store->selectSqlValue("bh,mc", "", "pr").last(), QList<QVariant>({"2", "梨"}));
}

void TstSqLite::count_data()
{
    // The count is -1 when the statement fails, as on a missing table, and 0 on an empty table.
    // Six defaults hold "{}": system_set, weight_set, db_set, ai_set, guide_set and print_set.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("count");
    QTest::newRow("empty table") << "pr" << "" << 0;
    QTest::newRow("no such table") << "nothing" << "" << -1;
    QTest::newRow("condition") << "db" << "v = '{}'" << 6;
}

void TstSqLite::count()
{
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(int, count);
    QCOMPARE(store->countSqlValue(table, "*", where), count);
}

void TstSqLite::update_emptyCondition_updatesAll()
{
    seedProducts({{"1", "a", "个", "1"}, {"2", "b", "个", "2"}});
    // An empty condition means no where clause, so both seeded rows change.
    store->updateSqlValue("", "lsj = 9", "pr");
    QCOMPARE(store->countSqlValue("pr", "bh", "lsj = 9"), 2);
    // Bound values follow the placeholders in statement order, set before where. So {"名'字", "1"}
    // sets mc to 名'字 on the row whose bh is '1'.
    store->updateSqlValue("bh = ?", "mc = ?", "pr", {"名'字", "1"});
    QCOMPARE(store->selectSqlValue("mc", "bh = '1'", "pr").value(0).value(0).toString(), QString("名'字"));
}

// Every update path returns whether its statement ran.
void TstSqLite::update_reportsResult_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("written");
    QTest::newRow("update") << "update" << "bh = '1'" << "mc = 'x'" << true;
    QTest::newRow("update no such column") << "update" << "bh = '1'" << "nothing = 1" << false;
    QTest::newRow("update malformed condition") << "update" << "bh = = 1" << "mc = 'x'" << false;
    QTest::newRow("update refused by trigger") << "update" << "bh = '2'" << "mc = 'x'" << false;
    // Matching no row counts as not written. Setting a value the row already holds counts as
    // written, because SQLite reports a matched row as changed.
    QTest::newRow("update matching no row") << "update" << "bh = '9'" << "mc = 'x'" << false;
    QTest::newRow("update of a value it holds") << "update" << "bh = '1'" << "mc = 'a'" << true;
    // The bound values {"x", "2"} target the row whose bh is '2', and the trigger refuses that
    // update.
    QTest::newRow("bound update refused") << "bound" << "bh = ?" << "mc = ?" << false;
    QTest::newRow("delete") << "delete" << "bh = '1'" << "" << true;
    QTest::newRow("delete matching no row") << "delete" << "bh = '9'" << "" << false;
    // A record's update or delete with what goes along with it: all or nothing.
    QTest::newRow("checked update") << "checked" << "bh = '1'" << "mc = 'x'" << true;
    QTest::newRow("checked update matching no row") << "checked" << "bh = '9'" << "mc = 'x'" << false;
    QTest::newRow("unchecked update matching no row") << "unchecked" << "bh = '9'" << "mc = 'x'" << true;
    QTest::newRow("every statement checked, second matching no row") << "every" << "bh = '1'" << "mc = 'x'" << false;
    // An update that may rightly match nothing still says whether it ran.
    QTest::newRow("counted update matching no row") << "counted" << "bh = '9'" << "mc = 'x'" << true;
    QTest::newRow("counted update failing") << "counted" << "bh = = 1" << "mc = 'x'" << false;
    // setKeyValue on db: a malformed condition, a missing row and a trigger refusal each return
    // false.
    QTest::newRow("setting") << "setting" << "k = 'system_set'" << "" << true;
    QTest::newRow("setting malformed condition") << "setting" << "k = = 1" << "" << false;
    QTest::newRow("setting missing row") << "setting" << "k = 'nothing'" << "" << false;
    QTest::newRow("setting refused by trigger") << "setting" << "k = 'weight_set'" << "" << false;
}

void TstSqLite::update_reportsResult()
{
    QFETCH(QString, operation);
    QFETCH(QString, where);
    QFETCH(QString, set);
    QFETCH(bool, written);
    seedProducts({{"1", "a", "个", "1"}, {"2", "b", "个", "2"}});
    // Two triggers abort updates of the pr row '2' and of the db row weight_set, so those
    // statements fail when they run rather than when they are prepared.
    QVERIFY(store->execSqlValues({{"create trigger stopTwo before update on pr when old.bh = '2' begin "
                                   "select raise(abort, 'refused'); end", {}},
                                  {"create trigger stopWeight before update on db when old.k = 'weight_set' begin "
                                   "select raise(abort, 'refused'); end", {}}}));
    // Starts at the opposite of the expected result, so a branch that never assigns would fail the
    // comparison.
    bool result = !written;
    if (operation == "update")
        result = store->updateSqlValue(where, set, "pr");
    else if (operation == "bound")
        result = store->updateSqlValue(where, set, "pr", {"x", "2"});
    else if (operation == "delete")
        result = store->deleteSqlValue(where, "pr");
    else if (operation == "checked" || operation == "unchecked")
        result = store->execSqlValues({{"update pr set " + set + " where " + where, {}}, {"update pr set dw = 'kg' where bh = '1'", {}}},
                                      operation == "checked" ? SqLite::FirstChangesRow : SqLite::AnyRows);
    else if (operation == "every")
        result = store->execSqlValues({{"update pr set " + set + " where " + where, {}},
                                       {"update pr set dw = 'kg' where bh = '9'", {}}},
                                      SqLite::EveryChangesRow);
    else if (operation == "counted")
        result = store->updateSqlCount(where, set, "pr") >= 0;
    else
        result = store->setKeyValue(where, "a", "1");
    QCOMPARE(result, written);
    // The batch's second statement sets dw for bh '1'. It may be kept only when the batch reports
    // success, which shows the batch is all or nothing.
    if (operation == "checked" || operation == "unchecked")
        QCOMPARE(store->countSqlValue("pr", "bh", "dw = 'kg'"), written ? 1 : 0);
    // With EveryChangesRow the batch fails on its second statement, and the first, which set mc
    // for bh '1', must be undone too.
    if (operation == "every")
        QCOMPARE(store->countSqlValue("pr", "bh", "mc = 'x'"), 0);   // the first is taken back
}

void TstSqLite::insert_returnsRowId()
{
    // The return value is the new rowid: 1, then 2, in an empty priceGroup. An insert into a
    // missing column returns 0.
    QCOMPARE(store->insertSqlValue("name,price", QVariantList{"g1", 1.5}, "priceGroup"), 1);
    QCOMPARE(store->insertSqlValue("name,price", QVariantList{"g2", 2.25}, "priceGroup"), 2);
    QCOMPARE(store->insertSqlValue("nothing", QVariantList{1}, "priceGroup"), 0);
    QCOMPARE(store->selectSqlValue("price", "id = 2", "priceGroup").value(0).value(0).toDouble(), 2.25);
}

// Product names and codes from the POS are data: a name like a column, a
// quote or a statement stays what it is.
void TstSqLite::boundValues_keepOutsideTextAsData()
{
    const QStringList names = {"bz", "a'b", "x\"); drop table pr; --", "name"};
    for (int i = 0; i < names.size(); ++i)
        store->insertSqlValue("bh,mc", QVariantList{QString::number(i), names.at(i)}, "pr");
    QCOMPARE(store->countSqlValue("pr", "bh", ""), names.size());
    // Each bound name, including the one with a quote and the one holding a drop statement,
    // matches exactly one row.
    for (const QString &name : names)
        QCOMPARE(store->countSqlValue("pr", "bh", "mc = ?", {name}), 1);
    // "bz" is also a pr column name. Bound, it matches only the row whose mc is that text, instead
    // of comparing mc with a column.
    store->deleteSqlValue("mc = ?", "pr", {"bz"});
    QCOMPARE(store->countSqlValue("pr", "bh", ""), names.size() - 1);
    // Several rows go in one call. A value equal to a column name is stored as text, not read as
    // that column.
    store->insertSqlValues("name,price", QList<QVariantList>{{"name", 1.0}, {"it's", 2.0}}, "priceGroup");
    QCOMPARE(store->countSqlValue("priceGroup", "id", "name = ?", {"name"}), 1);
}

void TstSqLite::replace_rows_data()
{
    // A large count runs next to a single row, so any way of writing that depends on size must
    // give the same result.
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    QTest::newRow("6001 rows") << 6001;
}

void TstSqLite::replace_rows()
{
    QFETCH(int, rows);
    QList<QVariantList> first;
    QList<QVariantList> second;
    for (int i = 0; i < rows; ++i) {
        first << QVariantList{QString::number(i), QString("n%1").arg(i), i * 0.01};
        second << QVariantList{QString::number(i), QString("m'%1").arg(i), i * 0.02};
    }
    // Replacing rows with the same bh values overwrites them. The count stays at rows, and every
    // mc now starts with m'.
    store->replaceSqlValue("bh,mc,lsj", first, "pr");
    QCOMPARE(store->countSqlValue("pr", "bh", ""), rows);
    QCOMPARE(store->selectSqlValue("mc", "bh = ?", "pr", {QString::number(rows - 1)}).value(0).value(0).toString(),
             QString("n%1").arg(rows - 1));

    store->replaceSqlValue("bh,mc,lsj", second, "pr");
    QCOMPARE(store->countSqlValue("pr", "bh", ""), rows);
    // 'm''%' is the SQL pattern m'%, where the doubled quote stands for one literal quote.
    QCOMPARE(store->countSqlValue("pr", "bh", "mc like 'm''%'"), rows);
}

void TstSqLite::replace_emptyListTouchesNothing()
{
    seedProducts({{"1", "a", "个", "1"}});
    // The store logs this debug message for an empty list. ignoreMessage makes the test expect it,
    // and the table keeps its single row.
    QTest::ignoreMessage(QtDebugMsg, "replacevalues is empty");
    store->replaceSqlValue("bh", QList<QVariantList>(), "pr");
    QCOMPARE(store->countSqlValue("pr", "bh", ""), 1);
}

// ---- CSV -------------------------------------------------------------------------

void TstSqLite::csv_roundTrip()
{
    // These values hold a comma, double quotes, CR LF and a single quote, all of which need CSV
    // quoting. The fourth row's dw is set to NULL afterwards to see what NULL becomes.
    const QList<QVariantList> rows = {
        {"1001", "苹果, 红富士", "千克", 5.5},
        {"1002", "梨 \"雪花\"", "个", 4.0},
        {"1003", "两行\r\n名字", "袋", 0.0},
        {"1004", "it's", "", 12.34},
    };
    store->insertSqlValues("bh,mc,dw,lsj", rows, "pr");
    store->updateSqlValue("bh = '1004'", "dw = NULL", "pr");
    const SqlRows before = store->selectSqlValue("bh,mc,dw,lsj,bs,px", "", "pr order by bh");

    // exportCsv returns the name it wrote: the table name plus ".csv", in the current directory.
    QCOMPARE(store->exportCsv("pr"), QString("pr.csv"));
    QFile file("pr.csv");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The header lists the pr columns in table order.
    QVERIFY(file.readLine().startsWith("bh,plu,mc,mc2,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh"));
    file.close();

    store->deleteSqlValue("", "pr");
    QStringList codes, names;
    // codes and names are filled from bh and mc of the imported rows, in file order.
    QVERIFY(store->importCsv("pr", codes, names));
    QCOMPARE(codes, QStringList({"1001", "1002", "1003", "1004"}));
    QCOMPARE(names.at(1), QString("梨 \"雪花\""));

    SqlRows after = store->selectSqlValue("bh,mc,dw,lsj,bs,px", "", "pr order by bh");
    QCOMPARE(after.size(), before.size());
    for (int r = 0; r < after.size(); ++r) {
        QCOMPARE(after.at(r).value(0).toString(), before.at(r).value(0).toString());
        QCOMPARE(after.at(r).value(1).toString(), before.at(r).value(1).toString());
        QCOMPARE(after.at(r).value(2).toString(), before.at(r).value(2).toString());   // NULL comes back as ""
        QCOMPARE(after.at(r).value(3).toDouble(), before.at(r).value(3).toDouble());
        QCOMPARE(after.at(r).value(4).toDouble(), before.at(r).value(4).toDouble());
        QCOMPARE(after.at(r).value(5).toInt(), before.at(r).value(5).toInt());
    }
}

void TstSqLite::csv_failedImport_keepsTable_data()
{
    // Each of these files must be refused.
    QTest::addColumn<QByteArray>("content");   // empty: no file at all
    const QByteArray header = "bh,plu,mc,mc2,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh,zt,xs,bz,jzfs,cjrq,oprq,px,"
                              "paragraphId,groupId\r\n";
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("unclosed quote") << header + "9,,\"open,,,,,,,,,,,,,,,,,,,\r\n";
    QTest::newRow("short line") << header + "9,,name\r\n";
    QTest::newRow("text after quote") << header + "\"9\"x,,,,,,,,,,,,,,,,,,,,,\r\n";
    QTest::newRow("header of two columns only") << QByteArray("bh,pl\r\n");
    QTest::newRow("header of two columns, a row") << QByteArray("bh,pl\r\n9,1\r\n");
    QByteArray swapped = header;
    swapped.replace("bh,plu,mc,", "mc,plu,bh,");
    // A header with bh and mc swapped is rejected rather than mapped by name.
    QTest::newRow("columns in another order") << swapped + "9,,name,,,,,1,kg,,0,3.5,,1,,,,,,10,,\r\n";
    QTest::newRow("header names another table") << QByteArray("k,v,x,y,z,a,b,c,d,e,f,g,h,i,j,l,m,n,o,p,q,r\r\n")
                                                         + "9,,name,,,,,1,kg,,0,3.5,,1,,,,,,10,,\r\n";
    // A final line without its CR LF is refused even when all its fields are there, whether the
    // last field is empty or holds a value.
    QTest::newRow("cut inside the last field") << header + "9,,name,,,,,1,kg,,0,3.5,,1,,,,,,10,,";
    QTest::newRow("cut inside the last field of a group") << header + "9,,name,,,,,1,kg,,0,3.5,,1,,,,,,10,,1";
    QTest::newRow("cut inside the header") << QByteArray("bh,plu,mc,mc2");
    // A header alone is refused when the table already has rows; csv_headerOnly_intoEmptyTable
    // covers the empty table.
    QTest::newRow("header only, table has rows") << header;
    // Bytes that are not valid UTF-8 fail the import.
    QTest::newRow("not UTF-8 (GBK name)") << header + "9,,\xc6\xbb\xb9\xfb,,,,,1,kg,,0,3.5,,1,,,,,,10,,\r\n";
    QTest::newRow("blank line only") << QByteArray("\r\n");
}

void TstSqLite::csv_failedImport_keepsTable()
{
    QFETCH(QByteArray, content);
    seedProducts({{"1", "a", "个", "1"}, {"2", "b", "个", "2"}});
    // Empty content means no file at all, so the missing-file row writes nothing.
    if (!content.isEmpty()) {
        QFile file("pr.csv");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList codes, names;
    QVERIFY(!store->importCsv("pr", codes, names));
    // After any refusal, both seeded rows remain and no code is reported, so a failed import
    // leaves the table as it was.
    QCOMPARE(store->countSqlValue("pr", "bh", ""), 2);
    QVERIFY(codes.isEmpty());
}

// The export of an empty table holds the header alone: it is taken when the
// table is empty too (a file cut after its header cannot empty a catalogue).
void TstSqLite::csv_headerOnly_intoEmptyTable()
{
    // Exporting the table empty gives a file that holds only the header.
    QCOMPARE(store->exportCsv("pr"), QString("pr.csv"));
    QStringList codes, names;
    QVERIFY(store->importCsv("pr", codes, names));
    QCOMPARE(store->countSqlValue("pr", "bh", ""), 0);
    QVERIFY(codes.isEmpty());
}

// An empty field comes back as an empty text; in an integer column (the
// price group and label paragraph of a product) as NULL, "none".
void TstSqLite::csv_emptyFields_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::newRow("unit") << "dw" << "text";
    QTest::newRow("second name") << "mc2" << "text";
    QTest::newRow("untyped remark") << "bz" << "text";
    QTest::newRow("price group") << "groupId" << "null";
    QTest::newRow("label paragraph") << "paragraphId" << "null";
}

void TstSqLite::csv_emptyFields()
{
    QFETCH(QString, column);
    QFETCH(QString, type);
    QFile file("pr.csv");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One row of 22 fields with dw, mc2, bz, paragraphId and groupId empty, and bh 9, mc 苹果, bs 1,
    // bzq 0, lsj 3.5, zt 1 and px 10.
    file.write("bh,plu,mc,mc2,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh,zt,xs,bz,jzfs,cjrq,oprq,px,paragraphId,groupId\r\n"
               "9,,苹果,,,,,1,,,0,3.5,,1,,,,,,10,,\r\n");
    file.close();
    QStringList codes, names;
    QVERIFY(store->importCsv("pr", codes, names));
    QCOMPARE(codes, QStringList{"9"});
    QCOMPARE(names, QStringList{"苹果"});
    QCOMPARE(store->selectSqlValue(QString("typeof(%1)").arg(column), "bh = '9'", "pr").value(0).value(0).toString(),
             type);
    // groupId is NULL, not empty text, whichever column the data row checks.
    QCOMPARE(store->countSqlValue("pr", "bh", "groupId is NULL"), 1);
}

// ---- a commit the file refuses --------------------------------------------------

bool TstSqLite::writeTogether(const QString &kind, const QString &code)
{
    // settings: one key inside system_set and the whole custom_title row, written through one
    // call.
    if (kind == "settings")
        return store->setKeyValues("k = 'system_set'", {{"written", code}}, {{"custom_title", code}});
    // statements: an insert into pr and an update of db, run as one batch.
    if (kind == "statements")
        return store->execSqlValues({{"insert into pr (bh, mc) values (?, ?)", {code, "梨"}},
                                     {"update db set v = ? where k = 'custom_title'", {code}}});
    // rows: the callback runs with i at 0 and 1, giving bh code and code+"b", both with mc 梨.
    if (kind == "rows")
        return store->upsertSqlRows("bh,mc", "bh", {}, 2,
                                    [&code](int i, QVariantList &row) {
                                        row = {code + QString(i ? "b" : ""), "梨"};
                                        return true;
                                    },
                                    "pr");
    // A whole table from a file, as a sync or a restore loads it.
    QStringList header;
    // import: a header of the current pr columns and one line with only bh filled.
    for (const QList<QVariant> &row : store->selectSqlValue("name", "", "pragma_table_info('pr')"))
        header << row.value(0).toString();
    QFile file("pr.csv");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // header.size()-1 commas give one field for each column after bh, matching the header's width.
    file.write((header.join(',') + "\r\n" + code + QString(",").repeated(header.size() - 1) + "\r\n").toUtf8());
    file.close();
    QStringList codes, names;
    return store->importCsv("pr", codes, names);
}

bool TstSqLite::holdsTogether(const QString &kind, const QString &code)
{
    if (kind == "settings")
        return SqLite::getValue(rowText("system_set"), "written") == code && rowText("custom_title") == code;
    // For the pr kinds, only the row whose bh is code is checked.
    return store->countSqlValue("pr", "bh", "bh = ?", {code}) == 1;
}

void TstSqLite::refusedCommit_nextWritesStored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("settings keys and rows together") << "settings";
    QTest::newRow("statements together") << "statements";
    QTest::newRow("rows of one statement") << "rows";
    QTest::newRow("a table loaded from a file") << "import";
}

// Another connection still reading the file past the store's busy time makes
// the store's COMMIT fail. That write is told as refused and nothing of it is
// stored; the transaction does not stay open, so the next single write and
// the next transaction are stored, and are still there once the file is
// opened again.
void TstSqLite::refusedCommit_nextWritesStored()
{
    QFETCH(QString, kind);
    // The store's own connection, with a short busy time so that the
    // refusal comes at once.
    closeStore();
    {
        // Registered before openStore, so the store finds this name and uses these options: shared
        // cache, URI file names and a 200 ms busy timeout.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlite");
        db.setDatabaseName("db/pelo.db");
        db.setConnectOptions("QSQLITE_ENABLE_SHARED_CACHE=1;QSQLITE_OPEN_URI=1;QSQLITE_BUSY_TIMEOUT=200");
    }
    openStore();
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        // The same file through its absolute path, on a separate connection.
        reader.setDatabaseName(QDir::current().filePath("db/pelo.db"));
        QVERIFY(reader.open());
        // A transaction with a completed read keeps a read lock on the file, and that lock makes
        // the store's COMMIT fail once the busy timeout has passed.
        QVERIFY(reader.transaction());
        QSqlQuery read(reader);
        QVERIFY(read.exec("select count(*) from db") && read.next());
        read.finish();   // the read transaction and its lock stay

        QVERIFY(!writeTogether(kind, "refused"));
        // The read lock is released here, before the checks; only after that can later writes
        // commit.
        QVERIFY(reader.rollback());
        reader.close();
    }
    QSqlDatabase::removeDatabase("reader");
    QVERIFY(!holdsTogether(kind, "refused"));

    // A single write right after the refusal must commit, which it could not do if the refused
    // transaction had stayed open.
    QVERIFY(store->setKeyValue("k = 'system_set'", "single", "after"));
    QVERIFY(writeTogether(kind, "stored"));
    QVERIFY(holdsTogether(kind, "stored"));

    // Reopening reads from disk, so both writes after the refusal must have been committed and the
    // refused one must not.
    closeStore();
    openStore();
    QCOMPARE(SqLite::getValue(rowText("system_set"), "single"), QString("after"));
    QVERIFY(holdsTogether(kind, "stored"));
    QVERIFY(!holdsTogether(kind, "refused"));
}

// Builds main with a QCoreApplication and no GUI, which is all these tests and the SQL driver
// need.
QTEST_GUILESS_MAIN(TstSqLite)
#include "tst_sqlite.moc"
