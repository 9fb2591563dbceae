#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "fetching.h"
#include "mariadbfixture.h"
#include "tempstore.h"

// Run by hand: build/bin/bench_fetching
// One import of 10,000 POS products from MariaDB into `pr`: connection
// test, query, new-product check, bound write in one transaction.
class BenchFetching : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!MariaDbFixture::isInstalled())
            QSKIP("mariadbd is not installed");
        QVERIFY2(mariadb.start(), qPrintable(mariadb.errorText()));
        QStringList tuples;
        for (int i = 0; i < 10000; ++i)
            tuples << QStringLiteral("('%1', '商品, \"%2\"', %3, '称重', '')").arg(100000 + i).arg(i).arg(1.0 + i * 0.01);
        QString failure;
        QVERIFY2(mariadb.exec({"CREATE TABLE goods (bh VARCHAR(20), mc VARCHAR(100), lsj DECIMAL(10,2),"
                               " jzfs VARCHAR(10), zjf VARCHAR(10)) CHARACTER SET utf8mb4",
                               "INSERT INTO goods VALUES " + tuples.join(',')},
                              &failure),
                 qPrintable(failure));
        store = std::make_unique<TempStore>();   // with a stand-in hub that answers it
        const QString where = QStringLiteral("k = 'db_set'");
        (*store)->setKeyValue(where, "sqtype", "Mysql");
        (*store)->setKeyValue(where, "sqip", mariadb.host());
        (*store)->setKeyValue(where, "sqport", QString::number(mariadb.port()));
        (*store)->setKeyValue(where, "sqid", mariadb.user());
        (*store)->setKeyValue(where, "sqps", mariadb.password());
        (*store)->setKeyValue(where, "sqname", mariadb.database());
        (*store)->setKeyValue(where, "sqorder", "select bh, mc, lsj, jzfs, zjf from goods");
        fetching = std::make_unique<Fetching>();
        fetching->setTestTimeout(30000);
    }

    void cleanupTestCase()
    {
        fetching.reset();
        store.reset();
    }

    void importTenThousandNew()
    {
        QBENCHMARK_ONCE {
            importOnce();
        }
        QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 10000);
    }

    void importTenThousandKnown()
    {
        QBENCHMARK {
            importOnce();
        }
    }

private:
    void importOnce()
    {
        QSignalSpy done(fetching.get(), &Fetching::syncData);
        fetching->startFetch(1);
        QVERIFY(done.wait(60000));
    }

    MariaDbFixture mariadb;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<Fetching> fetching;
};

QTEST_GUILESS_MAIN(BenchFetching)
#include "bench_fetching.moc"
