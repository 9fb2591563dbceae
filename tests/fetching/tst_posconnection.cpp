// Which POS statements the import runs: one statement that only reads.

#include <QtTest>

#include "posconnection.h"

class TstPosConnection : public QObject
{
    Q_OBJECT
private slots:
    void singleSelect_data();
    void singleSelect();
};

void TstPosConnection::singleSelect_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("select") << "select bh, mc from goods" << true;
    QTest::newRow("upper case, trailing semicolon") << "SELECT bh,mc FROM goods ;\n" << true;
    QTest::newRow("with") << "WITH g AS (SELECT code bh FROM plu) SELECT bh FROM g" << true;
    QTest::newRow("with column list") << "with g(bh, mc) as (select a, b from t) select * from g" << true;
    QTest::newRow("comments") << "-- goods\nselect /* all */ bh from goods -- end" << true;
    QTest::newRow("semicolon in a literal") << "select bh from goods where mc <> 'a;b'" << true;
    QTest::newRow("doubled quote") << "select bh from goods where mc = 'O''Neil; x'" << true;
    QTest::newRow("replace function") << "select replace(mc, ' ', '') as mc, bh from goods" << true;
    QTest::newRow("keyword in a quoted name") << "select `delete` as mc, \"set\" from goods" << true;
    QTest::newRow("column named like a keyword part") << "select updated_at, insert_no from goods" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("delete") << "delete from goods" << false;
    QTest::newRow("update") << "update goods set mc = ''" << false;
    QTest::newRow("second statement") << "select 1; delete from goods" << false;
    QTest::newRow("second select") << "select 1; select 2" << false;
    QTest::newRow("batch without semicolon") << "select bh from goods drop table goods" << false;
    QTest::newRow("select into") << "select * into copy from goods" << false;
    QTest::newRow("select into outfile") << "select * from goods into outfile '/tmp/x'" << false;
    QTest::newRow("with then delete") << "with g as (select 1 a) delete from goods" << false;
    QTest::newRow("exec") << "exec sp_who" << false;
    QTest::newRow("select then exec") << "select 1 exec sp_who" << false;
    QTest::newRow("replace statement") << "select 1 replace into goods values (1)" << false;
    QTest::newRow("executable comment") << "select 1 /*! ; drop table goods */" << false;
    QTest::newRow("backslash in a literal") << "select '\\'; delete from goods; -- '" << false;
    QTest::newRow("unfinished literal") << "select 'abc" << false;
    QTest::newRow("unfinished comment") << "select 1 /* x" << false;
    QTest::newRow("unbalanced brackets") << "select (1" << false;
    QTest::newRow("pragma") << "pragma writable_schema = 1" << false;
}

void TstPosConnection::singleSelect()
{
    QFETCH(QString, statement);
    QFETCH(bool, accepted);
    QCOMPARE(isSingleSelect(statement), accepted);
}

QTEST_GUILESS_MAIN(TstPosConnection)
#include "tst_posconnection.moc"
