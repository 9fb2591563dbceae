#include "dbtestthread.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>

#include "posconnection.h"

DbTestThread::DbTestThread(QObject *parent)
    : QThread(parent)
{
}

void DbTestThread::setInfo(const DbTestInfo &info)
{
    host = info.host;
    database = info.database;
    port = info.port;
    user = info.user;
    password = info.password;
    type = info.type;
}

void DbTestThread::run()
{
    // Two tests started within one second must not share a name.
    static QAtomicInteger<quint64> serial;
    connectionName = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('#')
                     + QString::number(serial.fetchAndAddRelaxed(1));

    if (type == QLatin1String("Sqlite") && !QFileInfo(database).isFile()) {
        emit testDbSig(false);
        return;
    }

    bool opened = false;
    {
        QSqlDatabase db = addPosConnection(connectionName,
                                           PosConnection{type, host, QString::number(port), database, user, password},
                                           PosConnectionUse::Test);
        opened = openPosConnection(db, PosConnectionUse::Test);
        if (opened)
            db.close();
    }
    emit testDbSig(opened);
    QSqlDatabase::removeDatabase(connectionName);
}
