#include "versioncheck.h"

#include <QVersionNumber>

namespace {

QVersionNumber parse(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        text.remove(0, 1);
    return QVersionNumber::fromString(text);
}

} // namespace

bool isNewerVersion(const QString &current, const QString &offered)
{
    const QVersionNumber mine = parse(current);
    const QVersionNumber theirs = parse(offered);
    if (mine.isNull() || theirs.isNull())
        return false;
    return QVersionNumber::compare(mine, theirs) < 0;
}
