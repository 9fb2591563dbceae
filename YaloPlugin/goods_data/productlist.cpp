#include "productlist.h"

#include <QFile>

#include "catalogue.h"
#include "hubinterface.h"
#include "sqlite.h"

QList<GoodsLabelData> loadGroupProducts(const QString &where, const QVariantList &binds)
{
    QList<GoodsLabelData> products;
    SqLite *store = hubStore();
    if (!store)
        return products;
    const QString defaultPicture = QStringLiteral(":/image/setting/product_default.png");
    const SqlRows rows = store->selectSqlValue(QStringLiteral("bh,mc,tp,lsj,groupId,dw"), where, QStringLiteral("pr"),
                                               binds);
    products.reserve(rows.size());
    for (const QList<QVariant> &row : rows) {
        GoodsLabelData product;
        product.bh = row.value(0).toString();
        product.mc = row.value(1).toString();
        const QString tp = row.value(2).toString();
        if (!tp.isEmpty() && QFile::exists(QStringLiteral("img/") + tp))
            product.tp = QStringLiteral("img/") + tp;
        else if (!tp.isEmpty() && QFile::exists(tp))
            product.tp = tp;
        else
            product.tp = defaultPicture;
        product.lsj = row.value(3).toString();
        const QString group = row.value(4).toString();
        product.groupId = group.isEmpty() ? -1 : group.toInt();
        const QString unit = row.value(5).toString();
        product.dw = unit.isEmpty() ? QStringLiteral("kg") : unit;
        products << product;
    }
    return products;
}

int stepsForScroll(int value, int maximum, int rows, int stepsSoFar, int pending, int step)
{
    if (rows <= 0 || step <= 0)
        return 0;
    const int perRow = maximum / rows;
    int steps = 0;
    while (pending > 0 && value >= perRow * (stepsSoFar + steps + 1)) {
        ++steps;
        pending -= step;
    }
    return steps;
}
