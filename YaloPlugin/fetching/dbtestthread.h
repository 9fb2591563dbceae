#pragma once

#include <QString>
#include <QThread>

// What a connection test needs of a data source.
struct DbTestInfo
{
    QString host;
    QString database;   // the file path for SQLite
    qint32 port = 0;
    QString user;
    QString password;
    QString type;       // "Mysql", "SqlServer", "Sqlite", "Oracle", …
};

// Tries once, on a thread of its own, to open the POS database of a data
// source, closes it at once and reports whether it opened. Runs no statement.
class DbTestThread : public QThread
{
    Q_OBJECT
public:
    explicit DbTestThread(QObject *parent = nullptr);

    // Called once, before the thread starts.
    void setInfo(const DbTestInfo &info);

signals:
    void testDbSig(bool succ);   // exactly once per run, from the test thread

protected:
    void run() override;

private:
    QString host;
    QString database;
    qint32 port = 0;
    QString user;
    QString password;
    QString type;
    QString connectionName;   // unique per test
};
