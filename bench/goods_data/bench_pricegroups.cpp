#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "dialogprobe.h"
#include "pricegroups.h"
#include "selectproduct.h"
#include "sqlite.h"
#include "tempstore.h"

// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/bench_pricegroups
// Target: select-all of 10,000 products into a group in under a second.
class BenchPriceGroups : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        store = std::make_unique<TempStore>();
        group.name = QStringLiteral("水果");
        group.code = QStringLiteral("G");
        group.id = insertPriceGroup(group);
        QList<QVariantList> rows;
        for (int i = 0; i < 10000; ++i)
            rows << QVariantList{QString::number(100000 + i), QString("商品%1").arg(i), 1.0 + i * 0.01};
        (*store)->insertSqlValues("bh,mc,lsj", rows, "pr");
    }

    void cleanup() { store.reset(); }

    // The picker's whole road: open, select all, confirm.
    void pickerSelectAllTenThousand()
    {
        QBENCHMARK_ONCE {
            QPointer<SelectProduct> picker = new SelectProduct(group, nullptr);
            picker->findChild<QPushButton *>("pushButton_select_all")->click();
            picker->findChild<QPushButton *>("pushButton_add")->click();
            answerMessageBox(true);
        }
        QCOMPARE((*store)->countSqlValue("pr", "*", "groupId = ?", {group.id}), 10000);
    }

    // The statement alone: 10,000 codes in one transaction.
    void addProductsTenThousand()
    {
        QStringList codes;
        for (int i = 0; i < 10000; ++i)
            codes << QString::number(100000 + i);
        QBENCHMARK {
            addProductsToGroup(group.id, codes);
        }
        QCOMPARE((*store)->countSqlValue("pr", "*", "groupId = ?", {group.id}), 10000);
    }

private:
    std::unique_ptr<TempStore> store;
    PriceGroup group;
};

QTEST_MAIN(BenchPriceGroups)
#include "bench_pricegroups.moc"
