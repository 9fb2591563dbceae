#pragma once

// Makes a store refuse changes, as a read-only file or a full disk would:
// triggers that abort every insert, update and delete of a table, or only of
// the settings rows of table db named by `row`. Header-only.

#include <QString>

#include "sqlite.h"

inline bool refuseWrites(SqLite *store, const QString &table, const QString &row = QString())
{
    QList<QPair<QString, QVariantList>> triggers;
    for (const char *event : {"insert", "update", "delete"}) {
        const QString which = QLatin1String(event) == QLatin1String("insert") ? QStringLiteral("new") : QStringLiteral("old");
        const QString when = row.isEmpty() ? QString() : QStringLiteral(" when %1.k = '%2'").arg(which, row);
        triggers.append({QStringLiteral("create trigger refuse_%1_%2%3 before %1 on %2%4 begin "
                                        "select raise(abort, 'read-only'); end")
                             .arg(QLatin1String(event), table, row.isEmpty() ? QString() : QStringLiteral("_") + row,
                                  when),
                         {}});
    }
    return store->execSqlValues(triggers);
}
