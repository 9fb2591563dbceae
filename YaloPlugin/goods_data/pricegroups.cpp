#include "pricegroups.h"

#include <QFile>
#include <QSet>
#include <QVariant>

#include "catalogue.h"
#include "csvtext.h"
#include "hubinterface.h"
#include "sqlite.h"

namespace {

const QString groupColumns = QStringLiteral("name, price, unit, type, label_id, label_name, code");

QVariantList groupValues(const PriceGroup &group)
{
    return {group.name, group.price, group.unit, group.type, group.label_id, group.label_name, group.code};
}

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
    return store ? store->countSqlValue(QStringLiteral("priceGroup"), QStringLiteral("*"), QStringLiteral("name = ?"),
                                        {name})
                 : -1;
}

int insertPriceGroup(const PriceGroup &group)
{
    SqLite *store = hubStore();
    return store ? store->insertSqlValue(groupColumns, groupValues(group), QStringLiteral("priceGroup")) : 0;
}

bool updatePriceGroup(const PriceGroup &group)
{
    SqLite *store = hubStore();
    QVariantList binds = groupValues(group);
    binds << group.id;
    return store
           && store->execSqlValues({{QStringLiteral("update priceGroup set name = ?, price = ?, unit = ?, type = ?, "
                                                    "label_id = ?, label_name = ?, code = ? where id = ?"),
                                     binds}},
                                   SqLite::FirstChangesRow);
}

bool deletePriceGroup(int id)
{
    SqLite *store = hubStore();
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
    return store && store->updateSqlValues(QStringLiteral("bh = ?"), QStringLiteral("groupId = ?"), QStringLiteral("pr"),
                                           codeRows(codes, id));
}

bool removeProductsFromGroups(const QStringList &codes)
{
    SqLite *store = hubStore();
    return store && store->updateSqlValues(QStringLiteral("bh = ?"), QStringLiteral("groupId = NULL"),
                                           QStringLiteral("pr"), codeRows(codes));
}

QString exportPriceGroupsCsv()
{
    SqLite *store = hubStore();
    return store ? store->exportCsv(QStringLiteral("priceGroup")) : QString();
}

bool readPriceGroupsCsv(const QString &path, QList<PriceGroup> &groups)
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
    const QStringList header = records.takeFirst();
    const QStringList names{QStringLiteral("id"),   QStringLiteral("name"),     QStringLiteral("price"),
                            QStringLiteral("unit"), QStringLiteral("type"),     QStringLiteral("label_id"),
                            QStringLiteral("label_name"), QStringLiteral("code")};
    QList<int> at;
    for (const QString &name : names) {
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
        if (!ok || group.id <= 0 || ids.contains(group.id))
            return false;
        ids.insert(group.id);
        group.name = record.at(at[1]);
        group.price = record.at(at[2]).toDouble();
        group.unit = record.at(at[3]);
        group.type = record.at(at[4]);
        group.label_id = record.at(at[5]).isEmpty() ? -1 : record.at(at[5]).toInt();
        group.label_name = record.at(at[6]);
        group.code = record.at(at[7]);
        read << group;
    }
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
