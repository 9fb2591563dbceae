#include "posconnection.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace {

// A value that would end or quote a key of the ODBC connection string.
bool changesConnectionString(const QString &value)
{
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}'));
}

// Words that start or carry a statement other than a plain read, seen
// outside brackets: SQL Server runs a batch of statements that are not
// separated by ";".
const QSet<QString> &writingWords()
{
    static const QSet<QString> words{
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
        QStringLiteral("REPLACE"),  QStringLiteral("DROP"),     QStringLiteral("ALTER"),   QStringLiteral("CREATE"),
        QStringLiteral("EXEC"),     QStringLiteral("EXECUTE"),  QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),   QStringLiteral("DENY"),     QStringLiteral("BACKUP"),  QStringLiteral("RESTORE"),
        QStringLiteral("SHUTDOWN"), QStringLiteral("KILL"),     QStringLiteral("DBCC"),    QStringLiteral("DECLARE"),
        QStringLiteral("SET"),      QStringLiteral("USE"),      QStringLiteral("BULK"),    QStringLiteral("INTO"),
        QStringLiteral("CALL"),     QStringLiteral("LOAD"),     QStringLiteral("LOCK"),    QStringLiteral("UNLOCK"),
        QStringLiteral("RENAME"),   QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),  QStringLiteral("PRAGMA"),
        QStringLiteral("VACUUM"),
    };
    return words;
}

struct Word
{
    QString text;   // upper case
    int depth;      // brackets around it
    bool call;      // followed by "(": a function such as REPLACE(…)
};

// Splits the statement into words outside literals and comments. False for
// what cannot be read the same way by every server: an unfinished literal or
// comment, a backslash inside a literal (an escape for MySQL, not for SQL
// Server), an executable comment "/*!…*/", or a ";" before the end.
bool readWords(const QString &sql, QList<Word> &words)
{
    const int n = sql.size();
    int depth = 0;
    bool ended = false;   // after the one allowed ";"
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            if (sql.midRef(i + 2, 1) == QLatin1String("!") || sql.midRef(i + 2, 2) == QLatin1String("M!"))
                return false;
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (ended) {
            return false;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A literal or quoted name; the quote doubled stands for itself.
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;
                if (sql.at(j) == QLatin1Char('\\'))
                    return false;
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (c == QLatin1Char(';')) {
            ended = true;
            ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_') || sql.at(j) == QLatin1Char('$')))
                ++j;
            int k = j;
            while (k < n && sql.at(k).isSpace())
                ++k;
            words << Word{sql.mid(i, j - i).toUpper(), depth, k < n && sql.at(k) == QLatin1Char('(')};
            i = j;
        } else {
            ++i;
        }
    }
    return depth == 0;
}

} // namespace

bool isSingleSelect(const QString &statement)
{
    QList<Word> words;
    if (!readWords(statement, words) || words.isEmpty())
        return false;
    const QString first = words.first().text;
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH"))
        return false;
    for (const Word &word : qAsConst(words)) {
        if (word.depth != 0 || !writingWords().contains(word.text))
            continue;
        if (word.text == QLatin1String("REPLACE") && word.call)
            continue;   // the string function
        return false;
    }
    if (first == QLatin1String("WITH")) {
        // The statement after the named queries must be a SELECT.
        for (const Word &word : qAsConst(words)) {
            if (word.depth == 0 && (word.text == QLatin1String("SELECT") || word.text == QLatin1String("VALUES")
                                    || word.text == QLatin1String("TABLE")))
                return word.text == QLatin1String("SELECT");
        }
        return false;
    }
    return true;
}

QSqlDatabase addPosConnection(const QString &name, const PosConnection &settings, PosConnectionUse use)
{
    const bool readOnly = use == PosConnectionUse::Import;
    QSqlDatabase database;
    if (settings.type == QLatin1String("Mysql")) {
        database = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        database.setHostName(settings.host);
        database.setDatabaseName(settings.database);
        database.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1"));
    } else if (settings.type == QLatin1String("SqlServer")) {
        // Qt puts the user and the password into the connection string as
        // they are, so they must not change it either.
        for (const QString &value : {settings.host, settings.port, settings.database, settings.user, settings.password}) {
            if (changesConnectionString(value))
                return QSqlDatabase();
        }
        database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        database.setDatabaseName(QStringLiteral("Driver={SQL Server}; SERVER=%1; DATABASE=%2;")
                                     .arg(QStringLiteral("%1,%2").arg(settings.host, settings.port), settings.database));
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
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("SET SESSION TRANSACTION READ ONLY"))) {
            database.close();
            return false;
        }
    }
    return true;
}
