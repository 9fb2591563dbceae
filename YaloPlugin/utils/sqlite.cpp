/*
 * Wraps the SQLite file db/pelo.db under the Qt connection "sqlite". Construction vacuums it once
 * per run, creates the tables and default rows in one transaction and adds missing product
 * columns. Helpers build statements from table, column and where text and bind only the values.
 * Rows of table db hold "{key:value;...}" settings text, which is edited in one read-modify-write
 * under the mutex. Threads other than the creating one get cloned connections, and CSV export and
 * import move whole tables, the import replacing a table all at once or not at all.
 */
#include "sqlite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <QThreadStorage>

#include <algorithm>

#include "csvtext.h"

namespace {

const QString baseConnection = QStringLiteral("sqlite");
const QString databaseFile = QStringLiteral("db/pelo.db");
const QString connectOptions = QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE=1;QSQLITE_OPEN_URI=1;");

// Default rows of table `db`, in insertion order. The first 23 go in before
// the catalogue tables, the rest after them.
struct DefaultRow {
    const char *key;
    const char *value;   // nullptr: an integer row, see number
    // Read only when value is nullptr. For example, selected_scale_type_index is stored as the
    // integer -1.
    int number;
};
// These inserts fail on the primary key when the key already exists, so values a shop has changed
// survive every start.
const DefaultRow firstDefaults[] = {
    {"system_set", "{}", 0},
    {"weight_set", "{}", 0},
    {"db_set", "{}", 0},
    {"ai_set", "{}", 0},
    {"guide_set", "{}", 0},
    {"print_set", "{}", 0},
    {"serial_port", "COM1,COM2,COM3,COM4,COM5,COM6,COM7,COM8,COM9", 0},
    {"scale_type", "DJ:DJ,ZKYT:ZKYT,YT:YT", 0},
    {"filter_key", "{特惠:1;特价:1;半价:1;折价:1;打折:1;临时:1;系列:1;新鲜:1;特级:1;一级:1;二级:1;三级:1;}", 0},
    {"nolearn_key", "{特惠:0;特价:0;半价:0;折价:0;打折:0;临时:0;系列:0;新鲜:0;特级:0;一级:0;二级:0;三级:0;}", 0},
    {"filter_sku", "", 0},
    {"postionx", nullptr, 0},
    {"postiony", nullptr, 0},
    {"floating_pos", "-1,-1", 0},
    {"maining_pos", "-1,-1", 0},
    {"maining_size", "0,0", 0},
    {"crop_image_pos", "0.0,0.0,1.0,1.0", 0},
    {"crop_image_goods", "0.0,0.0,0.5,0.5", 0},
    {"show_setting", "{col:4;name:26;price:24;nu:16;sort:0;}", 0},
    {"select_temp", "", 0},
    {"scale_time", "", 0},
    {"logo_path", "", 0},
    {"custom_title", "", 0},
};
const DefaultRow laterDefaults[] = {
    {"selected_scale_type_index", nullptr, -1},
    {"selected_language_index", nullptr, 0},
    {"default_price_change_sku", "", 0},
    {"version", "", 0},
    {"main_button_list", "", 0},
    {"function_button_list", "", 0},
    {"tts_status", "", 0},
};

// Linear, case-sensitive scan over the 30 keys createSchema inserts (23 first, 7 later).
bool isDefaultRow(const QString &key)
{
    for (const DefaultRow &row : firstDefaults) {
        if (key == QLatin1String(row.key))
            return true;
    }
    for (const DefaultRow &row : laterDefaults) {
        if (key == QLatin1String(row.key))
            return true;
    }
    return false;
}

// "if not exists" leaves an existing table untouched even when its columns differ, which is why
// migrateProducts adds columns to pr afterwards.
const char *catalogueTables[] = {
    "create table if not exists lb(bh TEXT primary key,mc,bz,xsT,zt,pid integer default 0,px,path);",
    "create table if not exists pr(bh TEXT primary key,plu,mc,mc2,zjf,tp,tm,bs real DEFAULT 1,dw,bq,"
    "bzq int default 0,lsj real default 0,lbbh,zt,xs,bz,jzfs,cjrq default(datetime('now','localtime')),"
    "oprq,px default 100,paragraphId integer);",
    "create table if not exists bq(bh primary key,mc,tp,bq,cjrq default(datetime('now', 'localtime')),oprq);",
};
const char *labelTables[] = {
    "create table if not exists labelTemplete (id integer primary key autoincrement,rid text default NULL,"
    "grid text default NULL,device_id text,name text,type integer,size text,width integer,height integer,"
    "language integer,image_path text,image_base64 text,format text,public integer default 0,"
    "apply integer default 0,rotate integer,offsetX integer,offsetY integer);",
    "create table if not exists labelTempleteItem (label_id integer,field text,font_size integer,type text,"
    "value text,width integer,height integer,w_wrap integer,h_wrap integer,x integer,y integer,rotate integer,"
    "scale text,hri integer,barcode_height text,enable integer,tmlx text,public integer default 0);",
    "create table if not exists paragraph (id integer primary key autoincrement,part1 text,part2 text,"
    "part3 text,part4 text,part5 text,part6 text,part7 text,part8 text);",
    "create table if not exists priceGroup (id integer primary key autoincrement,name text,price real,"
    "unit text,type text,label_id integer,label_name text,code text);",
};

// Connections opened for threads other than the store's own; closed and
// removed when their thread ends.
struct ThreadConnections {
    // Names of the cloned connections opened on this thread.
    QStringList names;
    ~ThreadConnections()
    {
        for (const QString &name : names) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};
// QThreadStorage deletes the holder when its thread ends, which runs ~ThreadConnections and closes
// that thread's clones.
QThreadStorage<ThreadConnections *> threadConnections;

// Start of the whole key `key` in settings text, or -1: the key must stand at
// the start of the text or right after "{" or ";", and be followed by ":".
int findKey(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return -1;
    const QString pattern = key + QLatin1Char(':');
    // The search goes on from at + 1, so a key that ends a longer key is skipped. For "ice" in
    // "{price:2;ice:1;}", the match at 3 follows 'r' and is passed over; the match at 9 follows
    // ';' and is returned.
    for (int at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + 1)) {
        if (at == 0)
            return at;
        const QChar before = text.at(at - 1);
        if (before == QLatin1Char('{') || before == QLatin1Char(';'))
            return at;
    }
    return -1;
}

// A settings value holding ";", "{" or "}" would end its pair or the text
// early. Such a value is stored as "{" followed by the value with "%", ";",
// "{", "}" and ":" written as "%25", "%3B", "%7B", "%7D" and "%3A": no
// separator is left in it, and the leading brace tells it apart, since a
// plain value never holds one. Every other value is stored as it is.
const QString escapedSeparators = QStringLiteral(";{}");

QString storedValue(const QString &value)
{
    // Only ';', '{' and '}' force escaping. A value holding just ':' or '%' stays plain, because
    // getValue takes everything after the key's own ':' up to the next ';'.
    bool plain = true;
    for (const QChar c : value)
        plain = plain && !escapedSeparators.contains(c);
    if (plain)
        return value;
    // Example: "a;b:c" becomes "{a%3Bb%3Ac". Once escaping starts, '%' and ':' are escaped too, so
    // readValue can undo every code.
    QString stored = QStringLiteral("{");
    stored.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '%': stored += QLatin1String("%25"); break;
        case ';': stored += QLatin1String("%3B"); break;
        case '{': stored += QLatin1String("%7B"); break;
        case '}': stored += QLatin1String("%7D"); break;
        case ':': stored += QLatin1String("%3A"); break;
        default: stored += c;
        }
    }
    return stored;
}

QString readValue(const QString &stored)
{
    // A value without a leading brace was stored plain and is returned as typed, even when it
    // holds text like "%3B".
    if (!stored.startsWith(QLatin1Char('{')))
        return stored;
    static const QHash<QString, QChar> escapes = {
        {QStringLiteral("%25"), QLatin1Char('%')}, {QStringLiteral("%3B"), QLatin1Char(';')},
        {QStringLiteral("%7B"), QLatin1Char('{')}, {QStringLiteral("%7D"), QLatin1Char('}')},
        {QStringLiteral("%3A"), QLatin1Char(':')}};
    QString value;
    value.reserve(stored.size());
    for (int i = 1; i < stored.size(); ++i) {
        // The code is upper-cased, so "%3b" decodes as well. A '%' that starts no known code is
        // kept as it is. For "{a%3Bb", i = 2 reads "%3B", appends ';' and jumps to 'b'.
        const QString code = stored.mid(i, 3).toUpper();
        if (stored.at(i) == QLatin1Char('%') && escapes.contains(code)) {
            value += escapes.value(code);
            i += 2;
        } else {
            value += stored.at(i);
        }
    }
    return value;
}

bool isPlainName(const QString &name)
{
    // Table names are pasted into the CSV statements and file names, so only identifiers of
    // letters, digits and '_', not starting with a digit, pass.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Ends the transaction open on `db`: commits it when `written`, else rolls it
// back. A COMMIT the file refuses (another connection still reading it past
// the busy time, a full disk) leaves the transaction open: it is rolled back
// too, or every later single write would join it and be lost at exit, and
// every later transaction be refused. True when the transaction is stored.
bool endTransaction(QSqlDatabase &db, bool written)
{
    // The commit is tried only for a written transaction; everything else goes straight to the
    // rollback.
    if (written && db.commit())
        return true;
    if (written)
        qWarning() << "store refused the commit, nothing written:" << db.lastError().text();
    if (!db.rollback())
        qWarning() << "store rollback failed:" << db.lastError().text();
    return false;
}

} // namespace

QString SqLite::placeholders(int count)
{
    // For 3, "?," repeated is "?,?,?," and chopped gives "?,?,?". Zero or a negative count gives
    // an empty string.
    return count > 0 ? QStringLiteral("?,").repeated(count).chopped(1) : QString();
}

// The key is bound, not pasted. A missing row gives an empty string, because selectSqlValue pads
// an empty one-column result with one empty value. Without a store the result is empty as well.
QString dbRowValue(SqLite *store, const QString &key)
{
    if (!store)
        return QString();
    return store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"), {key})
        .value(0)
        .value(0)
        .toString();
}

bool setDbRowValue(SqLite *store, const QString &key, const QString &value)
{
    if (!store)
        return false;
    // An update alone changes nothing when the row is gone (a hand-edited or
    // synced database) and would still count as written. A default row is
    // created again, as the next start would do; any other key must exist.
    if (isDefaultRow(key))
        return store->execSqlValues({{QStringLiteral("insert into db (k, v) values (?, ?) "
                                                     "on conflict(k) do update set v = excluded.v"),
                                      {key, value}}});
    // The count comes first, so a non-default key that is missing returns false; updateSqlValue
    // also returns false when it matched no row.
    return store->countSqlValue(QStringLiteral("db"), QStringLiteral("k"), QStringLiteral("k = ?"), {key}) > 0
           && store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"), {value, key});
}

// Example: "50%_off" becomes "%50\%\_off%". Backslashes are doubled first, so the ones added later
// are not doubled again. They act as escapes only in a LIKE with ESCAPE '\', since SQLite LIKE has
// no default escape character.
QString SqLite::likeContains(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

SqLite::SqLite()
{
    // The path is relative, so the database lives under the current working directory.
    QDir().mkpath(QStringLiteral("db"));

    QSqlDatabase db;
    // A second SqLite reuses the named connection instead of adding it again, so every store in
    // the process shares the name "sqlite".
    if (QSqlDatabase::contains(baseConnection)) {
        db = QSqlDatabase::database(baseConnection);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), baseConnection);
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(connectOptions);
    }
    connectionName = baseConnection;
    // Only this thread uses the base connection; connection() hands every other thread a clone.
    ownerThread = QThread::currentThread();
    if (!db.isOpen() && !db.open())
        qDebug() << "Error: Failed to connect database." << db.lastError().text();

    // The schema must come first: the ALTERs of the migration need table pr to exist.
    createSchema();
    migrateProducts();
}

SqLite::~SqLite()
{
    // This closes the shared base connection, which is also the one any other SqLite in the
    // process uses.
    QSqlDatabase::database(connectionName, false).close();
}

QSqlDatabase SqLite::connection()
{
    // A Qt database connection may be used only in the thread that created it, so other threads
    // get their own.
    if (QThread::currentThread() == ownerThread)
        return QSqlDatabase::database(connectionName);

    // The name is the base name plus the thread id in hex, such as "sqlite_1a2b". The clone copies
    // the driver, the file name and the connect options.
    const QString name = connectionName + QLatin1Char('_')
                         + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase clone = QSqlDatabase::cloneDatabase(connectionName, name);
        if (!clone.open())
            qDebug() << "Error: Failed to connect database." << clone.lastError().text();
        // The first clone on a thread creates the holder that closes the clones at thread exit.
        if (!threadConnections.hasLocalData())
            threadConnections.setLocalData(new ThreadConnections);
        threadConnections.localData()->names << name;
    }
    return QSqlDatabase::database(name);
}

bool SqLite::isOpen()
{
    return connection().isOpen();
}

void SqLite::createSchema()
{
    auto insertDefault = [this](const DefaultRow &row) {
        // A row without text is stored as its integer, so its v column holds a number rather than
        // text.
        const QVariant value = row.value ? QVariant(QString::fromUtf8(row.value)) : QVariant(row.number);
        exec(QStringLiteral("insert into db(k,v) values(?,?)"), {QString::fromLatin1(row.key), value});
    };

    // The clean-up rewrites the whole file: once a run is enough, however
    // many times the store is opened (the crash check at start opens it too).
    static QSet<QString> cleaned;
    // The static set is keyed on the absolute path and lasts for the process, so only the first
    // store opened in a run vacuums.
    if (!cleaned.contains(QFileInfo(databaseFile).absoluteFilePath())) {
        cleaned.insert(QFileInfo(databaseFile).absoluteFilePath());
        exec(QStringLiteral("VACUUM;"));
    }
    // One transaction for the schema and the default rows: each statement
    // still succeeds or fails by itself (a default row whose key exists is
    // refused alone), but the file is synced once instead of forty times.
    QSqlDatabase db = connection();
    // When no transaction can begin, each statement below still runs on its own in autocommit.
    const bool began = db.transaction();
    exec(QStringLiteral("create table if not exists db(k primary key,v);"));
    for (const DefaultRow &row : firstDefaults)
        insertDefault(row);
    for (const char *statement : catalogueTables)
        exec(QString::fromLatin1(statement));
    for (const DefaultRow &row : laterDefaults)
        insertDefault(row);
    for (const char *statement : labelTables)
        exec(QString::fromLatin1(statement));
    // A transaction that never began is not ended.
    if (began && !endTransaction(db, true))
        qWarning() << "schema and default rows not written";
}

void SqLite::migrateProducts()
{
    bool hasParagraph = false;
    bool hasGroup = false;
    {
        QSqlQuery query(connection());
        if (query.exec(QStringLiteral("PRAGMA table_info(pr)"))) {
            while (query.next()) {
                const QString name = query.value(1).toString();
                hasParagraph = hasParagraph || name == QLatin1String("paragraphId");
                hasGroup = hasGroup || name == QLatin1String("groupId");
            }
        }
    }
    // SQLite refuses ADD COLUMN for a column that already exists, hence the checks above.
    if (!hasParagraph)
        exec(QStringLiteral("ALTER TABLE pr ADD COLUMN paragraphId INTEGER"));
    if (!hasGroup)
        exec(QStringLiteral("ALTER TABLE pr ADD COLUMN groupId INTEGER"));
}

namespace {
// Runs `statement` on `query`, its values bound in order (a statement without
// values runs as it is).
bool runBound(QSqlQuery &query, const QString &statement, const QVariantList &binds)
{
    // Without values, the text runs directly; with them, it is prepared and the values are bound
    // by position.
    if (binds.isEmpty())
        return query.exec(statement);
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : binds)
        query.addBindValue(value);
    return query.exec();
}
} // namespace

// Example: "123" gives {"123", 123}. "0123" parses to 123, but "123" differs from "0123", so both
// binds stay text, as they do for "+5" or a code with spaces.
QVariantList SqLite::productCodeBinds(const QString &code)
{
    bool isInteger = false;
    const qlonglong number = code.toLongLong(&isInteger);
    const bool plainNumber = isInteger && QString::number(number) == code;
    return {code, plainNumber ? QVariant(number) : QVariant(code)};
}

// exec, execCount and select take no lock. Their callers in this file hold the mutex first, except
// the constructor's schema steps.
bool SqLite::exec(const QString &statement, const QVariantList &binds)
{
    QSqlQuery query(connection());
    return runBound(query, statement, binds);
}

int SqLite::execCount(const QString &statement, const QVariantList &binds)
{
    QSqlQuery query(connection());
    const bool ok = runBound(query, statement, binds);
    // An unknown affected count (-1) is clamped to 0, so -1 from here always means the statement
    // failed.
    return ok ? qMax(0, query.numRowsAffected()) : -1;
}

SqlRows SqLite::select(const QString &statement, int columnCount, const QVariantList &binds)
{
    SqlRows rows;
    QSqlQuery query(connection());
    // Forward-only: rows are read once in order and need not be cached.
    query.setForwardOnly(true);
    const bool ok = runBound(query, statement, binds);
    if (!ok)
        return rows;
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columnCount);
        // columnCount comes from the caller; an index beyond the result's columns yields an
        // invalid QVariant.
        for (int i = 0; i < columnCount; ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

// ---- settings text ----------------------------------------------------------

QString SqLite::getValue(const QString &text, const QString &key)
{
    // Example: "{col:4;name:26;}" with key "name": at = 7, start = 12, end = 14, giving "26". A
    // value without a closing ';' reads as empty.
    const int at = findKey(text, key);
    if (at < 0)
        return QString();
    const int start = at + key.size() + 1;
    const int end = text.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        return QString();
    return readValue(text.mid(start, end - start));
}

void SqLite::setValue(QString &text, const QString &key, const QString &value)
{
    // Missing braces are added, so an empty text becomes "{}". Setting "k" to "v" then gives
    // "{k:v;}".
    if (!text.contains(QLatin1Char('{')))
        text.prepend(QLatin1Char('{'));
    if (!text.contains(QLatin1Char('}')))
        text.append(QLatin1Char('}'));
    int at = findKey(text, key);
    if (at < 0) {
        // A new key is inserted as "key:;" before the first '}', then filled in like an existing
        // one.
        text.insert(text.indexOf(QLatin1Char('}')), key + QLatin1String(":;"));
        at = findKey(text, key);
        if (at < 0)
            return;
    }
    const int start = at + key.size() + 1;
    const int end = text.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        return;
    // The value goes through storedValue, so separators in it cannot cut the text.
    text.replace(start, end - start, storedValue(value));
}

void SqLite::removeValue(QString &text, const QString &key)
{
    const int at = findKey(text, key);
    if (at < 0)
        return;
    // The key is removed through its ';'. For example, "{a:1;b:2;}" without "a" becomes "{b:2;}".
    const int end = text.indexOf(QLatin1Char(';'), at);
    if (end < 0)
        return;
    text.remove(at, end - at + 1);
}

// Values stay in their stored, escaped form. A piece with no key before its ':', or with stray
// braces, is dropped.
SqLite::SettingsPairs SqLite::settingsPairs(const QString &text)
{
    QString body = text;
    if (body.startsWith(QLatin1Char('{')))
        body.remove(0, 1);
    if (body.endsWith(QLatin1Char('}')))
        body.chop(1);
    SettingsPairs pairs;
    for (const QString &piece : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = piece.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString key = piece.left(colon);
        const QString value = piece.mid(colon + 1);
        // An escaped value begins with "{" and holds no other brace.
        if (key.contains(QLatin1Char('{')) || key.contains(QLatin1Char('}'))
            || value.indexOf(QLatin1Char('{'), 1) >= 0 || value.contains(QLatin1Char('}')))
            continue;
        pairs << qMakePair(key, value);
    }
    return pairs;
}

// Values are written as given, so pairs from settingsPairs round-trip with their escaping intact.
QString SqLite::settingsText(const SettingsPairs &pairs)
{
    QString text = QStringLiteral("{");
    for (const auto &pair : pairs)
        text += pair.first + QLatin1Char(':') + pair.second + QLatin1Char(';');
    return text + QLatin1Char('}');
}

QStringList SqLite::selectKeyValues(const QStringList &keys, const QString &column,
                                    const QString &where, const QString &table)
{
    // Only the first column of the first row counts. The where text is pasted, not bound.
    QString text = selectSqlValue(column, where, table).value(0).value(0).toString();
    if (keys.isEmpty()) {
        // The pairs in stored order, then one empty item. Only the braces
        // around the text go: a stored value may begin with one.
        if (text.startsWith(QLatin1Char('{')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char('}')))
            text.chop(1);
        // Values are decoded while keys keep their ':'. For example, "{a:1;b:{x%3By;}" gives
        // "a:1", "b:x;y" and a final "".
        QStringList pairs = text.split(QLatin1Char(';'));
        for (QString &pair : pairs) {
            const int colon = pair.indexOf(QLatin1Char(':'));
            if (colon >= 0)
                pair = pair.left(colon + 1) + readValue(pair.mid(colon + 1));
        }
        return pairs;
    }
    QStringList values;
    values.reserve(keys.size());
    // With keys given, the result holds the decoded values in key order, with "" for each missing
    // key.
    for (const QString &key : keys)
        values << getValue(text, key);
    return values;
}

// Callers must hold the mutex for these two. The reader returns false when
// no row matches or the select failed.
bool SqLite::readRowText(const QString &where, QString &text)
{
    // The where text is pasted; with none, the first row of db is read.
    QString statement = QStringLiteral("select v from db");
    if (!where.isEmpty())
        statement += QStringLiteral(" where ") + where;
    const SqlRows rows = select(statement, 1, {});
    if (rows.isEmpty())
        return false;
    text = rows.first().value(0).toString();
    return true;
}

bool SqLite::writeRowText(const QString &where, const QString &text)
{
    QString statement = QStringLiteral("update db set v = ?");
    if (!where.isEmpty())
        statement += QStringLiteral(" where ") + where;
    if (exec(statement, {text}))
        return true;
    qWarning() << "settings row not written:" << where;
    return false;
}

// One read-modify-write of a settings row under one hold of the mutex, so
// that two writers of different keys of one row never lose a change.
template <typename Edit>
bool SqLite::editRowText(const QString &where, Edit edit)
{
    QMutexLocker locker(&mutex);
    QString before;
    if (!readRowText(where, before)) {
        qWarning() << "no settings row" << where;
        return false;
    }
    QString text = before;
    edit(text);
    // Unchanged text is not written back, so an edit that changes nothing returns true without a
    // write.
    return text == before || writeRowText(where, text);
}

bool SqLite::editRowValue(const QString &where, const std::function<void(QString &)> &edit)
{
    // The std::function form lets code outside this file use the template's locked
    // read-modify-write.
    return editRowText(where, [&](QString &text) { edit(text); });
}

bool SqLite::setKeyValues(const QString &where, const SettingsPairs &pairs, const SettingsPairs &rows)
{
    QMutexLocker locker(&mutex);
    QString text;
    if (!readRowText(where, text)) {
        qWarning() << "no settings row" << where;
        return false;
    }
    // pairs edit the keys inside row `where`; rows are whole db rows (k, v) updated in the same
    // transaction.
    const QString before = text;
    for (const QPair<QString, QString> &pair : pairs)
        setValue(text, pair.first, pair.second);
    // As with one key: values the row already holds are not written again.
    if (text == before && rows.isEmpty())
        return true;
    QSqlDatabase db = connection();
    // If no transaction can begin, nothing is written and the result is false.
    if (!db.transaction())
        return false;
    bool written = text == before || writeRowText(where, text);
    // Every whole row must exist; an update that changes no row fails the set, and everything is
    // rolled back.
    for (int i = 0; written && i < rows.size(); ++i)
        written = execCount(QStringLiteral("update db set v = ? where k = ?"), {rows.at(i).second, rows.at(i).first})
                  > 0;
    return endTransaction(db, written);
}

bool SqLite::setKeyValue(const QString &where, const QString &key, const QString &value)
{
    return editRowText(where, [&](QString &text) { setValue(text, key, value); });
}

bool SqLite::replaceInValue(const QString &where, const QString &before, const QString &after)
{
    return editRowText(where, [&](QString &text) { text.replace(before, after); });
}

bool SqLite::appendKeyValue(const QString &where, const QString &item)
{
    return editRowText(where, [&](QString &text) {
        // The item goes in before the last character, expected to be '}'. For example, "{a:1;}"
        // plus "b:2;" gives "{a:1;b:2;}". The item is inserted as given, not escaped, and an empty
        // row text is left alone.
        if (!text.isEmpty())
            text.insert(text.size() - 1, item);
    });
}

void SqLite::renameKey(QString &text, const QString &key, const QString &newKey)
{
    const int at = findKey(text, key);
    // Only the first whole-key match is renamed, and newKey is not checked against keys already in
    // the text.
    if (at >= 0)
        text.replace(at, key.size(), newKey);
}

bool SqLite::renameKeyValue(const QString &where, const QString &key, const QString &newKey)
{
    return editRowText(where, [&](QString &text) { renameKey(text, key, newKey); });
}

bool SqLite::removeKeyValue(const QString &where, const QString &key)
{
    return editRowText(where, [&](QString &text) { removeValue(text, key); });
}

// ---- statement builders -----------------------------------------------------

static QString withWhere(const QString &statement, const QString &where)
{
    // An empty where applies the statement to the whole table.
    return where.isEmpty() ? statement : statement + QStringLiteral(" where ") + where;
}

bool SqLite::updateSqlValue(const QString &where, const QString &set, const QString &table)
{
    return updateSqlValue(where, set, table, {});
}

bool SqLite::updateSqlValue(const QString &where, const QString &set, const QString &table,
                            const QVariantList &binds)
{
    const int changed = updateSqlCount(where, set, table, binds);
    // A failed update (negative) was already logged in updateSqlCount; here only the no-match case
    // is logged.
    if (changed == 0)
        qWarning() << "update of" << table << "matched no row:" << where;
    return changed > 0;
}

int SqLite::updateSqlCount(const QString &where, const QString &set, const QString &table,
                           const QVariantList &binds)
{
    QMutexLocker locker(&mutex);
    // The table and set text are pasted; only the values in binds are bound.
    const int changed = execCount(withWhere(QStringLiteral("update %1 set %2").arg(table, set), where), binds);
    if (changed < 0)
        qWarning() << "update of" << table << "failed:" << set << where;
    return changed;
}

int SqLite::insertSqlValue(const QString &columns, const QVariantList &values, const QString &table)
{
    QMutexLocker locker(&mutex);
    QSqlQuery query(connection());
    if (!query.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(table, columns, placeholders(values.size()))))
        return 0;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return 0;
    // The result is 0 when the prepare or exec fails; otherwise it is the new row's id.
    return query.lastInsertId().toInt();
}

// One prepared statement run once per row, all in one transaction; rolled
// back as a whole when a row fails. The caller holds the mutex.
bool SqLite::execEachRow(const QString &statement, const QList<QVariantList> &rows, const QString &before,
                         const QList<QPair<QString, QVariantList>> &after)
{
    return execEachRow(
        statement, rows.size(),
        [&rows](int r, QVariantList &row) {
            // Adapts the list to the index callback, so both forms share one loop.
            row = rows.at(r);
            return true;
        },
        before, after);
}

bool SqLite::execEachRow(const QString &statement, int count,
                         const std::function<bool(int, QVariantList &)> &rowAt, const QString &before,
                         const QList<QPair<QString, QVariantList>> &after)
{
    QSqlDatabase db = connection();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    // The before statement runs inside the same transaction, so the DELETE of an import is undone
    // when any row fails.
    bool ok = (before.isEmpty() || query.exec(before)) && query.prepare(statement);
    QVariantList row;
    for (int r = 0; ok && r < count; ++r) {
        // A row the callback declines is skipped without ending the loop. row is reused, and
        // bindValue by position overwrites the earlier binds.
        if (!rowAt(r, row))
            continue;
        for (int i = 0; i < row.size(); ++i)
            query.bindValue(i, row.at(i));
        ok = query.exec();
    }
    // The row statement's error text is kept unless a later statement fails and replaces it.
    QString failed = query.lastError().text();
    for (int i = 0; ok && i < after.size(); ++i) {
        QSqlQuery more(db);
        ok = more.prepare(after.at(i).first);
        for (int b = 0; ok && b < after.at(i).second.size(); ++b)
            more.bindValue(b, after.at(i).second.at(b));
        ok = ok && more.exec();
        if (!ok)
            failed = more.lastError().text();
    }
    if (!ok)
        qDebug() << "statement failed, nothing written:" << failed;
    return endTransaction(db, ok);
}

void SqLite::insertSqlValues(const QString &columns, const QList<QVariantList> &rows,
                             const QString &table)
{
    if (rows.isEmpty())
        return;
    QMutexLocker locker(&mutex);
    // The placeholder count comes from the first row, so every row must hold that many values.
    execEachRow(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, columns, placeholders(rows.first().size())),
                rows);
}

void SqLite::replaceSqlRow(const QString &columns, const QVariantList &values, const QString &table)
{
    replaceSqlValue(columns, QList<QVariantList>{values}, table);
}

void SqLite::replaceSqlValue(const QString &columns, const QList<QVariantList> &rows,
                             const QString &table)
{
    if (rows.isEmpty()) {
        qDebug() << "replacevalues is empty";
        return;
    }
    QMutexLocker locker(&mutex);
    // "replace into" deletes a conflicting row and inserts a new one, so columns not named take
    // their defaults.
    execEachRow(QStringLiteral("replace into %1 (%2) values (%3)")
                    .arg(table, columns, placeholders(rows.first().size())),
                rows);
}

QString SqLite::upsertStatement(const QString &columns, const QString &key, const QString &table,
                                const QStringList &updated)
{
    QStringList updates;
    // Example: columns "bh,mc,lsj", key "bh", updated empty: "... on conflict(bh) do update set
    // mc=excluded.mc,lsj=excluded.lsj". Names are trimmed only for this comparison. With nothing
    // to update, the statement ends in "do nothing".
    const QStringList names = columns.split(QLatin1Char(','));
    for (QString name : names) {
        name = name.trimmed();
        if (name != key && (updated.isEmpty() || updated.contains(name)))
            updates << QStringLiteral("%1=excluded.%1").arg(name);
    }
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3) on conflict(%4) ")
                               .arg(table, columns, placeholders(names.size()), key);
    return updates.isEmpty() ? insert + QStringLiteral("do nothing")
                             : insert + QStringLiteral("do update set ") + updates.join(QLatin1Char(','));
}

void SqLite::upsertSqlValue(const QString &columns, const QString &key, const QList<QVariantList> &rows,
                            const QString &table)
{
    if (rows.isEmpty())
        return;
    QMutexLocker locker(&mutex);
    execEachRow(upsertStatement(columns, key, table), rows);
}

bool SqLite::upsertSqlRows(const QString &columns, const QString &key, const QStringList &updated, int count,
                           const std::function<bool(int, QVariantList &)> &rowAt, const QString &table)
{
    // No rows counts as success without opening a transaction.
    if (count <= 0)
        return true;
    QMutexLocker locker(&mutex);
    return execEachRow(upsertStatement(columns, key, table, updated), count, rowAt);
}

SqlRows SqLite::selectWhereIn(const QString &columns, const QString &table, const QString &column,
                              const QStringList &values)
{
    // Values per query: the cost of one query grows with the square of its
    // placeholders, so the batches stay small and the whole lookup linear;
    // every full batch reuses the one prepared statement.
    constexpr int perQuery = 250;
    // The column count is taken from commas, so columns must not hold commas inside an expression.
    const int columnCount = columns.split(QLatin1Char(',')).size();
    SqlRows found;
    QMutexLocker locker(&mutex);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    int prepared = 0;
    for (int from = 0; from < values.size(); from += perQuery) {
        // Example: 600 values make batches of 250, 250 and 100. The statement is prepared for 250
        // once and again for the last 100.
        const int count = qMin(perQuery, values.size() - from);
        if (count != prepared) {
            prepared = query.prepare(QStringLiteral("select %1 from %2 where %3 in (%4)")
                                         .arg(columns, table, column, placeholders(count)))
                ? count
                : 0;
            // prepared stays 0 after a failure, so the next batch of that size tries to prepare
            // again.
            if (prepared == 0)
                continue;       // a failed batch finds nothing; the others still count
        }
        for (int i = 0; i < count; ++i)
            query.bindValue(i, values.at(from + i));
        if (!query.exec())
            continue;
        while (query.next()) {
            QList<QVariant> row;
            row.reserve(columnCount);
            for (int i = 0; i < columnCount; ++i)
                row << query.value(i);
            found << row;
        }
    }
    return found;
}

bool SqLite::execSqlValues(const QList<QPair<QString, QVariantList>> &statements, RowCheck check)
{
    QMutexLocker locker(&mutex);
    QSqlDatabase db = connection();
    if (!db.transaction())
        return false;
    for (int i = 0; i < statements.size(); ++i) {
        const QPair<QString, QVariantList> &statement = statements.at(i);
        const int changed = execCount(statement.first, statement.second);
        // EveryChangesRow requires each statement to change a row; FirstChangesRow requires it
        // only of the first. Otherwise only a failed statement aborts.
        const bool mustChange = check == EveryChangesRow || (i == 0 && check == FirstChangesRow);
        if (changed < 0 || (mustChange && changed == 0)) {
            qDebug() << (changed < 0 ? "statement failed, nothing written:" : "no row to change, nothing written:")
                     << statement.first;
            return endTransaction(db, false);
        }
    }
    return endTransaction(db, true);
}

bool SqLite::updateSqlValues(const QString &where, const QString &set, const QString &table,
                             const QList<QVariantList> &rows)
{
    // No rows counts as success without a transaction.
    if (rows.isEmpty())
        return true;
    QMutexLocker locker(&mutex);
    return execEachRow(withWhere(QStringLiteral("update %1 set %2").arg(table, set), where), rows);
}

bool SqLite::deleteSqlValue(const QString &where, const QString &table)
{
    return deleteSqlValue(where, table, {});
}

bool SqLite::deleteSqlValue(const QString &where, const QString &table, const QVariantList &binds)
{
    QMutexLocker locker(&mutex);
    // True only when at least one row was deleted, so a where that matches nothing gives false.
    return execCount(withWhere(QStringLiteral("delete from %1").arg(table), where), binds) > 0;
}

int SqLite::countSqlValue(const QString &table, const QString &column, const QString &where)
{
    return countSqlValue(table, column, where, {});
}

int SqLite::countSqlValue(const QString &table, const QString &column, const QString &where,
                          const QVariantList &binds)
{
    QMutexLocker locker(&mutex);
    const QString statement = withWhere(QStringLiteral("select count(%1) from %2").arg(column, table), where)
                              + QLatin1Char(';');
    const SqlRows rows = select(statement, 1, binds);
    // count() always yields one row, so an empty result means the select failed.
    if (rows.isEmpty())
        return -1;
    return rows.first().value(0).toInt();
}

SqlRows SqLite::selectSqlValue(const QString &columns, const QString &where, const QString &table)
{
    return selectSqlValue(columns, where, table, {});
}

SqlRows SqLite::selectSqlValue(const QString &columns, const QString &where, const QString &table,
                               const QVariantList &binds)
{
    // The column count comes from commas, as in selectWhereIn.
    const int columnCount = splitCount(columns, QStringLiteral(","));
    SqlRows rows;
    {
        QMutexLocker locker(&mutex);
        rows = select(withWhere(QStringLiteral("select %1 from %2").arg(columns, table), where),
                      columnCount, binds);
    }
    // An empty one-column result gets one empty-string row, so callers can read .value(0).value(0)
    // as "". An empty result with several columns stays empty.
    if (rows.isEmpty() && columnCount == 1)
        rows << QList<QVariant>{QString()};
    return rows;
}

int SqLite::splitCount(const QString &text, const QString &separator)
{
    // An empty text still counts as 1, since splitting it gives one empty item.
    return text.split(separator).size();
}

// ---- CSV transfer -----------------------------------------------------------

QString SqLite::exportCsv(const QString &table)
{
    if (!isPlainName(table))
        return QString();
    // The file is written to the working directory as "<table>.csv", the name importCsv reads by
    // default.
    const QString fileName = table + QStringLiteral(".csv");

    QMutexLocker locker(&mutex);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
        return QString();

    // Written beside and renamed into place once whole: a reader (a sync
    // sending it) never takes a part, and a full disk leaves the old file.
    QSaveFile file(fileName);
    // Unbuffered, so that a failed write is seen before the commit renames.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QString();
    QTextStream out(&file);
    out.setCodec("UTF-8");

    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    out << CsvText::formatRecord(fields);
    while (query.next()) {
        fields.clear();
        for (int i = 0; i < record.count(); ++i)
            fields << query.value(i).toString();
        out << CsvText::formatRecord(fields);
    }
    out.flush();
    // The stream status is checked before the commit. A failed commit leaves the old file and
    // discards the new one.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qWarning() << "csv export not written:" << fileName << file.errorString();
        return QString();
    }
    return fileName;
}

// The file is read and checked whole before the table is touched; the rows
// are then replaced in one transaction, so a missing, cut or foreign file
// loses nothing. Refused: text that is not UTF-8, a header that does not name
// the table's columns in the table's order, a last record without its line
// break (the export ends every record with one, so the file was cut), a file
// without rows while the table has rows (cut after its header), and a line
// whose field count differs from the header's.
bool SqLite::importCsv(const QString &table, QStringList &codes, QStringList &names)
{
    // The default file is "<table>.csv" in the working directory.
    return importCsv(table, table + QStringLiteral(".csv"), codes, names);
}

bool SqLite::importCsv(const QString &table, const QString &filePath, QStringList &codes, QStringList &names)
{
    return importCsv(table, filePath, codes, names, CsvCheck(), {});
}

bool SqLite::importCsv(const QString &table, const QString &filePath, QStringList &codes, QStringList &names,
                       const CsvCheck &check, const QList<QPair<QString, QVariantList>> &alongside, bool *checked)
{
    if (checked)
        *checked = false;
    if (!isPlainName(table))
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "importCsv: cannot open" << file.fileName();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 decode to replacement characters, which encode back differently, so
    // the round trip catches them.
    if (text.toUtf8() != bytes) {
        qDebug() << "importCsv: not UTF-8" << file.fileName();
        return false;
    }
    // A final '\n' or '\r' is accepted, so both Unix and CR-ending files pass.
    if (!text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r'))) {
        qDebug() << "importCsv: the last record has no line break, the file was cut" << file.fileName();
        return false;
    }
    QList<QStringList> records;
    if (!CsvText::parse(text, records) || records.isEmpty()) {
        qDebug() << "importCsv: malformed file" << file.fileName();
        return false;
    }
    // The header is taken before the blank lines go, and a record of one empty field counts as a
    // blank line.
    const QStringList header = records.takeFirst();
    // Blank lines carry no row.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const QStringList &r) { return r.size() == 1 && r.first().isEmpty(); }),
                  records.end());

    QMutexLocker locker(&mutex);
    QStringList columns;
    QList<bool> integerColumn;
    for (const QList<QVariant> &row :
         select(QStringLiteral("select name, type from pragma_table_info('%1')").arg(table), 2, {})) {
        columns << row.value(0).toString();
        // SQLite gives a column integer affinity when its type names INT.
        integerColumn << row.value(1).toString().contains(QLatin1String("INT"), Qt::CaseInsensitive);
    }
    if (columns.isEmpty()) {
        qDebug() << "importCsv: no table" << table;
        return false;
    }
    if (header != columns) {
        qDebug() << "importCsv: the header" << header << "does not name the columns of" << table << columns;
        return false;
    }
    // An empty file on an empty table succeeds without a write, unless alongside statements or a
    // check must still run.
    if (records.isEmpty()) {
        const SqlRows count = select(QStringLiteral("select count(*) from %1").arg(table), 1, {});
        if (count.value(0).value(0).toInt() != 0) {
            qDebug() << "importCsv: no rows while" << table << "has rows: the file was cut after its header";
            return false;
        }
        if (alongside.isEmpty() && !check)
            return true;
    }
    for (const QStringList &record : records) {
        if (record.size() != columns.size()) {
            qDebug() << "importCsv: a line has" << record.size() << "fields, the table" << columns.size()
                     << "columns";
            return false;
        }
    }
    // checked is set once the file's form has passed, before the caller's check, so a caller can
    // tell a refused check from a bad file.
    if (checked)
        *checked = true;
    if (check && !check(header, records)) {
        qDebug() << "importCsv: refused by its check, table kept";
        return false;
    }

    // An empty field is an empty text; in an integer column, where an empty
    // text is no number, it is NULL ("none", as the export wrote it).
    QList<QVariantList> rows;
    rows.reserve(records.size());
    for (const QStringList &record : records) {
        QVariantList row;
        row.reserve(record.size());
        for (int i = 0; i < record.size(); ++i) {
            const QString &field = record.at(i);
            if (!field.isEmpty())
                row << field;
            else if (integerColumn.at(i))
                row << QVariant(QVariant::String);
            else
                row << QString(QLatin1String(""));
        }
        rows << row;
    }
    // The DELETE, every INSERT and the alongside statements commit together or are all rolled
    // back.
    if (!execEachRow(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, placeholders(columns.size())), rows,
                     QStringLiteral("DELETE FROM %1").arg(table), alongside)) {
        qDebug() << "importCsv: failed, table kept";
        return false;
    }
    // codes and names come from columns 0 and 2 of each record (bh and mc in pr) and are appended
    // only after the rows are stored.
    for (const QStringList &record : records) {
        codes << record.value(0);
        names << record.value(2);
    }
    return true;
}
