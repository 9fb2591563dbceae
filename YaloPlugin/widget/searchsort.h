#pragma once

#include <QString>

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
