#include <QTest>
#include <memory>

#include "catalogue.h"
#include "productrows.h"
#include "tempstore.h"

// Run by hand: build/bin/bench_catalogue
class BenchCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        store = std::make_unique<TempStore>();
        QList<QVariantList> rows;
        for (int i = 0; i < 20000; ++i)
            rows << QVariantList{QString::number(100000 + i), QString("商品%1").arg(i), 1.0 + i * 0.01,
                                 QStringLiteral("千克")};
        (*store)->replaceSqlValue("bh,mc,lsj,dw", rows, "pr");
    }

    void cleanupTestCase() { store.reset(); }

    // The candidates of one recognition: ten codes, one lookup each, in the
    // service's order.
    void loadCandidatesTenCodes()
    {
        QList<FLDATA> candidates;
        QBENCHMARK {
            candidates.clear();
            for (int i = 0; i < 10; ++i)
                candidates << loadCandidates("bh = ?", {QString::number(100000 + i * 1999)});
        }
        QCOMPARE(candidates.size(), 10);
    }

    void saveProductListTenThousand()
    {
        QList<GoodsLabelData> products;
        for (int i = 0; i < 10000; ++i) {
            GoodsLabelData data;
            data.bh = QString::number(500000 + i);
            data.mc = QString("苹果%1").arg(i);
            data.lsj = "3.5";
            products << data;
        }
        QBENCHMARK {
            QStringList codes, names;
            saveProductList(products, codes, names);
        }
    }

private:
    std::unique_ptr<TempStore> store;
};

QTEST_GUILESS_MAIN(BenchCatalogue)
#include "bench_catalogue.moc"
