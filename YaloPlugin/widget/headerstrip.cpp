#include "headerstrip.h"

#include <QLabel>

#include "sqlite.h"

QString HeaderStrip::scaleNumber(SqLite *store)
{
    const QString stored = store ? store->selectKeyValues({QStringLiteral("cur_scale_no")}, QStringLiteral("v"),
                                                          QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                                       .value(0)
                                 : QString();
    return stored.isEmpty() ? QStringLiteral("01") : stored;
}

QString HeaderStrip::transferTime(SqLite *store)
{
    const QString stored = dbRowValue(store, QStringLiteral("scale_time"));
    return stored.isEmpty() ? QStringLiteral("--") : stored;
}

void HeaderStrip::fill(QLabel *scaleNumber, QLabel *transferTime, SqLite *store)
{
    scaleNumber->setText(HeaderStrip::scaleNumber(store));
    transferTime->setText(HeaderStrip::transferTime(store));
}
