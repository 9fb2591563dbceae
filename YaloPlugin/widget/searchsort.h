#pragma once

#include <QString>
#include <QVariantList>

#include "sqlite.h"

// The order of a product search by the `show_setting` key `sort`, one rule
// for the panel and the scale front end: 0 ascending and 1 descending by
// code; an empty (or missing) value is the stored default 0; any other
// value leaves the order to the database (-1).
inline int searchSortMode(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    const int mode = text.toInt(&isNumber);
    return isNumber && (mode == 0 || mode == 1) ? mode : -1;
}

// The order clause (with its leading space) both screens append to a
// product search for the sort mode above: codes by their number, codes of
// the same number (letters, "007" and "7") by their text, so that mixed
// codes come in one order on either screen; empty when the database decides.
inline QString searchOrderClause(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral(" order by CAST(bh as decimal) asc, bh asc");
    case 1:
        return QStringLiteral(" order by CAST(bh as decimal) desc, bh desc");
    default:
        return QString();
    }
}

// The condition of a product search for `text` (the clerk's text is bound,
// never spliced), with the order of `sortMode` and at most 100 rows, one
// rule for both screens: with `exactNumeric` a text that begins with a
// decimal digit looks up code or PLU by number (0 when it is not a whole
// number), any other text is looked for anywhere in code, PLU, name or
// initials, "%" and "_" as themselves.
inline QString productSearchCondition(const QString &text, bool exactNumeric, int sortMode, QVariantList &binds)
{
    QString where;
    binds.clear();
    if (exactNumeric && !text.isEmpty() && text.at(0).isDigit()) {
        bool ok = false;
        const qulonglong number = text.toULongLong(&ok);
        where = QStringLiteral("CAST(bh as decimal) = ? or CAST(plu as decimal) = ?");
        binds << (ok ? number : 0ULL) << (ok ? number : 0ULL);
    } else {
        where = QStringLiteral("bh like ? ESCAPE '\\' or plu like ? ESCAPE '\\' or mc like ? ESCAPE '\\' "
                               "or zjf like ? ESCAPE '\\'");
        const QString pattern = SqLite::likeContains(text);
        binds << pattern << pattern << pattern << pattern;
    }
    where += searchOrderClause(sortMode);
    where += QStringLiteral(" LIMIT 100");
    return where;
}
