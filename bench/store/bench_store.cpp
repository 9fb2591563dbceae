#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "sqlite.h"

// Run by hand: build/bin/bench_store
class BenchStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        store = std::make_unique<SqLite>();
        for (int i = 0; i < 10000; ++i)
            rows << QVariantList{QString::number(100000 + i), QString("商品%1").arg(i), QStringLiteral("千克"),
                                 1.0 + i * 0.01};
    }

    void cleanupTestCase()
    {
        store.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
    }

    void replaceTenThousandProducts()
    {
        QBENCHMARK {
            store->replaceSqlValue(QStringLiteral("bh,mc,dw,lsj"), rows, QStringLiteral("pr"));
        }
    }

    void readSetting()
    {
        QStringList values;
        QBENCHMARK {
            values = store->selectKeyValues({QStringLiteral("col"), QStringLiteral("sort")}, QStringLiteral("v"),
                                            QStringLiteral("k = 'show_setting'"), QStringLiteral("db"));
        }
        QCOMPARE(values, QStringList({"4", "0"}));
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<SqLite> store;
    QList<QVariantList> rows;
};

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
