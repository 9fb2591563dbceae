#include "posconnection.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <mysql.h>

namespace {

// A value that would end or quote a key of the ODBC connection string.
bool changesConnectionString(const QString &value)
{
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}'));
}

// The MySQL/MariaDB client handle of an open QMYSQL connection.
MYSQL *mysqlHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "MYSQL*") != 0)
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// Whether a prepared MySQL/MariaDB statement returns rows, told by the
// server when it prepared it, before anything is run: Qt's driver hands out
// the result's description of a prepared statement that has one, the
// statement itself otherwise.
bool preparedReturnsRows(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "MYSQL_RES*") != 0)
        return false;
    MYSQL_RES *description = *static_cast<MYSQL_RES *const *>(handle.constData());
    return description && mysql_num_fields(description) > 0;
}

} // namespace

QSqlDatabase addPosConnection(const QString &name, const PosConnection &settings, PosConnectionUse use)
{
    const bool readOnly = use == PosConnectionUse::Import;
    QSqlDatabase database;
    if (settings.type == QLatin1String("Mysql")) {
        database = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        database.setHostName(settings.host);
        database.setDatabaseName(settings.database);
        // A server that stops answering ends the import's read as a failure.
        database.setConnectOptions(readOnly ? QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1;MYSQL_OPT_READ_TIMEOUT=%1;"
                                                             "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                                  .arg(qMax(1, settings.readTimeout))
                                            : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1"));
    } else if (settings.type == QLatin1String("SqlServer")) {
        // Qt puts the user and the password into the connection string as
        // they are, so they must not change it either.
        for (const QString &value : {settings.host, settings.port, settings.database, settings.user, settings.password}) {
            if (changesConnectionString(value))
                return QSqlDatabase();
        }
        database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        QString connection = QStringLiteral("Driver={SQL Server}; SERVER=%1; DATABASE=%2;")
                                 .arg(QStringLiteral("%1,%2").arg(settings.host, settings.port), settings.database);
        // Qt's ODBC driver sets no query time-out; the driver's own key
        // (FreeTDS "Timeout") ends a query that a stalled server never answers.
        if (readOnly)
            connection += QStringLiteral(" Timeout=%1;").arg(qMax(1, settings.readTimeout));
        database.setDatabaseName(connection);
        database.setConnectOptions(readOnly ? QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=1;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY")
                                            : QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=1"));
    } else if (settings.type == QLatin1String("Sqlite")) {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(settings.database);
        // Read-only also keeps a wrong path from creating an empty file.
        database.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                            : QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
    } else if (settings.type == QLatin1String("Oracle") && use == PosConnectionUse::Test) {
        database = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), name);
        database.setHostName(settings.host);
        database.setDatabaseName(settings.database);
    } else {
        return QSqlDatabase();
    }
    database.setPort(settings.port.toInt());
    database.setUserName(settings.user);
    database.setPassword(settings.password);
    return database;
}

bool openPosConnection(QSqlDatabase &database, PosConnectionUse use)
{
    if (!database.isValid() || !database.open())
        return false;
    if (use == PosConnectionUse::Import && database.driverName() == QLatin1String("QMYSQL")) {
        // Qt's driver connects with the client's multi-statement mode on and
        // settles for three-byte utf8 with MariaDB's client library: both
        // are set right on the open connection.
        MYSQL *mysql = mysqlHandle(database);
        QSqlQuery query(database);
        if (!mysql || mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0
            || mysql_set_character_set(mysql, "utf8mb4") != 0
            || !query.exec(QStringLiteral("SET SESSION TRANSACTION READ ONLY"))) {
            qWarning() << "import: the POS connection could not be made read-only with utf8mb4";
            query.clear();
            database.close();
            return false;
        }
    }
    return true;
}

bool execPosRead(QSqlDatabase &database, QSqlQuery &query, const QString &statement)
{
    const QString driver = database.driverName();
    const bool mysql = driver == QLatin1String("QMYSQL");
    if (mysql) {
        // Without the server's own prepared statements Qt would send the
        // text as it is, second statements and all.
        if (!database.driver()->hasFeature(QSqlDriver::PreparedQueries)) {
            qWarning() << "import: the POS server does not prepare statements; nothing is run";
            return false;
        }
        QSqlQuery begin(database);
        if (!begin.exec(QStringLiteral("START TRANSACTION READ ONLY"))) {
            qWarning() << "import: no read-only transaction:" << begin.lastError().text();
            return false;
        }
    } else if (driver == QLatin1String("QODBC")) {
        // Automatic commits off: whatever the statement does is rolled back.
        if (!database.transaction()) {
            qWarning() << "import: no transaction:" << database.lastError().text();
            return false;
        }
    }
    if (!query.prepare(statement)) {
        qWarning() << "import: the statement does not prepare:" << query.lastError().text();
        return false;
    }
    if (mysql && !preparedReturnsRows(query)) {
        qWarning() << "import: the statement returns no rows; nothing is run";
        return false;
    }
    if (!query.exec()) {
        qWarning() << "import: the statement failed:" << query.lastError().text();
        return false;
    }
    if (!query.isSelect()) {
        qWarning() << "import: the statement returned no rows";
        return false;
    }
    return true;
}

std::function<void()> posReadCanceller(const QSqlDatabase &database)
{
    if (database.driverName() != QLatin1String("QMYSQL"))
        return {};
    MYSQL *mysql = mysqlHandle(database);
    if (!mysql)
        return {};
    // Shuts the socket down without freeing anything: the reading thread's
    // call returns with an error and closes the connection itself.
    return [mysql] { mariadb_cancel(mysql); };
}

void endPosRead(QSqlDatabase &database)
{
    if (!database.isOpen())
        return;
    const QString driver = database.driverName();
    if (driver == QLatin1String("QMYSQL"))
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
    else if (driver == QLatin1String("QODBC"))
        database.rollback();
}
