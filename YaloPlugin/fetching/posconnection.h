#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlQuery;

// How long an import waits for a POS server that stops answering, in seconds.
constexpr int posReadTimeoutSeconds = 30;

// Connections to the POS program's own database, shared by the connection
// test and the import. Types are compared case-sensitively: "Mysql" (QMYSQL,
// 1 s connect time-out; an import's reads and writes time out after
// `readTimeout`), "SqlServer" (QODBC through the ODBC driver named
// "SQL Server", 1 s login time-out; an import's queries time out after
// `readTimeout`), "Sqlite" (QSQLITE) and, for the test only, "Oracle" (QOCI).
// Any other type gives an invalid connection that never opens.
struct PosConnection
{
    QString type;
    QString host;
    QString port;       // as text; a text that is not a number counts as 0
    QString database;   // the file path for SQLite
    QString user;
    QString password;
    int readTimeout = posReadTimeoutSeconds;   // seconds; the import's only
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
// Opens it. An import connection to MySQL/MariaDB then talks utf8mb4, has
// the client's multi-statement mode off and is read-only for the session.
// False when it does not open.
bool openPosConnection(QSqlDatabase &database, PosConnectionUse use);

// Starts the import's read on an open import connection: a transaction that
// only reads, then `statement` as one prepared statement, which the server
// parses on its own and which cannot hold a second statement. False, with
// nothing run, when the statement does not prepare or (MySQL/MariaDB) would
// return no rows (a write, a procedure call, SELECT … INTO), and when it
// fails. The server decides what the statement is; nothing here parses it.
bool execPosRead(QSqlDatabase &database, QSqlQuery &query, const QString &statement);
// A call that cuts an open import connection from another thread: a read
// waiting for a server that stops answering then fails at once. Empty for
// drivers without one (ODBC and SQLite reads end by their time-out or are
// local). Valid while the connection is open.
std::function<void()> posReadCanceller(const QSqlDatabase &database);
// Ends the read: the transaction is rolled back, so that nothing the
// statement may have changed stays.
void endPosRead(QSqlDatabase &database);
