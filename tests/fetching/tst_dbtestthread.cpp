// The connection test against real databases: a private MariaDB server, a
// SQLite file, FreeTDS on a closed port, and types that cannot be opened.

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>

#include "dbtestthread.h"
#include "loopbackhttpserver.h"
#include "mariadbfixture.h"

class TstDbTestThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void result_data();
    void result();
    void silentServerEndsAfterTimeOut();

private:
    bool run(const DbTestInfo &info);

    MariaDbFixture mariadb;
    QTemporaryDir dir;
    QString sqliteFile;
};

void TstDbTestThread::initTestCase()
{
    sqliteFile = dir.filePath("pos.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
        db.setDatabaseName(sqliteFile);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("create table goods(bh text, mc text)"));
    }
    QSqlDatabase::removeDatabase("maker");
    if (MariaDbFixture::isInstalled())
        QVERIFY2(mariadb.start(), qPrintable(mariadb.errorText()));
}

bool TstDbTestThread::run(const DbTestInfo &info)
{
    DbTestThread thread;
    thread.setInfo(info);
    QSignalSpy result(&thread, &DbTestThread::testDbSig);
    thread.start();
    // Reported once, from the test thread, before it ends.
    [&] { QVERIFY(thread.wait(30000)); }();
    [&] { QCOMPARE(result.count(), 1); }();
    return !result.isEmpty() && result.first().first().toBool();
}

void TstDbTestThread::result_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("database");   // "@file": the SQLite file; "@mariadb": the server's database
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");   // "@right": the server's password
    QTest::addColumn<bool>("opens");

    QTest::newRow("Sqlite file") << "Sqlite" << "@file" << "" << "" << true;
    QTest::newRow("Sqlite missing file") << "Sqlite" << "@missing" << "" << "" << false;
    QTest::newRow("Mysql right password") << "Mysql" << "@mariadb" << "@user" << "@right" << true;
    QTest::newRow("Mysql wrong password") << "Mysql" << "@mariadb" << "@user" << "wrong" << false;
    QTest::newRow("Mysql unknown database") << "Mysql" << "nothere" << "@user" << "@right" << false;
    QTest::newRow("mysql in lower case") << "mysql" << "@mariadb" << "@user" << "@right" << false;
    QTest::newRow("SqlServer closed port") << "SqlServer" << "pos" << "sa" << "pw" << false;
    QTest::newRow("SqlServer password that ends the string") << "SqlServer" << "pos" << "sa" << "x;Server=evil" << false;
    QTest::newRow("Oracle") << "Oracle" << "pos" << "scott" << "tiger" << false;
    QTest::newRow("Firebird") << "Firebird" << "@file" << "" << "" << false;
    QTest::newRow("Access") << "Access" << "@file" << "" << "" << false;
    QTest::newRow("empty type") << "" << "@file" << "" << "" << false;
}

void TstDbTestThread::result()
{
    QFETCH(QString, type);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    if (database == "@mariadb" || user == "@user") {
        if (!MariaDbFixture::isInstalled())
            QSKIP("mariadbd is not installed");
    }

    DbTestInfo info;
    info.type = type;
    info.host = QStringLiteral("127.0.0.1");
    info.port = type == "SqlServer" ? LoopbackHttpServer::closedPort() : mariadb.port();
    info.database = database == "@file" ? sqliteFile
                  : database == "@missing" ? dir.filePath("missing.db")
                  : database == "@mariadb" ? mariadb.database() : database;
    info.user = user == "@user" ? mariadb.user() : user;
    info.password = password == "@right" ? mariadb.password() : password;

    const QStringList before = QSqlDatabase::connectionNames();
    QCOMPARE(run(info), opens);
    // Nothing left behind, and a missing SQLite file is not created.
    QCOMPARE(QSqlDatabase::connectionNames(), before);
    QVERIFY(!QFile::exists(dir.filePath("missing.db")));
}

// A server that accepts and never answers: the 1 s connect time-out ends
// the test, so a thread waiting for it at shut-down does not hang.
void TstDbTestThread::silentServerEndsAfterTimeOut()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    DbTestInfo info;
    info.type = "Mysql";
    info.host = "127.0.0.1";
    info.port = silent.serverPort();
    info.database = "pos";
    info.user = "u";
    DbTestThread thread;
    thread.setInfo(info);
    QSignalSpy result(&thread, &DbTestThread::testDbSig);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 30000);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.first().first().toBool(), false);
}

QTEST_GUILESS_MAIN(TstDbTestThread)
#include "tst_dbtestthread.moc"
