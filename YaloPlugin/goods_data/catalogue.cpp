/*
 * Reads and writes product records (table `pr`) and categories (table `lb`) through the hub's
 * store, and answers the sale screen's questions about one product. Product writes go through
 * productInsertValues(), which fixes the value order of g_productColumns and refuses a price that
 * is not a finite number. Reads turn stored texts and NULLs back into the records' ints, with -1
 * for no value. loadCandidates() reads sale candidates, then their price groups in one more query;
 * loadCandidate(), the sale checks and storedUnitPrice() build on it. Functions that use the store
 * do nothing, or give false or empty, without one.
 */
#include "catalogue.h"

#include <QFile>
#include <QHash>
#include <functional>

#include "barcodeoutput.h"
#include "hubinterface.h"
#include "pinyininitials.h"
#include "pricegroups.h"
#include "pricetext.h"
#include "sqlite.h"

// The order of the values productInsertValues() returns; updateProductColumns() finds a column's
// value by its place here.
const QString g_productColumns =
    QStringLiteral("bh,plu,mc,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh,bz,jzfs,cjrq,px,zt,paragraphId");

namespace {

const QString defaultPicture = QStringLiteral(":/image/setting/product_default.png");

QVariant nullableId(int id)
{
    // -1 becomes a NULL of type int, so a product with no paragraph stores NULL.
    return id == -1 ? QVariant(QVariant::Int) : QVariant(id);
}

// -1 for NULL or an empty text, as the records keep "no value".
int idOrNone(const QVariant &value)
{
    const QString text = value.toString();
    // Text that is not a number reads as 0, not -1.
    return text.isEmpty() ? -1 : text.toInt();
}

bool isDelisted(const QVariant &zt)
{
    // Only a non-empty value reading as 0 marks a delisted product; NULL or empty counts as on
    // sale.
    const QString text = zt.toString();
    return !text.isEmpty() && text.toInt() == 0;
}

// `bs` and `px` may be stored as reals: truncated toward zero.
int truncatedInt(const QVariant &value)
{
    // Read through text so a stored real converts: "2.9" gives 2, "-1.5" gives -1, text that is no
    // number gives 0.
    return static_cast<int>(value.toString().toDouble());
}

} // namespace

bool isStorablePrice(const QString &lsj)
{
    // "nan" and "inf" read as numbers, but are no price.
    bool isNumber = false;
    // The parse flag refuses empty and non-numeric text, e.g. "" and "12a"; "12.50" passes.
    const double price = lsj.toDouble(&isNumber);
    return isNumber && qIsFinite(price);
}

bool isSellingPrice(const QString &price)
{
    // A storable price that is not negative; "0" passes.
    return isStorablePrice(price) && price.toDouble() >= 0;
}

QVariantList productInsertValues(const GoodsLabelData &data, QString &columns)
{
    // The columns are set even when the values are refused.
    columns = g_productColumns;
    // An empty list is the refusal every writer checks for.
    if (!isStorablePrice(data.lsj))
        return {};
    const double price = data.lsj.toDouble();
    // `px` and `zt` are stored as texts, the way the product screens read them.
    return {data.bh,   data.plu, data.mc,  data.zjf, data.tp,   data.plu,
            data.bs,   data.dw,  data.bq,  data.bzq, price,     data.lbbh,
            data.bz,   data.jzfs, data.cjrq, QString::number(data.px),
            QString(data.isBaned ? QStringLiteral("0") : QStringLiteral("1")), nullableId(data.paragraphId)};
}

bool insertProduct(const GoodsLabelData &data)
{
    QString columns;
    const QVariantList values = productInsertValues(data, columns);
    if (values.isEmpty() || !hubStore())
        return false;
    // A zero from insertSqlValue counts as failure.
    return hubStore()->insertSqlValue(columns, values, QStringLiteral("pr")) != 0;
}

bool updateProduct(const GoodsLabelData &data, const QString &where, const QVariantList &whereBinds)
{
    // All columns of g_productColumns; `tm` still follows `plu` as in updateProductColumns().
    return updateProductColumns(data, g_productColumns.split(QLatin1Char(',')), where, whereBinds);
}

bool updateProductColumns(const GoodsLabelData &data, const QStringList &columns, const QString &where,
                          const QVariantList &whereBinds)
{
    SqLite *store = hubStore();
    if (!store)
        return false;
    QString all;
    const QVariantList values = productInsertValues(data, all);
    // A price that is not storable refuses the whole update, even when `lsj` is not among the
    // columns.
    if (values.isEmpty())
        return false;
    const QStringList names = all.split(QLatin1Char(','));
    QStringList assignments;
    QVariantList binds;
    for (const QString &column : columns) {
        const int at = names.indexOf(column);
        // Unknown columns are skipped and `tm` is never written on its own, only beside `plu` with
        // the same value. E.g. columns mc,plu give "mc = ?,plu = ?,tm = ?" with the name and then
        // the PLU twice.
        if (at < 0 || column == QLatin1String("tm"))
            continue;
        assignments << column + QStringLiteral(" = ?");
        binds << values.at(at);
        if (column == QLatin1String("plu")) {
            assignments << QStringLiteral("tm = ?");
            binds << values.at(names.indexOf(QStringLiteral("tm")));
        }
    }
    // Nothing to write: success only when a row matching the condition still exists.
    if (assignments.isEmpty())
        return store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"), where, whereBinds) > 0;
    // The SET binds come first, then the condition's, the order of the placeholders.
    return store->updateSqlValue(where, assignments.join(QLatin1Char(',')), QStringLiteral("pr"), binds + whereBinds);
}

QString productFieldText(const GoodsLabelData &data, const QString &column)
{
    // Each field as text in the form the store holds it: numbers through QString::number, `zt` as
    // "0" for delisted and "1" otherwise.
    static const QHash<QString, std::function<QString(const GoodsLabelData &)>> fields{
        {QStringLiteral("bh"), [](const GoodsLabelData &d) { return d.bh; }},
        {QStringLiteral("plu"), [](const GoodsLabelData &d) { return d.plu; }},
        {QStringLiteral("mc"), [](const GoodsLabelData &d) { return d.mc; }},
        {QStringLiteral("zjf"), [](const GoodsLabelData &d) { return d.zjf; }},
        {QStringLiteral("tp"), [](const GoodsLabelData &d) { return d.tp; }},
        {QStringLiteral("bs"), [](const GoodsLabelData &d) { return QString::number(d.bs); }},
        {QStringLiteral("dw"), [](const GoodsLabelData &d) { return d.dw; }},
        {QStringLiteral("bq"), [](const GoodsLabelData &d) { return d.bq; }},
        {QStringLiteral("bzq"), [](const GoodsLabelData &d) { return QString::number(d.bzq); }},
        {QStringLiteral("lsj"), [](const GoodsLabelData &d) { return d.lsj; }},
        {QStringLiteral("lbbh"), [](const GoodsLabelData &d) { return d.lbbh; }},
        {QStringLiteral("bz"), [](const GoodsLabelData &d) { return d.bz; }},
        {QStringLiteral("jzfs"), [](const GoodsLabelData &d) { return d.jzfs; }},
        {QStringLiteral("cjrq"), [](const GoodsLabelData &d) { return d.cjrq; }},
        {QStringLiteral("px"), [](const GoodsLabelData &d) { return QString::number(d.px); }},
        {QStringLiteral("zt"), [](const GoodsLabelData &d) { return QString(d.isBaned ? QLatin1Char('0') : QLatin1Char('1')); }},
        {QStringLiteral("paragraphId"), [](const GoodsLabelData &d) { return QString::number(d.paragraphId); }},
    };
    const auto field = fields.constFind(column);
    // A column not in the map, `tm` among them, gives an empty text.
    return field == fields.constEnd() ? QString() : (*field)(data);
}

bool sameProductField(const QString &column, const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Only the price compares by value: "5" and "5.00" match, while texts that are not both
    // numbers must be equal.
    if (column != QLatin1String("lsj"))
        return false;
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    return aNumber && bNumber && x == y;
}

// Three-way merge of a ';'-separated code list: what the editor removed since `loaded` comes out
// of the stored list, what it added goes onto the end unless already there, and other stored
// entries stay. E.g. stored "A;B;C", loaded A,B, now B,D: A is removed and D added, giving
// "B;C;D".
QString mergeCodeList(const QString &stored, const QStringList &loaded, const QStringList &now)
{
    QStringList list = stored.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QHash<QString, int> before;
    QHash<QString, int> after;
    for (const QString &code : loaded)
        ++before[code];
    for (const QString &code : now)
        ++after[code];
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        // removeOne takes the first occurrence, once for each drop in the code's count.
        for (int gone = it.value() - after.value(it.key()); gone > 0; --gone)
            list.removeOne(it.key());
    }
    QHash<QString, int> seen;
    for (const QString &code : now) {
        // Only occurrences beyond the loaded count are new, so a code loaded and kept is not added
        // again.
        if (++seen[code] > before.value(code) && !list.contains(code))
            list << code;
    }
    return list.join(QLatin1Char(';'));
}

QVariantList categoryInsertValues(const CLDATA &data, QString &columns)
{
    columns = QStringLiteral("bh, mc, px, bz");
    // `px` goes in as text, like the product records'.
    return {data.bh, data.mc, QString::number(data.px), data.bz};
}

bool insertCategory(const CLDATA &data)
{
    QString columns;
    // Categories are written without any check of their values.
    const QVariantList values = categoryInsertValues(data, columns);
    if (!hubStore())
        return false;
    return hubStore()->insertSqlValue(columns, values, QStringLiteral("lb")) != 0;
}

void loadProducts(const QString &where, QList<GoodsLabelData> &products, const QVariantList &binds)
{
    if (!hubStore())
        return;
    const SqlRows rows = hubStore()->selectSqlValue(
        QStringLiteral("bh,plu,mc,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh,bz,jzfs,cjrq,px,zt,paragraphId,groupId"), where,
        QStringLiteral("pr"), binds);
    // Rows are appended; `products` is not cleared first.
    for (const QList<QVariant> &row : rows) {
        if (row.size() < 19)
            continue;   // the one empty row of a failed select
        GoodsLabelData data;
        data.bh = row.at(0).toString();
        data.plu = row.at(1).toString();
        data.mc = row.at(2).toString();
        data.zjf = row.at(3).toString();
        data.tp = row.at(4).toString();
        // `tm` (index 5) is not read back into the record.
        data.bs = truncatedInt(row.at(6));
        data.dw = row.at(7).toString();
        data.bq = row.at(8).toString();
        // `bzq` converts directly; unlike `bs` and `px` it is not truncated from a real.
        data.bzq = row.at(9).toInt();
        data.lsj = row.at(10).toString();
        data.lbbh = row.at(11).toString();
        data.bz = row.at(12).toString();
        data.jzfs = row.at(13).toString();
        data.cjrq = row.at(14).toString();
        data.px = truncatedInt(row.at(15));
        data.isBaned = isDelisted(row.at(16));
        data.paragraphId = idOrNone(row.at(17));
        data.groupId = idOrNone(row.at(18));
        products << data;
    }
}

void loadCategories(const QString &where, QList<CLDATA> &categories, const QVariantList &binds)
{
    if (!hubStore())
        return;
    const SqlRows rows =
        hubStore()->selectSqlValue(QStringLiteral("bh, mc, px, bz"), where, QStringLiteral("lb"), binds);
    for (const QList<QVariant> &row : rows) {
        if (row.size() < 4)
            continue;
        CLDATA data;
        data.bh = row.at(0).toString();
        data.mc = row.at(1).toString();
        data.px = row.at(2).toString().toInt();
        data.bz = row.at(3).toString();
        categories << data;
    }
}

static QString candidatePicture(const QString &tp)
{
    // Paths are relative to the working directory: first under img/, then as given, else the
    // built-in default picture.
    if (tp.isEmpty())
        return defaultPicture;
    const QString underImg = QStringLiteral("img/") + tp;
    if (QFile::exists(underImg))
        return underImg;
    if (QFile::exists(tp))
        return tp;
    return defaultPicture;
}

// The price groups with the given ids.
static QHash<int, PriceGroup> loadGroups(const QList<int> &ids)
{
    QHash<int, PriceGroup> groups;
    // No ids, no query.
    if (ids.isEmpty())
        return groups;
    QVariantList binds;
    for (int id : ids)
        binds << id;
    // One query with a placeholder per id; ids with no stored group are absent from the result.
    const QString marks = SqLite::placeholders(ids.size());
    for (const PriceGroup &group : loadPriceGroups(QStringLiteral("id in (%1)").arg(marks), binds))
        groups.insert(group.id, group);
    return groups;
}

QList<FLDATA> loadCandidates(const QString &where, const QVariantList &binds)
{
    QList<FLDATA> candidates;
    SqLite *store = hubStore();
    if (!store)
        return candidates;

    const SqlRows rows = store->selectSqlValue(QStringLiteral("tp, mc, lsj, dw, bh, bs, jzfs, zt, plu, groupId"),
                                               where, QStringLiteral("pr"), binds);
    QList<int> groupIds;
    for (const QList<QVariant> &row : rows) {
        if (row.size() < 10)
            continue;
        FLDATA data;
        data.image = candidatePicture(row.at(0).toString());
        data.name = row.at(1).toString();
        data.priceText = row.at(2).toString();
        data.unit = row.at(3).toString();
        data.code = row.at(4).toString();
        data.count = truncatedInt(row.at(5));
        // A price text that is no number gives 0.
        data.price = data.priceText.toDouble();
        // Piece pricing is told by the stored word; any other value gives false.
        data.isPiece = row.at(6).toString() == g_pieceWord;
        data.isBaned = isDelisted(row.at(7));
        data.plu = row.at(8).toString();
        data.groupId = idOrNone(row.at(9));
        // Each group id is collected once for the single group query below.
        if (data.groupId != -1 && !groupIds.contains(data.groupId))
            groupIds << data.groupId;
        candidates << data;
    }

    // Only the groups of the selected products; a deleted group leaves the
    // record's group empty while `groupId` keeps its value.
    const QHash<int, PriceGroup> groups = loadGroups(groupIds);
    for (FLDATA &data : candidates) {
        if (data.groupId != -1)
            data.group = groups.value(data.groupId);
    }
    return candidates;
}

bool loadCandidate(const QString &code, FLDATA &record)
{
    // The code condition may match more than one row.
    const QList<FLDATA> rows = loadCandidates(SqLite::productCodeCondition(), SqLite::productCodeBinds(code));
    if (rows.isEmpty())
        return false;
    // The row of the code as typed before one that holds it as a number.
    record = rows.first();
    for (const FLDATA &row : rows) {
        if (row.code == code) {
            record = row;
            break;
        }
    }
    return true;
}

namespace {
// The rule of productSaleRefusal on a record read (or not found) just now.
QString saleRefusal(bool found, const FLDATA &stored)
{
    // A missing product is refused before a delisted one; an empty text means it may be sold.
    if (!found)
        return productGoneText();
    if (stored.isBaned)
        return productDelistedText();
    return QString();
}
} // namespace

QString productSaleRefusal(const QString &code)
{
    FLDATA stored;
    const bool found = loadCandidate(code, stored);
    return saleRefusal(found, stored);
}

bool storedUnitPrice(const QString &code, FLDATA &offer, double &unitPrice, double &ratio, QString &refusal)
{
    FLDATA stored;
    const bool found = loadCandidate(code, stored);
    refusal = saleRefusal(found, stored);
    if (!refusal.isEmpty())
        return false;
    // The group counts only when the loaded group carries the same id as `groupId`; otherwise the
    // product's own price and unit are used.
    const bool grouped = stored.groupId != -1 && stored.group.id == stored.groupId;
    const double price = grouped ? stored.group.price : stored.price;
    // The price is for `count` items: 12 with a count of 3 gives 4 a unit; a count of 1 or less
    // keeps the price.
    unitPrice = stored.count > 1 ? price / stored.count : price;
    // Only groupId, group and unit of `offer` are written.
    offer.groupId = stored.groupId;
    offer.group = stored.group;
    offer.unit = grouped ? stored.group.unit : stored.unit;
    // `ratio` is the factor of the unit chosen just above.
    ratio = unitFactor(offer.unit);
    return true;
}

QList<FLDATA> productsOfCodes(const QString &codes)
{
    // Every product is read once, then picked per code.
    const QList<FLDATA> products = loadCandidates(QString());
    QList<FLDATA> listed;
    // Output follows the order of `codes`: the first product with each code, codes without a
    // product skipped, a repeated code listed again.
    for (const QString &code : codes.split(QLatin1Char(';'))) {
        for (const FLDATA &product : products) {
            if (product.code == code) {
                listed << product;
                break;
            }
        }
    }
    return listed;
}
