#pragma once

// A POS program's database played by a SQLite file, and an import from it
// as the program runs one: the data-source page's own connection set to the
// file and the statement, and a real import engine run once. Header-only:
// only tests that link the front end use it.

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "fetching.h"
#include "sqlite.h"

// Makes the file `path` by running `statements` in order; false at the first
// that fails, with it and its error in `failure`.
inline bool makeSqlitePos(const QString &path, const QStringList &statements, QString *failure = nullptr)
{
    bool made = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pos-maker"));
        db.setDatabaseName(path);
        made = db.open();
        for (int i = 0; made && i < statements.size(); ++i) {
            QSqlQuery query(db);
            made = query.exec(statements.at(i));
            if (!made && failure)
                *failure = statements.at(i) + QStringLiteral(": ") + query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pos-maker"));
    return made;
}

// Imports what `select` returns from the SQLite POS file `path` into the
// store's products, with no preset selected. False when the import did not
// end in time.
inline bool importFromSqlitePos(SqLite *store, const QString &path, const QString &select)
{
    const QString where = QStringLiteral("k = 'db_set'");
    if (!store->setKeyValues(where, {{QStringLiteral("sqtype"), QStringLiteral("Sqlite")},
                                     {QStringLiteral("sqname"), path},
                                     {QStringLiteral("sqorder"), select}}))
        return false;
    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    QSignalSpy imported(&fetching, &Fetching::syncData);
    return fetching.startFetch(1) != 0 && imported.wait(20000);
}
