#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "dialogprobe.h"
#include "fontsetup.h"
#include "mytablewidget.h"
#include "pricegroups.h"
#include "screenshot.h"
#include "selectproduct.h"
#include "selectproductitem.h"
#include "sqlite.h"
#include "tempstore.h"

// The product picker of a price group against a real store.
class TstSelectProduct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void listsOnlyUngrouped();
    void addNothingRefused();
    void selectAllAddsProductsWithoutRows();
    void untickOneLeavesItOut();
    void addIsOneTransaction();
    void search_data();
    void search();
    void backWritesNothing();
    void itemRow();

private:
    SelectProduct *open()
    {
        picker = new SelectProduct(group, nullptr);
        return picker;
    }
    MyTableWidget *grid() { return picker->findChild<MyTableWidget *>("widget_product_list"); }
    QPushButton *button(const char *name) { return picker->findChild<QPushButton *>(name); }
    int inGroup() { return store->get()->countSqlValue("pr", "*", "groupId = ?", {group.id}); }

    std::unique_ptr<TempStore> store;
    QPointer<SelectProduct> picker;
    PriceGroup group;
};

void TstSelectProduct::init()
{
    store = std::make_unique<TempStore>();
    group.name = "水果";
    group.code = "G";
    group.price = 3;
    group.id = insertPriceGroup(group);
    PriceGroup other = group;
    other.name = "其他";
    const int otherId = insertPriceGroup(other);
    QList<QVariantList> rows;
    for (int i = 0; i < 100; ++i)
        rows << QVariantList{QString("p%1").arg(i, 3, 10, QChar('0')), QString("商品%1").arg(i), double(i),
                             QVariant(QVariant::Int)};
    rows << QVariantList{"taken", "已分组", 5.0, otherId};
    store->get()->insertSqlValues("bh,mc,lsj,groupId", rows, "pr");
}

void TstSelectProduct::cleanup()
{
    delete picker.data();
    store.reset();
}

void TstSelectProduct::listsOnlyUngrouped()
{
    open();
    QCOMPARE(picker->findChild<QLabel *>("label_title")->text(), QString("新增商品（水果）"));
    QCOMPARE(grid()->columnCount(), 2);
    QCOMPARE(grid()->count() + picker->pendingCount(), 100);
    QVERIFY(grid()->count() >= 20);
    for (int i = 0; i < grid()->count(); ++i)
        QVERIFY(qobject_cast<SelectProductItem *>(grid()->widgetAt(i))->data().bh != "taken");
}

void TstSelectProduct::addNothingRefused()
{
    open();
    QSignalSpy added(picker.data(), &SelectProduct::signal_add);
    button("pushButton_add")->click();
    QCOMPARE(lastToast(picker), QString("请选择商品"));
    QCOMPARE(added.count(), 0);
    QCOMPARE(inGroup(), 0);
}

void TstSelectProduct::selectAllAddsProductsWithoutRows()
{
    open();
    QVERIFY(picker->pendingCount() > 0);
    QSignalSpy added(picker.data(), &SelectProduct::signal_add);
    button("pushButton_select_all")->click();
    QCOMPARE(picker->selection().size(), 100);
    QCOMPARE(picker->selection().removeDuplicates(), 0);
    // Rows made after select-all stay ticked when they are shown.
    picker->showMoreProducts(-1);
    QCoreApplication::processEvents();
    QCOMPARE(picker->selection().size(), 100);
    button("pushButton_add")->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(added.count(), 1);
    QCOMPARE(inGroup(), 100);
    QTRY_VERIFY(picker.isNull());
}

void TstSelectProduct::untickOneLeavesItOut()
{
    open();
    button("pushButton_select_all")->click();
    auto *item = qobject_cast<SelectProductItem *>(grid()->widgetAt(3));
    item->setChecked(false);
    const QString left = item->data().bh;
    button("pushButton_add")->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(inGroup(), 99);
    QCOMPARE(store->get()->countSqlValue("pr", "*", "bh = ? and groupId is NULL", {left}), 1);
}

void TstSelectProduct::addIsOneTransaction()
{
    QVERIFY(store->get()->execSqlValues({{"create trigger stopOne before update on pr when new.bh = 'p050' begin "
                                          "select raise(abort, 'refused'); end", {}}}));
    open();
    QSignalSpy added(picker.data(), &SelectProduct::signal_add);
    button("pushButton_select_all")->click();
    button("pushButton_add")->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(inGroup(), 0);   // one refused row: nothing written
    QCOMPARE(added.count(), 0);
    QCOMPARE(lastToast(picker), QString("添加失败"));
    QVERIFY(!picker.isNull());
}

void TstSelectProduct::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // 19 codes and names hold a 5; the peach matches by its price alone.
    QTest::newRow("number also matches the price") << "5" << 20;
    QTest::newRow("text matches name only") << "商品9" << 11;
    QTest::newRow("grouped product never offered") << "已分组" << 0;
    QTest::newRow("empty: all ungrouped") << "" << 103;
    // "%" and "_" typed in the box are plain characters, not wildcards.
    QTest::newRow("percent and underscore literal") << "100%_off" << 1;
    QTest::newRow("underscore alone") << "_" << 1;
    QTest::newRow("percent alone") << "%" << 1;
    QTest::newRow("backslash literal") << "a\\b" << 0;
}

void TstSelectProduct::search()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QVERIFY(store->get()->execSqlValues({{"insert into pr(bh,mc,lsj) values('peach','桃',5)", {}},
                                          {"insert into pr(bh,mc,lsj) values('sale','100%_off',1)", {}},
                                          {"insert into pr(bh,mc,lsj) values('kg','100 kg off',1)", {}}}));
    open();
    picker->findChild<QLineEdit *>("lineEdit_search")->setText(text);
    button("pushButton_search")->click();
    QCOMPARE(grid()->count() + picker->pendingCount(), count);
}

void TstSelectProduct::backWritesNothing()
{
    open();
    QSignalSpy added(picker.data(), &SelectProduct::signal_add);
    qobject_cast<SelectProductItem *>(grid()->widgetAt(0))->setChecked(true);
    QCOMPARE(picker->selection().size(), 1);
    button("pushButton_back")->click();
    QTRY_VERIFY(picker.isNull());
    QCOMPARE(added.count(), 0);
    QCOMPARE(inGroup(), 0);
}

void TstSelectProduct::itemRow()
{
    GoodsLabelData data;
    data.bh = "123";
    data.mc = "杨桃";
    data.lsj = "10";
    data.tp = ":/image/setting/product_default.png";
    SelectProductItem sample(data, nullptr);
    QCOMPARE(sample.findChild<QLabel *>("label_name")->text(), QString("名称：杨桃"));   // form sample before showing
    QVERIFY(!sample.findChild<QCheckBox *>("checkBox")->isChecked());
    sample.show();
    QCOMPARE(sample.findChild<QLabel *>("label_icon")->text(), QString("无图片"));
    QCOMPARE(sample.findChild<QLabel *>("label_price")->text(), QString("10元"));
    QCOMPARE(sample.findChild<QLabel *>("label_sku")->text(), QString("123"));

    open();
    QVERIFY(!saveScreenshot(picker, "goods_data_selectproduct").isEmpty());
}

QTEST_MAIN(TstSelectProduct)
#include "tst_selectproduct.moc"
