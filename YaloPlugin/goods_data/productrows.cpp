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
        SqLite *store = catalogueStore();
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

const QString emptyTextValue = QStringLiteral("\"\"");

QString quoted(const QString &text, QChar quote = QLatin1Char('"'))
{
    return quote + text + quote;
}

} // namespace

QStringList buildProductRows(const QString &columns, const QStringList &rows, bool useIndexMap,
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
    QStringList result;
    result.reserve(rows.size());
    for (const QString &row : rows) {
        QStringList fields = row.split(QLatin1Char(','));
        auto field = [&](const char *name) -> QString * {
            const int i = at.value(QLatin1String(name));
            return i >= 0 && i < fields.size() ? &fields[i] : nullptr;
        };
        const QString name = field("mc") ? *field("mc") : QString();
        if (QString *zjf = field("zjf"); zjf && *zjf == emptyTextValue)
            *zjf = quoted(completer.mnemonic(name));
        if (QString *tp = field("tp"); tp && *tp == emptyTextValue) {
            const QString path = completer.picture(name);
            if (!path.isEmpty())
                *tp = quoted(path);
        }
        if (QString *dw = field("dw"); dw && *dw == emptyTextValue) {
            const QString *mode = field("jzfs");
            QString plainMode = mode ? *mode : QString();
            if (plainMode.size() >= 2 && plainMode.startsWith(QLatin1Char('"')) && plainMode.endsWith(QLatin1Char('"')))
                plainMode = plainMode.mid(1, plainMode.size() - 2);
            else
                plainMode.clear();
            *dw = quoted(completer.unit(plainMode), QLatin1Char('\''));
        }
        result << fields.join(QLatin1Char(','));
    }
    return result;
}

void saveProductList(const QList<GoodsLabelData> &products, QStringList &newCodes, QStringList &newNames)
{
    SqLite *store = catalogueStore();
    if (!store || products.isEmpty())
        return;

    // The codes `pr` already holds, in one query per 10,000 codes.
    QSet<QString> known;
    QStringList codes;
    for (const GoodsLabelData &product : products)
        codes << product.bh;
    codes.removeDuplicates();
    for (int from = 0; from < codes.size(); from += 10000) {
        const QStringList chunk = codes.mid(from, 10000);
        QVariantList binds;
        for (const QString &code : chunk)
            binds << code;
        const QString marks = SqLite::placeholders(chunk.size());
        for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("bh,mc"),
                                                                 QStringLiteral("bh in (%1)").arg(marks),
                                                                 QStringLiteral("pr"), binds))
            known.insert(row.value(0).toString());
    }

    const RowCompleter completer;
    QList<QVariantList> rows;
    QString columns;
    for (GoodsLabelData product : products) {
        if (!known.contains(product.bh)) {
            newCodes << product.bh;
            newNames << product.mc;
        }
        if (product.zjf.isEmpty())
            product.zjf = completer.mnemonic(product.mc);
        if (product.tp.isEmpty())
            product.tp = completer.picture(product.mc);
        if (product.dw.isEmpty())
            product.dw = completer.unit(product.jzfs);
        const QVariantList values = productInsertValues(product, columns);
        if (!values.isEmpty())
            rows << values;
    }
    store->upsertSqlValue(columns, QStringLiteral("bh"), rows, QStringLiteral("pr"));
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
