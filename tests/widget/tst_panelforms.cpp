#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "fontsetup.h"
#include "screenshot.h"
#include "ui_custombutton.h"
#include "ui_floatingwidget.h"
#include "ui_freshinimg.h"
#include "ui_freshnoimg.h"
#include "ui_functionmenu.h"
#include "ui_mainwidget.h"
#include "ui_settingmenu.h"

namespace {

// Builds the named form on a fresh widget; the form object lives as long as
// the widget.
std::unique_ptr<QWidget> build(const QString &form)
{
    auto host = std::make_unique<QWidget>();
    auto setUp = [&host](auto *ui) {
        ui->setupUi(host.get());
        QObject::connect(host.get(), &QObject::destroyed, [ui] { delete ui; });
    };
    if (form == QLatin1String("MainWidget"))
        setUp(new Ui::MainWidget);
    else if (form == QLatin1String("FreshInImg"))
        setUp(new Ui::FreshInImg);
    else if (form == QLatin1String("FreshNoImg"))
        setUp(new Ui::FreshNoImg);
    else if (form == QLatin1String("SettingMenu"))
        setUp(new Ui::SettingMenu);
    else if (form == QLatin1String("CustomButton"))
        setUp(new Ui::CustomButton);
    else if (form == QLatin1String("FunctionMenu"))
        setUp(new Ui::FunctionMenu);
    else if (form == QLatin1String("FloatingWidget"))
        setUp(new Ui::FloatingWidget);
    return host;
}

template<typename T> T *find(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }

} // namespace

// The generated forms of the side panel's windows: object names and
// classes, fixed texts, stretch factors and size limits.
class TstPanelForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }

    void objects_data();
    void objects();
    void layoutStretch_data();
    void layoutStretch();
    void bottomBarShares();
    void panelStartState();
    void panelSizeLimits();
    void chooserTexts();
    void tileSamples_data();
    void tileSamples();
    void formsScreenshots();
};

void TstPanelForms::objects_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");   // "-": not a text widget or no text to check
    auto add = [](const char *form, const char *object, const char *cls, const char *text = "-") {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(form, object))) << form << object << cls << text;
    };
    // Side panel
    add("MainWidget", "widget_main_bar", "MoveWidget");
    add("MainWidget", "label_local_date", "MyTime");
    add("MainWidget", "label_scala_title", "QLabel", "秤号：");
    add("MainWidget", "label_time", "QLabel", "传秤时间：");
    add("MainWidget", "label_max", "QLabel", "MAX:6/15kg");
    add("MainWidget", "pushButton_menu", "QPushButton", "");
    add("MainWidget", "widget_head_2", "MoveWidget");
    add("MainWidget", "widget_move", "MoveWidget");
    add("MainWidget", "pushButton_fast_learn", "QPushButton", "快速学习");
    add("MainWidget", "pushButton_hand_pos", "QPushButton", "手动取数");
    add("MainWidget", "pushButton_hide", "QPushButton", "隐藏");
    add("MainWidget", "pushButton_top", "QPushButton", "置顶");
    add("MainWidget", "pushButton_setting", "QPushButton", "设置");
    add("MainWidget", "widget_A", "MoveWidget");
    add("MainWidget", "label_amount", "SAFPxLabel", "总价");
    add("MainWidget", "label_tweight", "QLabel", "0.000");
    add("MainWidget", "label_gross", "SAFPxLabel", "毛重");
    add("MainWidget", "label_tare_weight", "SAFPxLabel", "(0.000)(kg)");
    add("MainWidget", "label_gweight", "SAFPxLabel", "0.000");
    add("MainWidget", "pushButton_peel", "SAFButton2", "去皮");
    add("MainWidget", "pushButton_zero", "SAFButton2", "归零");
    add("MainWidget", "pushButton_price", "SAFButton2", "改价");
    add("MainWidget", "pushButton_function", "SAFButton2", "功能");
    add("MainWidget", "stackedWidget_B", "QStackedWidget");
    add("MainWidget", "widget_image", "MyTableWidget");
    add("MainWidget", "ScrollBar_goods", "QScrollBar");
    add("MainWidget", "pushButton_win_scale_2", "WinScaleButton", "");
    add("MainWidget", "label_warn", "SAFPxLabel",
        "装载台面上空空如也~ \n 请放置您要称重的商品，AI智能将帮您快速识别~  ");
    add("MainWidget", "label_custom_title", "QLabel", "YALO");
    add("MainWidget", "label", "QLabel", "商品数量：");
    add("MainWidget", "pushButton_win_scale", "WinScaleButton", "");
    add("MainWidget", "widget_hit", "MyCenterWidget");
    add("MainWidget", "pushButton_repeal", "QPushButton", "撤销点选");
    add("MainWidget", "pushButton_show_key", "QPushButton", "");
    add("MainWidget", "lineEdit", "QLineEdit", "");
    add("MainWidget", "pushButton_back", "QPushButton", "");
    add("MainWidget", "pushButton_clear", "SAFButton2", "清除");
    add("MainWidget", "pushButton_pause", "SAFButton2", "暂停识别");
    add("MainWidget", "pushButton_rec", "SAFButton2", "重新识别");
    // Candidate tiles
    add("FreshInImg", "widget_background", "QWidget");
    add("FreshInImg", "view_image", "MyGraphicsView");
    add("FreshInImg", "widget_code_price", "QWidget");
    add("FreshInImg", "label_id", "SAFPxLabel", "00012");
    add("FreshNoImg", "label_name", "SAFPxLabel", "火龙果");
    add("FreshNoImg", "label_price", "SAFPxLabel", "12.88元/斤");
    // Panel menu
    add("SettingMenu", "label", "QLabel", "语音播报");
    add("SettingMenu", "pushButton_tts", "QPushButton", "");
    add("SettingMenu", "label_2", "QLabel", "音量");
    add("SettingMenu", "widget_volume", "QWidget");
    add("SettingMenu", "widget_point", "QWidget");
    add("SettingMenu", "label_3", "QLabel", "焦点定位");
    add("SettingMenu", "pushButton_position", "QPushButton", "");
    // Chooser and function menu
    add("CustomButton", "label_title", "QLabel", "自定义按钮");
    add("CustomButton", "pushButton", "QPushButton", "X");
    add("CustomButton", "label_2", "QLabel", "结果展示");
    add("CustomButton", "pushButton_custom_2", "QPushButton", "自定义");
    add("CustomButton", "label_3", "QLabel", "请按顺序选择3个按钮");
    add("CustomButton", "pushButton_clear", "QPushButton", "清空选择");
    add("CustomButton", "pushButton_ok", "QPushButton", "确定");
    add("CustomButton", "pushButton_cancel", "QPushButton", "取消");
    add("FunctionMenu", "pushButton_lock", "QPushButton", "置顶");
    add("FunctionMenu", "pushButton_point", "QPushButton", "焦点定位");
    add("FunctionMenu", "pushButton_pos", "QPushButton", "手动取数");
    add("FunctionMenu", "pushButton_custom_button", "SAFButton2", "自定义按钮");
    // Launcher
    add("FloatingWidget", "widget_background", "QWidget");
    add("FloatingWidget", "widget", "MoveWidget");
    add("FloatingWidget", "label", "QLabel", "毛重(kg)");
    add("FloatingWidget", "label_weight", "QLabel", "0.000");
}

void TstPanelForms::objects()
{
    QFETCH(QString, form);
    QFETCH(QString, object);
    QFETCH(QString, className);
    QFETCH(QString, text);
    const auto host = build(form);
    QCOMPARE(host->objectName(), form);
    QObject *found = host->findChild<QObject *>(object);
    QVERIFY2(found, qPrintable(object));
    QCOMPARE(QString::fromLatin1(found->metaObject()->className()), className);
    if (text == QLatin1String("-"))
        return;
    if (auto *label = qobject_cast<QLabel *>(found))
        QCOMPARE(label->text(), text);
    else if (auto *button = qobject_cast<QAbstractButton *>(found))
        QCOMPARE(button->text(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(found))
        QCOMPARE(edit->text(), text);
}

void TstPanelForms::layoutStretch_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<int>>("stretch");
    QTest::newRow("panel rows") << "MainWidget" << "verticalLayout" << QList<int>{0, 0, 0, 5};
    QTest::newRow("result over bottom bar") << "MainWidget" << "verticalLayoutBD" << QList<int>{22, 0};
    QTest::newRow("bottom bar") << "MainWidget" << "horizontalLayout_13" << QList<int>{21, 90, 33, 33, 44, 69};
    QTest::newRow("weighing head") << "MainWidget" << "horizontalLayout_AC" << QList<int>{1, 1};
    QTest::newRow("repeal row") << "MainWidget" << "horizontalLayout_14" << QList<int>{245, 73};
    QTest::newRow("tile with picture") << "FreshInImg" << "verticalLayout_2" << QList<int>{33, 128, 43, 0};
    QTest::newRow("tile without") << "FreshNoImg" << "verticalLayout_2" << QList<int>{30, 171, 33};
    QTest::newRow("panel menu") << "SettingMenu" << "verticalLayout_3" << QList<int>{1, 0, 2, 0, 0, 0};
    QTest::newRow("launcher pointer row") << "FloatingWidget" << "horizontalLayout" << QList<int>{2, 1, 7};
}

void TstPanelForms::layoutStretch()
{
    QFETCH(QString, form);
    QFETCH(QString, layout);
    QFETCH(QList<int>, stretch);
    const auto host = build(form);
    auto *box = host->findChild<QBoxLayout *>(layout);
    QVERIFY(box);
    QCOMPARE(box->count(), stretch.size());
    for (int i = 0; i < stretch.size(); ++i)
        QCOMPARE(box->stretch(i), stretch.at(i));
}

void TstPanelForms::bottomBarShares()
{
    const auto host = build(QStringLiteral("MainWidget"));
    host->resize(865, 518);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    const char *names[] = {"pushButton_show_key", "lineEdit", "pushButton_back", "pushButton_clear",
                           "pushButton_pause", "pushButton_rec"};
    const int shares[] = {21, 90, 33, 33, 44, 69};
    auto *bar = find<QWidget>(host.get(), "widget_bottom_bar");
    // Margins 10 + 10 and five gaps of 6.
    const double room = bar->width() - 20 - 5 * 6;
    for (int i = 0; i < 6; ++i) {
        const int width = find<QWidget>(host.get(), names[i])->width();
        QVERIFY2(qAbs(width - room * shares[i] / 290.0) <= 1.5,
                 qPrintable(QStringLiteral("%1: %2 px of %3").arg(names[i]).arg(width).arg(room)));
    }
    QVERIFY(bar->height() >= 49);
}

void TstPanelForms::panelStartState()
{
    const auto host = build(QStringLiteral("MainWidget"));
    auto *stack = find<QStackedWidget>(host.get(), "stackedWidget_B");
    QCOMPARE(stack->currentWidget()->objectName(), QString("page_warn"));
    QCOMPARE(stack->widget(0)->objectName(), QString("page_image"));
    QCOMPARE(stack->widget(2)->objectName(), QString("page_hit"));
    auto *line = find<QLineEdit>(host.get(), "lineEdit");
    QVERIFY(line->isReadOnly());
    QVERIFY(line->text().isEmpty());
    QCOMPARE(line->placeholderText(), QString("请输入PLU号或者名称首字母"));
    QCOMPARE(line->maxLength(), 100);
    for (const char *toggle : {"pushButton_menu", "pushButton_show_key", "pushButton_top", "pushButton_function",
                               "pushButton_pause"}) {
        auto *button = find<QAbstractButton>(host.get(), toggle);
        QVERIFY2(button->isCheckable() && !button->isChecked(), toggle);
    }
    QVERIFY(!find<QAbstractButton>(host.get(), "pushButton_peel")->isCheckable());
    QCOMPARE(find<QWidget>(host.get(), "pushButton_peel")->whatsThis(), QString("去皮"));
    // The four scale buttons start at column 1.
    auto *grid = host->findChild<QGridLayout *>(QStringLiteral("gridLayout_C"));
    QVERIFY(!grid->itemAtPosition(0, 0));
    QCOMPARE(grid->itemAtPosition(0, 1)->widget()->objectName(), QString("pushButton_peel"));
    QCOMPARE(grid->itemAtPosition(0, 4)->widget()->objectName(), QString("pushButton_function"));
    QCOMPARE(host->windowTitle(), QString("YALO_POS_Plugin"));
}

void TstPanelForms::panelSizeLimits()
{
    const auto host = build(QStringLiteral("MainWidget"));
    QCOMPARE(host->size(), QSize(865, 518));
    QCOMPARE(host->minimumSize(), QSize(500, 400));
    QCOMPARE(host->maximumSize(), QSize(1920, 1200));
    QCOMPARE(find<QWidget>(host.get(), "widget_head")->minimumWidth(), 600);
    QCOMPARE(find<QWidget>(host.get(), "widget_head_2")->minimumWidth(), 600);
    QCOMPARE(find<QWidget>(host.get(), "widget_A")->minimumHeight(), 60);
    QCOMPARE(find<QWidget>(host.get(), "widget_bottom_bar")->minimumHeight(), 49);
    QCOMPARE(find<QWidget>(host.get(), "pushButton_win_scale")->minimumSize(), QSize(35, 35));
    QCOMPARE(find<QWidget>(host.get(), "pushButton_win_scale")->maximumSize(), QSize(35, 35));
    QCOMPARE(find<QWidget>(host.get(), "ScrollBar_goods")->minimumWidth(), 35);
}

void TstPanelForms::chooserTexts()
{
    const QStringList functions{"去皮", "归零", "改价", "折扣", "设置", "置顶", "隐藏", "快速学习", "焦点定位", "手动取数"};
    const auto chooser = build(QStringLiteral("CustomButton"));
    auto *grid = chooser->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    for (int i = 0; i < functions.size(); ++i) {
        auto *button = find<QAbstractButton>(chooser.get(), qPrintable(QStringLiteral("pushButton_list_%1").arg(i + 1)));
        QCOMPARE(button->text(), functions.at(i));
        QVERIFY(button->isCheckable());
        QCOMPARE(grid->itemAtPosition(i / 3, i % 3)->widget(), button);
    }
    const auto menu = build(QStringLiteral("FunctionMenu"));
    const char *menuSlots[] = {"pushButton_discount", "pushButton_setting", "pushButton_lock", "pushButton_hide",
                           "pushButton_fast_learning", "pushButton_point", "pushButton_pos"};
    auto *menuGrid = menu->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(find<QAbstractButton>(menu.get(), menuSlots[i])->text(), functions.at(i + 3));
        QCOMPARE(menuGrid->itemAtPosition(i / 2, i % 2)->widget()->objectName(), QString(menuSlots[i]));
    }
    const auto settingMenu = build(QStringLiteral("SettingMenu"));
    auto *tts = find<QAbstractButton>(settingMenu.get(), "pushButton_tts");
    QVERIFY(tts->isCheckable() && !tts->isChecked());
    QCOMPARE(settingMenu->findChild<QLayout *>(QStringLiteral("horizontalLayout_3"))->count(), 0);
}

void TstPanelForms::tileSamples_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("with picture") << "FreshInImg" << "苹果" << "00012";
    QTest::newRow("without") << "FreshNoImg" << "火龙果" << "0001112";
}

void TstPanelForms::tileSamples()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(QString, code);
    const auto tile = build(form);
    QCOMPARE(tile->size(), QSize(208, 274));
    QCOMPARE(find<QLabel>(tile.get(), "label_amount")->text(), QString("¥0.00"));
    QCOMPARE(find<QLabel>(tile.get(), "label_name")->text(), name);
    QCOMPARE(find<QLabel>(tile.get(), "label_id")->text(), code);
    QCOMPARE(find<QLabel>(tile.get(), "label_price")->text(), QString("12.88元/斤"));
    // The built-in sheet is the blue one.
    QVERIFY(tile->styleSheet().contains(QStringLiteral("#%1 #label_name").arg(form)));
    QVERIFY(tile->styleSheet().contains(QStringLiteral("rgba(52, 79, 152, 1)")));
}

void TstPanelForms::formsScreenshots()
{
    for (const char *form : {"MainWidget", "FreshInImg", "FreshNoImg", "SettingMenu", "CustomButton", "FunctionMenu",
                             "FloatingWidget"}) {
        const auto host = build(QString::fromLatin1(form));
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QVERIFY(!saveScreenshot(host.get(), QStringLiteral("form_%1").arg(QString::fromLatin1(form).toLower())).isEmpty());
    }
}

QTEST_MAIN(TstPanelForms)
#include "tst_panelforms.moc"
