// Which POS statements the import runs, decided by a private MariaDB server
// itself: one prepared statement that returns rows, in a read-only
// transaction. Whatever is refused or tried leaves the POS tables as they
// were.

#include <QSqlQuery>
#include <QtTest>

#include "mariadbfixture.h"
#include "posconnection.h"

class TstPosConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void onlyOneReadingStatement_data();
    void onlyOneReadingStatement();
    void importReadsTimeOut_data();
    void importReadsTimeOut();

private:
    QStringList goodsRows();

    MariaDbFixture mariadb;
};

void TstPosConnection::initTestCase()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    QVERIFY2(mariadb.start(), qPrintable(mariadb.errorText()));
}

void TstPosConnection::init()
{
    QString failure;
    QVERIFY2(mariadb.exec({"DROP TABLE IF EXISTS goods", "DROP TABLE IF EXISTS plu", "DROP TABLE IF EXISTS t",
                           "DROP PROCEDURE IF EXISTS wipe",
                           "CREATE TABLE goods (bh VARCHAR(20), mc VARCHAR(100), lsj DECIMAL(10,2)) CHARACTER SET utf8mb4",
                           "INSERT INTO goods VALUES ('1', 'a;b', 2), ('2', 'O''Neil', 3), ('3', 'pear', 4)",
                           "CREATE TABLE plu (code VARCHAR(20))", "INSERT INTO plu VALUES ('P1')",
                           "CREATE TABLE t (a INT, b INT)", "INSERT INTO t VALUES (1, 2)",
                           // A procedure of the POS database that writes and then returns rows.
                           "CREATE PROCEDURE wipe() BEGIN DELETE FROM goods; SELECT bh, mc FROM goods; END"},
                          &failure),
             qPrintable(failure));
}

QStringList TstPosConnection::goodsRows()
{
    QStringList rows;
    {
        QSqlDatabase db = mariadb.rootConnection("check");
        QSqlQuery query("select bh, mc, lsj from goods order by bh", db);
        while (query.next())
            rows << query.value(0).toString() + '|' + query.value(1).toString() + '|' + query.value(2).toString();
    }
    QSqlDatabase::removeDatabase("check");
    return rows;
}

void TstPosConnection::onlyOneReadingStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("select") << "select bh, mc from goods" << true;
    QTest::newRow("upper case") << "SELECT bh,mc FROM goods" << true;
    QTest::newRow("with") << "WITH g AS (SELECT code bh FROM plu) SELECT bh FROM g" << true;
    QTest::newRow("with column list") << "with g(bh, mc) as (select a, b from t) select * from g" << true;
    QTest::newRow("comments") << "-- goods\nselect /* all */ bh from goods -- end" << true;
    QTest::newRow("semicolon in a literal") << "select bh from goods where mc <> 'a;b'" << true;
    QTest::newRow("doubled quote") << "select bh from goods where mc = 'O''Neil; x'" << true;
    QTest::newRow("replace function") << "select replace(mc, ' ', '') as mc, bh from goods" << true;
    QTest::newRow("keyword in a quoted name") << "select `delete` as mc from (select 1 as `delete`) d" << true;
    QTest::newRow("column named like a keyword part") << "select lsj as updated_at, bh as insert_no from goods" << true;
    // The backslash escapes the quote: one harmless select of a text.
    QTest::newRow("backslash in a literal") << "select '\\'; delete from goods; -- '" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("delete") << "delete from goods" << false;
    QTest::newRow("update") << "update goods set mc = ''" << false;
    QTest::newRow("second statement") << "select 1; delete from goods" << false;
    QTest::newRow("second select") << "select 1; select 2" << false;
    QTest::newRow("batch without semicolon") << "select bh from goods drop table goods" << false;
    QTest::newRow("select into a variable") << "select bh into @a from goods limit 1" << false;
    QTest::newRow("select into outfile") << "select * from goods into outfile '/tmp/yalo-pos-outfile'" << false;
    QTest::newRow("with then delete") << "with g as (select 1 a) delete from goods" << false;
    QTest::newRow("procedure call") << "call wipe()" << false;
    QTest::newRow("executable comment") << "select 1 /*! ; drop table goods */" << false;
    QTest::newRow("unfinished literal") << "select 'abc" << false;
    QTest::newRow("unfinished comment") << "select 1 /* x" << false;
    QTest::newRow("unbalanced brackets") << "select (1" << false;
    QTest::newRow("pragma") << "pragma writable_schema = 1" << false;
    // "--" without a space is no comment for the server: what follows runs.
    QTest::newRow("writes behind a dash that is no comment")
        << "select bh, mc from goods where lsj > 1 --1; SET SESSION TRANSACTION READ WRITE; "
           "UPDATE goods SET mc = 'x'"
        << false;
    // "#" starts a comment for the server, so the quote after it opens nothing.
    QTest::newRow("drop behind a hash comment") << "select bh, mc from goods # '\n; DROP TABLE goods; -- '" << false;
    QTest::newRow("write made read-write first") << "SET SESSION TRANSACTION READ WRITE" << false;
}

void TstPosConnection::onlyOneReadingStatement()
{
    QFETCH(QString, statement);
    QFETCH(bool, accepted);
    const QStringList before = goodsRows();
    QCOMPARE(before.size(), 3);
    bool ran = false;
    bool stillReadOnly = false;
    {
        QSqlDatabase db = addPosConnection("import",
                                           PosConnection{"Mysql", mariadb.host(), QString::number(mariadb.port()),
                                                         mariadb.database(), mariadb.user(), mariadb.password()},
                                           PosConnectionUse::Import);
        if (openPosConnection(db, PosConnectionUse::Import)) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            ran = execPosRead(db, query, statement);
            while (query.next()) {
            }
            query.clear();
            endPosRead(db);
            // The session stays read-only after the read.
            stillReadOnly = !QSqlQuery(db).exec("delete from goods");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("import");
    QCOMPARE(ran, accepted);
    QVERIFY(stillReadOnly);
    QCOMPARE(goodsRows(), before);
    QVERIFY(!QFile::exists("/tmp/yalo-pos-outfile"));
}

void TstPosConnection::importReadsTimeOut_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("use");
    QTest::addColumn<QString>("expected");   // in the connect options or the ODBC connection string
    QTest::addColumn<bool>("present");
    const int import = int(PosConnectionUse::Import);
    const int test = int(PosConnectionUse::Test);
    QTest::newRow("MySQL import") << "Mysql" << import << "MYSQL_OPT_READ_TIMEOUT=7" << true;
    QTest::newRow("MySQL test") << "Mysql" << test << "MYSQL_OPT_READ_TIMEOUT" << false;
    // FreeTDS's own key: Qt's ODBC driver has no query time-out.
    QTest::newRow("SQL Server import") << "SqlServer" << import << "Timeout=7;" << true;
    QTest::newRow("SQL Server test") << "SqlServer" << test << "Timeout=" << false;
}

// A server that stops answering ends the import's read after its time-out.
void TstPosConnection::importReadsTimeOut()
{
    QFETCH(QString, type);
    QFETCH(int, use);
    QFETCH(QString, expected);
    QFETCH(bool, present);
    PosConnection settings{type, "127.0.0.1", "1433", "pos", "user", "secret"};
    settings.readTimeout = 7;
    {
        const QSqlDatabase db = addPosConnection("timeouts", settings, PosConnectionUse(use));
        QVERIFY(db.isValid());
        QCOMPARE((db.connectOptions() + db.databaseName()).contains(expected), present);
    }
    QSqlDatabase::removeDatabase("timeouts");
}

QTEST_GUILESS_MAIN(TstPosConnection)
#include "tst_posconnection.moc"
