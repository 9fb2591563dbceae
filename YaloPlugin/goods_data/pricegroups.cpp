/*
 * Carries out the price-group statements against the store from hubStore(): rows of `priceGroup`
 * and the membership column `pr.groupId`. Each function returns an empty, false, 0 or -1 result
 * when there is no store. Writes of a group read earlier bind both its id and its code, so a row
 * that a sync replaced under the same id no longer matches; several of these put a guarding
 * statement first and run with SqLite::FirstChangesRow. The sync path reads a file with
 * readPriceGroupsCsv, maps label templates with useLocalLabelTemplates, then swaps all rows
 * through priceGroupReplaceStatements.
 */
#include "pricegroups.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QVariant>

#include "catalogue.h"
#include "csvtext.h"
#include "hubinterface.h"
#include "sqlite.h"

namespace {

// Shared by the select (after "id,"), the insert and the replacement; its order must match
// groupValues and the row indexes 1 to 7 read in loadPriceGroups.
const QString groupColumns = QStringLiteral("name, price, unit, type, label_id, label_name, code");

QVariantList groupValues(const PriceGroup &group)
{
    return {group.name, group.price, group.unit, group.type, group.label_id, group.label_name, group.code};
}

// One bind row per code for updateSqlValues, whose SET placeholder comes before the WHERE one:
// with `first` valid, codes {"A1","B2"} and id 5 give {{5,"A1"},{5,"B2"}}; without it each row
// holds only the code, for a SET with no placeholder.
QList<QVariantList> codeRows(const QStringList &codes, const QVariant &first = QVariant())
{
    QList<QVariantList> rows;
    rows.reserve(codes.size());
    for (const QString &code : codes)
        rows << (first.isValid() ? QVariantList{first, code} : QVariantList{code});
    return rows;
}

} // namespace

QList<PriceGroup> loadPriceGroups(const QString &where, const QVariantList &binds)
{
    QList<PriceGroup> groups;
    SqLite *store = hubStore();
    if (!store)
        return groups;
    // The id column plus the seven of groupColumns makes eight values per full row, which the size
    // check below relies on.
    const SqlRows rows = store->selectSqlValue(QStringLiteral("id,") + groupColumns, where,
                                               QStringLiteral("priceGroup"), binds);
    for (const QList<QVariant> &row : rows) {
        if (row.size() < 8)
            continue;   // the one empty row of a select without rows
        PriceGroup group;
        group.id = row.value(0).toInt();
        group.name = row.value(1).toString();
        group.price = row.value(2).toDouble();
        group.unit = row.value(3).toString();
        group.type = row.value(4).toString();
        group.label_id = row.value(5).toInt();
        group.label_name = row.value(6).toString();
        group.code = row.value(7).toString();
        groups << group;
    }
    return groups;
}

int priceGroupNameCount(const QString &name)
{
    SqLite *store = hubStore();
    // -1 keeps "no store" apart from a real count of 0.
    return store ? store->countSqlValue(QStringLiteral("priceGroup"), QStringLiteral("*"), QStringLiteral("name = ?"),
                                        {name})
                 : -1;
}

int insertPriceGroup(const PriceGroup &group)
{
    SqLite *store = hubStore();
    return store ? store->insertSqlValue(groupColumns, groupValues(group), QStringLiteral("priceGroup")) : 0;
}

bool deletePriceGroup(int id)
{
    SqLite *store = hubStore();
    // Both statements go in one call; this form matches the group by id alone, without the code
    // check of the PriceGroup overload.
    return store
           && store->execSqlValues({{QStringLiteral("delete from priceGroup where id = ?"), {id}},
                                    {QStringLiteral("update pr set groupId = NULL where groupId = ?"), {id}}},
                                   SqLite::FirstChangesRow);
}

bool clearPriceGroups()
{
    SqLite *store = hubStore();
    return store
           && store->execSqlValues({{QStringLiteral("delete from priceGroup"), {}},
                                    {QStringLiteral("update pr set groupId = NULL"), {}}});
}

bool addProductsToGroup(int id, const QStringList &codes)
{
    SqLite *store = hubStore();
    // Sets groupId unconditionally, moving a product out of any group it was in; it does not check
    // that the group exists.
    return store && store->updateSqlValues(QStringLiteral("bh = ?"), QStringLiteral("groupId = ?"), QStringLiteral("pr"),
                                           codeRows(codes, id));
}

bool currentPriceGroup(const PriceGroup &opened, PriceGroup &now)
{
    // A row whose id was reused by a sync carries another code and is not found; `now` is written
    // only when it is.
    const QList<PriceGroup> rows =
        loadPriceGroups(QStringLiteral("id = ? and code = ?"), {opened.id, opened.code});
    if (rows.isEmpty())
        return false;
    now = rows.first();
    return true;
}

QString priceGroupFieldText(const PriceGroup &group, const QString &field)
{
    if (field == QLatin1String("name"))
        return group.name;
    if (field == QLatin1String("price"))
        return priceGroupPriceText(group.price);
    if (field == QLatin1String("unit"))
        return group.unit;
    if (field == QLatin1String("type"))
        return group.type;
    // The label compares as "id:name", e.g. id 3 and name 默认 give "3:默认", so a change of either
    // part counts.
    if (field == QLatin1String("label"))
        return QString::number(group.label_id) + QLatin1Char(':') + group.label_name;
    if (field == QLatin1String("code"))
        return group.code;
    return QString();
}

// Builds one UPDATE from the known field names, ignoring the others. Fields {"price","label"} give
// "set price = ?, label_id = ?, label_name = ? where id = ? and code = ?" with binds {price,
// label_id, label_name, id, code}. Changing "code" still works because the WHERE uses the code of
// `opened`.
bool updatePriceGroupFields(const PriceGroup &opened, const PriceGroup &saved, const QStringList &fields)
{
    SqLite *store = hubStore();
    if (!store)
        return false;
    QStringList assignments;
    QVariantList binds;
    for (const QString &field : fields) {
        if (field == QLatin1String("label")) {
            assignments << QStringLiteral("label_id = ?") << QStringLiteral("label_name = ?");
            binds << saved.label_id << saved.label_name;
        } else if (field == QLatin1String("price")) {
            assignments << QStringLiteral("price = ?");
            binds << saved.price;
        } else if (field == QLatin1String("name") || field == QLatin1String("unit") || field == QLatin1String("type")
                   || field == QLatin1String("code")) {
            // The field name enters the SQL text; only the four names tested just above can reach
            // this line.
            assignments << field + QStringLiteral(" = ?");
            binds << priceGroupFieldText(saved, field);
        }
    }
    // Nothing changed: stored when the group is still there.
    if (assignments.isEmpty())
        assignments << QStringLiteral("id = id");
    // The WHERE placeholders come after every SET placeholder, so their binds go last.
    binds << opened.id << opened.code;
    return store->execSqlValues({{QStringLiteral("update priceGroup set ") + assignments.join(QStringLiteral(", "))
                                      + QStringLiteral(" where id = ? and code = ?"),
                                  binds}},
                                SqLite::FirstChangesRow);
}

bool deletePriceGroup(const PriceGroup &group)
{
    SqLite *store = hubStore();
    // Deletes only while id and code still match; the second statement clears members by id alone.
    return store
           && store->execSqlValues({{QStringLiteral("delete from priceGroup where id = ? and code = ?"),
                                     {group.id, group.code}},
                                    {QStringLiteral("update pr set groupId = NULL where groupId = ?"), {group.id}}},
                                   SqLite::FirstChangesRow);
}

// Returns every code untouched when there is no store, the group is gone or the transaction fails.
// Each update is conditional, so a product already in another group, or not in `pr`, stays out and
// is returned. Success is judged by reading `groupId` back, so a product that was already in this
// group counts as added.
QStringList addProductsToGroup(const PriceGroup &group, const QStringList &codes, bool &groupGone)
{
    groupGone = false;
    SqLite *store = hubStore();
    if (!store)
        return codes;
    PriceGroup now;
    if (!currentPriceGroup(group, now)) {
        groupGone = true;
        return codes;
    }
    // Each product only while it exists without a group, and only into the
    // same group: a sync between the look above and the write changes nothing.
    QList<QPair<QString, QVariantList>> statements;
    statements.reserve(codes.size());
    for (const QString &code : codes)
        statements << qMakePair(QStringLiteral("update pr set groupId = ? where bh = ? and groupId is NULL and "
                                               "exists (select 1 from priceGroup where id = ? and code = ?)"),
                                QVariantList{group.id, code, group.id, group.code});
    if (!store->execSqlValues(statements))
        return codes;
    QSet<QString> inGroup;
    for (const QList<QVariant> &row : store->selectWhereIn(QStringLiteral("bh, groupId"), QStringLiteral("pr"),
                                                           QStringLiteral("bh"), codes)) {
        // A NULL groupId or another group's id leaves the code among those not added.
        if (row.size() >= 2 && !row.at(1).isNull() && row.at(1).toInt() == group.id)
            inGroup.insert(row.at(0).toString());
    }
    QStringList notAdded;
    for (const QString &code : codes) {
        if (!inGroup.contains(code))
            notAdded << code;
    }
    // A second look is needed only when nothing was added: one added product already shows the
    // group existed.
    if (notAdded.size() == codes.size() && !currentPriceGroup(group, now))
        groupGone = true;
    return notAdded;
}

bool removeProductsFromGroup(const PriceGroup &group, const QStringList &codes)
{
    // Id 0 stands for all groups, so products leave whatever group they are in.
    if (group.id == 0)
        return removeProductsFromGroups(codes);
    SqLite *store = hubStore();
    if (!store)
        return false;
    // A no-op update that matches only while the group keeps its id and code; it comes first so
    // FirstChangesRow ties the result to the group still being there. Each product is cleared only
    // while it is still in this group.
    QList<QPair<QString, QVariantList>> statements{
        {QStringLiteral("update priceGroup set id = id where id = ? and code = ?"), {group.id, group.code}}};
    for (const QString &code : codes)
        statements << qMakePair(QStringLiteral("update pr set groupId = NULL where bh = ? and groupId = ?"),
                                QVariantList{code, group.id});
    return store->execSqlValues(statements, SqLite::FirstChangesRow);
}

bool removeProductsFromGroups(const QStringList &codes)
{
    SqLite *store = hubStore();
    // Clears groupId for each code whatever its group; no group check is made.
    return store && store->updateSqlValues(QStringLiteral("bh = ?"), QStringLiteral("groupId = NULL"),
                                           QStringLiteral("pr"), codeRows(codes));
}

QString exportPriceGroupsCsv()
{
    SqLite *store = hubStore();
    return store ? store->exportCsv(QStringLiteral("priceGroup")) : QString();
}

bool readPriceGroupsCsv(const QString &path, QList<PriceGroup> &groups, bool *badPrice)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Every record ends with a line break: a file without one was cut.
    if (text.toUtf8() != bytes || !text.endsWith(QLatin1Char('\n')))
        return false;
    QList<QStringList> records;
    if (!CsvText::parse(text, records) || records.isEmpty())
        return false;
    // Columns are found by name, so their order is free and extra columns are allowed; every
    // record must still be as wide as the header.
    const QStringList header = records.takeFirst();
    const QStringList names{QStringLiteral("id"),   QStringLiteral("name"),     QStringLiteral("price"),
                            QStringLiteral("unit"), QStringLiteral("type"),     QStringLiteral("label_id"),
                            QStringLiteral("label_name"), QStringLiteral("code")};
    QList<int> at;
    for (const QString &name : names) {
        // at[k] is the header position of names[k]; a header "code,id,…" gives at[0] = 1.
        at << header.indexOf(name);
        if (at.last() < 0)
            return false;
    }
    QList<PriceGroup> read;
    QSet<int> ids;
    for (const QStringList &record : qAsConst(records)) {
        if (record.size() == 1 && record.first().isEmpty())
            continue;   // a blank line
        if (record.size() != header.size())
            return false;
        PriceGroup group;
        bool ok = false;
        group.id = record.at(at[0]).toInt(&ok);
        // Ids must be positive and unique in the file, since the replacement inserts them as they
        // stand.
        if (!ok || group.id <= 0 || ids.contains(group.id))
            return false;
        ids.insert(group.id);
        group.name = record.at(at[1]);
        // A price that is no number (a NULL in the sender's store is sent
        // empty) would be stored as NULL and its products sold at 0.00, one
        // below zero refuses every product of the group at the counter: the
        // editors' rule holds here too. Such a file is not taken, and the
        // group that needs a price is named.
        if (!isSellingPrice(record.at(at[2]))) {
            qWarning() << "price groups file refused: the group has no selling price:" << group.name
                       << record.at(at[2]);
            if (badPrice)
                *badPrice = true;
            return false;
        }
        group.price = record.at(at[2]).toDouble();
        group.unit = record.at(at[3]);
        group.type = record.at(at[4]);
        // An empty label_id becomes -1, the default template that useLocalLabelTemplates leaves as
        // it is.
        group.label_id = record.at(at[5]).isEmpty() ? -1 : record.at(at[5]).toInt();
        group.label_name = record.at(at[6]);
        group.code = record.at(at[7]);
        read << group;
    }
    // `groups` is assigned only here, so every failure above leaves the caller's list unchanged.
    groups = read;
    return true;
}

bool replacePriceGroups(const QList<PriceGroup> &groups)
{
    SqLite *store = hubStore();
    return store && store->execSqlValues(priceGroupReplaceStatements(groups));
}

QList<QPair<QString, QVariantList>> priceGroupReplaceStatements(const QList<PriceGroup> &groups)
{
    // Deletes all rows first, then inserts each group with its own id so that products arriving
    // with them keep pointing at the right group; `pr.groupId` is not touched.
    QList<QPair<QString, QVariantList>> statements{{QStringLiteral("delete from priceGroup"), {}}};
    for (const PriceGroup &group : groups) {
        QVariantList values{group.id};
        values << groupValues(group);
        statements << qMakePair(QStringLiteral("insert into priceGroup (id, ") + groupColumns
                                    + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?)"),
                                values);
    }
    return statements;
}

// For each group, scans this device's templates of the same name: the first one is taken unless a
// later one also has the group's own id. Templates {(4,"A"),(7,"A")} give 7 for a group with id 7
// and 4 for one with id 9. With no match, label_id stays -1, the name becomes 默认 and the missing
// name is listed once.
QStringList useLocalLabelTemplates(QList<PriceGroup> &groups)
{
    const QList<QPair<int, QString>> templates = priceGroupLabelTemplates();
    QStringList missing;
    for (PriceGroup &group : groups) {
        if (group.label_id == -1)
            continue;   // the default template: every device has one
        int found = -1;
        for (const auto &entry : templates) {
            if (entry.second != group.label_name)
                continue;
            if (found == -1 || entry.first == group.label_id)
                found = entry.first;
        }
        if (found == -1) {
            if (!missing.contains(group.label_name))
                missing << group.label_name;
            group.label_name = QStringLiteral("默认");
        }
        group.label_id = found;
    }
    return missing;
}

QList<QPair<int, QString>> priceGroupLabelTemplates()
{
    QList<QPair<int, QString>> templates;
    SqLite *store = hubStore();
    if (!store)
        return templates;
    // Only templates of type 0 are offered.
    const SqlRows rows = store->selectSqlValue(QStringLiteral("id, name"), QStringLiteral("type = 0"),
                                               QStringLiteral("labelTemplete"));
    for (const QList<QVariant> &row : rows)
        templates << qMakePair(row.value(0).toInt(), row.value(1).toString());
    return templates;
}

QString priceGroupPriceText(double price)
{
    // 15 significant digits keep every cent a price of 10 characters can have.
    return QString::number(price, 'g', 15);
}

// Empty text gives an empty condition and adds no binds. Otherwise the same escaped pattern is
// bound to the mc, bh and zjf LIKE placeholders. Text that reads as a non-zero number, or is
// exactly "0", also matches lsj: "3.5" finds names containing 3.5 or the price 3.5, while "abc"
// reads as 0 and adds no price clause. The parentheses let a caller AND it with other terms, and
// binds are appended after any already present.
QString productSearchCondition(const QString &text, QList<QVariant> &binds)
{
    if (text.isEmpty())
        return QString();
    // "%" and "_" typed in the box are characters, not wildcards.
    const QString pattern = SqLite::likeContains(text);
    binds << pattern << pattern << pattern;
    const QString match = QStringLiteral("mc like ? escape '\\' or bh like ? escape '\\' or zjf like ? escape '\\'");
    if (text == QLatin1String("0") || text.toDouble() != 0) {
        binds << text.toDouble();
        return QStringLiteral("(%1 or lsj = ?)").arg(match);
    }
    return QStringLiteral("(%1)").arg(match);
}
