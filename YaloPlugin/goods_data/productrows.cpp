#include "productrows.h"

#include <QDir>
#include <QSet>

#include "catalogue.h"
#include "hubinterface.h"
#include "pinyininitials.h"
#include "sqlite.h"

namespace {

// What completing a row needs, read once per call: the active keywords, the
// picture index and the unit rule.
class RowCompleter
{
public:
    RowCompleter()
    {
        SqLite *store = hubStore();
        if (!store)
            return;
        for (const QString &pair : store->selectKeyValues({}, QStringLiteral("v"), QStringLiteral("k = 'filter_key'"),
                                                          QStringLiteral("db"))) {
            const QStringList parts = pair.split(QLatin1Char(':'));
            if (parts.size() >= 2 && parts.at(1).toInt() != 0)
                keywords << parts.at(0);
        }
        indexPictures(QStringLiteral("img/CustomPic/"), QStringLiteral("CustomPic/"));
        indexPictures(QStringLiteral("img/"), QString());
        indexPictures(QStringLiteral("YALO_Service_gRPC/YALOIcon/"), QStringLiteral("YALO_Service_gRPC/YALOIcon/"));
        const QStringList rule = store->selectKeyValues({QStringLiteral("scale_type"), QStringLiteral("scale_unit")},
                                                        QStringLiteral("v"), QStringLiteral("k = 'weight_set'"),
                                                        QStringLiteral("db"));
        forcedUnit = rule.value(0).toInt() != 0;
        weighedUnit = rule.value(1).toInt() != 0 ? QStringLiteral("斤") : QStringLiteral("公斤");
    }

    QString mnemonic(const QString &name) const { return getPinyinInitials(name); }

    QString picture(QString name) const
    {
        for (const QString &keyword : keywords)
            name.remove(keyword);
        name.remove(QLatin1Char('"'));
        return pictures.value(name);
    }

    QString unit(const QString &pricingMode) const
    {
        if (forcedUnit && pricingMode == g_weighWord)
            return weighedUnit;
        if (pricingMode == g_pieceWord)
            return QStringLiteral("个");
        return QStringLiteral("kg");
    }

private:
    void indexPictures(const QString &folder, const QString &prefix)
    {
        for (const QString &file : QDir(folder).entryList(QDir::Files, QDir::NoSort)) {
            const QString base = file.section(QLatin1Char('.'), 0, 0);
            if (!pictures.contains(base))
                pictures.insert(base, prefix + file);
        }
    }

    QStringList keywords;
    QHash<QString, QString> pictures;   // base name -> path relative to "img/" or the program
    bool forcedUnit = false;
    QString weighedUnit;
};

} // namespace

QList<QVariantList> buildProductRows(const QString &columns, const QList<QVariantList> &rows, bool useIndexMap,
                                     const QHash<QString, int> &indexMap)
{
    const QStringList names{QStringLiteral("mc"), QStringLiteral("zjf"), QStringLiteral("tp"), QStringLiteral("jzfs"),
                            QStringLiteral("dw")};
    QHash<QString, int> at;
    const QStringList columnList = columns.split(QLatin1Char(','));
    for (const QString &name : names)
        at.insert(name, useIndexMap ? indexMap.value(name, -1) : columnList.indexOf(name));
    if (at.value(QStringLiteral("mc")) < 0)
        return {};

    const RowCompleter completer;
    QList<QVariantList> result;
    result.reserve(rows.size());
    for (QVariantList fields : rows) {
        auto field = [&](const char *name) -> QVariant * {
            const int i = at.value(QLatin1String(name));
            return i >= 0 && i < fields.size() ? &fields[i] : nullptr;
        };
        auto isEmpty = [](const QVariant *value) { return value && value->toString().isEmpty(); };
        const QString name = field("mc") ? field("mc")->toString() : QString();
        if (QVariant *zjf = field("zjf"); isEmpty(zjf))
            *zjf = completer.mnemonic(name);
        if (QVariant *tp = field("tp"); isEmpty(tp)) {
            const QString path = completer.picture(name);
            if (!path.isEmpty())
                *tp = path;
        }
        if (QVariant *dw = field("dw"); isEmpty(dw)) {
            const QVariant *mode = field("jzfs");
            *dw = completer.unit(mode ? mode->toString() : QString());
        }
        result << fields;
    }
    return result;
}

void completeProductRows(const QStringList &columns, QList<QVariantList> &rows)
{
    const int zjf = columns.indexOf(QStringLiteral("zjf"));
    const int tp = columns.indexOf(QStringLiteral("tp"));
    const int dw = columns.indexOf(QStringLiteral("dw"));
    const int mc = columns.indexOf(QStringLiteral("mc"));
    const int jzfs = columns.indexOf(QStringLiteral("jzfs"));
    if (rows.isEmpty() || (zjf < 0 && tp < 0 && dw < 0))
        return;
    auto blank = [](const QVariant &value) { return value.isNull() || value.toString().isEmpty(); };

    const RowCompleter completer;
    for (QVariantList &row : rows) {
        const QString name = mc >= 0 ? row.value(mc).toString() : QString();
        if (zjf >= 0 && zjf < row.size() && blank(row.at(zjf)))
            row[zjf] = completer.mnemonic(name);
        if (tp >= 0 && tp < row.size() && blank(row.at(tp))) {
            const QString path = completer.picture(name);
            if (!path.isEmpty())
                row[tp] = path;
        }
        if (dw >= 0 && dw < row.size() && blank(row.at(dw)))
            row[dw] = completer.unit(jzfs >= 0 ? row.value(jzfs).toString() : QString());
    }
}

void saveProductList(const QList<GoodsLabelData> &products, QStringList &newCodes, QStringList &newNames)
{
    SqLite *store = hubStore();
    if (!store || products.isEmpty())
        return;

    QStringList codes;
    codes.reserve(products.size());
    for (const GoodsLabelData &product : products)
        codes << product.bh;
    codes.removeDuplicates();
    const QSet<QString> known = store->existingValues(QStringLiteral("pr"), QStringLiteral("bh"), codes);
    for (const GoodsLabelData &product : products) {
        if (!known.contains(product.bh)) {
            newCodes << product.bh;
            newNames << product.mc;
        }
    }

    // Each row is completed and bound as it is written: a transfer of many
    // thousand products is never copied into one list of values.
    const RowCompleter completer;
    store->upsertSqlRows(
        g_productColumns, QStringLiteral("bh"), products.size(),
        [&](int i, QVariantList &values) {
            GoodsLabelData product = products.at(i);
            if (product.zjf.isEmpty())
                product.zjf = completer.mnemonic(product.mc);
            if (product.tp.isEmpty())
                product.tp = completer.picture(product.mc);
            if (product.dw.isEmpty())
                product.dw = completer.unit(product.jzfs);
            QString columns;
            values = productInsertValues(product, columns);
            return !values.isEmpty();
        },
        QStringLiteral("pr"));
}

QString storedUnitName(const QString &shown)
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->unitToSource(shown) : shown;
}

QString displayUnitName(const QString &unit)
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->unitToDisplay(unit) : unit;
}
