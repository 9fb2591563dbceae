#pragma once

#include <QSqlDatabase>
#include <QString>

// Connections to the POS program's own database, shared by the connection
// test and the import. Types are compared case-sensitively: "Mysql" (QMYSQL,
// 1 s connect time-out), "SqlServer" (QODBC through the ODBC driver named
// "SQL Server", 1 s login time-out), "Sqlite" (QSQLITE) and, for the test
// only, "Oracle" (QOCI). Any other type gives an invalid connection that
// never opens.
struct PosConnection
{
    QString type;
    QString host;
    QString port;       // as text; a text that is not a number counts as 0
    QString database;   // the file path for SQLite
    QString user;
    QString password;
};

enum class PosConnectionUse {
    Test,     // opened and closed at once; knows Oracle
    Import,   // read-only: the import only reads the POS's data
};

// Registers the connection `name` and sets it up; an invalid connection
// (nothing registered) for an unsupported type, and for a SQL Server
// connection whose values hold ";", "{" or "}", which would change what the
// ODBC connection string says.
QSqlDatabase addPosConnection(const QString &name, const PosConnection &settings, PosConnectionUse use);
// Opens it; an import connection to a server is then made read-only for the
// session. False when it does not open.
bool openPosConnection(QSqlDatabase &database, PosConnectionUse use);

// True for one statement that only reads: a single SELECT, or WITH … SELECT,
// with no INTO, and nothing after its end but an optional ";", white space
// and comments.
bool isSingleSelect(const QString &statement);
