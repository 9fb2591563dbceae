// The product page of the settings window on a fresh store: the lazily
// filled grid, the search with bound values, add/edit/delete/clear and what
// their toasts say, the switches, and the category list (select, code
// change, refused and allowed deletes).

#include <QApplication>
#include <QButtonGroup>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>
#include <memory>

#include "addpricegroup.h"
#include "catalogue.h"
#include "catalogueservice.h"
#include "classeslabel.h"
#include "classesnew.h"
#include "dialogprobe.h"
#include "goodslabel.h"
#include "goodsnew.h"
#include "loopbackhttpserver.h"
#include "mytablewidget.h"
#include "onetomanywidget.h"
#include "pricegroups.h"
#include "refusedwrites.h"
#include "screenshot.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "syncdata.h"
#include "synclistener.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"

namespace {

// Looks a descendant up by object name through findChild, which searches recursively. The result
// is null when no child of type T has that name, and most callers here dereference it at once, so
// a widget renamed in the form ends the test with a crash rather than a failed check.
template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// Builds the product record each test inserts. The one code fills both bh and plu, the name goes
// to mc, lsj is the text "1.5", and lbbh takes the category code, which stays empty when none is
// given. Tests copy the result and change single fields to aim at one column, such as zjf and plu
// in search and lsj in addAndEditTellOutcome.
GoodsLabelData product(const QString &code, const QString &name, const QString &category = QString())
{
    GoodsLabelData data;
    data.bh = code;
    data.plu = code;
    data.mc = name;
    data.zjf = QStringLiteral("x");
    data.lsj = QStringLiteral("1.5");
    data.lbbh = category;
    data.dw = QStringLiteral("kg");
    data.jzfs = QStringLiteral("称重");
    return data;
}

// The page's product grid. Index 0 holds the add tile and products follow from index 1, which is
// why clearAll expects a count of 1 once every product is gone.
MyTableWidget *grid(QWidget *w)
{
    return child<MyTableWidget>(w, QStringLiteral("widget_tablew"));
}

// Codes of the product tiles in grid order (the add tile left out).
QStringList tileCodes(QWidget *w)
{
    QStringList codes;
    // Starts at 1 to pass over the add tile, and the qobject_cast drops any widget at an index
    // that is not a GoodsLabel. Only tiles already loaded are counted, so a caller that needs
    // every product scrolls first, as lazyGridRows does.
    for (int i = 1; i < grid(w)->count(); ++i) {
        if (auto *tile = qobject_cast<GoodsLabel *>(grid(w)->widgetAt(i)))
            codes << tile->data()->bh;
    }
    return codes;
}

// Loads every pending tile by scrolling to the end, step by step.
void scrollToEnd(QWidget *w)
{
    // Each step moves the bar by one page, and setValue emits valueChanged for the page to load
    // the next tiles. The maximum is read again on every pass, and the loop stops after 100 steps
    // at most, so it ends even if the bar never reaches its maximum.
    QScrollBar *bar = child<QScrollArea>(w, QStringLiteral("scrollArea_goods"))->verticalScrollBar();
    for (int guard = 0; guard < 100 && bar->value() < bar->maximum(); ++guard)
        bar->setValue(qMin(bar->maximum(), bar->value() + bar->pageStep()));
}

// Returns the non-empty bh values of table pr, optionally filtered by a where clause whose ? marks
// take the binds. The result is sorted so comparisons do not depend on row order. For example,
// "lbbh = ?" with binds {"K9"} lists the codes of category K9's products.
QStringList storedCodes(SqLite *db, const QString &where = QString(), const QVariantList &binds = {})
{
    QStringList codes;
    for (const auto &row : db->selectSqlValue(QStringLiteral("bh"), where, QStringLiteral("pr"), binds)) {
        if (!row.value(0).toString().isEmpty())
            codes << row.value(0).toString();
    }
    codes.sort();
    return codes;
}

QString systemValue(SqLite *db, const QString &key)
{
    // Reads column v of the row of table db whose k is 'system_set', then passes that text and the
    // key to SqLite::getValue. With no such row, each QList::value call returns a default entry,
    // so getValue gets an empty string rather than an out-of-range access.
    return SqLite::getValue(
        db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
            .value(0)
            .value(0)
            .toString(),
        key);
}

} // namespace

// QTest runs each private slot as a test function, wrapping init and cleanup around each one and
// around each data row of the data-driven ones.
class TstSettingWidgetProducts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lazyGridRows();
    void smallScrollRangeLoadsRest();
    void search();
    void addAndEditTellOutcome();
    void editorStaysOpenUntilStored();
    void deleteOnlyTheTilesProduct();
    void clearAll();
    void switches();
    void refusedSwitchKeepsStored_data();
    void refusedSwitchKeepsStored();
    void categorySelectAndCodeChange();
    void categoryDelete();
    void categoryKeptWhenCountUnreadable();
    void categoryOfSharedNameKept();
    void newProductTileShowsPicture();
    void categoryEditorStaysOpenUntilStored();
    void arrivingProductsWaitForEditor_data();
    void arrivingProductsWaitForEditor();
    void firstShowingListsCounted();
    void editDuringScaleTransfer_data();
    void editDuringScaleTransfer();
    void groupsPageDuringDeviceSync();
    void screenshot();

private:
    SettingWidget *makeWindow();
    // Owned here for one test at a time and reset in cleanup, after the window is gone.
    std::unique_ptr<TempStore> store;
    // Guarded pointer, so it turns null if the window is destroyed by other means. cleanup's
    // delete then gets nullptr, which does nothing. openSettingsWindow also fills it through its
    // reference parameter.
    QPointer<SettingWidget> window;
};

void TstSettingWidgetProducts::init()
{
    // Every test function and every data row starts from a new, empty TempStore. Tests insert
    // their rows before they build the window.
    store = std::make_unique<TempStore>();
}

void TstSettingWidgetProducts::cleanup()
{
    // A failing check can leave a message box open. Answering each with false until none is left
    // keeps a modal box from blocking the next test. The window is deleted before the store is
    // reset, so it never outlives the store it was handed through the hub.
    while (answerMessageBox(false)) {
    }
    delete window.data();
    store.reset();
}

SettingWidget *TstSettingWidgetProducts::makeWindow()
{
    // The window goes into the member before the wait, so cleanup deletes it even when the wait
    // below times out and nullptr is returned.
    window = new SettingWidget;
    // A fixed size keeps tiles per row and content heights the same on any screen. lazyGridRows
    // and screenshot measure against it.
    window->setFixedSize(1280, 800);
    // Registers the window as the hub's settings page before waiting for its page to report ready.
    store->hub()->settings = window.data();
    // Waits at most 5 seconds. On timeout the caller's QVERIFY(w) fails the test.
    if (!QTest::qWaitFor([this] { return window->isPageReady(); }, 5000))
        return nullptr;
    window->show();
    // Switches the window to the product page, which every test here works on.
    child<QAbstractButton>(window, QStringLiteral("pushButton_commodity"))->click();
    return window;
}

void TstSettingWidgetProducts::lazyGridRows()
{
    // arg with field width 2 and a '0' fill gives the codes P00 to P22, so their text order
    // matches the order of insertion.
    for (int i = 0; i < 23; ++i)
        QVERIFY(insertProduct(product(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("商品%1").arg(i))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // After pressing all, only a first batch of tiles exists: at least the add tile and one
    // product, but fewer than the 24 that a full load gives.
    w->on_pushButton_all_clicked();
    QVERIFY(grid(w)->count() >= 2);
    QVERIFY(grid(w)->count() < 24);   // not all at once
    // (23 + 4) / 4 = 6 rows for the add tile and the products.
    // The content is as tall as (23 + 4) / 4 = 6 rows of tiles from the start.
    auto rows = [w] {
        // Content height divided by one tile's height plus 10, rounded to rows. QTRY_COMPARE polls
        // because heights settle only after layout events run.
        return qRound(double(child(w, QStringLiteral("scrollAreaWidgetContents"))->height())
                      / (grid(w)->widgetAt(0)->height() + 10));
    };
    QTRY_COMPARE(rows(), 6);
    // The page's counter shows the full total of 23, not the number of tiles loaded so far.
    bool totalShown = false;
    for (QLabel *label : child(w, QStringLiteral("widget_page"))->findChildren<QLabel *>())
        totalShown = totalShown || label->text().contains(QStringLiteral("23"));
    QVERIFY(totalShown);

    // Scrolling to the end loads the rest: 24 is the add tile plus all 23 products. Equal sizes
    // before and after removeDuplicates show that no batch added a product twice.
    scrollToEnd(w);
    QCOMPARE(grid(w)->count(), 24);
    QStringList codes = tileCodes(w);
    QCOMPARE(codes.size(), 23);
    codes.removeDuplicates();
    QCOMPARE(codes.size(), 23);
}

void TstSettingWidgetProducts::smallScrollRangeLoadsRest()
{
    // Forty products with the codes 1000 to 1039, more than a first batch holds.
    for (int i = 0; i < 40; ++i)
        QVERIFY(insertProduct(product(QString::number(1000 + i), QStringLiteral("n%1").arg(i))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->on_pushButton_all_clicked();
    // A scroll range smaller than the row count: the step is 0, the rest comes at once.
    QScrollBar *bar = child<QScrollArea>(w, QStringLiteral("scrollArea_goods"))->verticalScrollBar();
    // The blocker keeps setRange from signalling the page, so the direct call below is the only
    // request to load. It lasts to the end of the test.
    const QSignalBlocker block(bar);
    bar->setRange(0, 3);
    // Asks for value 1 of the range 0 to 3. The expected 41 is the add tile plus all 40 products,
    // loaded in one go.
    w->goodsScrolledSlot(1);
    QCOMPARE(grid(w)->count(), 41);
}

void TstSettingWidgetProducts::search()
{
    // Each name carries something a search could treat as more than text: a quote in A2, a percent
    // sign in A4 and an underscore in A5. A4 also gets the zjf QZ, and A5 a plu that differs from
    // its code.
    GoodsLabelData a1 = product(QStringLiteral("A1"), QStringLiteral("crab"));
    GoodsLabelData a2 = product(QStringLiteral("A2"), QStringLiteral("O'Neil pear"));
    GoodsLabelData a3 = product(QStringLiteral("A3"), QStringLiteral("Abalone"));
    GoodsLabelData a4 = product(QStringLiteral("A4"), QStringLiteral("100% juice"));
    a4.zjf = QStringLiteral("QZ");
    GoodsLabelData a5 = product(QStringLiteral("A5"), QStringLiteral("snake_fruit"));
    a5.plu = QStringLiteral("PLU9");
    for (const GoodsLabelData &p : {a1, a2, a3, a4, a5})
        QVERIFY(insertProduct(p));
    SettingWidget *w = makeWindow();
    QVERIFY(w);

    // One window for every case: search text, the codes listed.
    const QList<QPair<QString, QStringList>> cases{
        {QStringLiteral("AB"), {"A1", "A3"}},                     // name, any case
        {QStringLiteral("O'N"), {"A2"}},                          // single quote
        {QStringLiteral("%"), {"A4"}},                            // percent is literal
        {QStringLiteral("_"), {"A5"}},                            // underscore is literal
        {QStringLiteral("A3"), {"A3"}},                           // code
        {QStringLiteral("PLU9"), {"A5"}},                         // plu
        {QStringLiteral("qz"), {"A4"}},                           // mnemonic
        {QStringLiteral("' or 1=1 --"), {}},                      // text, not SQL
        {QString(), {"A1", "A2", "A3", "A4", "A5"}},              // empty lists all
    };
    auto *find = child<QLineEdit>(w, QStringLiteral("lineEdit_find"));
    // Setting the text alone runs the search. tileCodes is read right away with no wait, so the
    // grid must change before setText returns. Example: "AB" matches "crab" and "Abalone", so the
    // match ignores case and may start anywhere in the name.
    for (const auto &c : cases) {
        find->setText(c.first);
        QStringList shown = tileCodes(w);
        shown.sort();
        // Sorted because only the set of codes is checked. On failure, the message shows the
        // search text and the codes found.
        QVERIFY2(shown == c.second, qPrintable(c.first + QStringLiteral(" -> ") + shown.join(QLatin1Char(','))));
        // A search keeps the all button checked rather than moving the page to a category.
        QVERIFY(child<QPushButton>(w, QStringLiteral("pushButton_all"))->isChecked());
    }
}

void TstSettingWidgetProducts::addAndEditTellOutcome()
{
    QVERIFY(insertProduct(product(QStringLiteral("B1"), QStringLiteral("apple"))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // The search narrows the grid to B1 first, to see what adding does to a filtered list.
    child<QLineEdit>(w, QStringLiteral("lineEdit_find"))->setText(QStringLiteral("apple"));
    QCOMPARE(tileCodes(w), QStringList{"B1"});

    GoodsLabelData added = product(QStringLiteral("B2"), QStringLiteral("melon"));
    // Toasts are cleared before each action, so lastToast reports that action alone.
    clearToasts(w);
    // Called directly with the record an editor would hand over. Afterwards the store holds B1 and
    // B2.
    w->addGoodsSlot(added);
    QCOMPARE(lastToast(w), QStringLiteral("成功"));
    QCOMPARE(storedCodes(store->get()), (QStringList{"B1", "B2"}));
    // All products are listed although the box still holds the search.
    QCOMPARE(child<QLineEdit>(w, QStringLiteral("lineEdit_find"))->text(), QStringLiteral("apple"));
    QCOMPARE(tileCodes(w).size(), 2);

    // A code that exists already: nothing is written and the toast says so.
    GoodsLabelData twin = product(QStringLiteral("B2"), QStringLiteral("other"));
    clearToasts(w);
    // Same code as the B2 just added, so the add is refused and the stored codes stay as they
    // were.
    w->addGoodsSlot(twin);
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));

    GoodsLabelData edited = product(QStringLiteral("B2"), QStringLiteral("melon 2"));
    clearToasts(w);
    // The update is keyed by the existing code B2. The new mc is then read back from the store
    // through a bound query.
    w->updateGoodsSlot(QStringLiteral("B2"), edited);
    QCOMPARE(lastToast(w), QStringLiteral("成功"));
    QCOMPARE(store->get()
                 ->selectSqlValue(QStringLiteral("mc"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {"B2"})
                 .value(0)
                 .value(0)
                 .toString(),
             QStringLiteral("melon 2"));
    // A price that is no number is refused, not reported as saved.
    edited.lsj = QStringLiteral("abc");
    clearToasts(w);
    w->updateGoodsSlot(QStringLiteral("B2"), edited);
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));
}

// The page's product editor, opened by the add tile and a product tile:
// what the store does not take leaves the editor open as typed and the tile
// as stored.
void TstSettingWidgetProducts::editorStaysOpenUntilStored()
{
    QVERIFY(insertProduct(product(QStringLiteral("B1"), QStringLiteral("apple"))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // Same lookup as the file-level tileOf, which is declared further down and so is not yet
    // visible at this point.
    auto tileOf = [w](const QString &code) -> GoodsLabel * {
        for (int i = 1; i < grid(w)->count(); ++i) {
            auto *tile = qobject_cast<GoodsLabel *>(grid(w)->widgetAt(i));
            if (tile && tile->data()->bh == code)
                return tile;
        }
        return nullptr;
    };
    auto text = [](QWidget *editor, const char *name) {
        return editor->findChild<QLineEdit *>(QLatin1String(name));
    };
    // Clicks the editor's OK button with the mouse, so the editor's own checks run before anything
    // reaches the page.
    auto save = [](QWidget *editor) {
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    };
    // Reads mc straight from the store, to tell what was stored apart from what a tile or editor
    // shows.
    auto storedName = [this](const QString &code) {
        return store->get()
            ->selectSqlValue(QStringLiteral("mc"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
            .value(0)
            .value(0)
            .toString();
    };

    w->on_pushButton_all_clicked();
    // Adding with a price that is no number.
    QVERIFY(qobject_cast<GoodsLabel *>(grid(w)->widgetAt(0)));
    // Index 0 is the add tile. Clicking it opens an empty GoodsNew editor as a child of the
    // window.
    QTest::mouseClick(grid(w)->widgetAt(0), Qt::LeftButton);
    QPointer<GoodsNew> editor = w->findChild<GoodsNew *>();
    QVERIFY(editor && editor->isVisible());
    text(editor, "lineEdit_number")->setText(QStringLiteral("B9"));
    text(editor, "lineEdit_name")->setText(QStringLiteral("melon"));
    // A unit price with a non-digit suffix is refused by the editor itself. The toast lands on the
    // editor rather than the window, all three fields keep what was typed, and the store still
    // holds only B1.
    text(editor, "lineEdit_unitprice")->setText(QStringLiteral("5元"));
    save(editor);
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(lastToast(editor), QStringLiteral("单价必须是数字！"));
    QCOMPARE(text(editor, "lineEdit_number")->text(), QStringLiteral("B9"));
    QCOMPARE(text(editor, "lineEdit_name")->text(), QStringLiteral("melon"));
    QCOMPARE(text(editor, "lineEdit_unitprice")->text(), QStringLiteral("5元"));
    QCOMPARE(storedCodes(store->get()), QStringList{"B1"});
    text(editor, "lineEdit_unitprice")->setText(QStringLiteral("5"));
    save(editor);
    // Polled because the editor may be destroyed only after pending events run. The QPointer turns
    // null at that point.
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(storedCodes(store->get()), (QStringList{"B1", "B9"}));

    // Editing while the store refuses every change.
    QVERIFY(store->get()->execSqlValues(
        {{"create trigger stopUpdate before update on pr begin select raise(abort, 'refused'); end", {}}}));
    // The trigger created just above aborts every update of pr while inserts still pass. This edit
    // therefore reaches the store and is refused there, not by the editor's checks.
    QVERIFY(tileOf(QStringLiteral("B1")));
    QTest::mouseClick(tileOf(QStringLiteral("B1")), Qt::LeftButton);
    editor = w->findChild<GoodsNew *>();
    QVERIFY(editor && editor->isVisible());
    text(editor, "lineEdit_name")->setText(QStringLiteral("apple 2"));
    clearToasts(w);
    save(editor);
    // Refused: the editor stays open with the typed name, the window shows the failure toast, and
    // both the tile and the stored row keep "apple".
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));
    QCOMPARE(text(editor, "lineEdit_name")->text(), QStringLiteral("apple 2"));
    QCOMPARE(tileOf(QStringLiteral("B1"))->data()->mc, QStringLiteral("apple"));
    QCOMPARE(storedName(QStringLiteral("B1")), QStringLiteral("apple"));

    // Once the store takes it, the editor closes and the tile shows it.
    QVERIFY(store->get()->execSqlValues({{"drop trigger stopUpdate", {}}}));
    // With the trigger dropped, the same open editor saves the same text. This time it closes, and
    // the tile shows the stored name.
    save(editor);
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(storedName(QStringLiteral("B1")), QStringLiteral("apple 2"));
    QCOMPARE(tileOf(QStringLiteral("B1"))->data()->mc, QStringLiteral("apple 2"));
    // A product added or renamed makes none absent: the service keeps every
    // product's learning (a catalogue not yet imported in full loses nothing).
    QCOMPARE(store->hub()->absentCodeFilters, 0);

    // A code given up is gone from the catalogue: the service forgets it.
    QTest::mouseClick(tileOf(QStringLiteral("B1")), Qt::LeftButton);
    editor = w->findChild<GoodsNew *>();
    QVERIFY(editor && editor->isVisible());
    // Changing B1's code to B7 leaves B1 out of the catalogue. The hub's absentCodeFilters goes
    // from 0 to 1, while adding B9 and renaming B1 earlier left it at 0.
    text(editor, "lineEdit_number")->setText(QStringLiteral("B7"));
    save(editor);
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(storedCodes(store->get()), (QStringList{"B7", "B9"}));
    QCOMPARE(store->hub()->absentCodeFilters, 1);
}

void TstSettingWidgetProducts::deleteOnlyTheTilesProduct()
{
    // "7" and "007" are equal as numbers but differ as text, and "x'y" holds a single quote.
    QVERIFY(insertProduct(product(QStringLiteral("7"), QStringLiteral("seven"))));
    QVERIFY(insertProduct(product(QStringLiteral("007"), QStringLiteral("agent"))));
    QVERIFY(insertProduct(product(QStringLiteral("x'y"), QStringLiteral("quoted"))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->on_pushButton_all_clicked();
    auto tileOf = [w](const QString &code) -> GoodsLabel * {
        for (int i = 1; i < grid(w)->count(); ++i) {
            auto *tile = qobject_cast<GoodsLabel *>(grid(w)->widgetAt(i));
            if (tile && tile->data()->bh == code)
                return tile;
        }
        return nullptr;
    };
    QVERIFY(tileOf(QStringLiteral("007")));
    clearToasts(w);
    // Deleting 007 leaves 7 both in the store and on the grid, so the delete matches the code as
    // text. Two tiles remain.
    w->deleteGoodsSlot(tileOf(QStringLiteral("007")));
    QCOMPARE(lastToast(w), QStringLiteral("成功"));
    QCOMPARE(storedCodes(store->get()), (QStringList{"7", "x'y"}));
    QCOMPARE(tileCodes(w).size(), 2);

    // The code with a quote is deleted too, leaving "7" alone.
    w->deleteGoodsSlot(tileOf(QStringLiteral("x'y")));
    QCOMPARE(storedCodes(store->get()), QStringList{"7"});
}

void TstSettingWidgetProducts::clearAll()
{
    QVERIFY(insertProduct(product(QStringLiteral("C1"), QStringLiteral("a"))));
    // One product and one category, to show that clearing touches only products.
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("fruit"), 1, QString()}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // The first clear is answered no and removes nothing. The second is answered yes.
    w->on_pushButton_clear_clicked();
    QVERIFY(answerMessageBox(false));
    QCOMPARE(storedCodes(store->get()).size(), 1);
    w->on_pushButton_clear_clicked();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(storedCodes(store->get()).size(), 0);
    // Only products go: the grid keeps its add tile alone, and table lb still holds K1.
    QCOMPARE(grid(w)->count(), 1);   // the add tile alone
    QCOMPARE(store->get()->countSqlValue(QStringLiteral("lb"), QStringLiteral("bh"), QString()), 1);
}

void TstSettingWidgetProducts::switches()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *zero = child<QPushButton>(w, QStringLiteral("pushButton_price_0"));
    auto *tip = child<QPushButton>(w, QStringLiteral("pushButton_price_0_tip"));
    // Defaults of a fresh store: pictures and zero-price change are on, and every switch in the
    // list below is off. QVERIFY2 names the button that fails.
    QVERIFY(child<QPushButton>(w, QStringLiteral("pushButton_show_photo"))->isChecked());
    QVERIFY(zero->isChecked());
    for (const char *off : {"pushButton_price_change", "pushButton_discount", "pushButton_custom_photo",
                            "pushButton_precise_search", "pushButton_price_0_tip"})
        QVERIFY2(!child<QPushButton>(w, QLatin1String(off))->isChecked(), off);

    // With zero-price change on, the tip can be switched on, and it is stored as the text "1".
    tip->click();
    QCOMPARE(systemValue(store->get(), QStringLiteral("isZeroPriceTip")), QStringLiteral("1"));
    zero->click();   // off: the tip goes off with it
    QVERIFY(!tip->isChecked());
    // Both keys are written as "0" by the one click on the zero-price switch.
    QCOMPARE(systemValue(store->get(), QStringLiteral("isZeroPriceTip")), QStringLiteral("0"));
    QCOMPARE(systemValue(store->get(), QStringLiteral("isZeroPriceChange")), QStringLiteral("0"));
    clearToasts(w);
    // With zero-price change off, the tip is refused: it stays unchecked, the store keeps "0", and
    // the toast points the clerk to the zero-price switch.
    tip->click();
    QVERIFY(!tip->isChecked());
    QCOMPARE(lastToast(w), QStringLiteral("请开启0元商品改价"));
    QCOMPARE(systemValue(store->get(), QStringLiteral("isZeroPriceTip")), QStringLiteral("0"));

    // Each remaining switch writes its own key at once: precise search stores "1", and turning
    // pictures off stores "0".
    child<QPushButton>(w, QStringLiteral("pushButton_precise_search"))->click();
    QCOMPARE(systemValue(store->get(), QStringLiteral("isProductSearchAly")), QStringLiteral("1"));
    child<QPushButton>(w, QStringLiteral("pushButton_show_photo"))->click();
    QCOMPARE(systemValue(store->get(), QStringLiteral("isimage")), QStringLiteral("0"));
}

void TstSettingWidgetProducts::refusedSwitchKeepsStored_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("held");   // stored state
    QTest::newRow("pictures") << "pushButton_show_photo" << "isimage" << true;
    QTest::newRow("price change") << "pushButton_price_change" << "ischange" << false;
    QTest::newRow("discount") << "pushButton_discount" << "isdiscount" << true;
    QTest::newRow("own pictures") << "pushButton_custom_photo" << "isphoto" << false;
    QTest::newRow("precise search") << "pushButton_precise_search" << "isProductSearchAly" << true;
    QTest::newRow("zero price change") << "pushButton_price_0" << "isZeroPriceChange" << true;
    QTest::newRow("zero price tip") << "pushButton_price_0_tip" << "isZeroPriceTip" << true;
}

// A product switch the store refuses is told and shows the stored state
// again (the main windows read the stored one when shown).
void TstSettingWidgetProducts::refusedSwitchKeepsStored()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(bool, held);
    SqLite *db = store->get();
    const QString set = QStringLiteral("k = 'system_set'");
    // Zero-price change is stored as on for every row, so the tip switch reaches a write at all.
    // switches shows that with it off, the tip is turned away with its own toast first. For the
    // zero-price row, the next line writes the same key again.
    QVERIFY(db->setKeyValue(set, QStringLiteral("isZeroPriceChange"), QStringLiteral("1")));
    QVERIFY(db->setKeyValue(set, key, held ? QStringLiteral("1") : QStringLiteral("0")));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *zeroPrice = child<QAbstractButton>(w, QStringLiteral("pushButton_price_0"));
    auto *control = child<QAbstractButton>(w, button);
    // The window starts from the stored state, before anything is refused.
    QCOMPARE(control->isChecked(), held);
    // Snapshot of the whole stored system_set value, compared after the refused click.
    const QString row = db->selectSqlValue(QStringLiteral("v"), set, QStringLiteral("db")).value(0).value(0).toString();

    // From here on, writes to the system_set row of db fail.
    QVERIFY(refuseWrites(db, "db", "system_set"));
    ToastRecorder toasts(w);
    control->click();
    // One click gives exactly one toast, the failure one. The switch shows held again, and
    // zero-price change stays on even in the row that clicks it.
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    QCOMPARE(control->isChecked(), held);
    QVERIFY(zeroPrice->isChecked());
    // The stored value matches the snapshot, so no key of the row was written.
    QCOMPARE(db->selectSqlValue(QStringLiteral("v"), set, QStringLiteral("db")).value(0).value(0).toString(), row);
}

void TstSettingWidgetProducts::categorySelectAndCodeChange()
{
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("fruit"), 1, QString()}));
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K2"), QStringLiteral("veg"), 2, QString()}));
    QVERIFY(insertProduct(product(QStringLiteral("F1"), QStringLiteral("apple"), QStringLiteral("K1"))));
    QVERIFY(insertProduct(product(QStringLiteral("F2"), QStringLiteral("pear"), QStringLiteral("K1"))));
    QVERIFY(insertProduct(product(QStringLiteral("V1"), QStringLiteral("leek"), QStringLiteral("K2"))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QList<ClassesLabel *> tiles = w->findChildren<ClassesLabel *>();
    QCOMPARE(tiles.size(), 2);
    // Two category tiles. The fruit tile is picked by its code, since the order findChildren
    // returns is not relied on.
    ClassesLabel *fruit = tiles.first()->data().bh == QLatin1String("K1") ? tiles.first() : tiles.last();

    // selectCategoryLambda takes a non-const reference, so each code it gets is held in a named
    // variable.
    QString code = QStringLiteral("K1");
    // Selecting K1 lists only F1 and F2, and unchecks all.
    w->selectCategoryLambda(code);
    QStringList shown = tileCodes(w);
    shown.sort();
    QCOMPARE(shown, (QStringList{"F1", "F2"}));
    QVERIFY(!child<QPushButton>(w, QStringLiteral("pushButton_all"))->isChecked());

    // The code changes: its products move along in the same transaction.
    CLDATA renamed{QStringLiteral("K9"), QStringLiteral("fruit"), 1, QString()};
    clearToasts(w);
    // Changes K1's code to K9 under the same name. The products' lbbh values move with it: K9 then
    // holds F1 and F2, and K1 holds none.
    w->updateCategorySlot(code, renamed);
    fruit->setData(renamed);
    QCOMPARE(lastToast(w), QStringLiteral("成功"));
    QCOMPARE(storedCodes(store->get(), QStringLiteral("lbbh = ?"), {"K9"}), (QStringList{"F1", "F2"}));
    QCOMPARE(storedCodes(store->get(), QStringLiteral("lbbh = ?"), {"K1"}), QStringList{});
    QString newCode = QStringLiteral("K9");
    // Selecting by the new code lists the two moved products.
    w->selectCategoryLambda(newCode);
    QCOMPARE(tileCodes(w).size(), 2);

    // A code taken by another category: nothing changes, the toast says so.
    CLDATA clash{QStringLiteral("K2"), QStringLiteral("fruit"), 1, QString()};
    clearToasts(w);
    // K2 already belongs to the other category, so renaming K9 to it is refused, and F1 and F2
    // stay in K9.
    w->updateCategorySlot(newCode, clash);
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));
    QCOMPARE(storedCodes(store->get(), QStringLiteral("lbbh = ?"), {"K9"}), (QStringList{"F1", "F2"}));

    // All lists the three products of both categories and checks all again.
    w->on_pushButton_all_clicked();
    QCOMPARE(tileCodes(w).size(), 3);
    QVERIFY(child<QPushButton>(w, QStringLiteral("pushButton_all"))->isChecked());
}

void TstSettingWidgetProducts::categoryDelete()
{
    for (int i = 1; i <= 3; ++i)
        QVERIFY(insertCategory(CLDATA{QStringLiteral("K%1").arg(i), QStringLiteral("c%1").arg(i), i, QString()}));
    QVERIFY(insertProduct(product(QStringLiteral("G1"), QStringLiteral("g"), QStringLiteral("K3"))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QList<ClassesLabel *> tiles;
    // Tiles are gathered in code order K1, K2, K3, whatever order findChildren returns them in.
    for (const QString &code : {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}) {
        for (ClassesLabel *tile : w->findChildren<ClassesLabel *>()) {
            if (tile->data().bh == code)
                tiles << tile;
        }
    }
    QCOMPARE(tiles.size(), 3);

    // K3 has a product: refused, nothing changes.
    clearToasts(w);
    // K3 holds G1, so its delete is refused with a toast of its own, and lb still counts three
    // rows.
    w->deleteClassesLabel(tiles.at(2));
    QCOMPARE(lastToast(w), QStringLiteral("已关联商品，无法删除"));
    QCOMPARE(store->get()->countSqlValue(QStringLiteral("lb"), QStringLiteral("bh"), QString()), 3);

    // K2 goes; K3 moves into its cell.
    const QPoint second = tiles.at(1)->gridPosition();
    const QPoint third = tiles.at(2)->gridPosition();
    QPointer<ClassesLabel> gone = tiles.at(1);
    clearToasts(w);
    w->deleteClassesLabel(tiles.at(1));
    QCOMPARE(lastToast(w), QStringLiteral("成功"));
    // K3's tile moves into the cell K2 left.
    QCOMPARE(tiles.at(2)->gridPosition(), second);
    // span receives both the row span and the column span. Only the position is checked.
    int row = -1, column = -1, span = 0;
    auto *layout = child<QWidget>(w, QStringLiteral("widget_goods_directory"))->layout();
    auto *gridLayout = qobject_cast<QGridLayout *>(layout);
    // Checked only when the layout is a QGridLayout: the add button takes the cell K3 left. The
    // position is built as QPoint(column, row) to match gridPosition's order.
    if (gridLayout) {
        gridLayout->getItemPosition(gridLayout->indexOf(child(w, QStringLiteral("pushButton_add1"))), &row, &column,
                                    &span, &span);
        QCOMPARE(QPoint(column, row), third);
    }
    // The removed tile may be destroyed only after events run, so it is polled. K2's row is gone
    // from lb.
    QTRY_VERIFY(gone.isNull());
    QCOMPARE(store->get()->countSqlValue(QStringLiteral("lb"), QStringLiteral("bh"), QStringLiteral("bh = ?"),
                                         {"K2"}),
             0);
}

// The product page as the hub opens it: the window from its creation point,
// shown, on the product page.
static SettingWidget *openProductPage(StubHub *hub, QPointer<SettingWidget> &window)
{
    // openSettingsWindow fills the window reference, so cleanup deletes this window as well.
    SettingWidget *w = openSettingsWindow(hub, window);
    if (!w)
        return nullptr;
    w->setFixedSize(1280, 800);
    // showSetting is the hub's way to show the window. The click that follows moves it to the
    // product page.
    w->showSetting();
    child<QAbstractButton>(w, QStringLiteral("pushButton_commodity"))->click();
    // The showing loads the list shortly after; editors open after that.
    if (!QTest::qWaitFor([w] { return grid(w)->count() > 0; }, 10000))
        return nullptr;
    return w;
}

static GoodsLabel *tileOf(QWidget *w, const QString &code)
{
    // Null when the product is absent or its tile is not loaded yet. Callers poll with QTRY_VERIFY
    // before clicking.
    for (int i = 1; i < grid(w)->count(); ++i) {
        auto *tile = qobject_cast<GoodsLabel *>(grid(w)->widgetAt(i));
        if (tile && tile->data()->bh == code)
            return tile;
    }
    return nullptr;
}

// The category's product count cannot be read: the category is not deleted
// as if it had none, and the clerk is told (through the tile's editor).
void TstSettingWidgetProducts::categoryKeptWhenCountUnreadable()
{
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("c1"), 1, QString()}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ClassesLabel *tile = w->findChild<ClassesLabel *>();
    QVERIFY(tile);
    // Renaming pr away makes any read of the product table fail, so K1's product count cannot be
    // taken.
    QVERIFY(store->get()->execSqlValues({{"alter table pr rename to pr_away", {}}}));
    // The guard renames the table back when the test leaves, even after a failed check, so cleanup
    // runs against pr.
    const auto back = qScopeGuard([this] { store->get()->execSqlValues({{"alter table pr_away rename to pr", {}}}); });
    auto *name = tile->findChild<QLabel *>(QStringLiteral("label_name"));
    // A right-button press and release on the name label opens the tile's ClassesNew editor. The
    // editor is polled because it appears after events run.
    QTest::mousePress(name, Qt::RightButton);
    QTest::mouseRelease(name, Qt::RightButton);
    QTRY_VERIFY(w->findChild<ClassesNew *>());
    clearToasts(w);
    QTest::mouseClick(w->findChild<ClassesNew *>()->findChild<QPushButton *>(QStringLiteral("pushButton_del")),
                      Qt::LeftButton);
    // Deleting is confirmed with yes. The clerk is then told by toast, and K1 is still stored
    // rather than deleted as if it had no products.
    QVERIFY(answerMessageBox(true));
    QCOMPARE(lastToast(w), QStringLiteral("删除失败"));
    QCOMPARE(store->get()->countSqlValue(QStringLiteral("lb"), QStringLiteral("bh"), QStringLiteral("bh = ?"), {"K1"}),
             1);
}

// Two categories of one name: a product of the second, saved unchanged from
// its tile's editor, stays in the second.
void TstSettingWidgetProducts::categoryOfSharedNameKept()
{
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("水果"), 1, QString()}));
    // Both categories carry the same name. F2 belongs to K2, and F9 names K9, which has no row in
    // lb.
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K2"), QStringLiteral("水果"), 2, QString()}));
    QVERIFY(insertProduct(product(QStringLiteral("F2"), QStringLiteral("pear"), QStringLiteral("K2"))));
    QVERIFY(insertProduct(product(QStringLiteral("F9"), QStringLiteral("kiwi"), QStringLiteral("K9"))));
    SettingWidget *w = openProductPage(store->hub(), window);
    QVERIFY(w);
    auto storedCategory = [this](const QString &code) {
        return store->get()
            ->selectSqlValue(QStringLiteral("lbbh"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
            .value(0)
            .value(0)
            .toString();
    };
    // Each product's editor is opened and saved with nothing changed. lbbh must stay as it was: F2
    // in K2 although K1 has the same name and comes first, and F9 in K9 although no category row
    // exists.
    for (const QString &code : {QStringLiteral("F2"), QStringLiteral("F9")}) {
        QTRY_VERIFY(tileOf(w, code));
        QTest::mouseClick(tileOf(w, code), Qt::LeftButton);
        QPointer<GoodsNew> editor = w->findChild<GoodsNew *>();
        QVERIFY(editor && editor->isVisible());
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
        QTRY_VERIFY(editor.isNull());
    }
    QCOMPARE(storedCategory(QStringLiteral("F2")), QStringLiteral("K2"));
    QCOMPARE(storedCategory(QStringLiteral("F9")), QStringLiteral("K9"));   // no row of its own, kept
}

// A product added with a picture shows it on its tile as soon as it is saved.
void TstSettingWidgetProducts::newProductTileShowsPicture()
{
    SettingWidget *w = openProductPage(store->hub(), window);
    QVERIFY(w);
    QTRY_VERIFY(grid(w)->count() > 0);
    // A 20 by 20 red PNG in the store's directory serves as the picture the clerk chose.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString chosen = QDir(store->path()).filePath(QStringLiteral("chosen.png"));
    QVERIFY(image.save(chosen));
    QTest::mouseClick(grid(w)->widgetAt(0), Qt::LeftButton);
    QPointer<GoodsNew> editor = w->findChild<GoodsNew *>();
    QVERIFY(editor && editor->isVisible());
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_number"))->setText(QStringLiteral("N9"));
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("nectarine"));
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_unitprice"))->setText(QStringLiteral("2"));
    // Hands the file to the editor as the chosen picture, without a file dialog.
    editor->useLocalFile(chosen);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    QTRY_VERIFY(editor.isNull());
    GoodsLabel *tile = tileOf(w, QStringLiteral("N9"));
    QVERIFY(tile);
    // After saving, the picture is at img/CustomPic under the product's code, relative to the
    // working directory. The tile's label_image style sheet refers to that path, and the failure
    // message prints the style sheet.
    QVERIFY(QFile::exists(QStringLiteral("img/CustomPic/N9.png")));
    QVERIFY2(tile->findChild<QLabel *>(QStringLiteral("label_image"))->styleSheet().contains(
                 QStringLiteral("img/CustomPic/N9.png")),
             qPrintable(tile->findChild<QLabel *>(QStringLiteral("label_image"))->styleSheet()));
}

// The category editor, opened by the add button and by a tile's right click:
// what the store does not take leaves the editor open as typed and the tile
// as stored.
void TstSettingWidgetProducts::categoryEditorStaysOpenUntilStored()
{
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("fruit"), 1, QString()}));
    SettingWidget *w = openProductPage(store->hub(), window);
    QVERIFY(w);
    ToastRecorder toasts(w);
    auto text = [](QWidget *editor, const char *name) { return editor->findChild<QLineEdit *>(QLatin1String(name)); };
    auto save = [](QWidget *editor) {
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    };
    // These triggers abort every insert and every update of lb. Saves from the add editor and from
    // a tile's editor are both refused by the store.
    QVERIFY(store->get()->execSqlValues(
        {{"create trigger stopInsert before insert on lb begin select raise(abort, 'refused'); end", {}},
         {"create trigger stopUpdate before update on lb begin select raise(abort, 'refused'); end", {}}}));

    // The add button opens an empty ClassesNew editor.
    QTest::mouseClick(child<QPushButton>(w, QStringLiteral("pushButton_add1")), Qt::LeftButton);
    QPointer<ClassesNew> editor = w->findChild<ClassesNew *>();
    QVERIFY(editor && editor->isVisible());
    text(editor, "lineEdit_number")->setText(QStringLiteral("K2"));
    text(editor, "lineEdit_name")->setText(QStringLiteral("veg"));
    save(editor);
    // Refused: the editor stays open with what was typed, and the page still has one category
    // tile.
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(toasts.last(), QStringLiteral("保存失败"));
    QCOMPARE(text(editor, "lineEdit_number")->text(), QStringLiteral("K2"));
    QCOMPARE(text(editor, "lineEdit_name")->text(), QStringLiteral("veg"));
    QCOMPARE(w->findChildren<ClassesLabel *>().size(), 1);

    // Editing the tile's category: the tile keeps its name.
    editor->close();
    // Closing the editor destroys it, so the QPointer turns null. It is polled.
    QTRY_VERIFY(editor.isNull());
    ClassesLabel *tile = w->findChildren<ClassesLabel *>().value(0);
    QVERIFY(tile);
    QWidget *name = tile->findChild<QLabel *>(QStringLiteral("label_name"));
    // A right click on the tile's name label opens the editor for that tile's category.
    QTest::mouseClick(name, Qt::RightButton);
    editor = w->findChild<ClassesNew *>();
    QVERIFY(editor && editor->isVisible());
    text(editor, "lineEdit_name")->setText(QStringLiteral("fresh fruit"));
    save(editor);
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(toasts.last(), QStringLiteral("保存失败"));
    QCOMPARE(text(editor, "lineEdit_name")->text(), QStringLiteral("fresh fruit"));
    // Refused: the tile keeps its stored name, while the editor keeps the typed one.
    QCOMPARE(tile->data().mc, QStringLiteral("fruit"));

    // Once the store takes it, the editor closes and the tile shows it.
    QVERIFY(store->get()->execSqlValues({{"drop trigger stopUpdate", {}}}));
    // Only stopUpdate is dropped and stopInsert still stands. This save succeeding shows that
    // editing an existing category writes to lb without an insert.
    save(editor);
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(toasts.last(), QStringLiteral("成功"));
    QCOMPARE(tile->data().mc, QStringLiteral("fresh fruit"));
}

void TstSettingWidgetProducts::arrivingProductsWaitForEditor_data()
{
    // source picks how B1 arrives, by device sync or by scale transfer. categoryEditor picks which
    // editor is open while it arrives.
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("categoryEditor");
    QTest::newRow("device sync, product editor") << "sync" << false;
    QTest::newRow("scale transfer, product editor") << "scale" << false;
    QTest::newRow("device sync, category editor") << "sync" << true;
}

// Products arriving from another device or a scale transfer while an editor
// is open: the editor stays with what was typed, the grid follows once it
// is closed.
void TstSettingWidgetProducts::arrivingProductsWaitForEditor()
{
    QFETCH(QString, source);
    QFETCH(bool, categoryEditor);
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("fruit"), 1, QString()}));
    QVERIFY(insertProduct(product(QStringLiteral("A1"), QStringLiteral("apple"))));
    // The loopback server answers the two request paths with fixed JSON, and the client is pointed
    // at it with a 3-second timeout.
    LoopbackHttpServer http;
    http.setReply("/yalo/scale/open", 200, R"({"code":1})");
    http.setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{}})");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), http.port());
    client.setRequestTimeout(3000);
    // The guard clears the hub's pointer when the test leaves. Guards are destroyed in reverse
    // order of declaration, so this runs before the client it points to is destroyed.
    store->hub()->client = &client;
    const auto noClient = qScopeGuard([this] { store->hub()->client = nullptr; });
    QWebSocketServer sockets(QStringLiteral("scale"), QWebSocketServer::NonSecureMode);
    std::unique_ptr<SyncListener> listener;
    QByteArray catalogue;
    if (source == QLatin1String("sync")) {
        // The other device's catalogue: A1 and a new B1.
        QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("sync_key"),
                                          QStringLiteral("shop key")));
        // Sync settings for this device: a sync key, and the loopback address as a peer.
        QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("sync_peers"),
                                          QStringLiteral("127.0.0.1")));
        // B1 is inserted only so the export holds A1 and B1, as the other device's catalogue. It
        // is deleted again below, so only the arriving sync can bring it back.
        QVERIFY(insertProduct(product(QStringLiteral("B1"), QStringLiteral("banana"))));
        // exportCsv yields a file path. The bytes are kept in memory and the file is removed.
        QFile exported(store->get()->exportCsv(QStringLiteral("pr")));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        catalogue = exported.readAll();
        exported.close();
        exported.remove();
        QVERIFY(store->get()->execSqlValues({{"delete from pr where bh = ?", {"B1"}}}));
        QDir().mkpath(QStringLiteral("received"));
        // The listener binds to localhost on port 0, so the system picks a free port. Received
        // files go under the received directory made just above.
        listener = std::make_unique<SyncListener>(nullptr, 0, QStringLiteral("received"),
                                                  QHostAddress(QHostAddress::LocalHost));
        QVERIFY(listener->isListening());
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});   // the loopback sender is another device
        store->hub()->syncListener = listener.get();
    } else {
        // Scale path: the service takes the catalogue, and the WebSocket server listens on a free
        // port that the client is told about.
        attachCatalogueToService(&client);
        QVERIFY(sockets.listen(QHostAddress::LocalHost, 0));
        client.setWebSocketPort(sockets.serverPort());
    }
    // Declared after the listener and the client, so it runs first at exit and the hub never keeps
    // a pointer to a destroyed listener. In the scale path it only resets a pointer that was never
    // set.
    const auto noListener = qScopeGuard([this] { store->hub()->syncListener = nullptr; });

    SettingWidget *w = openProductPage(store->hub(), window);
    QVERIFY(w);
    // Only A1 is listed before anything arrives.
    QTRY_COMPARE(tileCodes(w), QStringList{"A1"});
    QPointer<QWidget> editor;
    QLineEdit *typed = nullptr;
    // The add button opens the category editor, and A1's tile opens the product editor. Both have
    // a lineEdit_name, which receives the typed text.
    if (categoryEditor) {
        QTest::mouseClick(child<QPushButton>(w, QStringLiteral("pushButton_add1")), Qt::LeftButton);
        editor = w->findChild<ClassesNew *>();
    } else {
        QTest::mouseClick(tileOf(w, QStringLiteral("A1")), Qt::LeftButton);
        editor = w->findChild<GoodsNew *>();
    }
    QVERIFY(editor && editor->isVisible());
    typed = editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"));
    typed->setText(QStringLiteral("typed before the refresh"));

    if (source == QLatin1String("sync")) {
        QSignalSpy synced(listener.get(), &SyncListener::syncData);
        // The other device's catalogue is written to pr.csv in the working directory and sent to
        // the listener's port as goods data.
        QFile file(QStringLiteral("pr.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(catalogue);
        file.close();
        sendGoodsData(QStringLiteral("127.0.0.1"), listener->localPort(), SyncGoods, QStringLiteral("pr.csv"));
        // Waits at most 20 seconds, or accepts a signal that was caught before the wait began.
        QVERIFY(synced.wait(20000) || !synced.isEmpty());
    } else {
        QSignalSpy arrived(&client, &YaloHttpThread::syncPrelearnProductList);
        QSignalSpy connected(&sockets, &QWebSocketServer::newConnection);
        // Opening the scale makes the client connect to the WebSocket server. The accepted peer
        // then sends one scale message with a total of 1, carrying B1.
        client.requestScaleOpen(QStringLiteral("kg"));
        QVERIFY(connected.count() > 0 || connected.wait(10000));
        QWebSocket *peer = sockets.nextPendingConnection();
        QVERIFY(peer);
        const QJsonObject record{{"id", "B1"},          {"name", "banana"},  {"plu", "B1"},
                                 {"pricing", "称重"},    {"ddl", 7},          {"unitprice", "3.5"},
                                 {"unit", QString()},   {"mnemonic", QString()}};
        const QJsonObject message{{"type", "scale"}, {"total", 1}, {"data", record}};
        peer->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        QVERIFY(arrived.wait(20000) || !arrived.isEmpty());
    }
    // Either way, B1 is stored while the editor is still open.
    QCOMPARE(store->get()->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"),
                                         {QStringLiteral("B1")}),
             1);
    // Lets the page react to the arrival. The editor must still be open and still hold what was
    // typed.
    QCoreApplication::processEvents();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(typed->text(), QStringLiteral("typed before the refresh"));

    // Closed, the editor leaves the grid to list what arrived.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    // Once the editor is gone, the grid lists A1 and the arrived B1.
    QTRY_VERIFY(editor.isNull());
    QTRY_COMPARE(tileCodes(w), (QStringList{"A1", "B1"}));
}

void TstSettingWidgetProducts::editDuringScaleTransfer_data()
{
    // An empty typedPrice leaves the price field as the editor filled it. storedPrice is what lsj
    // holds after saving.
    QTest::addColumn<QString>("typedPrice");   // empty: left as shown
    QTest::addColumn<double>("storedPrice");
    QTest::newRow("name only: the transferred price stays") << QString() << 4.2;
    QTest::newRow("price too: asked, the clerk's price stored") << QStringLiteral("2") << 2.0;
}

// A scale transfer stores a new price while the product editor of the
// product page is open: 保存 writes the clerk's change onto the row as the
// transfer left it, and asks about a field both changed.
void TstSettingWidgetProducts::editDuringScaleTransfer()
{
    QFETCH(QString, typedPrice);
    QFETCH(double, storedPrice);
    // A1 starts with lsj 1.5, and its editor is opened before the transfer arrives.
    QVERIFY(insertProduct(product(QStringLiteral("A1"), QStringLiteral("apple"))));
    LoopbackHttpServer http;
    http.setReply("/yalo/scale/open", 200, R"({"code":1})");
    http.setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{}})");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), http.port());
    client.setRequestTimeout(3000);
    store->hub()->client = &client;
    const auto noClient = qScopeGuard([this] { store->hub()->client = nullptr; });
    QWebSocketServer sockets(QStringLiteral("scale"), QWebSocketServer::NonSecureMode);
    attachCatalogueToService(&client);
    QVERIFY(sockets.listen(QHostAddress::LocalHost, 0));
    client.setWebSocketPort(sockets.serverPort());

    SettingWidget *w = openProductPage(store->hub(), window);
    QVERIFY(w);
    QTRY_VERIFY(tileOf(w, QStringLiteral("A1")));
    QTest::mouseClick(tileOf(w, QStringLiteral("A1")), Qt::LeftButton);
    // Opened before the scale transfer, so the form was filled from the row as it was at that
    // point.
    QPointer<GoodsNew> editor = w->findChild<GoodsNew *>();
    QVERIFY(editor && editor->isVisible());

    QSignalSpy arrived(&client, &YaloHttpThread::syncPrelearnProductList);
    QSignalSpy connected(&sockets, &QWebSocketServer::newConnection);
    client.requestScaleOpen(QStringLiteral("kg"));
    QVERIFY(connected.count() > 0 || connected.wait(10000));
    QWebSocket *peer = sockets.nextPendingConnection();
    QVERIFY(peer);
    // The transferred record carries unit price 4.2 and ddl 7.
    const QJsonObject record{{"id", "A1"},         {"name", "apple"},  {"plu", "A1"},
                             {"pricing", "称重"},   {"ddl", 7},         {"unitprice", "4.2"},
                             {"unit", QString()},  {"mnemonic", QString()}};
    const QJsonObject message{{"type", "scale"}, {"total", 1}, {"data", record}};
    peer->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    QVERIFY(arrived.wait(20000) || !arrived.isEmpty());
    // The transfer stored 4.2 while the editor stayed open.
    QCOMPARE(store->get()->selectSqlValue("lsj", "bh = ?", "pr", {"A1"}).value(0).value(0).toDouble(), 4.2);
    QVERIFY(editor);

    ToastRecorder toasts(w);
    // The clerk changes the name, and in the second row also types the price 2.
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("green apple"));
    if (!typedPrice.isEmpty())
        editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_unitprice"))->setText(typedPrice);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    // Both the transfer and the clerk changed the price, so a box names the transferred 4.2, and
    // answering yes stores 2. With only the name changed, no box opens and 4.2 stays.
    if (!typedPrice.isEmpty()) {
        QVERIFY(messageBoxText().contains(QStringLiteral("4.2")));
        QVERIFY(answerMessageBox(true));
    } else {
        QVERIFY(!openMessageBox());
    }
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(toasts.last(), QStringLiteral("成功"));
    // bzq is 7, the transfer's value from ddl, not the value the form was filled with.
    const auto row = store->get()->selectSqlValue("mc, lsj, bzq", "bh = ?", "pr", {"A1"}).value(0);
    QCOMPARE(row.value(0).toString(), QStringLiteral("green apple"));
    QCOMPARE(row.value(1).toDouble(), storedPrice);
    QCOMPARE(row.value(2).toInt(), 7);   // the transfer's shelf life, not the form's
}

// Another device's products and price groups arrive while the price groups
// page, opened from the product page, has a group editor open: the group
// whose id went to another group is not written, and the page lists the
// arrived groups once the editor is closed.
void TstSettingWidgetProducts::groupsPageDuringDeviceSync()
{
    // Sync settings for this device, as in arrivingProductsWaitForEditor.
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("sync_key"),
                                      QStringLiteral("shop key")));
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("sync_peers"),
                                      QStringLiteral("127.0.0.1")));
    // Every group built here gets id 1, so the other device's S1 and this device's L1 share one
    // id.
    auto group = [](const QString &code, const QString &name, double price) {
        PriceGroup g;
        g.id = 1;
        g.code = code;
        g.name = name;
        g.price = price;
        g.type = QStringLiteral("计件");
        g.unit = QStringLiteral("个");
        g.label_id = -1;
        g.label_name = QStringLiteral("默认");
        return g;
    };
    // The other device's catalogue: its group 1 and a product in it.
    QVERIFY(replacePriceGroups({group(QStringLiteral("S1"), QStringLiteral("外来"), 9)}));
    // B1 is placed in group 1 so the exported products refer to that group.
    QVERIFY(insertProduct(product(QStringLiteral("B1"), QStringLiteral("banana"))));
    QVERIFY(store->get()->execSqlValues({{"update pr set groupId = 1 where bh = ?", {"B1"}}}));
    // Reads a file and removes it. A file that cannot be opened gives empty bytes, which the
    // isEmpty check below catches.
    auto take = [](const QString &path) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.remove();
        return bytes;
    };
    const QByteArray groupsCsv = take(exportPriceGroupsCsv());
    const QByteArray productsCsv = take(store->get()->exportCsv(QStringLiteral("pr")));
    QVERIFY(!groupsCsv.isEmpty() && !productsCsv.isEmpty());
    // This device's own group of that id.
    QVERIFY(store->get()->execSqlValues({{"delete from pr where bh = ?", {"B1"}}}));
    // This device's own group L1 now holds id 1, and B1 has been removed again.
    QVERIFY(replacePriceGroups({group(QStringLiteral("L1"), QStringLiteral("本地"), 5)}));

    QDir().mkpath(QStringLiteral("received"));
    // The listener binds to localhost on a free port. The guard clears the hub's pointer before
    // the listener is destroyed.
    SyncListener listener(nullptr, 0, QStringLiteral("received"), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(listener.isListening());
    listener.setOwnAddresses({QStringLiteral("192.0.2.1")});   // the loopback sender is another device
    store->hub()->syncListener = &listener;
    const auto noListener = qScopeGuard([this] { store->hub()->syncListener = nullptr; });

    SettingWidget *w = openProductPage(store->hub(), window);
    QVERIFY(w);
    // The button opens the price groups page as a top-level OneToManyWidget, not a child of w, so
    // it is found among the top-level widgets. The guard deletes it when the test leaves.
    QTest::mouseClick(child<QPushButton>(w, QStringLiteral("pushButton_one_to_many")), Qt::LeftButton);
    QPointer<OneToManyWidget> page;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<OneToManyWidget *>(top))
            page = found;
    }
    QVERIFY(page);
    const auto closePage = qScopeGuard([&page] { delete page.data(); });
    // Clicks the button with id 1 in the page's button group, then opens the group editor as a
    // child of the page.
    page->findChild<QButtonGroup *>()->button(1)->click();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("pushButton_edit_group")), Qt::LeftButton);
    QPointer<AddPriceGroup> editor = page->findChild<AddPriceGroup *>();
    QVERIFY(editor);
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("本地2"));

    QSignalSpy synced(&listener, &SyncListener::syncData);
    // Groups are sent as price-group data and products as goods data. Each file is written to the
    // working directory before it is sent.
    for (const auto &file : {qMakePair(QStringLiteral("priceGroup.csv"), groupsCsv),
                             qMakePair(QStringLiteral("pr.csv"), productsCsv)}) {
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
        out.close();
        sendGoodsData(QStringLiteral("127.0.0.1"), listener.localPort(),
                      file.first == QLatin1String("pr.csv") ? SyncGoods : SyncPriceGroups, file.first);
    }
    QVERIFY(synced.wait(20000) || !synced.isEmpty());
    // The store now holds the arrived S1 at id 1. The page still lists the local name while the
    // editor is open.
    QCOMPARE(loadPriceGroups().value(0).code, QStringLiteral("S1"));
    QCoreApplication::processEvents();
    QCOMPARE(page->groups().value(0).name, QStringLiteral("本地"));   // waits for the editor

    // Saving is refused with a toast on the editor, and the stored name stays the arrived one,
    // since id 1 now belongs to the other device's group.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    QCOMPARE(lastToast(editor), QStringLiteral("价格组已被同步更改，未保存"));
    QCOMPARE(loadPriceGroups().value(0).name, QStringLiteral("外来"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_close")), Qt::LeftButton);
    QTRY_VERIFY(editor.isNull());
    // After the editor closes, the page lists the arrived group.
    QTRY_COMPARE(page->groups().value(0).name, QStringLiteral("外来"));
}

// The first showing of the window lists the products it counts, before any
// press of 全部.
void TstSettingWidgetProducts::firstShowingListsCounted()
{
    QVERIFY(insertProduct(product(QStringLiteral("P1"), QStringLiteral("plum"))));
    // Opened through openSettingsWindow without makeWindow, to see the window's first showing.
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    w->setFixedSize(1280, 800);
    w->showSetting();   // opens on the system page
    // The product grid fills even though the window shows the system page.
    QTRY_VERIFY(grid(w)->count() > 0);
    child<QAbstractButton>(w, QStringLiteral("pushButton_commodity"))->click();
    // The page's counter shows the product count before any press of all.
    bool counted = false;
    for (QLabel *label : child(w, QStringLiteral("widget_page"))->findChildren<QLabel *>())
        counted = counted || label->text().contains(QStringLiteral("1"));
    QVERIFY(counted);
    QTRY_COMPARE(tileCodes(w), QStringList{"P1"});
    // The tile is listed and also visible on the product page.
    QVERIFY(tileOf(w, QStringLiteral("P1"))->isVisible());
}

void TstSettingWidgetProducts::screenshot()
{
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K1"), QStringLiteral("水果"), 1, QString()}));
    QVERIFY(insertCategory(CLDATA{QStringLiteral("K2"), QStringLiteral("蔬菜"), 2, QString()}));
    // Fourteen products in K1, enough to fill several rows of the grid.
    for (int i = 0; i < 14; ++i)
        QVERIFY(insertProduct(product(QStringLiteral("S%1").arg(i), QStringLiteral("苹果%1").arg(i),
                                      QStringLiteral("K1"))));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->on_pushButton_all_clicked();
    // Waits until the content is at least four tiles tall, so the picture shows a filled grid.
    QTRY_VERIFY(child(w, QStringLiteral("scrollAreaWidgetContents"))->height()
                >= 4 * grid(w)->widgetAt(0)->height());
    // saveScreenshot must return a non-empty result.
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_products")).isEmpty());
}

// QTEST_MAIN generates main with a QApplication, which these widgets need. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstSettingWidgetProducts)
#include "tst_settingwidgetproducts.moc"
