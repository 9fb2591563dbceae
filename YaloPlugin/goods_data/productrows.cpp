#include "productrows.h"

#include <QDebug>
#include <QDir>

#include <algorithm>

#include "catalogue.h"
#include "hubinterface.h"
#include "pinyininitials.h"
#include "productpicture.h"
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

    // A picture the clerk kept for the product under its own name or code
    // comes first, then any picture named like the product.
    QString picture(QString name, const QString &code) const
    {
        const QString kept = customPictures.find(name, code);
        if (!kept.isEmpty())
            return kept;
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
    CustomPictureIndex customPictures;
    bool forcedUnit = false;
    QString weighedUnit;
};

// The columns of `pr` a scale transfer writes for a product already there;
// the others (barcode, multiple, category, remark, sort order, creation
// date, listed state, label paragraph, price group) stay the shop's.
const QStringList transferColumns{QStringLiteral("plu"), QStringLiteral("mc"), QStringLiteral("zjf"),
                                  QStringLiteral("tp"),  QStringLiteral("dw"), QStringLiteral("bq"),
                                  QStringLiteral("bzq"), QStringLiteral("lsj"), QStringLiteral("jzfs")};

// What a product already in `pr` holds in the columns a transfer writes.
struct StoredProduct
{
    QString plu, mc, zjf, tp, dw, bq, jzfs;
    int bzq = -1;

    // A text the record leaves empty (or no shelf life) is one it does not
    // carry: the stored value stays. The record never carries a picture.
    void fillGaps(GoodsLabelData &product) const
    {
        for (auto [field, value] : {std::pair{&product.plu, &plu}, {&product.mc, &mc}, {&product.zjf, &zjf},
                                    {&product.dw, &dw}, {&product.bq, &bq}, {&product.jzfs, &jzfs}}) {
            if (field->isEmpty())
                *field = *value;
        }
        product.tp = tp;
        if (product.bzq < 0)
            product.bzq = bzq;
    }
};

QHash<QString, StoredProduct> storedProducts(SqLite *store, const QStringList &codes)
{
    QHash<QString, StoredProduct> found;
    for (const QList<QVariant> &row : store->selectWhereIn(QStringLiteral("bh,plu,mc,zjf,tp,dw,bq,jzfs,bzq"),
                                                           QStringLiteral("pr"), QStringLiteral("bh"), codes)) {
        StoredProduct product;
        product.plu = row.at(1).toString();
        product.mc = row.at(2).toString();
        product.zjf = row.at(3).toString();
        product.tp = row.at(4).toString();
        product.dw = row.at(5).toString();
        product.bq = row.at(6).toString();
        product.jzfs = row.at(7).toString();
        product.bzq = row.at(8).isNull() ? -1 : row.at(8).toInt();
        found.insert(row.at(0).toString(), product);
    }
    return found;
}

} // namespace

QList<QVariantList> buildProductRows(const QString &columns, const QList<QVariantList> &rows, bool useIndexMap,
                                     const QHash<QString, int> &indexMap)
{
    const QStringList names{QStringLiteral("mc"), QStringLiteral("zjf"), QStringLiteral("tp"), QStringLiteral("jzfs"),
                            QStringLiteral("dw"), QStringLiteral("bh")};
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
            const QString path = completer.picture(name, field("bh") ? field("bh")->toString() : QString());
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
    const int bh = columns.indexOf(QStringLiteral("bh"));
    if (rows.isEmpty() || (zjf < 0 && tp < 0 && dw < 0))
        return;
    auto blank = [](const QVariant &value) { return value.isNull() || value.toString().isEmpty(); };

    const RowCompleter completer;
    for (QVariantList &row : rows) {
        const QString name = mc >= 0 ? row.value(mc).toString() : QString();
        if (zjf >= 0 && zjf < row.size() && blank(row.at(zjf)))
            row[zjf] = completer.mnemonic(name);
        if (tp >= 0 && tp < row.size() && blank(row.at(tp))) {
            const QString path = completer.picture(name, bh >= 0 ? row.value(bh).toString() : QString());
            if (!path.isEmpty())
                row[tp] = path;
        }
        if (dw >= 0 && dw < row.size() && blank(row.at(dw)))
            row[dw] = completer.unit(jzfs >= 0 ? row.value(jzfs).toString() : QString());
    }
}

int dropUnpricedProducts(QList<GoodsLabelData> &products)
{
    const int before = products.size();
    products.erase(std::remove_if(products.begin(), products.end(),
                                  [](const GoodsLabelData &product) {
                                      if (isStorablePrice(product.lsj))
                                          return false;
                                      qWarning() << "product without a price left out:" << product.bh << product.lsj;
                                      return true;
                                  }),
                   products.end());
    return before - products.size();
}

bool saveProductList(const QList<GoodsLabelData> &received, QStringList &newCodes, QStringList &newNames)
{
    SqLite *store = hubStore();
    if (!store)
        return false;
    // A price that is no number would sell at 0.00: such a product is not
    // stored, so it is not new (nor pre-learned) either.
    QList<GoodsLabelData> products = received;
    dropUnpricedProducts(products);
    if (products.isEmpty())
        return true;

    QStringList codes;
    codes.reserve(products.size());
    for (const GoodsLabelData &product : products)
        codes << product.bh;
    codes.removeDuplicates();
    const QHash<QString, StoredProduct> known = storedProducts(store, codes);
    for (const GoodsLabelData &product : products) {
        if (!known.contains(product.bh)) {
            newCodes << product.bh;
            newNames << product.mc;
        }
    }

    // Each row is completed and bound as it is written: a transfer of many
    // thousand products is never copied into one list of values. A product
    // already there takes only what the transfer carries.
    const RowCompleter completer;
    const bool stored = store->upsertSqlRows(
        g_productColumns, QStringLiteral("bh"), transferColumns, products.size(),
        [&](int i, QVariantList &values) {
            GoodsLabelData product = products.at(i);
            const auto stored = known.constFind(product.bh);
            if (stored != known.constEnd())
                stored->fillGaps(product);
            if (product.zjf.isEmpty())
                product.zjf = completer.mnemonic(product.mc);
            if (product.tp.isEmpty())
                product.tp = completer.picture(product.mc, product.bh);
            if (product.dw.isEmpty())
                product.dw = completer.unit(product.jzfs);
            QString columns;
            values = productInsertValues(product, columns);
            return !values.isEmpty();
        },
        QStringLiteral("pr"));
    if (!stored) {
        newCodes.clear();
        newNames.clear();
    }
    return stored;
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
