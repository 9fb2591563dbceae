// No silent dead ends: every window opened the way the program opens it
// (the hub's creation points, the settings window's pages and inner pages,
// the buttons that open the dialogs) shows no button or menu action that
// nothing receives, and logs no call or connect that found no method, slot
// or signal, no auto-connected slot without its signal, and no resource that
// could not be opened. A planted window shows that the check finds each kind.

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "../label_print/labeltemplaterows.h"
#include "applepick.h"
#include "addparagraph.h"
#include "addpricegroup.h"
#include "aicloudoperate.h"
#include "ainolearn.h"
#include "catalogue.h"
#include "classesnew.h"
#include "dbinfonet.h"
#include "changeprice2.h"
#include "cropimage.h"
#include "deadends.h"
#include "defaultpricechange.h"
#include "fastlearning.h"
#include "fetchlabel.h"
#include "filteredit.h"
#include "filterkey.h"
#include "floatingwidget.h"
#include "fontsetup.h"
#include "functionmenu.h"
#include "goodslabel.h"
#include "goodsnew.h"
#include "hubparts.h"
#include "hubstore.h"
#include "labeledit.h"
#include "labelselection.h"
#include "logoandtitle.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "mylineedit.h"
#include "ninekey.h"
#include "onetomanywidget.h"
#include "paragraphwidget.h"
#include "positionwidget.h"
#include "prepackwidget.h"
#include "priceinfo.h"
#include "pricegroups.h"
#include "productrows.h"
#include "scalewidget.h"
#include "selectcommodity.h"
#include "selectproduct.h"
#include "settingmenu.h"
#include "settingwidget.h"
#include "showsetting.h"
#include "softkey.h"
#include "storesinformation.h"
#include "syncdevice.h"
#include "synclist.h"
#include "trayicon.h"
#include "useragreement.h"
#include "yalomessagebox.h"

using deadends::unreceivedControls;

namespace {

// Controls that only show something, each with why nothing needs to receive it.
const QStringList decoration{
    // The search fields' magnifiers: an icon inside the field, and one
    // beside the product page's field, which searches as the text changes.
    QStringLiteral("lineEdit/QAction"),
    QStringLiteral("widget_title_goods/pushButton"),
    // An empty, transparent button that keeps the AI update row's spacing.
    QStringLiteral("frame_ai_update/pushButton_2"),
};

// Switches whose state the window reads when it acts (saves, syncs): their
// press needs no receiver.
const QStringList readWhenActing{
    QStringLiteral("GoodsNew/widget_background/pushButton_used"),   // read by 保存
    QStringLiteral("SyncDevice/pushButton_enable"),                 // the devices chosen for a sync
};

using Open = std::function<QWidget *()>;

ManagerWidget *hub()
{
    return ManagerWidget::instance();
}

template<typename T> T *child(QWidget *w, const char *name)
{
    return w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
}

// Presses the button as a clerk does; false when it is not there or not shown.
QString pressFailure;   // why the last press could not be made

bool press(QWidget *window, const char *name)
{
    auto *button = child<QAbstractButton>(window, name);
    if (!button || !button->isVisible() || !button->isEnabled()) {
        pressFailure = QStringLiteral("%1 is %2").arg(QLatin1String(name),
                                                      !button ? QStringLiteral("not there")
                                                      : !button->isVisible() ? QStringLiteral("hidden")
                                                                             : QStringLiteral("disabled"));
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QCoreApplication::processEvents();
    return true;
}

// The window of type T that `act` brought up: one that was not shown before.
template<typename T> T *opened(const std::function<void()> &act)
{
    QSet<QWidget *> shownBefore;
    for (QWidget *w : QApplication::allWidgets())
        if (w->isVisible())
            shownBefore.insert(w);
    act();
    QCoreApplication::processEvents();
    T *found = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<T *>(w))
            if (!shownBefore.contains(w) && t->isVisible())
                found = t;
    return found;
}

template<typename T> T *openedBy(QWidget *window, const char *button)
{
    return opened<T>([&] { press(window, button); });
}

// ---- the hub's windows ----

// Each row gets the hub's windows new, so that what an earlier row left
// open or hidden does not decide what this one sees.
MainWidget *panel()
{
    hub()->changePluginMode(1, 0);   // builds the panel and its launcher, as a change from mode 1
    hub()->showMainWidget();
    return hub()->getMainWidget();
}

ScaleWidget *scaleFront()
{
    hub()->changePluginMode(0, 1);
    hub()->showScaleWidget();
    return hub()->getScaleWidget();
}

// The settings window as the hub opens it, on a page chosen by its
// navigation button and an inner page chosen by the button a clerk taps.
SettingWidget *settings(const char *page = nullptr, const char *inner = nullptr)
{
    if (SettingWidget *old = hub()->getSettingWidget()) {
        hub()->settingWidgetClosed();
        delete old;
    }
    hub()->newSettingWidget();
    SettingWidget *window = hub()->getSettingWidget();
    if (!window || !QTest::qWaitFor([window] { return window->isPageReady(); }, 10000))
        return nullptr;
    QCoreApplication::processEvents();
    if (page && !press(window, page))
        return nullptr;
    if (inner && !press(window, inner))
        return nullptr;
    return window;
}

SettingWidget *guideStep(int step)
{
    SettingWidget *window = settings("pushButton_guide");
    auto *steps = child<QStackedWidget>(window, "stackedWidget_2");
    if (!steps)
        return nullptr;
    for (int taps = 0; taps < 5 && steps->currentIndex() != step - 1; ++taps)
        press(window, steps->currentIndex() < step - 1 ? "pushButton_guide_next" : "pushButton_guide_previous");
    return steps->currentIndex() == step - 1 ? window : nullptr;
}

// A 1024x768 window standing for the scale front end that its pricing
// dialogs open over.
QWidget *host()
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("host"));
    window->resize(1024, 768);
    window->show();
    return window;
}

// A tiny window with the faults the check must find: a button nothing
// receives, an auto-connected slot whose object is not there, and a
// picture that is not in the resources.
class PlantedWindow : public QWidget
{
    Q_OBJECT
public:
    PlantedWindow()
    {
        auto *wired = new QPushButton(QStringLiteral("wired"), this);
        wired->setObjectName(QStringLiteral("pushButton_wired"));
        auto *unwired = new QPushButton(QStringLiteral("unwired"), this);
        unwired->setObjectName(QStringLiteral("pushButton_unwired"));
        unwired->move(0, 40);
        auto *decorative = new QPushButton(this);
        decorative->setObjectName(QStringLiteral("pushButton_badge"));
        decorative->move(0, 80);
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("silent"));
        menu->addAction(QStringLiteral("heard"), this, [] {});
        QMetaObject::connectSlotsByName(this);
        QIcon(QStringLiteral(":/image/planted/absent.svg")).pixmap(16, 16);
    }

private slots:
    void on_pushButton_wired_clicked() {}
    void on_pushButton_gone_clicked() {}
};

} // namespace

Q_DECLARE_METATYPE(Open)

class TstDeadEnds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void plantedFaults();
    void windows_data();
    void windows();
    void trayMenu();
    void settingsWindowHiddenUntilOpened();

private:
    std::unique_ptr<HubStore> store;
    std::unique_ptr<deadends::WarningLog> log;
    QSet<QWidget *> before;    // the windows there before a row
    QPointer<QWidget> shown;   // the window a row opened
};

void TstDeadEnds::initTestCase()
{
    FontSetup::install();
    qRegisterMetaType<PriceInfo>("PriceInfo");
    qRegisterMetaType<FLDATA>("FLDATA");
    // Qt's own tray code asks every platform for a signal that only the X11
    // one has.
    log = std::make_unique<deadends::WarningLog>(
        QStringList{QStringLiteral("QPlatformNativeInterface::systemTrayWindowChanged")});
    store = std::make_unique<HubStore>();
    hub()->initStyleSheet();
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("setting_fullscreen"), QStringLiteral("0"));
    QVERIFY(insertCategory({QStringLiteral("c1"), QStringLiteral("水果"), 1, QString()}));
    GoodsLabelData product;
    product.bh = QStringLiteral("1001");
    product.mc = QStringLiteral("苹果");
    product.lsj = QStringLiteral("12.80");
    product.lbbh = QStringLiteral("c1");
    product.plu = QStringLiteral("1");
    product.jzfs = QStringLiteral("称重");
    product.dw = QStringLiteral("千克");
    product.bs = 1;
    QVERIFY(insertProduct(product));
    PriceGroup group;
    group.code = QStringLiteral("G01");
    group.name = QStringLiteral("苹果组");
    group.price = 9.9;
    group.type = QStringLiteral("称重");
    group.unit = QStringLiteral("公斤");
    group.label_id = -1;
    QVERIFY(insertPriceGroup(group) > 0);
    QVERIFY(addTemplateRow(store->get(), {QStringLiteral("水果标签"), 0, 1}) >= 0);
    QVERIFY(addTemplateRow(store->get(), {QStringLiteral("水果标签"), 0, 0}) >= 0);
    log->take();
}

void TstDeadEnds::cleanupTestCase()
{
    QList<QPointer<QWidget>> tops;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!top->parentWidget())
            tops << top;
    for (const QPointer<QWidget> &top : tops)
        delete top.data();
    store.reset();
    log.reset();
}

void TstDeadEnds::init()
{
    before.clear();
    for (QWidget *top : QApplication::topLevelWidgets())
        before.insert(top);
}

// The windows a row opened go: those of their own are deleted, those that a
// window owns are hidden (their owner may show them again). The hub's
// windows stay for the next rows.
void TstDeadEnds::cleanup()
{
    const QList<QWidget *> keep{hub()->getMainWidget(), hub()->getFloatingWidget(), hub()->getScaleWidget(),
                                hub()->getSettingWidget()};
    QList<QPointer<QWidget>> opened{shown};
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!before.contains(top) && !keep.contains(top))
            opened << top;
    for (const QPointer<QWidget> &w : opened) {
        if (!w || keep.contains(w.data()))
            continue;
        if (w->parentWidget())
            w->close();   // its owner may keep it; most delete themselves on close
        else
            delete w.data();
    }
    // No pop-up or modal window stays to swallow the next row's presses.
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    log->take();
}

void TstDeadEnds::plantedFaults()
{
    deadends::WarningLog planted;
    PlantedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList dead = unreceivedControls(&window);
    QVERIFY2(dead.size() == 3, qPrintable(dead.join('\n')));
    QVERIFY(dead.at(0).startsWith(QStringLiteral("PlantedWindow/pushButton_unwired")));
    QVERIFY(dead.at(1).startsWith(QStringLiteral("PlantedWindow/pushButton_badge")));
    QVERIFY(dead.at(2).contains(QStringLiteral("\"silent\"")));
    // Named as decoration, the badge passes.
    QCOMPARE(unreceivedControls(&window, {QStringLiteral("pushButton_badge")}).size(), 2);
    const QString warnings = planted.take().join('\n');
    QVERIFY2(warnings.contains(QStringLiteral("No matching signal for on_pushButton_gone_clicked")), qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral(":/image/planted/absent.svg")), qPrintable(warnings));
    // The wired button and its slot pass.
    QVERIFY(!warnings.contains(QStringLiteral("wired_clicked")));
}

void TstDeadEnds::windows_data()
{
    QTest::addColumn<Open>("open");
    auto row = [](const char *name, Open open) { QTest::newRow(name) << open; };

    // ---- the side panel and what it opens ----
    row("panel", [] { return panel(); });
    row("panel menu", [] { return openedBy<SettingMenu>(panel(), "pushButton_menu"); });
    row("function menu", [] { return openedBy<FunctionMenu>(panel(), "pushButton_function"); });
    row("panel keyboard", [] {
        // Shown with the panel; its key on the panel hides and shows it.
        MainWidget *window = panel();
        auto *keyboard = window->findChild<SoftKey *>();
        if (keyboard && !keyboard->isVisible())
            press(window, "pushButton_show_key");
        return keyboard && keyboard->isVisible() ? keyboard : nullptr;
    });
    row("launcher", [] {
        panel();
        hub()->setFloatEnabled(true);
        hub()->hideMainWidget(true);
        return hub()->getFloatingWidget();
    });
    row("position picker", [] {
        panel();
        return opened<PositionWidget>([] { hub()->openPositionWidget(); });
    });

    // ---- the scale front end and its dialogs ----
    row("scale front end", [] { return scaleFront(); });
    row("scale menu", [] { return openedBy<SettingMenu>(scaleFront(), "pushButton_menu"); });
    for (int kind = 0; kind < 5; ++kind)
        row(qPrintable(QStringLiteral("price change %1").arg(kind)), [kind] {
            auto *dialog = new ChangePrice2(kind, applePick(), host());
            dialog->show();
            return dialog;
        });
    row("pre-pack", [] {
        auto *window = new PrePackWidget(QStringLiteral("1001"), host());
        window->show();
        return window;
    });

    // ---- the settings window, page by page ----
    row("settings system", [] { return settings("pushButton_system"); });
    row("settings weighing", [] { return settings("pushButton_scales"); });
    row("settings products", [] { return settings("pushButton_commodity"); });
    row("settings products all", [] { return settings("pushButton_commodity", "pushButton_all"); });
    row("settings data source automatic", [] { return settings("pushButton_normal", "pushButton_pos_auto"); });
    row("settings data source by hand", [] { return settings("pushButton_normal", "pushButton_pos_hand"); });
    row("settings labels shared", [] { return settings("pushButton_label_print", "pushButton_public_label_temp"); });
    row("settings labels own", [] { return settings("pushButton_label_print", "pushButton_private_label_temp"); });
    row("settings ai", [] { return settings("pushButton_ai"); });
    for (int step = 1; step <= 5; ++step)
        row(qPrintable(QStringLiteral("settings guide step %1").arg(step)), [step] { return guideStep(step); });

    // ---- the dialogs the pages open ----
    row("store details", [] {
        SettingWidget *window = settings("pushButton_system");
        return opened<StoresInformation>([window] {
            if (auto *panel = child<QWidget>(window, "widget_r"))
                QTest::mouseClick(panel, Qt::LeftButton);
        });
    });
    row("user agreement", [] {
        // Two taps in quick succession open it.
        SettingWidget *window = settings("pushButton_system");
        return opened<UserAgreement>([window] {
            press(window, "pushButton_user_ep");
            press(window, "pushButton_user_ep");
        });
    });
    row("logo and title", [] {
        // No screen opens it; it is built as it would be.
        auto *dialog = new LogoAndTitle(host());
        dialog->show();
        return dialog;
    });
    row("settings keypad", [] {
        SettingWidget *window = settings("pushButton_scales");
        return opened<NineKey>([window] {
            for (MyLineEdit *field : window->findChildren<MyLineEdit *>())
                if (field->isVisible() && !field->toolTip().isEmpty()) {
                    QTest::mouseClick(field, Qt::LeftButton);
                    return;
                }
        });
    });
    row("product editor new", [] {
        SettingWidget *window = settings("pushButton_commodity", "pushButton_all");
        return opened<GoodsNew>([window] {
            if (auto *tiles = child<QWidget>(window, "widget_tablew"))
                if (auto *add = tiles->findChild<GoodsLabel *>())
                    QTest::mouseClick(add, Qt::LeftButton);
        });
    });
    row("category editor", [] {
        return openedBy<ClassesNew>(settings("pushButton_commodity"), "pushButton_add1");
    });
    row("picture keywords", [] { return openedBy<FilterKey>(settings("pushButton_commodity"), "pushButton_filter"); });
    row("keyword editor", [] {
        return openedBy<FilterEdit>(openedBy<FilterKey>(settings("pushButton_commodity"), "pushButton_filter"),
                                    "pushButton_add");
    });
    row("display settings", [] { return openedBy<ShowSetting>(settings("pushButton_commodity"), "pushButton_show"); });
    row("default price change", [] {
        return openedBy<DefaultPriceChange>(settings("pushButton_commodity"), "pushButton_default_price");
    });
    row("default price change picker", [] {
        return openedBy<SelectCommodity>(
            openedBy<DefaultPriceChange>(settings("pushButton_commodity"), "pushButton_default_price"),
            "pushButton_goods");
    });
    row("price groups", [] {
        return openedBy<OneToManyWidget>(settings("pushButton_commodity"), "pushButton_one_to_many");
    });
    row("price group editor", [] {
        auto *groups = openedBy<OneToManyWidget>(settings("pushButton_commodity"), "pushButton_one_to_many");
        return openedBy<AddPriceGroup>(groups, "pushButton_add_group");
    });
    row("price group products", [] {
        auto *picker = new SelectProduct(loadPriceGroups().value(0), nullptr);
        picker->show();
        return picker;
    });
    row("data source connection", [] {
        // A data-source tile, as the page makes one for each preset.
        SettingWidget *window = settings("pushButton_normal", "pushButton_pos_auto");
        FetchingData data;
        data.rid = QStringLiteral("1");
        data.mc = QStringLiteral("Mysql");
        auto *tile = new FetchLabel(data, window);
        tile->show();
        return opened<DbInfoNet>([tile] { press(tile, "pushButton_name"); });
    });
    row("device list", [] { return openedBy<SyncList>(settings("pushButton_ai"), "pushButton_sync_data"); });
    row("device row", [] {
        auto *device = new SyncDevice(QStringLiteral("127.0.0.2-3"));
        device->show();
        return device;
    });
    row("learning exclusions", [] { return openedBy<AiNoLearn>(settings("pushButton_ai"), "pushButton_nlearn"); });
    row("exclusion products", [] {
        return openedBy<SelectCommodity>(openedBy<AiNoLearn>(settings("pushButton_ai"), "pushButton_nlearn"),
                                         "pushButton_goods");
    });
    row("exclusion keywords", [] {
        return openedBy<FilterKey>(openedBy<AiNoLearn>(settings("pushButton_ai"), "pushButton_nlearn"),
                                   "pushButton_keyword");
    });
    row("cloud upload", [] { return openedBy<AICloudOperate>(settings("pushButton_ai"), "pushButton_upload_ai_data"); });
    row("cloud download", [] {
        return openedBy<AICloudOperate>(settings("pushButton_ai"), "pushButton_download_ai_data");
    });
    row("fast learning", [] {
        settings("pushButton_ai");
        return opened<FastLearning>([] { hub()->newFastLearning(true); });
    });
    row("crop image", [] {
        auto *editor = new CropImage;
        editor->resize(1001, 404);
        editor->show();
        return editor;
    });
    row("paragraphs", [] { return openedBy<ParagraphWidget>(settings("pushButton_label_print"), "pushButton_paragraph"); });
    row("paragraph editor", [] {
        return openedBy<AddParagraph>(openedBy<ParagraphWidget>(settings("pushButton_label_print"), "pushButton_paragraph"),
                                      "pushButton_add");
    });
    row("label choice", [] {
        // The chooser a template card's 更换 opens.
        auto *chooser = new LabelSelection(0);
        chooser->show();
        return chooser;
    });
    row("label editor", [] {
        SettingWidget *window = settings("pushButton_label_print", "pushButton_private_label_temp");
        return opened<LabelEdit>([window] {
            for (QAbstractButton *edit : window->findChildren<QAbstractButton *>(QStringLiteral("pushButton_edit")))
                if (edit->isVisible()) {
                    QTest::mouseClick(edit, Qt::LeftButton);
                    return;
                }
        });
    });
    row("settings exit question", [] {
        return opened<YaloMessageBox>([] { press(settings(), "pushButton_exit"); });
    });
}

void TstDeadEnds::windows()
{
    QFETCH(Open, open);
    pressFailure.clear();
    QWidget *window = open();
    shown = window;
    QVERIFY2(window, qPrintable(QStringLiteral("the window did not open ") + pressFailure));
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    QCoreApplication::processEvents();
    const QStringList dead = unreceivedControls(window, decoration + readWhenActing);
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("nothing receives:\n") + dead.join('\n')));
    const QStringList warnings = log->take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

// The tray's menu, as the hub makes it.
void TstDeadEnds::trayMenu()
{
    hub()->newTrayIcon();
    TrayIcon *tray = hub()->getTrayIcon();
    QVERIFY(tray);
    QVERIFY(tray->menu());
    const QStringList dead = unreceivedControls(tray->menu(), decoration);
    QVERIFY2(dead.isEmpty(), qPrintable(dead.join('\n')));
    const QStringList warnings = log->take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

// In the label mode the settings window, made at start-up by its creation
// point, stays hidden until the hub opens it: a window shown and hidden in
// one go flashes and leaves the X server a focus request for an unmapped
// window.
void TstDeadEnds::settingsWindowHiddenUntilOpened()
{
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"), QStringLiteral("1"));
    struct ShowWatch : QObject
    {
        int shows = 0;
        bool eventFilter(QObject *watched, QEvent *e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<SettingWidget *>(watched))
                ++shows;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    std::unique_ptr<SettingWidget> window(hubParts().createSettingWidget());
    QVERIFY(QTest::qWaitFor([&window] { return window->isPageReady(); }, 10000));
    qApp->removeEventFilter(&watch);
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"), QStringLiteral("0"));
    QCOMPARE(watch.shows, 0);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(TstDeadEnds)
#include "tst_deadends.moc"
