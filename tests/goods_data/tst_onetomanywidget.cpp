/*
 * Tests the price groups page and its product tiles, with a fresh temporary store for every test
 * function and every data row. Each test seeds groups with insertPriceGroup and products with
 * addProducts or raw SQL on table "pr", opens the page and picks a group button. It then drives
 * named buttons and dialogs, answers message boxes, and checks store counts, toasts and tiles.
 * Several tests change the groups with replacePriceGroups while an editor or selection is still
 * open, to check that sync changes are respected. cleanup deletes the page and any product pickers
 * before dropping the store.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "addpricegroup.h"
#include "catalogue.h"
#include "dialogprobe.h"
#include "fontsetup.h"
#include "mytablewidget.h"
#include "onetomanywidget.h"
#include "pricegroups.h"
#include "productitem.h"
#include "productlist.h"
#include "screenshot.h"
#include "selectproduct.h"
#include "sqlite.h"
#include "tempstore.h"

// The price groups page and its tiles against a real store.
class TstOneToManyWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    // Runs before every test function and data row, so each one starts with its own empty store;
    // cleanup resets it afterwards.
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup();

    void emptyStore();
    void groupViewLoadsInSteps();
    void scrollMakesMoreTiles();
    void scrollSteps_data();
    void scrollSteps();
    void search_data();
    void search();
    void selectAllThenRemove();
    void deleteGroupFromPage();
    void clearAllGroups();
    void addGroupThroughDialog();
    void tileClicks();
    void addTileAndBadge();
    void groupEditDuringSync_data();
    void groupEditDuringSync();
    void fieldEmptiedUnderneathIsAsked();
    void batchAddChecksEachProduct();
    void removeSelectedAfterSync_data();
    void removeSelectedAfterSync();
    void screenshot();

private:
    // `count` products; product i has price i and belongs to the group with
    // the given id (none for 0).
    void addProducts(int count, int groupId, const QString &prefix = "p")
    {
        // Builds rows for one insert call: with prefix "p" and i = 7 the row is code "p007", name
        // "商品7", price 7.0, unit "个". A group id of 0 becomes a null integer, so the product
        // belongs to no group.
        QList<QVariantList> rows;
        for (int i = 0; i < count; ++i)
            rows << QVariantList{QString("%1%2").arg(prefix).arg(i, 3, 10, QChar('0')),
                                 QString("商品%1").arg(i), double(i), "个",
                                 groupId ? QVariant(groupId) : QVariant(QVariant::Int)};
        store->get()->insertSqlValues("bh,mc,lsj,dw,groupId", rows, "pr");
    }
    // Group "水果" (G1), 5 per piece, default label; not yet stored.
    static PriceGroup fruitGroup()
    {
        // Only a value: tests store it with insertPriceGroup and reuse it as the starting point of
        // the copy they hand to replacePriceGroups.
        PriceGroup fruit;
        fruit.name = QStringLiteral("水果");
        fruit.code = "G1";
        fruit.price = 5;
        fruit.type = QStringLiteral("计件");
        fruit.unit = QStringLiteral("个");
        fruit.label_id = -1;
        fruit.label_name = QStringLiteral("默认");
        return fruit;
    }
    int group(const QString &name)
    {
        // Sets only name, code and price, so several groups can share the code "G"; the returned
        // id is what addProducts and groupedCount take as groupId.
        PriceGroup g;
        g.name = name;
        g.code = "G";
        g.price = 5;
        return insertPriceGroup(g);
    }
    OneToManyWidget *open()
    {
        // Held in a QPointer so cleanup deletes it only if it still exists; only the latest page
        // opened is kept.
        page = new OneToManyWidget;
        return page;
    }
    void choose(int buttonId)
    {
        // Button ids as the tests use them: 0 is "全部价格组", 1 the first group inserted, 2 the
        // second.
        auto *buttons = page->findChild<QButtonGroup *>();
        buttons->button(buttonId)->click();
    }
    MyTableWidget *grid() { return page->findChild<MyTableWidget *>("widget_product_list"); }
    QPushButton *button(const char *name) { return page->findChild<QPushButton *>(name); }
    // Counts products whose groupId equals id, so a product that is deleted or moved no longer
    // counts.
    int groupedCount(int id) { return store->get()->countSqlValue("pr", "*", "groupId = ?", {id}); }

    std::unique_ptr<TempStore> store;
    QPointer<OneToManyWidget> page;
};

void TstOneToManyWidget::cleanup()
{
    // Deleting through data() is harmless when the QPointer is already null.
    delete page.data();
    // Product pickers opened by the batch-add button show up among the top-level widgets, so they
    // are found there and deleted here, and none carries over into the next test.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<SelectProduct *>(top))
            delete top;
    store.reset();
}

void TstOneToManyWidget::emptyStore()
{
    open();
    // With no groups the row holds two push buttons: the checked "全部价格组" first and one with empty
    // text last.
    const QList<QPushButton *> row = page->findChild<QWidget *>("widget_group_list")->findChildren<QPushButton *>();
    QCOMPARE(row.size(), 2);
    QCOMPARE(row.first()->text(), QString("全部价格组"));
    QVERIFY(row.first()->isChecked());
    QVERIFY(row.last()->text().isEmpty());
    QCOMPARE(grid()->count(), 0);
    QVERIFY(button("pushButton_edit_group")->isHidden());
    QVERIFY(button("pushButton_remove_group")->isHidden());
    QVERIFY(button("pushButton_add_batch")->isHidden());
    QCOMPARE(page->findChild<QLabel *>("label_title")->text(), QString("一价多品"));
    // Below 1280 pixels the back button moves to the second tool row.
    const bool wide = QGuiApplication::screens().first()->availableGeometry().width() > 1279;
    QCOMPARE(button("pushButton_back")->isHidden(), !wide);
    QCOMPARE(page->findChild<QWidget *>("widget_tool_2")->isHidden(), wide);
}

void TstOneToManyWidget::groupViewLoadsInSteps()
{
    const int id = group("水果");
    addProducts(45, id);
    addProducts(3, 0, "free");
    open();
    // The first load step is 20 tiles, even though 48 products exist.
    QCOMPARE(grid()->count(), 20);   // all groups: no add tile
    choose(1);
    // Inside a group, tile 0 is the add tile with an empty code, then 20 products; the other 25 of
    // 45 wait as pending.
    QCOMPARE(grid()->count(), 21);   // the add tile and the first 20 products
    QCOMPARE(page->rows(), 8);
    QCOMPARE(page->pendingCount(), 25);
    QVERIFY(!qobject_cast<ProductItem *>(grid()->widgetAt(0))->data().bh.size());
    QVERIFY(!button("pushButton_edit_group")->isHidden());
    QVERIFY(!button("pushButton_add_batch")->isHidden());
}

void TstOneToManyWidget::scrollMakesMoreTiles()
{
    const int id = group("水果");
    addProducts(45, id);
    open();
    choose(1);
    auto *bar = page->findChild<QScrollArea *>("scroll_product")->verticalScrollBar();
    // Waits until layout gives the scroll bar a range; scrolling to its end then loads every
    // pending product, giving 1 add tile + 45 = 46.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCOMPARE(page->pendingCount(), 0);
    QCOMPARE(grid()->count(), 46);
}

void TstOneToManyWidget::scrollSteps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stepsSoFar");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("steps");
    // Each row runs 25 pending products at 20 per step, so at most two steps empty them: 20, then
    // 5. At the top nothing loads, at 200 of 800 one step does, and at the bottom both do.
    QTest::newRow("top of the list") << 0 << 800 << 8 << 1 << 25 << 0;
    QTest::newRow("next multiple reached") << 200 << 800 << 8 << 1 << 25 << 1;
    QTest::newRow("far down: until nothing pending") << 800 << 800 << 8 << 1 << 25 << 2;
    // A scroll range of 5, under the 8 rows, loads everything pending even at the top.
    QTest::newRow("range smaller than rows ends") << 0 << 5 << 8 << 1 << 25 << 2;
    QTest::newRow("nothing pending") << 800 << 800 << 8 << 1 << 0 << 0;
    QTest::newRow("no rows") << 800 << 800 << 0 << 1 << 25 << 0;
}

void TstOneToManyWidget::scrollSteps()
{
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(int, rows);
    QFETCH(int, stepsSoFar);
    QFETCH(int, pending);
    QFETCH(int, steps);
    // The last argument, 20, is the step size seen in groupViewLoadsInSteps.
    QCOMPARE(stepsForScroll(value, maximum, rows, stepsSoFar, pending, 20), steps);
}

void TstOneToManyWidget::search_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Group 甲 holds a000 to a112 (price equals the number) plus peach at 12; "12" finds a012 and
    // a112 through their names 商品12 and 商品112, and peach through its price.
    QTest::newRow("number matches price in group") << 1 << "12" << QStringList{"a012", "a112", "peach"};
    // Names 商品11, 商品110, 商品111 and 商品112 contain the text; 商品1 does not.
    QTest::newRow("text matches name") << 1 << "商品11" << QStringList{"a011", "a110", "a111", "a112"};
    // c012 also costs 12 and has 012 in its code, yet is not listed, because it belongs to no
    // group.
    QTest::newRow("all groups") << 0 << "012" << QStringList{"a012", "b012", "peach"};   // 012 is the number 12
    // A search text with both quote characters completes and finds nothing.
    QTest::newRow("quote is just text") << 0 << "x\"y'" << QStringList{};
    // Button 2 is group 乙, whose only product is b012.
    QTest::newRow("empty: whole group") << 2 << "" << QStringList{"b012"};
}

void TstOneToManyWidget::search()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    const int a = group("甲");
    const int b = group("乙");
    addProducts(113, a, "a");
    // peach gives group 甲 a price-12 product whose code has no digits, and c012 gives an ungrouped
    // one.
    store->get()->execSqlValues({{"insert into pr(bh,mc,lsj,groupId) values('b012','梨',12,?)", {b}},
                                 {"insert into pr(bh,mc,lsj,groupId) values('peach','桃',12,?)", {a}},
                                 {"insert into pr(bh,mc,lsj) values('c012','桃',12)", {}}});
    open();
    choose(button);
    page->findChild<QLineEdit *>("lineEdit_search")->setText(text);
    this->button("pushButton_search")->click();
    QStringList shown;
    // Tiles with an empty code, such as the add tile, are skipped; both lists are sorted because
    // tile order is not checked.
    for (int i = 0; i < grid()->count(); ++i)
        if (auto *tile = qobject_cast<ProductItem *>(grid()->widgetAt(i)); tile && !tile->data().bh.isEmpty())
            shown << tile->data().bh;
    shown.sort();
    codes.sort();
    QCOMPARE(shown, codes);
}

void TstOneToManyWidget::selectAllThenRemove()
{
    const int id = group("水果");
    const int other = group("蔬菜");
    addProducts(45, id);
    addProducts(2, other, "v");
    open();
    choose(1);
    button("pushButton_select_all")->click();
    // Select all also covers the 25 products that have no tile yet; tile 1 is the first product
    // after the add tile.
    QCOMPARE(page->selection().size(), 45);   // also the 25 without a tile
    QVERIFY(qobject_cast<ProductItem *>(grid()->widgetAt(1))->isChecked());
    button("pushButton_remove_selected")->click();
    // The page mask stays visible while the confirmation box is open and is hidden once it is
    // answered.
    QVERIFY(page->findChild<QWidget *>("pageMask")->isVisible());
    QVERIFY(answerMessageBox(true));
    QVERIFY(!page->findChild<QWidget *>("pageMask")->isVisible());
    QCOMPARE(groupedCount(id), 0);
    QCOMPARE(groupedCount(other), 2);
    QCOMPARE(grid()->count(), 1);   // only the add tile

    button("pushButton_clear")->click();
    QVERIFY(page->selection().isEmpty());
}

void TstOneToManyWidget::deleteGroupFromPage()
{
    const int id = group("水果");
    const int other = group("蔬菜");
    addProducts(5, id);
    addProducts(2, other, "v");
    open();
    choose(1);
    button("pushButton_remove_group")->click();
    // Answering no keeps both groups; only the second, confirmed attempt deletes.
    QVERIFY(answerMessageBox(false));
    QCOMPARE(page->groups().size(), 2);
    button("pushButton_remove_group")->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(lastToast(page), QString("成功删除价格组：“水果”"));
    QCOMPARE(page->groups().size(), 1);
    // No product keeps the deleted id, the other group's two are untouched, and the page falls
    // back to button 0.
    QCOMPARE(groupedCount(id), 0);
    QCOMPARE(groupedCount(other), 2);
    QCOMPARE(page->findChild<QButtonGroup *>()->checkedId(), 0);
    QCOMPARE(grid()->count(), 2);   // all groups: the two others
}

// A sync emptied a field the clerk changed: an empty value underneath is a
// change like any other, so the clerk is asked before it is overwritten.
void TstOneToManyWidget::fieldEmptiedUnderneathIsAsked()
{
    // The clerk renames to "水果2" while the sync empties the name; saving asks with the clerk's
    // value in the text, and "no" leaves the synced empty name stored and the editor open.
    const PriceGroup fruit = fruitGroup();
    const int id = insertPriceGroup(fruit);
    open();
    choose(1);
    button("pushButton_edit_group")->click();
    QPointer<AddPriceGroup> editor = page->findChild<AddPriceGroup *>();
    QVERIFY(editor);
    editor->findChild<QLineEdit *>("lineEdit_name")->setText(QStringLiteral("水果2"));

    PriceGroup synced = fruit;
    synced.id = id;
    synced.name.clear();
    QVERIFY(replacePriceGroups({synced}));

    editor->findChild<QPushButton *>("pushButton_save")->click();
    QVERIFY(messageBoxText().contains(QStringLiteral("水果2")));
    QVERIFY(answerMessageBox(false));
    QCOMPARE(loadPriceGroups().first().name, QString());
    QVERIFY(editor);
    editor->findChild<QPushButton *>("pushButton_close")->click();
}

void TstOneToManyWidget::groupEditDuringSync_data()
{
    // Every row syncs price 9 onto the group the editor shows at 5. An untouched price takes the
    // sync's 9; a typed 6 differs from both, so the clerk is asked and "yes" keeps 6. Code X9
    // means the id now names another group, and nothing is written or deleted.
    QTest::addColumn<QString>("syncedCode");    // the code the sync gives id 1
    QTest::addColumn<QString>("typedPrice");    // empty: left as shown
    QTest::addColumn<bool>("remove");           // 删除 instead of 保存
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<double>("storedPrice");
    QTest::newRow("same group: the sync's price kept")
        << "G1" << "" << false << "成功更新价格组：“水果2”" << "水果2" << 9.0;
    QTest::newRow("same group, price both: asked, the clerk's")
        << "G1" << "6" << false << "成功更新价格组：“水果2”" << "水果2" << 6.0;
    QTest::newRow("id now another group: not written")
        << "X9" << "" << false << "价格组已被同步更改，未保存" << "外来" << 9.0;
    QTest::newRow("id now another group: not deleted")
        << "X9" << "" << true << "价格组已被同步更改，未删除" << "外来" << 9.0;
}

// A device sync replaces the groups while the group editor is open: a save
// writes the clerk's change onto the same group as it is now; a group whose
// id went to another group is not written. The page lists the new groups
// once the editor is closed.
void TstOneToManyWidget::groupEditDuringSync()
{
    QFETCH(QString, syncedCode);
    QFETCH(QString, typedPrice);
    QFETCH(bool, remove);
    QFETCH(QString, toast);
    QFETCH(QString, storedName);
    QFETCH(double, storedPrice);
    const PriceGroup fruit = fruitGroup();
    const int id = insertPriceGroup(fruit);
    addProducts(2, id);
    open();
    choose(1);
    button("pushButton_edit_group")->click();
    QPointer<AddPriceGroup> editor = page->findChild<AddPriceGroup *>();
    QVERIFY(editor);
    editor->findChild<QLineEdit *>("lineEdit_name")->setText(QStringLiteral("水果2"));
    if (!typedPrice.isEmpty())
        editor->findChild<QLineEdit *>("lineEdit_price")->setText(typedPrice);

    // The sync's groups: id 1 keeps its code (a new price) or goes to another group.
    PriceGroup synced = fruit;
    synced.id = id;
    synced.code = syncedCode;
    synced.price = 9;
    if (syncedCode != fruit.code)
        synced.name = QStringLiteral("外来");
    QVERIFY(replacePriceGroups({synced}));
    // The page still shows price 5 after the catalogue notice, because it does not reload while
    // the editor is open.
    page->catalogueArrived();
    QCOMPARE(page->groups().first().price, 5.0);   // waits for the editor

    if (remove) {
        editor->findChild<QPushButton *>("pushButton_delete")->click();
        QVERIFY(answerMessageBox(true));
    } else {
        editor->findChild<QPushButton *>("pushButton_save")->click();
        if (!typedPrice.isEmpty()) {
            QVERIFY(messageBoxText().contains("9"));
            QVERIFY(answerMessageBox(true));
        }
    }
    // Successful saves toast on the page; refusals toast on the editor, which stays open and is
    // closed here.
    if (toast.startsWith(QStringLiteral("成功"))) {
        QCOMPARE(lastToast(page), toast);
    } else {
        QVERIFY(editor);
        QCOMPARE(lastToast(editor), toast);
        editor->findChild<QPushButton *>("pushButton_close")->click();
    }
    const QList<PriceGroup> stored = loadPriceGroups();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().code, syncedCode);
    QCOMPARE(stored.first().name, storedName);
    QCOMPARE(stored.first().price, storedPrice);
    // In every row both products keep the group id, whichever group it now names.
    QCOMPARE(groupedCount(id), 2);
    // Closed, the editor leaves the page to list what the sync stored.
    QTRY_COMPARE(page->groups().first().name, storedName);
    QTRY_COMPARE(page->groups().first().price, storedPrice);
}

// Products chosen in the picker that were deleted or put into a group
// meanwhile are not added, and the page says so.
void TstOneToManyWidget::batchAddChecksEachProduct()
{
    const int id = group("水果");
    const int other = group("蔬菜");
    addProducts(3, 0);
    open();
    choose(1);
    button("pushButton_add_batch")->click();
    SelectProduct *picker = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        picker = picker ? picker : qobject_cast<SelectProduct *>(top);
    QVERIFY(picker);
    picker->findChild<QPushButton *>("pushButton_select_all")->click();
    // After the picker selected all three ungrouped products, p001 is deleted and p002 moved to
    // the other group before adding.
    QVERIFY(store->get()->execSqlValues({{"delete from pr where bh = ?", {"p001"}},
                                         {"update pr set groupId = ? where bh = ?", {other, "p002"}}}));
    picker->findChild<QPushButton *>("pushButton_add")->click();
    QVERIFY(answerMessageBox(true));
    // Of the three chosen, only p000 joins the group; the two changed ones are skipped and counted
    // in the toast.
    QCOMPARE(lastToast(page), QString("2个商品未添加：已删除或已属于其他价格组"));
    QCOMPARE(groupedCount(id), 1);
    QCOMPARE(groupedCount(other), 1);
    QCOMPARE(store->get()->selectSqlValue("groupId", "bh = ?", "pr", {"p002"}).value(0).value(0).toInt(), other);
}

void TstOneToManyWidget::removeSelectedAfterSync_data()
{
    QTest::addColumn<bool>("groupReplaced");   // else one product moved to another group
    QTest::newRow("a product moved to another group stays there") << false;
    QTest::newRow("the group's id went to another group") << true;
}

// 移除商品 after a sync changed the groups: only products still in the group
// shown leave it, and only while it is that group.
void TstOneToManyWidget::removeSelectedAfterSync()
{
    QFETCH(bool, groupReplaced);
    const int id = group("水果");
    const int other = group("蔬菜");
    addProducts(2, id);
    open();
    choose(1);
    button("pushButton_select_all")->click();
    if (groupReplaced) {
        // The first group keeps its id but gets another code and name, so the id now means a
        // different group.
        QList<PriceGroup> groups = loadPriceGroups();
        groups[0].code = "X9";
        groups[0].name = QStringLiteral("外来");
        QVERIFY(replacePriceGroups(groups));
    } else {
        // p001 leaves the shown group before removal; p000 still belongs to it.
        QVERIFY(store->get()->execSqlValues({{"update pr set groupId = ? where bh = ?", {other, "p001"}}}));
    }
    button("pushButton_remove_selected")->click();
    QVERIFY(answerMessageBox(true));
    if (groupReplaced) {
        QCOMPARE(lastToast(page), QStringLiteral("价格组已被同步更改，未移除商品"));
        // The removal is refused as a whole, both products keep the id, and the page shows the
        // group's new name.
        QCOMPARE(groupedCount(id), 2);
        QCOMPARE(page->groups().first().name, QStringLiteral("外来"));
    } else {
        // Only p000 is removed from the group; p001 stays in the group it was moved to.
        QCOMPARE(groupedCount(id), 0);
        QCOMPARE(groupedCount(other), 1);
    }
}

void TstOneToManyWidget::clearAllGroups()
{
    addProducts(3, group("甲"));
    addProducts(3, group("乙"), "v");
    open();
    // Pressed in the all-groups view; afterwards no group remains, no product has a groupId, and
    // the grid is empty.
    button("pushButton_clear_group")->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(loadPriceGroups().isEmpty());
    QCOMPARE(store->get()->countSqlValue("pr", "*", "groupId is not NULL"), 0);
    QCOMPARE(grid()->count(), 0);
}

void TstOneToManyWidget::addGroupThroughDialog()
{
    open();
    // Calls the slot directly instead of clicking; the mask covers the page while the dialog is
    // open.
    page->pushButton_add_group_clicked();
    auto *dialog = page->findChild<AddPriceGroup *>();
    QVERIFY(dialog);
    QVERIFY(page->findChild<QWidget *>("pageMask")->isVisible());
    dialog->findChild<QLineEdit *>("lineEdit_code")->setText("G1");
    dialog->findChild<QLineEdit *>("lineEdit_name")->setText("新组");
    dialog->findChild<QLineEdit *>("lineEdit_price")->setText("8.8");
    dialog->findChild<QPushButton *>("pushButton_save")->click();
    QCOMPARE(lastToast(page), QString("成功添加价格组"));
    QVERIFY(!page->findChild<QWidget *>("pageMask")->isVisible());
    QCOMPARE(page->groups().size(), 1);
    // Two buttons: "全部价格组" and the new group.
    QCOMPARE(page->findChild<QButtonGroup *>()->buttons().size(), 2);
}

void TstOneToManyWidget::tileClicks()
{
    GoodsLabelData data;
    data.bh = "53463";
    data.mc = "蓝莓";
    data.lsj = "9.99";
    data.dw = "kg";
    data.tp = ":/image/setting/product_default.png";
    // A detached tile at the page's tile size, with a group name for its badge.
    ProductItem tile(data, "水果组", nullptr);
    tile.resize(218, 254);
    tile.show();
    tile.showProduct();
    // The unit price label joins "￥", lsj, "/" and dw.
    QCOMPARE(tile.findChild<QLabel *>("label_unit_price")->text(), QString("￥9.99/kg"));
    QList<QPair<bool, QString>> clicks;
    connect(&tile, &ProductItem::signal_clicked, this, [&](bool on, QString sku) { clicks << qMakePair(on, sku); });
    QWidget *show = tile.findChild<QWidget *>("widget_show");
    // A left click toggles the tile on and emits true with its code; the checked look is set
    // through the style sheet.
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(clicks, (QList<QPair<bool, QString>>{{true, "53463"}}));
    QVERIFY(show->styleSheet().contains("42, 130, 228"));
    // Right clicks neither toggle nor emit.
    QTest::mouseClick(show, Qt::RightButton);
    QCOMPARE(clicks.size(), 1);
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(clicks.last(), qMakePair(false, QString("53463")));
    QVERIFY(show->styleSheet().isEmpty());
    // setChecked changes state without emitting signal_clicked, so the count stays at 2.
    tile.setChecked(true);
    QCOMPARE(clicks.size(), 2);
}

void TstOneToManyWidget::addTileAndBadge()
{
    // Built without product data, the tile is the add tile.
    ProductItem add(nullptr);
    add.resize(218, 254);
    add.show();
    QSignalSpy added(&add, &ProductItem::signal_add);
    add.findChild<QPushButton *>("pushButton_add")->click();
    // Both the add button and a click inside widget_add emit signal_add, giving two signals.
    QTest::mouseClick(add.findChild<QWidget *>("widget_add"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(added.count(), 2);

    GoodsLabelData data;
    data.bh = "1";
    ProductItem tile(data, "一个很长很长的价格组名字", nullptr);
    tile.resize(218, 254);
    tile.show();
    tile.showProduct();
    auto *badge = tile.findChild<QLabel *>("label_badge");
    QWidget *show = tile.findChild<QWidget *>("widget_show");
    // The badge is 30 pixels wider than its text, sits at the top, and ends at widget_show's right
    // edge.
    QCOMPARE(badge->width(), QFontMetrics(badge->font()).horizontalAdvance(badge->text()) + 30);
    QCOMPARE(badge->x() + badge->width(), show->width());
    QCOMPARE(badge->y(), 0);
}

void TstOneToManyWidget::screenshot()
{
    const int id = group("水果");
    group("蔬菜");
    addProducts(9, id);
    // A product with a very long name, to check that names fit their tiles.
    store->get()->insertSqlValues("bh,mc,lsj,dw,groupId",
                                  {QVariantList{"long1", "新疆阿克苏冰糖心红富士苹果特级大果精品礼盒装", 9.9, "个", id}},
                                  "pr");
    open();
    choose(1);
    QVERIFY(!saveScreenshot(page, "goods_data_onetomanywidget").isEmpty());
    // From the 1024-pixel screens up the page and its tool rows stay within the
    // screen's free area; every name stays within its tile.
    const int room = QGuiApplication::screens().first()->availableGeometry().width();
    // Width limits are checked only on screens with at least 1024 free pixels.
    if (room >= 1024) {
        QVERIFY(page->width() <= room);
        for (const char *row : {"widget_tool", "widget_tool_2"})
            QVERIFY2(page->findChild<QWidget *>(row)->minimumSizeHint().width() <= room, row);
    }
    // Only visible name labels are checked, against their own contents width.
    for (QLabel *name : page->findChildren<QLabel *>("label_name")) {
        if (name->isVisible())
            QVERIFY2(name->fontMetrics().horizontalAdvance(name->text()) <= name->contentsRect().width(),
                     qPrintable(name->text()));
    }
}

// Creates the application the widgets need and runs the private slots; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstOneToManyWidget)
#include "tst_onetomanywidget.moc"
