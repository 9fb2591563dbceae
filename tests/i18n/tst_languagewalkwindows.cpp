// The windows of the side panel, the scale front end, the settings window
// and the label editor in either interface language: built in Chinese (no
// text cut at the window's real size), then in English (no Chinese left but
// product data, no text cut), then in Chinese again (the same texts as the
// first time). The windows that cover their screen are walked on a 1024x768
// and on a 1366x768 screen. Every build follows a language switch, as the
// program rebuilds its windows.

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "../label_print/labeltemplaterows.h"
#include "applepick.h"
#include "addparagraph.h"
#include "changeprice2.h"
#include "cropimage.h"
#include "floatingwidget.h"
#include "fontsetup.h"
#include "functionmenu.h"
#include "hubstore.h"
#include "labeledit.h"
#include "labelselection.h"
#include "languagewalk.h"
#include "logoandtitle.h"
#include "mainwidget.h"
#include "mytime.h"
#include "ninekey.h"
#include "positionwidget.h"
#include "prepackwidget.h"
#include "priceinfo.h"
#include "scalewidget.h"
#include "screenshot.h"
#include "settingmenu.h"
#include "settingwidget.h"
#include "showsetting.h"
#include "storesinformation.h"
#include "trayicon.h"
#include "useragreement.h"
#include "yalomessagebox.h"

namespace {

// The shop's own data, which may stay Chinese: the seeded products', label
// templates' and category's names and the store details.
const QStringList shopData{QStringLiteral("苹果"), QStringLiteral("香蕉"), QStringLiteral("火龙果"),
                           QStringLiteral("鲜果店"), QStringLiteral("王"), QStringLiteral("水果标签"),
                           QStringLiteral("水果")};

// A built window: what owns it (a host for the dialogs that open over a
// window) and the window whose texts are walked.
struct Built
{
    std::unique_ptr<QWidget> owner;
    QWidget *window = nullptr;
    QString shot;   // screenshot name in English; empty: en_ and the row's name
    QSize screen;   // for a full-screen window: the screen it covers
    std::function<void()> settle;   // what the clerk does once the window has its size
};

template<typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// A plain 1024x768 window standing for the scale front end the dialogs open over.
std::unique_ptr<QWidget> host()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    window->show();
    return window;
}

// The screen the full-screen windows cover in the current row.
QSize walkScreen(1024, 768);

// The settings window is built once per language, as the program does, and
// shown on a page by its navigation button, then on an inner page by the
// buttons a clerk taps (`inner`), or on guide step `step` (1..5).
std::unique_ptr<SettingWidget> settingsWindow;

Built settings(const char *page, const QString &shot, const char *inner = nullptr, int step = 0)
{
    if (!settingsWindow) {
        settingsWindow = std::make_unique<SettingWidget>();
        if (!QTest::qWaitFor([] { return settingsWindow->isPageReady(); }, 5000))
            return {};   // the row fails: no window
        settingsWindow->showSetting();
    }
    SettingWidget *window = settingsWindow.get();
    child<QAbstractButton>(window, page)->click();
    if (inner)
        child<QAbstractButton>(window, inner)->click();
    if (step > 0) {
        auto *steps = child<QStackedWidget>(window, "stackedWidget_2");
        for (int taps = 0; taps < 5 && steps->currentIndex() != step - 1; ++taps)
            child<QAbstractButton>(window, steps->currentIndex() < step - 1 ? "pushButton_guide_next"
                                                                             : "pushButton_guide_previous")
                ->click();
        if (steps->currentIndex() != step - 1)
            return {};
    }
    return {nullptr, window, shot, walkScreen};
}

Built build(const QString &name)
{
    if (name == QLatin1String("panel pause notice")) {
        // The notice the first tap on "pause recognition" opens over the panel.
        auto *panel = new MainWidget(false, false);
        panel->show();
        child<QAbstractButton>(panel, "pushButton_pause")->click();
        QWidget *notice = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<YaloMessageBox *>(top) && top->isVisible())
                notice = top;
        return {std::unique_ptr<QWidget>(panel), notice, QString()};
    }
    if (name.startsWith(QLatin1String("panel")) && !name.endsWith(QLatin1String("menu"))) {
        // The panel's layouts: tiles with or without pictures, the total
        // price or the net weight in the head, and the smallest size.
        SqLite *db = HubInterface::instance()->store();
        const QString row = QStringLiteral("k = 'system_set'");
        db->setKeyValue(row, QStringLiteral("isimage"),
                        name == QLatin1String("panel without pictures") ? QStringLiteral("0") : QStringLiteral("1"));
        db->setKeyValue(row, QStringLiteral("istotalprice"),
                        name == QLatin1String("panel net weight") ? QStringLiteral("0") : QStringLiteral("1"));
        auto *panel = new MainWidget(false, false);
        panel->show();
        if (name == QLatin1String("panel smallest"))
            panel->resize(650, 465);
        QString search = QStringLiteral("100");
        panel->softKeyEditSlot(search);
        return {std::unique_ptr<QWidget>(panel), panel, QString()};
    }
    if (name.startsWith(QLatin1String("scale front end"))) {
        // Seven columns: the narrowest tiles the display settings allow on a
        // 1024-pixel screen. The window reads the setting once; the other
        // windows see the default again.
        const bool seven = name.endsWith(QLatin1String("seven columns"));
        SqLite *db = HubInterface::instance()->store();
        if (seven)
            db->setKeyValue(QStringLiteral("k = 'show_setting'"), QStringLiteral("col"), QStringLiteral("7"));
        auto *scale = new ScaleWidget(false);
        scale->show();
        scale->reloadSettings(true);
        if (seven)
            db->setKeyValue(QStringLiteral("k = 'show_setting'"), QStringLiteral("col"), QStringLiteral("4"));
        const bool noKeyboard = name.endsWith(QLatin1String("without keyboard"));
        if (noKeyboard)
            child<QAbstractButton>(scale, "pushButton_hide_keyboard")->click();
        // The search runs on the window at its screen's size, as in the
        // program, whose window has that size from the start.
        return {std::unique_ptr<QWidget>(scale), scale, QString(), walkScreen,
                [scale] { child<QLineEdit>(scale, "lineEdit_search")->setText(QStringLiteral("100")); }};
    }
    if (name == QLatin1String("position picker")) {
        auto *picker = new PositionWidget(nullptr);
        return {std::unique_ptr<QWidget>(picker), picker, QString(), walkScreen};
    }
    // The price dialog in each of its kinds.
    const QStringList priceKinds{QStringLiteral("price change temporary"), QStringLiteral("price change permanent"),
                                 QStringLiteral("price change total"), QStringLiteral("price change discount"),
                                 QStringLiteral("price change piece count")};
    if (priceKinds.contains(name)) {
        auto owner = host();
        auto *dialog = new ChangePrice2(priceKinds.indexOf(name), applePick(), owner.get());
        dialog->show();
        return {std::move(owner), dialog, QString()};
    }
    if (name.startsWith(QLatin1String("pre-pack"))) {
        auto owner = host();
        auto *window = new PrePackWidget(QStringLiteral("1001"), owner.get());
        window->show();
        if (name.endsWith(QLatin1String("fixed price")))
            child<QAbstractButton>(window, "pushButton_price_print")->click();
        return {std::move(owner), window, QString()};
    }
    if (name == QLatin1String("panel menu") || name == QLatin1String("function menu")) {
        // The panel's two pop-ups, opened from the panel with its look.
        auto *panel = new MainWidget(false, false);
        panel->show();
        QWidget *menu = nullptr;
        if (name == QLatin1String("panel menu")) {
            child<QPushButton>(panel, "pushButton_menu")->click();
            menu = panel->findChild<SettingMenu *>();
        } else {
            child<QPushButton>(panel, "pushButton_function")->click();
            menu = panel->findChild<FunctionMenu *>();
        }
        return {std::unique_ptr<QWidget>(panel), menu && menu->isVisible() ? menu : nullptr, QString()};
    }
    if (name == QLatin1String("launcher")) {
        auto *launcher = new FloatingWidget;
        launcher->show();
        return {std::unique_ptr<QWidget>(launcher), launcher, QString()};
    }
    if (name == QLatin1String("settings system"))
        return settings("pushButton_system", QStringLiteral("en_settings_system"));
    if (name == QLatin1String("settings weighing"))
        return settings("pushButton_scales", QStringLiteral("en_settings_weighing"));
    if (name == QLatin1String("settings products"))
        return settings("pushButton_commodity", QStringLiteral("en_settings_products"), "pushButton_all");
    if (name == QLatin1String("settings data source automatic"))
        return settings("pushButton_normal", QStringLiteral("en_settings_datasource_auto"), "pushButton_pos_auto");
    if (name == QLatin1String("settings data source by hand"))
        return settings("pushButton_normal", QStringLiteral("en_settings_datasource_hand"), "pushButton_pos_hand");
    if (name == QLatin1String("settings ai"))
        return settings("pushButton_ai", QStringLiteral("en_settings_ai"));
    for (int step = 1; step <= 5; ++step)
        if (name == QStringLiteral("settings guide step %1").arg(step))
            return settings("pushButton_guide", QStringLiteral("en_settings_guide_%1").arg(step), nullptr, step);
    if (name == QLatin1String("settings labels shared"))
        return settings("pushButton_label_print", QStringLiteral("en_settings_labels_shared"),
                        "pushButton_public_label_temp");
    if (name == QLatin1String("settings labels own"))
        return settings("pushButton_label_print", QStringLiteral("en_settings_labels_own"),
                        "pushButton_private_label_temp");
    if (name.startsWith(QLatin1String("settings barcode fields"))) {
        // The custom pattern's three slots on each kind of field: flag,
        // code, amount, PLU, unit price and weight.
        Built built = settings("pushButton_label_print", QString());
        const bool first = name.endsWith(QLatin1String("1"));
        for (int slot = 1; slot <= 3; ++slot)
            built.window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget_barcode_%1").arg(slot))
                ->setCurrentIndex(first ? slot : (slot + 3) % 6);
        return built;
    }
    if (name == QLatin1String("logo and title")) {
        auto owner = host();
        auto *dialog = new LogoAndTitle(owner.get());
        dialog->show();
        return {std::move(owner), dialog, QString()};
    }
    if (name == QLatin1String("display settings")) {
        auto *dialog = new ShowSetting;
        return {std::unique_ptr<QWidget>(dialog), dialog, QString()};
    }
    if (name == QLatin1String("crop image")) {
        auto *editor = new CropImage;
        editor->resize(1001, 404);
        editor->show();
        return {std::unique_ptr<QWidget>(editor), editor, QString()};
    }
    if (name == QLatin1String("store details")) {
        auto owner = host();
        static QString info[3]{QStringLiteral("鲜果店"), QStringLiteral("王"), QStringLiteral("123")};
        auto *dialog = new StoresInformation(owner.get(), info);
        dialog->show();
        return {std::move(owner), dialog, QString()};
    }
    if (name == QLatin1String("user agreement")) {
        auto owner = host();
        auto *dialog = new UserAgreement(owner.get());
        dialog->show();
        return {std::move(owner), dialog, QString()};
    }
    if (name == QLatin1String("label choice")) {
        auto *chooser = new LabelSelection(0);
        chooser->show();
        return {std::unique_ptr<QWidget>(chooser), chooser, QString(), walkScreen};
    }
    if (name == QLatin1String("label editor")) {
        auto *editor = new LabelEdit;
        editor->show();
        return {std::unique_ptr<QWidget>(editor), editor, QString(), walkScreen};
    }
    if (name == QLatin1String("paragraph")) {
        auto *editor = new AddParagraph;
        editor->show();
        return {std::unique_ptr<QWidget>(editor), editor, QString()};
    }
    return {};
}

// The screenshot name of a row, without its language prefix.
QString shotName(QString window, const QSize &screen)
{
    window.replace(QLatin1Char(' '), QLatin1Char('_'));
    return screen.isValid() ? QStringLiteral("%1_%2").arg(window).arg(screen.width()) : window;
}

// The texts less those of the clocks, which change with the time.
QVector<ShownText> withoutClocks(const QVector<ShownText> &texts, QWidget *window)
{
    QStringList clocks;
    for (MyTime *clock : window->findChildren<MyTime *>())
        clocks << languagewalk::pathOf(clock, window) + QStringLiteral(" text");
    QVector<ShownText> kept;
    for (const ShownText &t : texts)
        if (!clocks.contains(t.where))
            kept.append(t);
    return kept;
}

// The texts of the hub's tray menu.
QVector<ShownText> trayTexts()
{
    TrayIcon tray;
    return shownTexts(tray.menu());
}

} // namespace

class TstLanguageWalkWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Three passes over the same windows, each after a language switch.
    void chinese_data() { windows(); }
    void chinese();
    void english_data() { windows(); }
    void english();
    void chineseAgain_data() { windows(); }
    void chineseAgain();
    void trayMenu();

private:
    static void windows();
    // Switches the language when it is not already `file`; the windows of
    // the other language go.
    bool useLanguage(const QString &file);
    // Builds, shows and settles the named window; nullptr when it could not be built.
    QWidget *open(const QString &name);

    std::unique_ptr<HubStore> store;
    QTemporaryDir pictures;
    QString language = QStringLiteral("-");
    Built current;
    QHash<QString, QVector<ShownText>> firstChinese;
};

void TstLanguageWalkWindows::initTestCase()
{
    FontSetup::install();
    qRegisterMetaType<PriceInfo>("PriceInfo");
    qRegisterMetaType<FLDATA>("FLDATA");
    store = std::make_unique<HubStore>();
    // The windows take their look from the hub's style table, as at a start.
    ManagerWidget::instance()->initStyleSheet();
    // Two products with a picture, one without: tiles of both kinds.
    QVERIFY(pictures.isValid());
    QImage photo(200, 150, QImage::Format_RGB32);
    photo.fill(QColor(200, 60, 40));
    const QString picture = pictures.filePath(QStringLiteral("photo.png"));
    QVERIFY(photo.save(picture));
    const QString columns = QStringLiteral("bh,mc,lsj,dw,jzfs,plu,zjf,zt,tp");
    QVERIFY((*store)->insertSqlValue(columns, {"1001", "苹果", 12.5, "千克", "称重", "1", "pg", "1", picture}, "pr") >= 0);
    QVERIFY((*store)->insertSqlValue(columns, {"1002", "香蕉", 8, "斤", "称重", "2", "xj", "1", picture}, "pr") >= 0);
    QVERIFY((*store)->insertSqlValue(columns, {"1003", "火龙果", 5, "个", "计件", "3", "hlg", "1", ""}, "pr") >= 0);
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,mc,px,bz"), {"1", "水果", 1, ""}, "lb") >= 0);
    // A shared and an own label template.
    QVERIFY(addTemplateRow(store->get(), {QStringLiteral("水果标签"), 0, 1}) >= 0);
    QVERIFY(addTemplateRow(store->get(), {QStringLiteral("水果标签"), 0, 0}) >= 0);
}

void TstLanguageWalkWindows::cleanupTestCase()
{
    current = Built();
    settingsWindow.reset();
    setInterfaceLanguage(QString());
    store.reset();
}

void TstLanguageWalkWindows::cleanup()
{
    current = Built();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<YaloMessageBox *>(top) || qobject_cast<NineKey *>(top))
            delete top;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TstLanguageWalkWindows::useLanguage(const QString &file)
{
    if (language == file)
        return true;
    current = Built();
    settingsWindow.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    language = file;
    return setInterfaceLanguage(file);
}

QWidget *TstLanguageWalkWindows::open(const QString &name)
{
    current = Built();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    current = build(name);
    if (!current.window)
        return nullptr;
    if (!QTest::qWaitForWindowExposed(current.window->window()))
        return nullptr;
    if (current.screen.isValid()) {
        current.window->setWindowState(Qt::WindowNoState);
        current.window->setFixedSize(current.screen);
        QCoreApplication::processEvents();
    }
    if (QLayout *layout = current.window->layout())
        layout->activate();
    QCoreApplication::processEvents();
    if (current.settle) {
        current.settle();
        QCoreApplication::processEvents();
    }
    return current.window;
}

void TstLanguageWalkWindows::windows()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("screen");
    for (const char *name :
         {"panel", "panel without pictures", "panel net weight", "panel smallest", "panel pause notice",
          "price change temporary", "price change permanent", "price change total", "price change discount",
          "price change piece count", "pre-pack", "pre-pack fixed price", "panel menu", "function menu", "launcher",
          "logo and title", "display settings", "crop image", "store details", "user agreement", "paragraph"})
        QTest::newRow(name) << QString::fromLatin1(name) << QSize();
    // The windows that cover their screen, on either screen.
    for (const QSize &screen : {QSize(1024, 768), QSize(1366, 768)})
        for (const char *name :
             {"scale front end", "scale front end without keyboard", "scale front end seven columns",
              "position picker", "settings system",
              "settings weighing", "settings products", "settings data source automatic",
              "settings data source by hand", "settings ai", "settings guide step 1", "settings guide step 2",
              "settings guide step 3", "settings guide step 4", "settings guide step 5", "settings labels shared",
              "settings labels own", "settings barcode fields 1", "settings barcode fields 2", "label choice",
              "label editor"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(screen.width())))
                << QString::fromLatin1(name) << screen;
}

void TstLanguageWalkWindows::chinese()
{
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    walkScreen = screen;
    QVERIFY(useLanguage(QString()));
    QWidget *w = open(window);
    QVERIFY(w);
    const QVector<ShownText> texts = withoutClocks(shownTexts(w), w);
    QVERIFY(!texts.isEmpty());
    firstChinese.insert(QString::fromLatin1(QTest::currentDataTag()), texts);
    QVERIFY(!saveScreenshot(w, QStringLiteral("zh_") + shotName(window, screen)).isEmpty());
    const QString faults = cutFaults(w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void TstLanguageWalkWindows::english()
{
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    walkScreen = screen;
    QVERIFY(useLanguage(QStringLiteral("qt_en.qm")));
    QWidget *w = open(window);
    QVERIFY(w);
    QString shot = current.shot;
    if (shot.isEmpty())
        shot = QStringLiteral("en_") + QString(window).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (screen.isValid())
        shot += QStringLiteral("_%1").arg(screen.width());
    QVERIFY(!saveScreenshot(w, shot).isEmpty());
    const QString faults = englishFaults(w, shopData);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void TstLanguageWalkWindows::chineseAgain()
{
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    walkScreen = screen;
    const QString key = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(firstChinese.contains(key));
    QVERIFY(useLanguage(QStringLiteral("qt_zh_CN.qm")));
    QWidget *w = open(window);
    QVERIFY(w);
    const QVector<ShownText> texts = withoutClocks(shownTexts(w), w);
    const QVector<ShownText> first = firstChinese.value(key);
    for (int i = 0; i < qMin(texts.size(), first.size()); ++i)
        QCOMPARE(texts.at(i).where + QStringLiteral(": ") + texts.at(i).text,
                 first.at(i).where + QStringLiteral(": ") + first.at(i).text);
    QCOMPARE(texts.size(), first.size());
}

void TstLanguageWalkWindows::trayMenu()
{
    QVERIFY(useLanguage(QString()));
    const QVector<ShownText> chinese = trayTexts();
    QVERIFY(!chinese.isEmpty());
    QVERIFY(useLanguage(QStringLiteral("qt_en.qm")));
    const QVector<ShownText> left = cjkLeftovers(trayTexts());
    QVERIFY2(left.isEmpty(), qPrintable(describe(left)));
    QVERIFY(useLanguage(QStringLiteral("qt_zh_CN.qm")));
    QVERIFY(trayTexts() == chinese);
}

QTEST_MAIN(TstLanguageWalkWindows)
#include "tst_languagewalkwindows.moc"
