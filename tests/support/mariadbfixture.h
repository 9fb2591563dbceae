#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A private MariaDB server for tests: a data folder made by
// mariadb-install-db (once per build folder, then copied) in a temporary
// folder (on /dev/shm when there is one),
// mariadbd listening on a free port of 127.0.0.1 and on a unix socket in the
// same folder. start() makes the database `database()` and the user `user()`
// with `password()`, who may do anything in it. The server stops with the
// fixture.
class MariaDbFixture
{
public:
    MariaDbFixture();
    ~MariaDbFixture();

    MariaDbFixture(const MariaDbFixture &) = delete;
    MariaDbFixture &operator=(const MariaDbFixture &) = delete;

    // Whether mariadbd and mariadb-install-db are installed; tests skip when not.
    static bool isInstalled();

    // False, with errorText(), when the server did not come up in time.
    bool start(int timeoutMs = 60000);
    void stop();
    QString errorText() const { return error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return serverPort; }
    QString socketPath() const;
    QString user() const { return QStringLiteral("yalo"); }
    QString password() const { return QStringLiteral("pos-Secret'1"); }
    QString database() const { return QStringLiteral("pos"); }

    // A connection of the calling thread as the server's root, through the
    // socket, on `database()`; opened. Remove it with QSqlDatabase::removeDatabase.
    QSqlDatabase rootConnection(const QString &name);
    // Runs the statements in order as root; false at the first that fails,
    // with its error in `failure`.
    bool exec(const QStringList &statements, QString *failure = nullptr);
    // The statements of `user()` waiting for a table lock; -1 when the server
    // could not be asked. A test holding a lock waits for this to see its
    // reader really held.
    int waitingForTableLock();

private:
    bool install();
    bool installInto(const QString &data);
    bool launch(int timeoutMs);

    std::unique_ptr<QTemporaryDir> dir;
    QProcess server;
    quint16 serverPort = 0;
    QString error;
};

// A table of the fixture's server locked for writing by a root connection of
// the calling thread, so that whoever reads it waits until release().
class MariaDbTableLock
{
public:
    MariaDbTableLock(MariaDbFixture &server, const QString &table);
    ~MariaDbTableLock();   // releases

    MariaDbTableLock(const MariaDbTableLock &) = delete;
    MariaDbTableLock &operator=(const MariaDbTableLock &) = delete;

    bool isHeld() const { return held; }
    // Runs a statement on the holding connection, which may drop the table it holds.
    bool exec(const QString &statement);
    void release();

private:
    QString name;   // of the holding connection
    bool held = false;
};
