// The product picker on a real store: paging by 21 tiles, the search with
// texts that hold a quote or a percent sign, the preselected look, and what
// a pick reports.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "catalogue.h"
#include "commondity.h"
#include "fontsetup.h"
#include "mytablewidget.h"
#include "screenshot.h"
#include "selectcommodity.h"
#include "tempstore.h"

namespace {

// The price of 5.5 and the unit kg are the same for every product, so a tile's text depends only
// on its name. A failed insert is recorded as a test failure, but QVERIFY returns only from this
// helper, so the caller goes on.
void addProduct(const QString &code, const QString &name, const QString &plu = QString())
{
    GoodsLabelData data;
    data.bh = code;
    data.mc = name;
    data.plu = plu;
    data.lsj = QStringLiteral("5.5");
    data.dw = QStringLiteral("kg");
    QVERIFY(insertProduct(data));
}

// The tiles are returned in grid order from the child widget_info. qobject_cast gives null for any
// grid widget that is not a Commondity.
QList<Commondity *> tiles(SelectCommodity *picker)
{
    QList<Commondity *> list;
    auto *grid = picker->findChild<MyTableWidget *>(QStringLiteral("widget_info"));
    for (int i = 0; i < grid->count(); ++i)
        list << qobject_cast<Commondity *>(grid->widgetAt(i));
    return list;
}

// setText does not emit textEdited, so the signal is emitted by hand to run the search as if the
// text were typed.
void typeSearch(SelectCommodity *picker, const QString &text)
{
    auto *edit = picker->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    edit->setText(text);
    emit edit->textEdited(text);
}

} // namespace

class TstSelectCommodity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { FontSetup::install(); }
    // Each test gets an empty TempStore, so products added in one test are never seen by the next.
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup();

    void emptyCatalogue();
    void pagesOf21();
    void search_data();
    void search();
    void preselectedAndPick();
    void screenshot();

private:
    std::unique_ptr<TempStore> store;
    // The picker may delete itself after a pick closes it. The QPointer then becomes null, and
    // deleting null in cleanup does nothing.
    QPointer<SelectCommodity> picker;
};

void TstSelectCommodity::cleanup()
{
    // The picker is deleted while its store still exists, before the store is reset.
    delete picker.data();
    store.reset();
}

void TstSelectCommodity::emptyCatalogue()
{
    // An empty list means no product is preselected.
    picker = new SelectCommodity({});
    QCOMPARE(picker->tileCount(), 0);
    // With nothing in the store, reaching the end of the scroll area adds no tiles.
    picker->scrollValueChanged(0);
    QCOMPARE(picker->tileCount(), 0);
}

void TstSelectCommodity::pagesOf21()
{
    // 50 products in pages of 21 show 21 tiles, then 42, then 50 once the last 8 are loaded.
    for (int i = 0; i < 50; ++i)
        addProduct(QString::number(1000 + i), QStringLiteral("商品%1").arg(i));
    picker = new SelectCommodity({});
    QCOMPARE(picker->tileCount(), 21);
    auto *bar = picker->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->verticalScrollBar();
    // Reaching the scroll bar's maximum loads the next page.
    picker->scrollValueChanged(bar->maximum());
    QCOMPARE(picker->tileCount(), 42);
    picker->scrollValueChanged(bar->maximum());
    QCOMPARE(picker->tileCount(), 50);
    // pendingCount is zero once every product is shown.
    QCOMPARE(picker->pendingCount(), 0);
    // A new search starts again at the first page.
    typeSearch(picker, QStringLiteral("商品"));
    QCOMPARE(picker->tileCount(), 21);
}

void TstSelectCommodity::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Empty text matches all five products. The codes are sorted as strings, so "o'k" comes last.
    QTest::newRow("everything") << "" << QStringList{"1", "2", "3", "4", "o'k"};
    QTest::newRow("name part") << "果" << QStringList{"1", "2"};
    // "APP" finds "apple", so the search ignores ASCII case.
    QTest::newRow("ascii any case") << "APP" << QStringList{"3"};
    // "777" is found through the plu of product 4, not through its code or name.
    QTest::newRow("plu") << "777" << QStringList{"4"};
    QTest::newRow("quote") << "'" << QStringList{"o'k"};
    // "%" finds only "50%果汁" and "_" finds only "a_b", so both are matched as plain characters and
    // not as wildcards.
    QTest::newRow("percent is a character") << "%" << QStringList{"2"};
    QTest::newRow("underscore is a character") << "_" << QStringList{"4"};
    // A text holding quotes and a condition matches no product at all.
    QTest::newRow("statement text") << "x' or '1'='1" << QStringList{};
}

void TstSelectCommodity::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    addProduct("1", "苹果");
    addProduct("2", "50%果汁");
    addProduct("3", "apple");
    addProduct("4", "a_b", "777");
    addProduct("o'k", "奥克");
    picker = new SelectCommodity({});
    typeSearch(picker, text);
    QStringList shown;
    for (Commondity *tile : tiles(picker))
        shown << tile->findChild<QLabel *>(QStringLiteral("label_id"))->text();
    // The order of the tiles is not part of what is checked, so the codes are sorted before
    // comparing.
    shown.sort();
    QCOMPARE(shown, codes);
}

void TstSelectCommodity::preselectedAndPick()
{
    addProduct("1", "苹果");
    addProduct("2", "梨");
    // "none" is not in the store. Only the tile for "2" is marked, and both products are shown.
    picker = new SelectCommodity({"2", "none"});
    const QList<Commondity *> shown = tiles(picker);
    QCOMPARE(shown.size(), 2);
    QVERIFY(!shown.at(0)->isSelected());
    QVERIFY(shown.at(1)->isSelected());

    // With close-on-select off, a pick is reported but the picker stays open.
    picker->setCloseOnSelect(false);
    QSignalSpy picks(picker.data(), &SelectCommodity::select);
    QSignalSpy closes(picker.data(), &SelectCommodity::closeSig);
    QTest::mouseClick(shown.at(0), Qt::LeftButton);
    // Clicking the same tile twice reports two picks and leaves the tile selected.
    QTest::mouseClick(shown.at(0), Qt::LeftButton);
    QCOMPARE(picks.count(), 2);
    // Argument 0 holds the name, then the price and unit on a second line. Argument 2 holds the
    // code.
    QCOMPARE(picks.first().at(0).toString(), QStringLiteral("苹果\n¥5.5/kg"));
    QCOMPARE(picks.first().at(2).toString(), QStringLiteral("1"));
    QVERIFY(shown.at(0)->isSelected());
    QCOMPARE(closes.count(), 0);

    picker->setCloseOnSelect(true);
    QTest::mouseClick(shown.at(1), Qt::LeftButton);
    QCOMPARE(picks.count(), 3);
    QCOMPARE(closes.count(), 1);
    // The close is deferred, so QTRY waits for the picker's deletion to clear the QPointer.
    QTRY_VERIFY(picker.isNull());
}

void TstSelectCommodity::screenshot()
{
    for (int i = 0; i < 9; ++i)
        addProduct(QString::number(1000 + i), QStringLiteral("商品%1").arg(i));
    // Preselecting 1001 makes the screenshot show the preselected look on one of the nine tiles.
    picker = new SelectCommodity({"1001"});
    QVERIFY(!saveScreenshot(picker, QStringLiteral("selectcommodity")).isEmpty());
}

QTEST_MAIN(TstSelectCommodity)
#include "tst_selectcommodity.moc"
