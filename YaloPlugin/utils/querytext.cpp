#include "querytext.h"

#include <QStringList>
#include <QUrl>

QString queryText(const QueryItems &items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QPair<QString, QString> &item : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second));
    return parts.join(QLatin1Char('&'));
}
