#pragma once

#include <QList>
#include <QString>

// One POS data source, copied by value: a preset of the presets file
// "freq.os", or the custom connection of the settings group `db_set`.
struct FetchingData
{
    QString rid;        // preset id; what `select_temp` holds when it is selected
    QString mc;         // display name
    QString lx;         // database type: "Mysql", "SqlServer", "Sqlite", "Oracle", …
    QString ip;         // server address; unused for SQLite
    QString port;       // server port as text
    QString account;    // database user
    QString pwd;        // database password
    QString database;   // database name; the file path for SQLite
    QString sqls;       // the statement that yields the products
    int frequ = 0;      // refresh frequency code (0 at start only, 1..11 timed)
};

using FData = FetchingData;
using FetchingDataList = QList<FetchingData>;
