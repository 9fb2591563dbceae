/*
 * Reads two filter settings from the hub's store. The first is the ";"-separated codes in row
 * filter_sku. The second is the names from the name:flag entries of row nolearn_key whose flag is
 * 1. Both functions return empty lists when there is no hub or store.
 */
#include "recognitionfilter.h"

#include "hubinterface.h"
#include "sqlite.h"

QStringList excludedCodes()
{
    SqLite *db = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
    if (!db)
        return QStringList();
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'filter_sku'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString()
        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList activeKeywords()
{
    QStringList keywords;
    SqLite *db = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
    if (!db)
        return keywords;
    const QStringList items =
        db->selectKeyValues({}, QStringLiteral("v"), QStringLiteral("k = 'nolearn_key'"), QStringLiteral("db"));
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // For example, "apple:1" adds apple, while "apple:0", "apple" and ":1" add nothing.
        if (parts.size() > 1 && parts.at(1).toInt() == 1 && !parts.at(0).isEmpty())
            keywords << parts.at(0);
    }
    return keywords;
}
