// The joins between the windows the hub makes: what one window changes
// reaches the window that shows it. The real hub starts with its real parts
// on a fresh store in a temporary folder; the recognition service is a
// loopback server; buttons are clicked by object name and signals come from
// the objects the hub made.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "barcodeoutput.h"
#include "comportresolver.h"
#include "cropimage.h"
#include "fetching.h"
#include "floatingwidget.h"
#include "goodsnew.h"
#include "functionmenu.h"
#include "hubparts.h"
#include "hubpeers.h"
#include "idlereader.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "mytablewidget.h"
#include "ninekey.h"
#include "positionwidget.h"
#include "ptypair.h"
#include "rebuildloop.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "serialthread.h"
#include "settingspassword.h"
#include "settingwidget.h"
#include "showsetting.h"
#include "softkey.h"
#include "sqlite.h"
#include "synclist.h"
#include "synclistener.h"
#include "trayicon.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

template<typename T = QWidget>
T *child(QObject *window, const char *name)
{
    return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
}

void click(QObject *window, const char *name)
{
    auto *button = child<QAbstractButton>(window, name);
    QVERIFY2(button, name);
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

SerialData reading(const char *weight)
{
    SerialData data;
    data.weight = weight;
    data.status = 1;
    return data;
}

template<typename T>
QList<T *> visibleTopLevels()
{
    QList<T *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(top); typed && typed->isVisible())
            found << typed;
    }
    return found;
}

bool isBlack(const QLabel *label)
{
    const QPixmap *picture = label->pixmap();
    if (!picture || picture->isNull())
        return false;
    const QImage image = picture->toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::black);
}

} // namespace

class TstHubWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void freshStoreScaleType();
    void settingsReachPanel();
    void trayShownPanelStays();
    void deviceListCloses();
    void arrivingProductsShow_data();
    void arrivingProductsShow();
    void syncedCatalogueReachesTheService();
    void weighingPageLiveWeight();
    void speechChoiceReread();
    void cameraFailureClearsViews();
    void guidePreviewAndAnimation();
    void layoutFits();
    void backEmptiesTileLists();
    void pickCarriesTare();
    void trayPositionThenSettingsAsksPassword();
    void settingsPasswordPrompt_data();
    void settingsPasswordPrompt();
    void settingsClosedFromOutsideShowPanel();
    void syncRebuildEndsInMainWindow();
    void syncRebuildWaitsForOpenEditor();
    void syncedBarcodeLayoutRuns_data();
    void syncedBarcodeLayoutRuns();
    void syncedTriggerRuns();
    void syncClearedLogoLeavesThePage();
    void languageChangeReturnsToSettings();
    void makerChosenInChineseReadInEnglish();

private:
    SettingWidget *openSettingsFromPanel();
    bool clickPanelSetting();
    void leaveSettings();
    void addProduct(const QString &code, const QString &name, const QString &price);

    QTemporaryDir dir;
    LoopbackHttpServer service;
    ManagerWidget *hub = nullptr;
};

void TstHubWiring::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(service.isListening());
    service.setReply("/yalo/ai/gallery/prelearn", 200, R"({"code":1})", "application/json");
    pointHubPeers(service.port(), "wiring");
    qRegisterMetaType<SerialData>("SerialData");
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(dir.path());

    useIdleReaders();
    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->getMainWidget());
    QVERIFY(hub->getTrayIcon());
    QVERIFY(hub->deviceSync());
    QVERIFY(hub->posImport());
    // The service answered: the start-up overlay goes.
    emit hub->initResult(true);
    QTRY_VERIFY(hub->getMainWidget()->isVisible());
}

void TstHubWiring::cleanupTestCase()
{
    if (hub)
        hub->uninit();
}

void TstHubWiring::cleanup()
{
    for (YaloMessageBox *box : visibleTopLevels<YaloMessageBox>())
        box->close();
    if (SettingWidget *settings = hub->getSettingWidget(); settings && settings->isVisible())
        leaveSettings();
}

// The clerk's 功能 → 设置 on the shown panel; false when the menu did not open.
bool TstHubWiring::clickPanelSetting()
{
    MainWidget *panel = hub->getMainWidget();
    auto *function = child<QAbstractButton>(panel, "pushButton_function");
    if (!function || !QTest::qWaitFor([function] { return function->isVisible(); }, 5000))
        return false;
    auto *menu = panel->findChild<FunctionMenu *>();
    // A touch just after the menu went does not open it again: touch again.
    if (!menu || !QTest::qWaitFor(
                     [menu, function] {
                         if (!menu->isVisible())
                             QTest::mouseClick(function, Qt::LeftButton);
                         return menu->isVisible();
                     },
                     5000))
        return false;
    QTest::mouseClick(child<QAbstractButton>(menu, "pushButton_setting"), Qt::LeftButton);
    return true;
}

// The settings window as the clerk opens it: the panel's 功能 → 设置 (no
// settings password on a fresh store).
SettingWidget *TstHubWiring::openSettingsFromPanel()
{
    MainWidget *panel = hub->getMainWidget();
    if (!panel->isVisible())
        hub->showMainWidget();
    if (!clickPanelSetting())
        return nullptr;
    SettingWidget *settings = hub->getSettingWidget();
    if (!settings || !QTest::qWaitFor([settings] { return settings->isVisible() && settings->isPageReady(); }, 5000))
        return nullptr;
    // Shortly after showing, the window loads its product list (whose add
    // tile comes first).
    auto *products = child<MyTableWidget>(settings, "widget_tablew");
    if (!QTest::qWaitFor([products] { return products->count() > 0; }, 5000))
        return nullptr;
    return settings;
}

void TstHubWiring::leaveSettings()
{
    SettingWidget *settings = hub->getSettingWidget();
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_back"), Qt::LeftButton);
    QTRY_VERIFY(!settings->isVisible());
}

void TstHubWiring::addProduct(const QString &code, const QString &name, const QString &price)
{
    QVERIFY(hub->getSqLite()->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw"),
                                             {code, code, name, price, QStringLiteral("kg")},
                                             QStringLiteral("pr"))
            >= 0);
}

// A fresh store names no scale type: the page shows the type the reader
// reads (its default maker), not the first of the list.
void TstHubWiring::freshStoreScaleType()
{
    SerialThread *reader = hub->getSerialThread();
    QVERIFY(reader);
    const int readerType = reader->getSerialType(QString());
    QVERIFY(readerType > 0);
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    click(settings, "pushButton_scales");
    QCOMPARE(child<QComboBox>(settings, "comboBox_stype")->currentIndex(), readerType);
}

// Tile columns changed in the display dialog of the product page reach the
// panel when the settings window is left.
void TstHubWiring::settingsReachPanel()
{
    MainWidget *panel = hub->getMainWidget();
    auto *tiles = child<MyTableWidget>(panel, "widget_image");
    const int before = tiles->columnCount();
    const int wanted = before == 5 ? 4 : 5;

    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    QVERIFY(!panel->isVisible());
    click(settings, "pushButton_commodity");
    click(settings, "pushButton_show");
    QList<ShowSetting *> dialogs;
    QTRY_VERIFY(!(dialogs = visibleTopLevels<ShowSetting>()).isEmpty());
    auto *columns = child<QLineEdit>(dialogs.first(), "lineEdit_col");
    columns->selectAll();
    QTest::keyClicks(columns, QString::number(wanted));
    click(dialogs.first(), "pushButton_enter");

    click(settings, "pushButton_back");
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(tiles->columnCount(), wanted);
}

// "显示主界面" of the tray made at start-up: a light reading afterwards
// leaves the panel shown.
void TstHubWiring::trayShownPanelStays()
{
    MainWidget *panel = hub->getMainWidget();
    hub->setFloatEnabled(true);
    hub->hideMainWidget(true);
    QVERIFY(!panel->isVisible());
    QVERIFY(hub->getFloatingWidget()->isVisible());

    QAction *showMain = hub->getTrayIcon()->menu()->actions().value(0);
    QVERIFY(showMain);
    QCOMPARE(showMain->text(), QStringLiteral("显示主界面"));
    showMain->trigger();
    QVERIFY(panel->isVisible());

    emit hub->getSerialThread()->serialData1(reading("0.005"));
    QCoreApplication::processEvents();
    QVERIFY(panel->isVisible());
}

// 数据同步 opens one device list at a time; its X closes it.
void TstHubWiring::deviceListCloses()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    click(settings, "pushButton_ai");
    for (int round = 0; round < 3; ++round) {
        click(settings, "pushButton_sync_data");
        click(settings, "pushButton_sync_data");   // a second click stacks nothing
        // The second replaces the first, which sends nothing.
        QTRY_COMPARE(settings->findChildren<SyncList *>().size(), 1);
        SyncList *list = settings->findChild<SyncList *>();
        QVERIFY(list->isVisible());
        QTRY_VERIFY(list->isEnabled());   // the search pause is over
        click(list, "pushButton_close");
        QTRY_VERIFY(settings->findChildren<SyncList *>().isEmpty());
    }
    click(settings, "pushButton_sync_data");
    QVERIFY(settings->findChild<SyncList *>());
    // Leaving the window closes a list that sends nothing.
    leaveSettings();
    QTRY_VERIFY(settings->findChildren<SyncList *>().isEmpty());
}

void TstHubWiring::arrivingProductsShow_data()
{
    QTest::addColumn<QString>("sender");
    QTest::newRow("another device") << "sync";
    QTest::newRow("POS import") << "fetching";
    QTest::newRow("scale transfer") << "service";
}

// Products that arrive while the product page is open show on it and are
// pre-learned.
void TstHubWiring::arrivingProductsShow()
{
    QFETCH(QString, sender);
    hub->getSqLite()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("preLearn"), QStringLiteral("1"));
    // The product count under the list, filled by the load at each showing.
    QTRY_VERIFY(hub->getSettingWidget());   // made a second after start
    auto *shown = child<QLabel>(child<QWidget>(hub->getSettingWidget(), "widget_page"), "label_all");
    QVERIFY(shown);
    shown->clear();
    // An earlier transfer, shown in the header when the window opens.
    QVERIFY(hub->getSqLite()->updateSqlValue(QStringLiteral("k = 'scale_time'"), QStringLiteral("v = ?"),
                                             QStringLiteral("db"), {QStringLiteral("2000-01-01 00:00:00")}));
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    QTRY_VERIFY(!shown->text().isEmpty());
    click(settings, "pushButton_commodity");
    const int before = hub->getSqLite()->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString());
    QTRY_COMPARE(shown->text(), QStringLiteral("共%1条").arg(before));
    const int preLearnsBefore = service.requestCount("/yalo/ai/gallery/prelearn");

    static int arrivals = 0;
    const QString code = QStringLiteral("77%1").arg(++arrivals);
    addProduct(code, QStringLiteral("新到商品") + code, QStringLiteral("3.5"));
    QStringList codes{code};
    QStringList names{QStringLiteral("新到商品") + code};
    if (sender == "sync")
        emit hub->deviceSync()->syncData(codes, names);
    else if (sender == "fetching")
        emit hub->posImport()->syncData(codes, names);
    else
        emit hub->getHttpThread()->syncPrelearnProductList(codes, names);

    QTRY_COMPARE(shown->text(), QStringLiteral("共%1条").arg(before + 1));
    QTRY_COMPARE(service.requestCount("/yalo/ai/gallery/prelearn"), preLearnsBefore + 1);
    if (sender == "service") {
        // The header's 传秤时间 follows the transfer while the window is open.
        const QString stored = dbRowValue(hub->getSqLite(), QStringLiteral("scale_time"));
        QVERIFY(stored != QLatin1String("2000-01-01 00:00:00"));
        QVERIFY(QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        QTRY_COMPARE(child<QLabel>(settings, "label_scale_data_date")->text(), stored);
    }
    hub->getSqLite()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("preLearn"), QStringLiteral("0"));
}

// A catalogue synced from another device while no settings window is shown:
// the service is told the codes there are now, once.
void TstHubWiring::syncedCatalogueReachesTheService()
{
    QTRY_VERIFY(hub->getSettingWidget());
    QVERIFY(!hub->getSettingWidget()->isVisible());
    const int before = service.requestCount("/yalo/ai/gallery/filterskus");
    addProduct(QStringLiteral("881"), QStringLiteral("同步商品"), QStringLiteral("2"));
    QStringList codes{QStringLiteral("881")};
    QStringList names{QStringLiteral("同步商品")};
    emit hub->deviceSync()->syncData(codes, names);
    QTRY_COMPARE(service.requestCount("/yalo/ai/gallery/filterskus"), before + 1);
    QByteArray body;
    for (const LoopbackHttpRequest &request : service.requests()) {
        if (request.path == "/yalo/ai/gallery/filterskus")
            body = request.body;
    }
    QVERIFY2(body.contains("\"881\""), body.constData());
}

// The weighing page shows each reading while the window is shown, without
// the connection test.
void TstHubWiring::weighingPageLiveWeight()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    click(settings, "pushButton_scales");
    emit hub->getSerialThread()->serialData1(reading("1.234"));
    QTRY_COMPARE(child<QLabel>(settings, "label_weight")->text(), QStringLiteral("1.234"));
    emit hub->getSerialThread()->serialData2(reading("2.5"));
    QTRY_COMPARE(child<QLabel>(settings, "label_weight")->text(), QStringLiteral("2.5"));
}

// The speech switch of the panel's menu shows on the weighing page at the
// next showing of the settings window.
void TstHubWiring::speechChoiceReread()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    leaveSettings();
    const int shown = child<QComboBox>(settings, "comboBox_tts_type")->currentIndex();

    MainWidget *panel = hub->getMainWidget();
    QTRY_VERIFY(panel->isVisible());
    click(panel, "pushButton_menu");
    QWidget *menu = nullptr;
    QTRY_VERIFY((menu = child<QAbstractButton>(panel, "pushButton_tts")) && menu->isVisible());
    // The switch turns speech off or back on: a choice other than the shown one.
    QString stored;
    for (int touch = 0; touch < 2 && (stored.isEmpty() || stored.toInt() == shown); ++touch) {
        QTest::mouseClick(static_cast<QAbstractButton *>(menu), Qt::LeftButton);
        stored = hub->getSqLite()->selectKeyValues({QStringLiteral("speech")}, "v", "k = 'weight_set'", "db").value(0);
    }
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored.toInt() != shown);

    settings = openSettingsFromPanel();
    QVERIFY(settings);
    QTRY_COMPARE(child<QComboBox>(settings, "comboBox_tts_type")->currentIndex(), stored.toInt());
}

// The service cannot open the camera: both crop views go black.
void TstHubWiring::cameraFailureClearsViews()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    click(settings, "pushButton_ai");
    emit hub->getHttpThread()->openCameraFailed();
    for (const char *view : {"widget_image", "widget_guide_image"})
        QVERIFY2(isBlack(child<QLabel>(child<CropImage>(settings, view), "label_img")), view);
    QList<YaloMessageBox *> boxes;
    QTRY_VERIFY(!(boxes = visibleTopLevels<YaloMessageBox>()).isEmpty());
    click(boxes.first(), "pushButton_ok");
}

// The guide page (and the AI page) start their camera preview and the
// crop-area animation; another page stops them.
void TstHubWiring::guidePreviewAndAnimation()
{
    const QString animation = QStringLiteral(":/image/setting/area_guide.gif");
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    auto *guideView = child<CropImage>(settings, "widget_guide_image");
    auto *aiView = child<CropImage>(settings, "widget_image");
    auto *guideArea = child<QLabel>(settings, "label_guide_scale_area");

    click(settings, "pushButton_guide");
    QVERIFY(guideView->isPreviewRunning());
    QVERIFY(guideArea->movie());
    QCOMPARE(guideArea->movie()->fileName(), animation);
    if (QFile::exists(animation)) {
        QCOMPARE(guideArea->movie()->state(), QMovie::Running);
        QCOMPARE(guideArea->movie()->scaledSize().width(), guideArea->width());
    }

    click(settings, "pushButton_ai");
    QVERIFY(!guideView->isPreviewRunning());
    QVERIFY(aiView->isPreviewRunning());
    if (QFile::exists(animation))
        QCOMPARE(child<QLabel>(settings, "label_scale_area")->movie()->state(), QMovie::Running);

    click(settings, "pushButton_system");
    QVERIFY(!aiView->isPreviewRunning());
    QCOMPARE(guideArea->movie()->state(), QMovie::NotRunning);
}

// The fits the window makes on its size when shown and when a page is entered.
void TstHubWiring::layoutFits()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    auto *stack = child<QStackedWidget>(settings, "stackedWidget");
    QCOMPARE(child<MyTableWidget>(settings, "widget_temp")->columnCount(), 5);
    QCOMPARE(child<QWidget>(settings, "frame_label_manage")->height(),
             stack->height() - child<QWidget>(settings, "widget_label_toolbar")->height() - 5);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    auto *filters = child<QGridLayout>(settings, "gridLayout_60");
    filters->getItemPosition(filters->indexOf(child<QWidget>(settings, "widget_public_label_search")), &row, &column,
                             &rowSpan, &columnSpan);
    QCOMPARE(row, stack->width() < 900 ? 1 : 0);

    click(settings, "pushButton_scales");
    QCOMPARE(child<QWidget>(settings, "pushButton_create_port")->width(),
             child<QWidget>(settings, "pushButton_update_scale")->width());
    click(settings, "pushButton_normal");
    QCOMPARE(child<QWidget>(settings, "frame_fetching")->height(), stack->height());
    saveScreenshot(settings, QStringLiteral("settings_datasource_fitted"));
    click(settings, "pushButton_label_print");
    saveScreenshot(settings, QStringLiteral("settings_labels_fitted"));
    click(settings, "pushButton_guide");
    saveScreenshot(settings, QStringLiteral("settings_guide_preview"));
}

// Leaving the window empties the product and template lists; the next
// showing fills them again.
void TstHubWiring::backEmptiesTileLists()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    auto *products = child<MyTableWidget>(settings, "widget_tablew");
    auto *ownTemplates = child<MyTableWidget>(settings, "widget_private_label");
    QTRY_VERIFY(products->count() > 0);
    QTRY_VERIFY(ownTemplates->count() > 0);   // the add card at least
    leaveSettings();
    QCOMPARE(products->count(), 0);
    QCOMPARE(ownTemplates->count(), 0);
    QCOMPARE(child<MyTableWidget>(settings, "widget_public_label")->count(), 0);
    settings = openSettingsFromPanel();
    QVERIFY(settings);
    QTRY_VERIFY(products->count() > 0);
}

// A pick on the panel carries the tare, as on the scale front end, so that a
// label with a tare field prints it.
void TstHubWiring::pickCarriesTare()
{
    addProduct(QStringLiteral("8801"), QStringLiteral("称重苹果"), QStringLiteral("6.8"));
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    click(settings, "pushButton_scales");
    auto *tare = child<QLineEdit>(settings, "lineEdit_preset_tare");
    tare->selectAll();
    QTest::keyClicks(tare, QStringLiteral("350"));
    leaveSettings();

    MainWidget *panel = hub->getMainWidget();
    QTRY_VERIFY(panel->isVisible());
    hub->setLocked(true);   // the panel stays after the pick
    auto *keyboard = panel->findChild<SoftKey *>();
    QVERIFY(keyboard);
    emit keyboard->editEventSig(QStringLiteral("称重苹果"));
    auto *tiles = child<MyTableWidget>(panel, "widget_image");
    QTRY_COMPARE(tiles->count(), 1);
    QWidget *tile = tiles->widgetAt(0);
    QTRY_VERIFY(tile->isVisible());
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTRY_COMPARE(panel->currentPick().code, QStringLiteral("8801"));
    QCOMPARE(panel->currentPick().weightText.toDouble(), 0.35);
    hub->setLocked(false);
}

// The tray's 定位, then its 设置: the settings window the hub keeps hidden
// opens only through the password, also while the picker is open.
void TstHubWiring::trayPositionThenSettingsAsksPassword()
{
    SqLite *store = hub->getSqLite();
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("settingPassword"),
                               SettingsPassword::hash(QStringLiteral("2468"))));
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isPassword"), QStringLiteral("1")));
    auto passwordOff = qScopeGuard([store] {
        store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isPassword"), QStringLiteral("0"));
    });
    QTRY_VERIFY(hub->getSettingWidget());   // made a second after start
    SettingWidget *settings = hub->getSettingWidget();
    QVERIFY(!settings->isVisible());

    const QList<QAction *> actions = hub->getTrayIcon()->menu()->actions();
    QCOMPARE(actions.value(1)->text(), QStringLiteral("定位"));
    QCOMPARE(actions.value(2)->text(), QStringLiteral("设置"));
    actions.value(1)->trigger();
    QList<PositionWidget *> pickers;
    QTRY_VERIFY(!(pickers = visibleTopLevels<PositionWidget>()).isEmpty());
    QVERIFY(hub->isOtherWindowOpen());
    QPointer<PositionWidget> picker = pickers.first();
    auto pickerClosed = qScopeGuard([&picker] {
        if (picker)
            QTest::mouseClick(child<QAbstractButton>(picker, "pushButton_back"), Qt::LeftButton);
    });

    actions.value(2)->trigger();
    QList<NineKey *> prompts;
    QTRY_VERIFY(!(prompts = visibleTopLevels<NineKey>()).isEmpty());
    QVERIFY(!settings->isVisible());
    QVERIFY(!hub->isSettingOpen());
    NineKey *prompt = prompts.first();
    for (const char *key : {"pushButton_2", "pushButton_4", "pushButton_6", "pushButton_8"})
        click(prompt, key);
    QVERIFY(!settings->isVisible());
    click(prompt, "pushButton_y");
    QTRY_VERIFY(settings->isVisible());
    QVERIFY(hub->isSettingOpen());

    // Entered: the tray's 设置 raises the same window, with no second prompt.
    actions.value(2)->trigger();
    QCoreApplication::processEvents();
    QVERIFY(visibleTopLevels<NineKey>().isEmpty());
    QVERIFY(settings->isVisible());
}

void TstHubWiring::settingsPasswordPrompt_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::addColumn<QString>("storedMode");   // system_set pluginMode while the side panel runs
    QTest::newRow("panel 功能 → 设置") << false << "0";
    QTest::newRow("tray 设置") << true << "0";
    // A device sync wrote a peer's settings; the windows are not rebuilt yet.
    QTest::newRow("tray 设置, a peer's mode stored") << true << "1";
}

// Every way into the settings asks for the password when one is set, on a
// keypad centred on the screen (no window manager places it here).
void TstHubWiring::settingsPasswordPrompt()
{
    QFETCH(bool, fromTray);
    QFETCH(QString, storedMode);
    SqLite *store = hub->getSqLite();
    const QString systemRow = QStringLiteral("k = 'system_set'");
    const QString modeBefore =
        store->selectKeyValues({QStringLiteral("pluginMode")}, QStringLiteral("v"), systemRow, QStringLiteral("db"))
            .value(0);
    QVERIFY(store->setKeyValue(systemRow, QStringLiteral("settingPassword"),
                               SettingsPassword::hash(QStringLiteral("2468"))));
    QVERIFY(store->setKeyValue(systemRow, QStringLiteral("isPassword"), QStringLiteral("1")));
    QVERIFY(store->setKeyValue(systemRow, QStringLiteral("pluginMode"), storedMode));
    auto restore = qScopeGuard([store, systemRow, modeBefore] {
        store->setKeyValue(systemRow, QStringLiteral("isPassword"), QStringLiteral("0"));
        store->setKeyValue(systemRow, QStringLiteral("pluginMode"), modeBefore);
        // Closed as the clerk does, so that the panel knows the prompt went.
        for (NineKey *prompt : visibleTopLevels<NineKey>())
            child<QAbstractButton>(prompt, "pushButton_close")->click();
    });
    QCOMPARE(hub->pluginMode(), 0);
    QTRY_VERIFY(hub->getSettingWidget());   // made a second after start
    SettingWidget *settings = hub->getSettingWidget();
    QVERIFY(!settings->isVisible());

    if (fromTray) {
        QAction *entry = nullptr;
        for (QAction *action : hub->getTrayIcon()->menu()->actions()) {
            if (action->text() == QStringLiteral("设置"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
    } else {
        if (!hub->getMainWidget()->isVisible())
            hub->showMainWidget();
        QVERIFY(clickPanelSetting());
    }
    QList<NineKey *> prompts;
    QTRY_VERIFY(!(prompts = visibleTopLevels<NineKey>()).isEmpty());
    QVERIFY(!settings->isVisible());
    QVERIFY(!hub->isSettingOpen());
    NineKey *prompt = prompts.first();
    const QPoint middle = prompt->screen()->geometry().center();
    QVERIFY2((prompt->geometry().center() - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("keypad at %1,%2").arg(prompt->x()).arg(prompt->y())));

    QTest::mouseClick(child<QAbstractButton>(prompt, "pushButton_close"), Qt::LeftButton);
    QTRY_VERIFY(visibleTopLevels<NineKey>().isEmpty());
    QVERIFY(!settings->isVisible());
}

// The window manager closes the settings window: it is left like with back,
// the panel comes back, and the window opens again.
void TstHubWiring::settingsClosedFromOutsideShowPanel()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    QPointer<SettingWidget> kept = settings;
    QVERIFY(!hub->getMainWidget()->isVisible());
    settings->close();
    QTRY_VERIFY(hub->getMainWidget()->isVisible());
    QVERIFY(!hub->isSettingOpen());
    QVERIFY(!hub->isOtherWindowOpen());
    QCoreApplication::processEvents();
    QVERIFY(kept);
    QVERIFY(!settings->isVisible());
    QCOMPARE(openSettingsFromPanel(), settings);
}

// Data received from another device ends with a rebuild that comes back to
// the main window: the settings window stays behind its password.
void TstHubWiring::syncRebuildEndsInMainWindow()
{
    QTRY_VERIFY(hub->getSettingWidget());
    hub->setFloatEnabled(true);
    hub->hideMainWidget(true);
    QVERIFY(!hub->getMainWidget()->isVisible());
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    QTRY_VERIFY(hub->getMainWidget()->isVisible());
    QVERIFY(!hub->getSettingWidget()->isVisible());
    QVERIFY(!hub->isSettingOpen());
    QVERIFY(!hub->isOtherWindowOpen());
}

// A barcode layout and output a configuration sync stored are what the
// picks use once the sync has ended, without a restart; a layout the settings
// window does not list is kept as it is.
void TstHubWiring::syncedBarcodeLayoutRuns_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("firstLength");
    QTest::newRow("a listed layout") << "2: FFWWWWWNN.NNNC" << true << 5;
    QTest::newRow("a layout the list does not know") << "3: WWWWWWNNNNNC" << false << 6;
}

void TstHubWiring::syncedBarcodeLayoutRuns()
{
    QFETCH(QString, format);
    QFETCH(bool, flag);
    QFETCH(int, firstLength);
    QTRY_VERIFY(hub->getSettingWidget());
    SqLite *store = hub->getSqLite();
    const QString before = dbRowValue(store, QStringLiteral("system_set"));
    auto restore = qScopeGuard([store, before] {
        store->updateSqlValue(QStringLiteral("k = 'system_set'"), QStringLiteral("v = ?"), QStringLiteral("db"), {before});
        analysisBarcodeFormat(QStringLiteral("FFWWWWWEEE.EEC"));
    });
    analysisBarcodeFormat(QStringLiteral("FFWWWWWEEE.EEC"));
    // What the sync stored.
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("barcode_format"), format));
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("line_feed_type"), QStringLiteral("1")));
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    // Once the settings window has read its pages again.
    QTRY_VERIFY(hub->getSettingWidget()->isPageReady());
    QCOMPARE(SqLite::getValue(dbRowValue(store, QStringLiteral("system_set")), QStringLiteral("barcode_format")), format);
    QCOMPARE(g_barcodeHasFlag, flag);
    QCOMPARE(g_barcodeFieldLength[0], firstLength);
    QCOMPARE(g_barcodeFieldLength[1], 5);
    QCOMPARE(g_lineFeed, QStringLiteral("\r"));
}

// A trigger a configuration sync stored is what runs once the sync has
// ended: back to the weight as trigger, a new scale reader reads the scale.
void TstHubWiring::syncedTriggerRuns()
{
    QTRY_VERIFY(hub->getSettingWidget());
    SqLite *store = hub->getSqLite();
    const QString before = dbRowValue(store, QStringLiteral("system_set"));
    auto restore = qScopeGuard([store, before] {
        store->updateSqlValue(QStringLiteral("k = 'system_set'"), QStringLiteral("v = ?"), QStringLiteral("db"), {before});
    });
    QCOMPARE(g_triggerMode, 0);
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("triggerMode"), QStringLiteral("1")));
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    QCOMPARE(g_triggerMode, 1);
    QTRY_VERIFY(hub->getSettingWidget()->isPageReady());

    QPointer<SerialThread> stopped = hub->getSerialThread();
    QVERIFY(stopped);
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("triggerMode"), QStringLiteral("0")));
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    QCOMPARE(g_triggerMode, 0);
    QVERIFY(!stopped);
    QVERIFY(hub->getSerialThread());
    QTRY_VERIFY(hub->getSettingWidget()->isPageReady());
}

// A device sync that cleared the shop's logo (an empty logo_path, the old
// copy still in its folder) while the settings window is open: once the sync
// has ended the system page shows no logo and no name, and a later 保存 of a
// name stores no logo again.
void TstHubWiring::syncClearedLogoLeavesThePage()
{
    SqLite *store = hub->getSqLite();
    const auto restore = qScopeGuard([store] {
        setDbRowValue(store, QStringLiteral("logo_path"), QString());
        setDbRowValue(store, QStringLiteral("custom_title"), QString());
        QFile::remove(QStringLiteral("plugins/logo/shop.png"));
    });
    // An earlier sync brought the shop's logo and name.
    QVERIFY(QDir().mkpath(QStringLiteral("plugins/logo")));
    QImage picture(256, 128, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(QStringLiteral("plugins/logo/shop.png")));
    QVERIFY(setDbRowValue(store, QStringLiteral("logo_path"), QStringLiteral("./plugins/logo/shop.png")));
    QVERIFY(setDbRowValue(store, QStringLiteral("custom_title"), QStringLiteral("老店")));
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    auto *logo = child<QPushButton>(settings, "pushButton_custom_logo");
    auto *title = child<QLineEdit>(settings, "lineEdit_custom_title");
    QCOMPARE(logo->iconSize(), QSize(128, 64));
    QCOMPARE(title->text(), QStringLiteral("老店"));

    // This sync clears the logo (its row only) while the page is open.
    QVERIFY(setDbRowValue(store, QStringLiteral("logo_path"), QString()));
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    settings = hub->getSettingWidget();
    QTRY_VERIFY(settings->isPageReady());
    if (!settings->isVisible())
        settings = openSettingsFromPanel();
    QVERIFY(settings);
    logo = child<QPushButton>(settings, "pushButton_custom_logo");
    title = child<QLineEdit>(settings, "lineEdit_custom_title");
    QCOMPARE(logo->iconSize(), QSize(100, 100));   // the add icon
    QCOMPARE(title->text(), QString());

    title->setText(QStringLiteral("新名"));
    QTest::mouseClick(child<QPushButton>(settings, "pushButton_custom_save"), Qt::LeftButton);
    QCOMPARE(dbRowValue(store, QStringLiteral("logo_path")), QString());
    QCOMPARE(logo->styleSheet(), QStringLiteral("border-color: red;"));   // no picture chosen
}

// The end of a sync while a product editor is open: the rebuild waits until
// the editor is closed, so that what was typed there is not lost.
void TstHubWiring::syncRebuildWaitsForOpenEditor()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    click(settings, "pushButton_commodity");
    auto *products = child<MyTableWidget>(settings, "widget_tablew");
    // The showing's own load of the list (10 ms after it) is over before the
    // editor opens: this test is about what comes after.
    QTest::qWait(100);
    QTRY_VERIFY(products->count() > 0);
    QTest::mouseClick(products->widgetAt(0), Qt::LeftButton);
    QPointer<GoodsNew> editor = settings->findChild<GoodsNew *>();
    QVERIFY(editor && editor->isVisible());
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("typed"));

    bool keptWhileOpen = false;
    bool quitWithEditorOpen = false;
    const QMetaObject::Connection quitting = connect(qApp, &QCoreApplication::aboutToQuit, this, [&] {
        quitWithEditorOpen = editor && editor->isVisible();
    });
    const auto noWatch = qScopeGuard([quitting] { QObject::disconnect(quitting); });
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    // The person closes the editor some time after the end of sync came:
    // until then it stays as typed, and only then the windows are rebuilt.
    QTimer closeLater;   // goes with this test, fired or not
    closeLater.setSingleShot(true);
    connect(&closeLater, &QTimer::timeout, this, [&editor, &keptWhileOpen] {
        keptWhileOpen = editor && editor->isVisible()
                        && editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text()
                               == QLatin1String("typed");
        if (editor)
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    });
    closeLater.start(300);
    QCOMPARE(runUntilRebuilt(hub), 0);
    QVERIFY(!quitWithEditorOpen);
    QVERIFY(keptWhileOpen);
    // The rebuild comes back to the settings window that was open.
    QTRY_VERIFY(hub->getSettingWidget() && hub->getSettingWidget()->isVisible());
    leaveSettings();
}

// A language picked in the settings window rebuilds the windows and comes
// back to the settings window.
void TstHubWiring::languageChangeReturnsToSettings()
{
    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    auto *language = child<QComboBox>(settings, "comboBox_language");
    const int before = language->currentIndex();
    for (int index : {before == 0 ? 1 : 0, before}) {
        language->setCurrentIndex(index);
        QCOMPARE(runUntilRebuilt(hub), 0);
        QTRY_VERIFY(settings->isVisible());
        QVERIFY(hub->isSettingOpen());
        QVERIFY(!hub->getMainWidget()->isVisible());
        QTRY_VERIFY(settings->isPageReady());
    }
}

// A maker chosen in the Chinese list is still the scale's protocol after
// the interface was switched to English and the reader was started again
// (as at the next program start): the frames on the port show as weight.
void TstHubWiring::makerChosenInChineseReadInEnglish()
{
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
    PtyPair pair(ports.path(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("1.250"));
    // Real readers from here on; the idle ones come back at the end.
    hubParts().createSerialThread = [](const QString &type, const QString &port, int baud) {
        return new SerialThread(type, port, baud);
    };
    const auto restore = qScopeGuard([this] {
        hub->stopSerialThread();
        useIdleReaders();
        hub->startSerialThread();
        ComPortResolver::setPortsDirectory(QString());
    });

    SettingWidget *settings = openSettingsFromPanel();
    QVERIFY(settings);
    auto *language = child<QComboBox>(settings, "comboBox_language");
    QCOMPARE(language->currentIndex(), 0);
    click(settings, "pushButton_scales");
    auto *maker = child<QComboBox>(settings, "comboBox_stype");
    QCOMPARE(maker->itemText(3), QStringLiteral("4: 顶尖"));
    maker->setCurrentIndex(3);
    child<QComboBox>(settings, "comboBox_port")->setCurrentText(QStringLiteral("COM7"));
    child<QComboBox>(settings, "comboBox_brate")->setCurrentText(QStringLiteral("9600"));
    const auto chinese = qScopeGuard([this, settings] {
        // Back to Chinese for the tests that follow.
        if (child<QComboBox>(settings, "comboBox_language")->currentIndex() != 0) {
            child<QComboBox>(settings, "comboBox_language")->setCurrentIndex(0);
            runUntilRebuilt(hub);
            QTRY_VERIFY(settings->isPageReady());
        }
    });

    language->setCurrentIndex(1);
    QCOMPARE(runUntilRebuilt(hub), 0);
    QTRY_VERIFY(settings->isVisible());
    QTRY_VERIFY(settings->isPageReady());
    click(settings, "pushButton_scales");
    QCOMPARE(maker->currentText(), QStringLiteral("4: DJ"));

    // The connection test starts the reader from the stored settings, as
    // the program does at its start.
    click(settings, "pushButton_ctest");
    // The reader subtracts the preset tare an earlier test may have left.
    const double tare = hub->getSqLite()->selectKeyValues({QStringLiteral("preset_tare")}, "v", "k = 'weight_set'", "db")
                            .value(0)
                            .toDouble()
                        / 1000.0;
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(settings, "label_weight")->text(), QString::number(1.25 - tare, 'g', 6),
                              20000);
    QCOMPARE(hub->getSerialThread()->scaleType(), 3);
}

QTEST_MAIN(TstHubWiring)
#include "tst_hubwiring.moc"
