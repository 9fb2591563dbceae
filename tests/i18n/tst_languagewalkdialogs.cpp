// The dialogs and small windows of the product, recognition, data-source,
// device-sync and keypad folders in both interface languages: built in
// Chinese (no text cut), then in English (no Chinese left but product data,
// no text cut), then in Chinese again (the same texts as the first time).

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QtTest>
#include <functional>
#include <memory>

#include "addpricegroup.h"
#include "aicloudoperate.h"
#include "ainolearn.h"
#include "catalogue.h"
#include "changeprice.h"
#include "classesnew.h"
#include "clickgoods.h"
#include "defaultpricechange.h"
#include "deleterecord.h"
#include "dbinfonet.h"
#include "fastlearning.h"
#include "fetchlabel.h"
#include "filteredit.h"
#include "filterkey.h"
#include "fontsetup.h"
#include "goodslabel.h"
#include "goodsnew.h"
#include "dialogprobe.h"
#include "hubstore.h"
#include "image.h"
#include "languagewalk.h"
#include "mymessagebox.h"
#include "ninekey.h"
#include "onetomanywidget.h"
#include "pricegroups.h"
#include "reminderlabel.h"
#include "productrows.h"
#include "screenshot.h"
#include "selectcommodity.h"
#include "selectproduct.h"
#include "showpictures.h"
#include "softkey.h"
#include "syncdevice.h"
#include "synclist.h"
#include "takepictures.h"
#include "waiting.h"
#include "yalomessagebox.h"

// Builds the window to walk; `page` is the shown window that owns dialogs
// opened over a page. The window may be a child of `page`.
using OpenWindow = std::function<QWidget *(QWidget *page)>;
// Registers the window builder with Qt's meta-type system, so that QTest::addColumn<OpenWindow>
// and QFETCH can keep a std::function in a test row.
Q_DECLARE_METATYPE(OpenWindow)
// What the clerk does on the window that brings up a toast.
using Act = std::function<void(QWidget *window)>;
// Registers the clerk's action the same way, for the "act" column of toastsFit_data.
Q_DECLARE_METATYPE(Act)

namespace {

// The seeded catalogue: names a clerk typed are data in every language.
const QStringList productData{QStringLiteral("红富士苹果"), QStringLiteral("香蕉"), QStringLiteral("西瓜"),
                              QStringLiteral("水果"), QStringLiteral("苹果组"),
                              QStringLiteral("单品标签")};

// Builds one catalogue record with a fixed price of "12.80", category "c1" (the category init
// seeds) and a PLU taken from the code's last four characters, so "10023" gets "0023". The fixed
// creation time keeps the record the same on every build, so texts can be compared between passes.
GoodsLabelData product(const QString &code, const QString &name, const QString &mode, const QString &unit)
{
    GoodsLabelData data;
    data.bh = code;
    data.mc = name;
    data.lsj = QStringLiteral("12.80");
    data.lbbh = QStringLiteral("c1");
    data.plu = code.right(4);
    data.jzfs = mode;
    data.dw = unit;
    data.bs = 1;
    data.px = 10;
    data.cjrq = QStringLiteral("2024-01-02 03:04:05");
    return data;
}

// The product 10023 as a picker hands it over: the same name and unit as the seeded row, priced
// 12.8 both as a number and as text.
FLDATA pick()
{
    FLDATA data;
    data.code = QStringLiteral("10023");
    data.name = QStringLiteral("红富士苹果");
    data.price = 12.8;
    data.priceText = QStringLiteral("12.80");
    data.unit = QStringLiteral("公斤");
    return data;
}

// The one price group the tests use: id 1, code G01, named 苹果组 (listed in productData, so its name
// counts as data). It has label_id -1 and a label name of its own.
PriceGroup group()
{
    PriceGroup g;
    g.id = 1;
    g.code = QStringLiteral("G01");
    g.name = QStringLiteral("苹果组");
    g.price = 9.9;
    g.type = QStringLiteral("称重");
    g.unit = QStringLiteral("公斤");
    g.label_id = -1;
    g.label_name = QStringLiteral("默认");
    return g;
}

// The products chosen in a settings row of codes.
void chooseProducts(const QString &row)
{
    // Writes the three seeded codes, joined by ';', as the value of the settings row whose key is
    // `row`. Under SQL an update with no matching key changes nothing.
    HubInterface::instance()->store()->execSqlValues(
        {{QStringLiteral("update db set v = ? where k = ?"), {QStringLiteral("10023;10024;20001"), row}}});
}

// A photo-sized picture for the picture windows.
QPixmap photo()
{
    // A 640×480 picture filled with one colour, large enough to stand in for a camera frame in
    // Image.
    QPixmap picture(640, 480);
    picture.fill(QColor(200, 60, 40));
    return picture;
}

} // namespace

// One test store per test function: init seeds it, each build makes a fresh shown page and window,
// and cleanup deletes every window, goes back to Chinese and only then drops the store.
class TstLanguageWalkDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test function, so every window is measured with the same fonts.
    void initTestCase();
    void init();
    void cleanup();
    void walk_data();
    void walk();
    void myMessageBox();
    void toastsFit_data();
    void toastsFit();
    void cutCheck_data();
    void cutCheck();

private:
    // Replaces the page and the window under test and returns the new window, or null when `open`
    // built none.
    QWidget *build(const OpenWindow &open);

    // Owns the seeded database for one test function; init makes it and cleanup resets it.
    std::unique_ptr<HubStore> store;
    // The 1280×800 shown widget that dialogs built over a page get as their parent.
    std::unique_ptr<QWidget> page;
    // A QPointer reads null once its widget is destroyed, for example together with its parent
    // page, so `delete window.data()` never deletes a widget twice.
    QPointer<QWidget> window;
};

void TstLanguageWalkDialogs::initTestCase()
{
    FontSetup::install();
}

void TstLanguageWalkDialogs::init()
{
    // Seeds category c1, three products with two weighing modes and three units, a label template
    // and a price group holding 10023 and 10024. These are the names that productData treats as
    // data.
    store = std::make_unique<HubStore>();
    QVERIFY(insertCategory({QStringLiteral("c1"), QStringLiteral("水果"), 1, QString()}));
    QVERIFY(insertProduct(product(QStringLiteral("10023"), QStringLiteral("红富士苹果"), QStringLiteral("称重"),
                                  QStringLiteral("公斤"))));
    QVERIFY(insertProduct(product(QStringLiteral("10024"), QStringLiteral("香蕉"), QStringLiteral("称重"),
                                  QStringLiteral("斤"))));
    QVERIFY(insertProduct(product(QStringLiteral("20001"), QStringLiteral("西瓜"), QStringLiteral("计件"),
                                  QStringLiteral("个"))));
    // The insert counts as done when it returns anything but zero.
    QVERIFY((*store)->insertSqlValue(QStringLiteral("id,name,type"), QVariantList{4, QStringLiteral("单品标签"), 0},
                                     QStringLiteral("labelTemplete"))
            != 0);
    const int groupId = insertPriceGroup(group());
    // The group's products can only be added under a real id, so the id is checked first.
    QVERIFY(groupId > 0);
    QVERIFY(addProductsToGroup(groupId, {QStringLiteral("10023"), QStringLiteral("10024")}));
    // Not full screen, so that the windows keep the size a test can see.
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("setting_fullscreen"),
                          QStringLiteral("0"));
}

void TstLanguageWalkDialogs::cleanup()
{
    // Calls answerMessageBox(false) until it returns false, so that no box a test left open
    // outlives it.
    while (answerMessageBox(false)) {
    }
    // The window goes first, since it may be a child of the page; after that the QPointer is null
    // and reset is harmless.
    delete window.data();
    // The list is read after the window is gone. It removes the windows that rows built with no
    // parent, leaving the page for its own owner.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != page.get())
            delete top;
    page.reset();
    // An empty file is the Chinese setting, so every test function starts in Chinese;
    // setInterfaceLanguage verifies that through isChinese.
    QVERIFY(setInterfaceLanguage(QString()));
    // The store goes last, after all widgets.
    store.reset();
}

QWidget *TstLanguageWalkDialogs::build(const OpenWindow &open)
{
    // The old window is deleted before the page that may own it is replaced; reset then deletes
    // the old page and any children it still has.
    delete window.data();
    page.reset(new QWidget);
    page->setObjectName(QStringLiteral("page"));
    // A fixed page size gives the dialogs parented to it the same room in every language pass.
    page->setGeometry(0, 0, 1280, 800);
    page->show();
    window = open(page.get());
    if (window) {
        window->show();
        // Lets the show and first layout events run before any text is read; a null result makes
        // the callers' QVERIFY fail.
        QCoreApplication::processEvents();
    }
    return window;
}

void TstLanguageWalkDialogs::walk_data()
{
    QTest::addColumn<OpenWindow>("open");
    // Besides productData, these texts are cut out before the English check looks for CJK
    // characters.
    QTest::addColumn<QStringList>("data");   // stored texts shown as they are, besides the catalogue
    auto row = [](const char *name, const OpenWindow &open, const QStringList &data = {}) {
        QTest::newRow(name) << open << data;
    };

    // ---- goods_data ----
    row("GoodsNew", OpenWindow([](QWidget *p) {
        auto *tile = new GoodsLabel(p, 1);
        tile->setData(product(QStringLiteral("10023"), QStringLiteral("红富士苹果"), QStringLiteral("称重"),
                              QStringLiteral("公斤")));
        tile->hide();
        auto *dialog = new GoodsNew(p, tile);
        dialog->initStyle();
        return dialog;
    }));
    row("GoodsNew_add", OpenWindow([](QWidget *p) {
        auto *dialog = new GoodsNew(p, nullptr);
        dialog->initStyle();
        return dialog;
    }));
    row("AddPriceGroup", OpenWindow([](QWidget *p) { return new AddPriceGroup(group(), p); }));
    row("AddPriceGroup_add", OpenWindow([](QWidget *p) { return new AddPriceGroup(p); }));
    row("ChangePrice", OpenWindow([](QWidget *p) {
        auto *dialog = new ChangePrice(17, p);
        dialog->initStyle();
        return dialog;
    }));
    row("ClassesNew", OpenWindow([](QWidget *p) { return new ClassesNew(p, nullptr); }));
    // Built without a parent, so the card is its own window; the row below differs only in passing
    // true to setGoods.
    row("ClickGoods", OpenWindow([](QWidget *) {
        auto *card = new ClickGoods(16, 20, 12);
        card->setGoods(pick(), false);
        return card;
    }));
    row("ClickGoods_picture", OpenWindow([](QWidget *) {
        auto *card = new ClickGoods(16, 20, 12);
        card->setGoods(pick(), true);
        return card;
    }));
    row("DefaultPriceChange", OpenWindow([](QWidget *) {
        // Each build repeats this write, so the Chinese, English and second Chinese windows all
        // start from the same setting.
        chooseProducts(QStringLiteral("default_price_change_sku"));
        return new DefaultPriceChange;
    }));
    row("DeleteRecord", OpenWindow(
        [](QWidget *p) { return new DeleteRecord(QStringLiteral("10023"), QStringLiteral("红富士苹果"), p); }));
    row("GoodsLabel", OpenWindow([](QWidget *) {
        auto *tile = new GoodsLabel(nullptr, 1);
        tile->setData(product(QStringLiteral("10023"), QStringLiteral("红富士苹果"), QStringLiteral("称重"),
                              QStringLiteral("公斤")));
        return tile;
    }));
    row("GoodsLabel_add", OpenWindow([](QWidget *) { return new GoodsLabel(nullptr, 0); }));
    row("OneToManyWidget", OpenWindow([](QWidget *) { return new OneToManyWidget; }));
    // Edits the group that init seeded.
    row("SelectProduct", OpenWindow([](QWidget *) { return new SelectProduct(loadPriceGroups().first(), nullptr); }));
    row("ShowPictures", OpenWindow([](QWidget *p) {
        auto *dialog = new ShowPictures(p);
        dialog->initStyle();
        return dialog;
    }));
    row("TakePictures", OpenWindow([](QWidget *p) { return new TakePictures(p); }));

    // ---- ai ----
    row("AICloudOperate_upload", OpenWindow([](QWidget *p) { return new AICloudOperate(p, 0); }));
    row("AICloudOperate_download", OpenWindow([](QWidget *p) { return new AICloudOperate(p, 1); }));
    row("AiNoLearn", OpenWindow([](QWidget *) {
        chooseProducts(QStringLiteral("filter_sku"));
        return new AiNoLearn(nullptr);
    }));
    // The keywords are matched against product names: stored data.
    const QStringList keywords = QStringLiteral("特惠 特价 半价 折价 打折 临时 系列 新鲜 特级 一级 二级 三级").split(' ');
    // The same keyword list serves both settings rows and is passed as data.
    row("FilterKey_nolearn",
        OpenWindow([](QWidget *p) { return new FilterKey(p, QStringLiteral("k = 'nolearn_key'")); }), keywords);
    row("FilterKey_picture",
        OpenWindow([](QWidget *p) { return new FilterKey(p, QStringLiteral("k = 'filter_key'")); }), keywords);
    row("FilterEdit", OpenWindow([](QWidget *) { return new FilterEdit(nullptr); }));
    row("SelectCommodity", OpenWindow([](QWidget *) {
        return new SelectCommodity({QStringLiteral("10023")});
    }));

    // ---- fast_learning ----
    row("FastLearning", OpenWindow([](QWidget *) { return new FastLearning; }));
    // Walks the window after a pick, so the picked product's texts are walked as well.
    row("FastLearning_picked", OpenWindow([](QWidget *) {
        auto *window = new FastLearning;
        // The picker hands on the text of the product's tile.
        window->productPicked(QStringLiteral("红富士苹果\n¥12.8/") + displayUnitName(QStringLiteral("公斤")),
                              QString(), QStringLiteral("10023"));
        return window;
    }));
    row("Image", OpenWindow([](QWidget *) { return new Image(photo()); }));

    // ---- fetching ----
    row("FetchLabel", OpenWindow([](QWidget *p) {
        FetchingData data;
        data.rid = QStringLiteral("1");
        data.mc = QStringLiteral("Mysql");
        return new FetchLabel(data, p);
    }));
    row("DbInfoNet", OpenWindow([](QWidget *p) {
        // DbInfoNet is handed a pointer, so the record is static and outlives the lambda; each
        // build rewrites the same fields.
        static FetchingData data;
        data.rid = QStringLiteral("1");
        data.mc = QStringLiteral("Mysql");
        data.lx = QStringLiteral("Mysql");
        data.ip = QStringLiteral("127.0.0.1");
        data.port = QStringLiteral("3306");
        data.frequ = 1;
        return new DbInfoNet(&data, p);
    }));

    // ---- sync_data ----
    row("SyncDevice", OpenWindow([](QWidget *) { return new SyncDevice(QStringLiteral("127.0.0.2-3")); }));
    // Starts the progress and then finishes it with the first address of the device string, so
    // that the finished state gets walked.
    row("SyncDevice_done", OpenWindow([](QWidget *) {
        auto *device = new SyncDevice(QStringLiteral("127.0.0.2-3"));
        device->startProgress();
        device->finishIfIp(QStringLiteral("127.0.0.2"));
        return device;
    }));
    row("SyncList", OpenWindow([](QWidget *p) { return new SyncList(p, {}); }));

    // ---- temp_widget ----
    row("NineKey", OpenWindow([](QWidget *p) {
        // The title is translated under the "MainWidget" context at build time, so it follows
        // whichever translator is loaded.
        return new NineKey(0, 0, QCoreApplication::translate("MainWidget", "去皮"), 0, p, false);
    }));
    row("NineKey_password", OpenWindow(
        [](QWidget *) { return new NineKey(QCoreApplication::translate("MainWidget", "密码"), nullptr); }));
    row("SoftKey", OpenWindow([](QWidget *p) { return new SoftKey(p); }));
    row("Waiting", OpenWindow([](QWidget *) { return new Waiting; }));

    // ---- control ----
    row("YaloMessageBox", OpenWindow([](QWidget *) {
        return new YaloMessageBox(QCoreApplication::translate("AddPriceGroup", "确认删除？"), 3, 0,
                                  QCoreApplication::translate("AddPriceGroup", "提示"));
    }));
    row("YaloMessageBox_long", OpenWindow([](QWidget *) {
        return new YaloMessageBox(
            QCoreApplication::translate("FastLearning", "摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。"), 1, 0,
            QCoreApplication::translate("YaloMessageBox", "提示"));
    }));
    // The same box as the first row but with 5 instead of 0, the variant the row calls a
    // countdown.
    row("YaloMessageBox_countdown", OpenWindow([](QWidget *) {
        return new YaloMessageBox(QCoreApplication::translate("AddPriceGroup", "确认删除？"), 3, 5,
                                  QCoreApplication::translate("AddPriceGroup", "提示"));
    }));
}

void TstLanguageWalkDialogs::walk()
{
    // Three passes over one row: Chinese with no cut text, English with no CJK beyond data and no
    // cut text, then Chinese again with exactly the first texts.
    QFETCH(OpenWindow, open);
    QFETCH(QStringList, data);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QVERIFY(setInterfaceLanguage(QString()));
    QVERIFY(build(open));
    // Read right after build, before exposure; the second Chinese pass reads at the same point, so
    // the two lists are comparable.
    const QVector<ShownText> chinese = shownTexts(window);
    QVERIFY(!chinese.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    QVERIFY(!saveScreenshot(window, QStringLiteral("zh_") + name).isEmpty());
    // Cut texts are checked in Chinese too, since a Chinese text can also overflow its widget.
    const QString cut = cutFaults(window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));

    QVERIFY(setInterfaceLanguage(QStringLiteral("qt_en.qm")));
    QVERIFY(build(open));
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    // Stored names (the catalogue plus the row's own data) may stay in Chinese; every other CJK
    // text or cut text is reported with its path.
    const QString faults = englishFaults(window, productData + data);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QVERIFY(!saveScreenshot(window, QStringLiteral("en_") + name).isEmpty());

    QVERIFY(setInterfaceLanguage(QString()));
    QVERIFY(build(open));
    const QVector<ShownText> again = shownTexts(window);
    // Uses ShownText's operator== element by element, so paths, texts and their order must all
    // return once the language is switched back.
    QVERIFY2(again == chinese, qPrintable(describe(again)));
}

void TstLanguageWalkDialogs::toastsFit_data()
{
    QTest::addColumn<OpenWindow>("open");
    QTest::addColumn<Act>("act");
    auto click = [](const char *button) {
        // Finds a push button by object name and clicks it; the literal that `button` points to
        // lives for the whole program.
        return Act([button](QWidget *w) { w->findChild<QPushButton *>(QLatin1String(button))->click(); });
    };
    auto typeAndEnter = [](const QString &text) {
        // Types into the field named lineEdit and confirms with pushButton_y, the path
        // ChangePrice's rows use.
        return Act([text](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(text);
            w->findChild<QPushButton *>(QStringLiteral("pushButton_y"))->click();
        });
    };
    QTest::newRow("AddPriceGroup") << OpenWindow([](QWidget *p) { return new AddPriceGroup(p); })
                                   << click("pushButton_save");
    QTest::newRow("GoodsNew") << OpenWindow([](QWidget *p) { return new GoodsNew(p, nullptr); })
                              << click("pushButton_ok");
    QTest::newRow("ClassesNew") << OpenWindow([](QWidget *p) { return new ClassesNew(p, nullptr); })
                                << click("pushButton_ok");
    // Code c1 and the name 水果 are the category init seeded, so saving runs into the existing code.
    QTest::newRow("ClassesNew code taken") << OpenWindow([](QWidget *p) { return new ClassesNew(p, nullptr); })
                                           << Act([](QWidget *w) {
                                                  w->findChild<QLineEdit *>(QStringLiteral("lineEdit_number"))
                                                      ->setText(QStringLiteral("c1"));
                                                  w->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))
                                                      ->setText(QStringLiteral("水果"));
                                                  w->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
                                              });
    // Each typed value goes with the toast that the row's name gives: a non-number, too many
    // decimals, a discount.
    QTest::newRow("ChangePrice number") << OpenWindow([](QWidget *p) { return new ChangePrice(17, p); })
                                        << typeAndEnter(QStringLiteral("x"));
    QTest::newRow("ChangePrice decimals") << OpenWindow([](QWidget *p) { return new ChangePrice(17, p); })
                                          << typeAndEnter(QStringLiteral("1.234"));
    QTest::newRow("ChangePrice discount") << OpenWindow([](QWidget *p) {
        auto *dialog = new ChangePrice(17, p);
        // The discount mode is chosen while building, so the typed 5 is entered as a discount.
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_discount"))->click();
        return dialog;
    }) << typeAndEnter(QStringLiteral("5"));
    QTest::newRow("FastLearning") << OpenWindow([](QWidget *) { return new FastLearning; })
                                  << click("pushButton_save");
    QTest::newRow("AICloudOperate") << OpenWindow([](QWidget *p) { return new AICloudOperate(p, 1); })
                                    << click("pushButton_ai_cloud_operate");
}

// In English a dialog's toasts stay inside the dialog.
void TstLanguageWalkDialogs::toastsFit()
{
    QFETCH(OpenWindow, open);
    QFETCH(Act, act);
    QVERIFY(setInterfaceLanguage(QStringLiteral("qt_en.qm")));
    QVERIFY(build(open));
    act(window);
    const QList<ReminderLabel *> toasts = window->findChildren<ReminderLabel *>();
    // Exactly one toast must appear after the action; none or a second fails the row.
    QCOMPARE(toasts.size(), 1);
    ReminderLabel *toast = toasts.first();
    QVERIFY2(!hasCjk(toast->text()), qPrintable(toast->text()));
    // The toast's rectangle in the window's coordinates; contains() fails if any edge reaches past
    // the window.
    const QRect inside = QRect(toast->mapTo(window, QPoint(0, 0)), toast->size());
    QVERIFY2(window->rect().contains(inside),
             qPrintable(QStringLiteral("%1: %2 px wide in %3").arg(toast->text()).arg(toast->width()).arg(window->width())));
}

// The check itself: a label too narrow for its text is reported; a label
// whose text was set after the last layout pass (a clock's tick) is measured
// in the room its layout gives it, not in the width it had before.
void TstLanguageWalkDialogs::cutCheck_data()
{
    // With 48 px a fixed width far narrower than the 19-character clock forces a cut; with 0 the
    // layout sizes the label.
    QTest::addColumn<int>("fixedWidth");   // 0: the layout decides
    QTest::addColumn<bool>("textAfterShow");
    QTest::addColumn<bool>("cut");
    QTest::newRow("laid out, fits") << 0 << false << false;
    QTest::newRow("text set by a tick before the layout ran") << 0 << true << false;
    QTest::newRow("made too narrow") << 48 << false << true;
    QTest::newRow("made too narrow, text set by a tick") << 48 << true << true;
}

void TstLanguageWalkDialogs::cutCheck()
{
    QFETCH(int, fixedWidth);
    QFETCH(bool, textAfterShow);
    QFETCH(bool, cut);
    // A fixed clock text, so the measured width is the same on every run.
    const QString clock = QStringLiteral("2026-12-14 11:03:28");
    page.reset(new QWidget);
    page->resize(400, 60);
    auto *layout = new QHBoxLayout(page.get());
    // When textAfterShow is set, the label is laid out empty and gets its text only after the page
    // is shown.
    auto *label = new QLabel(textAfterShow ? QString() : clock, page.get());
    label->setObjectName(QStringLiteral("label_local_date"));
    if (fixedWidth > 0)
        label->setFixedWidth(fixedWidth);
    layout->addWidget(label);
    layout->addStretch();
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    if (textAfterShow)
        label->setText(clock);   // no event is processed before the check
    const QString faults = cutFaults(page.get());
    // The page must give a fault exactly when the row expects a cut.
    QCOMPARE(!faults.isEmpty(), cut);
    if (cut)
        QVERIFY2(faults.contains(QStringLiteral("label_local_date")), qPrintable(faults));
}

// The standard box runs its own event loop and ends the program's loop when
// answered; it is walked from inside its loop and closed unanswered.
void TstLanguageWalkDialogs::myMessageBox()
{
    // Walks one MyMessageBox and returns its texts and its English faults; the page is replaced
    // each time.
    auto walkBox = [this](bool english) {
        QVector<ShownText> texts;
        QString faults;
        page.reset(new QWidget);
        page->setGeometry(0, 0, 1280, 800);
        page->show();
        auto *box = new MyMessageBox(page.get());
        // showMessage blocks in the box's own event loop, so the zero-delay timer fires inside
        // that loop while the box is open; the [&] captures stay valid because showMessage returns
        // only after the timer.
        QTimer::singleShot(0, this, [&] {
            auto *inner = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no modal message box the texts stay empty, and the first Chinese QVERIFY fails.
            if (!inner)
                return;
            texts = shownTexts(inner);
            faults = englishFaults(inner);
            if (english)
                saveScreenshot(inner, QStringLiteral("en_MyMessageBox"));
            // Cuts the box's finished signal off from every receiver before reject, so that
            // closing it reaches none of the slots that would end the program's loop.
            disconnect(inner, &QDialog::finished, nullptr, nullptr);
            inner->reject();
        });
        box->showMessage(QCoreApplication::translate("AddPriceGroup", "确认删除？"),
                         QCoreApplication::translate("AddPriceGroup", "提示"), 3);
        // Runs once showMessage has returned after the reject.
        delete box;
        return qMakePair(texts, faults);
    };
    QVERIFY(setInterfaceLanguage(QString()));
    // The same three passes as walk: Chinese, English with no data allowed, then Chinese compared
    // with the first.
    const QVector<ShownText> chinese = walkBox(false).first;
    QVERIFY(!chinese.isEmpty());
    QVERIFY(setInterfaceLanguage(QStringLiteral("qt_en.qm")));
    const auto english = walkBox(true);
    QVERIFY2(english.second.isEmpty(), qPrintable(english.second));
    QVERIFY(setInterfaceLanguage(QString()));
    QCOMPARE(walkBox(false).first, chinese);
}

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstLanguageWalkDialogs)
#include "tst_languagewalkdialogs.moc"
