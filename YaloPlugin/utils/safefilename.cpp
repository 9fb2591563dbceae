#include "safefilename.h"

QString safeFileName(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString result;
    result.reserve(name.size());
    for (const QChar c : name)
        result += (c.category() == QChar::Other_Control || refused.contains(c)) ? QLatin1Char('_') : c;
    result = result.trimmed();
    while (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    return result;
}
