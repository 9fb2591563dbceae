#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QThread;

using SqlRows = QList<QList<QVariant>>;

// The front end's local store "db/pelo.db": its schema, the settings text of
// table `db`, and the statement builders every screen goes through.
//
// The builders fill fixed templates with the caller's SQL fragments (column
// lists, conditions, set clauses). Values are handed over as QVariant lists
// and bound as query parameters, never spliced into the statement; there is
// no form that takes ready-made value text.
//
// Every statement holds the store's one mutex. Qt allows a connection to be
// used only by the thread that opened it, so each thread gets its own
// connection to the same file; the mutex still serialises the statements.
class SqLite
{
public:
    SqLite();
    ~SqLite();

    SqLite(const SqLite &) = delete;
    SqLite &operator=(const SqLite &) = delete;

    // Settings text "{key:value;key:value;}": a key matches only as a whole
    // key, at the start of the text or right after "{" or ";". A value
    // holding ";", "{" or "}" is stored escaped and read back exactly; any
    // other value is stored as it is.
    static QString getValue(const QString &text, const QString &key);
    static void setValue(QString &text, const QString &key, const QString &value);
    static void removeValue(QString &text, const QString &key);
    // Settings text split into its pairs, in stored order, each value as
    // stored (escaped). The last pair counts without its ";"; a piece without
    // ":", with an empty key, or with a brace where getValue/setValue would
    // misread it is left out. settingsText writes such pairs back whole.
    using SettingsPairs = QList<QPair<QString, QString>>;
    static SettingsPairs settingsPairs(const QString &text);
    static QString settingsText(const SettingsPairs &pairs);

    // A product code matches its row as stored text and, for a code written
    // as a plain number, as that number too (a row an older store kept as an
    // integer); "007" is never product "7". The condition and its two values.
    static QString productCodeCondition() { return QStringLiteral("bh = ? or bh = ?"); }
    static QVariantList productCodeBinds(const QString &code);

    // Settings rows of table `db`, addressed by a condition such as
    // "k = 'system_set'". Each writer reads and writes under one lock and
    // returns whether the row is stored: false when no row matches or the
    // statement failed.
    QStringList selectKeyValues(const QStringList &keys, const QString &column,
                                const QString &where, const QString &table);
    bool setKeyValue(const QString &where, const QString &key, const QString &value);
    bool replaceInValue(const QString &where, const QString &before, const QString &after);
    bool appendKeyValue(const QString &where, const QString &item);
    bool removeKeyValue(const QString &where, const QString &key);
    // Reads the value of the settings row and writes what `edit` makes of
    // it, under one lock: a list edited this way keeps what another writer
    // stored just before. False when no row matches or the write failed.
    bool editRowValue(const QString &where, const std::function<void(QString &)> &edit);
    // Sets every key of `pairs` on the settings row in one write and, in the
    // same transaction, each single-value row of `rows` (row key -> value):
    // all are stored or nothing is. False when a row is missing or a write failed.
    bool setKeyValues(const QString &where, const SettingsPairs &pairs, const SettingsPairs &rows = {});
    // Gives the whole key `key` the name `newKey`, keeping its value and place.
    static void renameKey(QString &text, const QString &key, const QString &newKey);
    bool renameKeyValue(const QString &where, const QString &key, const QString &newKey);

    // Statement builders; an empty condition leaves the where clause out.
    // An update or delete returns whether it changed a row: false when the
    // statement failed or matched no row.
    bool updateSqlValue(const QString &where, const QString &set, const QString &table);
    bool updateSqlValue(const QString &where, const QString &set, const QString &table,
                        const QVariantList &binds);
    // For an update that may rightly match no row: the rows it changed, -1
    // when the statement failed.
    int updateSqlCount(const QString &where, const QString &set, const QString &table,
                       const QVariantList &binds = {});
    int insertSqlValue(const QString &columns, const QVariantList &values, const QString &table);
    void insertSqlValues(const QString &columns, const QList<QVariantList> &rows,
                         const QString &table);
    void replaceSqlRow(const QString &columns, const QVariantList &values, const QString &table);
    void replaceSqlValue(const QString &columns, const QList<QVariantList> &rows,
                         const QString &table);
    // Inserts the rows, or updates the listed columns of a row whose `key`
    // column exists already (other columns keep their values); one transaction.
    void upsertSqlValue(const QString &columns, const QString &key, const QList<QVariantList> &rows,
                        const QString &table);
    // The same for `count` rows, each made by rowAt(i, row) just before it is
    // written (false leaves row i out), so that a long transfer is never held
    // as one list of bound values; a row whose `key` exists already takes
    // only the columns of `updated` (all when empty) and keeps the others.
    // Returns whether all rows were written.
    bool upsertSqlRows(const QString &columns, const QString &key, const QStringList &updated, int count,
                       const std::function<bool(int, QVariantList &)> &rowAt, const QString &table);
    // The rows of `table` whose `column` holds one of `values` (no empty row
    // when none does), in batches of bound values.
    SqlRows selectWhereIn(const QString &columns, const QString &table, const QString &column,
                          const QStringList &values);
    // Whole statements, each with its own bound values, in one transaction:
    // all are written or none. Returns whether all were written. With
    // FirstChangesRow, a first statement (an update or delete of the chosen
    // record) that matches no row counts as not written, and nothing is;
    // with EveryChangesRow, so does any statement.
    enum RowCheck { AnyRows, FirstChangesRow, EveryChangesRow };
    bool execSqlValues(const QList<QPair<QString, QVariantList>> &statements, RowCheck check = AnyRows);
    // One update run once per row of bound values (the placeholders of `set`,
    // then those of `where`), in one transaction; all rows or none.
    bool updateSqlValues(const QString &where, const QString &set, const QString &table,
                         const QList<QVariantList> &rows);
    bool deleteSqlValue(const QString &where, const QString &table);
    bool deleteSqlValue(const QString &where, const QString &table, const QVariantList &binds);
    int countSqlValue(const QString &table, const QString &column, const QString &where);
    int countSqlValue(const QString &table, const QString &column, const QString &where,
                      const QVariantList &binds);
    SqlRows selectSqlValue(const QString &columns, const QString &where, const QString &table);
    SqlRows selectSqlValue(const QString &columns, const QString &where, const QString &table,
                           const QVariantList &binds);

    static int splitCount(const QString &text, const QString &separator);
    // "?,?,…" with `count` marks, for a bound value list.
    static QString placeholders(int count);
    // The value to bind to `column like ? escape '\'` that finds `text`
    // anywhere, its own "%", "_" and "\" taken literally.
    static QString likeContains(const QString &text);

    // Whole-table transfer as "<table>.csv" in the working directory.
    QString exportCsv(const QString &table);
    bool importCsv(const QString &table, QStringList &codes, QStringList &names);
    // The same from a file of another name or folder.
    bool importCsv(const QString &table, const QString &filePath, QStringList &codes, QStringList &names);
    // The same, checked and written together with more: `check` sees the
    // header and the records once the file has passed its own checks (false:
    // nothing is written), and `alongside` runs in the import's transaction
    // after the rows, so that the table and what belongs with it are written
    // together or not at all. `checked` tells whether check was reached.
    using CsvCheck = std::function<bool(const QStringList &header, const QList<QStringList> &records)>;
    bool importCsv(const QString &table, const QString &filePath, QStringList &codes, QStringList &names,
                   const CsvCheck &check, const QList<QPair<QString, QVariantList>> &alongside,
                   bool *checked = nullptr);

    bool isOpen();

private:
    QSqlDatabase connection();
    void createSchema();
    void migrateProducts();
    bool exec(const QString &statement, const QVariantList &binds = {});
    // Rows the statement changed; -1 when it failed.
    int execCount(const QString &statement, const QVariantList &binds = {});
    SqlRows select(const QString &statement, int columnCount, const QVariantList &binds);
    bool readRowText(const QString &where, QString &text);
    bool writeRowText(const QString &where, const QString &text);
    template <typename Edit> bool editRowText(const QString &where, Edit edit);
    bool execEachRow(const QString &statement, const QList<QVariantList> &rows, const QString &before = {},
                     const QList<QPair<QString, QVariantList>> &after = {});
    bool execEachRow(const QString &statement, int count, const std::function<bool(int, QVariantList &)> &rowAt,
                     const QString &before = {}, const QList<QPair<QString, QVariantList>> &after = {});
    static QString upsertStatement(const QString &columns, const QString &key, const QString &table,
                                   const QStringList &updated = {});

    QString connectionName;
    QThread *ownerThread = nullptr;   // the thread that owns connectionName
    QMutex mutex;
};

// The value of the single-value row `key` of table db; empty when there is
// no store or no such row. The key is bound, never spliced.
QString dbRowValue(SqLite *store, const QString &key);
// Sets it; false when there is no store or nothing was written. A missing
// default row (one the store seeds at start) is created; any other key that
// matches no row is not written.
bool setDbRowValue(SqLite *store, const QString &key, const QString &value);
