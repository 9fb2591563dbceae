#include "pricetext.h"

#include <cmath>

#include "hubinterface.h"
#include "sqlite.h"

QString formatPrice(double value, const QString &digit, const QString &rounded)
{
    const int decimals = digit.isEmpty() ? 2 : qBound(0, digit.toInt(), 9);
    const double factor = std::pow(10.0, decimals);
    // 0.001 of the last decimal absorbs the binary error of fractions, so that
    // 2.3 * 100 (229.99999999999997) still floors to 230.
    double x;
    const int mode = rounded.isEmpty() ? 1 : rounded.toInt();
    if (mode == 1 || mode == 3)
        x = std::floor(value * factor + 0.001) / factor;
    else if (mode == 2)
        x = std::ceil(value * factor - 0.001) / factor;
    else
        x = (value * factor + 0.001) / factor;
    return QString::number(x, 'f', decimals);
}

QString formatPrice(double value)
{
    QStringList settings{QString(), QString()};
    HubInterface *hub = HubInterface::instance();
    if (SqLite *store = hub ? hub->store() : nullptr)
        settings = store->selectKeyValues({QStringLiteral("digit"), QStringLiteral("rounded")}, QStringLiteral("v"),
                                          QStringLiteral("k = 'weight_set'"), QStringLiteral("db"));
    return formatPrice(value, settings.value(0), settings.value(1));
}

double unitFactor(const QString &unit)
{
    static const struct {
        const char *first;
        const char *second;
        double factor;
    } table[] = {
        {"斤", "500g", 2.0},
        {"g", "克", 1000.0},
        {"两", "50g", 20.0},
        {"磅", "lb", 2.20462262185},
    };
    for (const auto &row : table) {
        if (unit == QString::fromUtf8(row.first) || unit == QString::fromUtf8(row.second))
            return row.factor;
    }
    return 1.0;
}
