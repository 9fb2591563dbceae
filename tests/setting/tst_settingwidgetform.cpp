/*
 * Builds the settings window's generated form on a FormProbe window and checks it with Qt Test. It
 * checks that every slot bound by name resolves without warnings and fires once, that
 * retranslation changes only texts, and that option lists, initial properties, page order, icons,
 * style sheet and composed widget names match. It also renders the window to check contrast and to
 * save screenshots. Three shared forms live for the whole run: pristine is only read, fired takes
 * emitted signals, and english is built by the first keypadFields row. Tests that click or
 * translate build their own Form, so their changes don't reach other tests.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "formharness.h"
#include "formprobe.h"
#include "labeltemplete.h"
#include "mylineedit.h"
#include "screenshot.h"
#include "ui_settingwidget.h"

namespace {

// Messages mentioning connectSlotsByName that were collected during the most recent Form
// construction; each Form clears the list first, so it never holds messages from an earlier form.
QStringList bindWarnings;
// The handler that was active before a Form installed its own; it is restored right after setupUi
// and is also called for every message, so normal logging keeps working.
QtMessageHandler previousHandler = nullptr;
// Collects the warnings connectSlotsByName prints, for example when an on_<object>_<signal> slot
// matches no child or no signal, and passes every message on unchanged.
void recordBindWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("connectSlotsByName")))
        bindWarnings << message;
    // A null previousHandler means nothing is forwarded here; every message, kept or not, still
    // goes on to it when one is set.
    if (previousHandler)
        previousHandler(type, context, message);
}

// The settings form built on a probe window, as the window's constructor builds it.
struct Form
{
    // The window that setupUi builds into; bindWarnings and the by-name connections belong to this
    // object, and tests read its recorded slot calls through probe.calls.
    FormProbe probe;
    Ui::SettingWidget ui;
    // With an empty name the window keeps no name of its own, so setupUi gives it its default
    // name; with a name, setupUi leaves it as it is (see windowKeepsItsName).
    explicit Form(const QString &name = QString())
    {
        if (!name.isEmpty())
            probe.setObjectName(name);
        // The handler is swapped in only around setupUi, so the warnings it collects belong to
        // this form alone and later output is not captured.
        bindWarnings.clear();
        previousHandler = qInstallMessageHandler(recordBindWarnings);
        ui.setupUi(&probe);
        qInstallMessageHandler(previousHandler);
    }
    // A recursive lookup by object name; it returns null when no child has that name or the child
    // is not a T, which is why callers check the result with QVERIFY first.
    template<typename T = QWidget>
    T *find(const QString &name) const { return probe.findChild<T *>(name); }
};

// Collects the item texts in index order, so comparing with a QStringList also checks order and
// count; an empty combo gives an empty list.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Fills in both ends inclusive: numbered("COM%1", 1, 8) gives COM1 to COM8, eight entries; from >
// to gives an empty list.
QStringList numbered(const QString &pattern, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << pattern.arg(i);
    return list;
}

} // namespace

// The settings window's form (Ui::SettingWidget): its bindings by name, its
// translation pass, option lists and initial states, and the names that the
// window composes at run time.
class TstSettingWidgetForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bindsEverySlotWithoutWarnings();
    // Each *_data function supplies one row per case to the test function of the same name, which
    // then runs once per row.
    void slotReachedOnce_data();
    void slotReachedOnce();
    void unboundButtonsReachNoSlot();

    void translationPass();
    void dataTextsAreNotTranslated_data();
    void dataTextsAreNotTranslated();

    void optionLists_data();
    void optionLists();
    void initialStates_data();
    void initialStates();

    void pageOrder();
    void navigatorIconsAreSwapped();
    void windowKeepsItsName();
    void windowStyleSheetIsTheTableEntry();
    void barcodeEditorComposedNames();
    void quickChoiceMatchesOnePattern();
    void databaseTypesAndFrequency();
    void keypadFields_data();
    void keypadFields();
    void guideRadioSetsAreIndependent();
    void dataSourceTabsShowReversedPages();
    void labelCardsAndTabs();

    void disabledComboReadable();
    void screenshots();

private:
    Form *pristine = nullptr;   // read only: the form as setupUi leaves it
    Form *fired = nullptr;      // the signals of the bound widgets are fired on this one
    // Stays null until the first keypadFields row creates it; cleanupTestCase deletes it either
    // way.
    Form *english = nullptr;    // translated once with a stand-in English
};

// Both shared forms are built once for all rows; slotReachedOnce clears fired's call log before
// each row, so its rows don't depend on each other.
void TstSettingWidgetForm::initTestCase()
{
    pristine = new Form;
    fired = new Form;
}

void TstSettingWidgetForm::cleanupTestCase()
{
    // Deleting a null english pointer does nothing, so cleanup is fine when keypadFields never
    // ran.
    delete pristine;
    delete fired;
    delete english;
}

// Uses a fresh Form so bindWarnings holds exactly the messages from this construction.
void TstSettingWidgetForm::bindsEverySlotWithoutWarnings()
{
    Form form;
    QVERIFY2(bindWarnings.isEmpty(), qPrintable(bindWarnings.join('\n')));
    // Every slot the probe declares must map, through boundTarget, to an object name that exists
    // in the form; a missing object fails with the slot's name as the message.
    for (const QString &slot : form.probe.slotNames()) {
        const auto target = boundTarget(slot);
        QVERIFY2(form.find(target.first), qPrintable(slot));
    }
}

// A bare FormProbe is enough here, since only the slot names are needed to make one row per slot;
// no form is set up on it.
void TstSettingWidgetForm::slotReachedOnce_data()
{
    QTest::addColumn<QString>("slot");
    FormProbe probe;
    for (const QString &slot : probe.slotNames())
        QTest::newRow(qPrintable(slot)) << slot;
}

void TstSettingWidgetForm::slotReachedOnce()
{
    QFETCH(QString, slot);
    Form &form = *fired;
    // The call log is cleared each row, so the comparison below sees only the calls caused by this
    // row's signal.
    form.probe.calls.clear();
    const auto target = boundTarget(slot);
    QWidget *widget = form.find(target.first);
    QVERIFY(widget);
    QVERIFY2(fireSignal(widget, target.second), "the widget cannot emit the signal");
    // Strips the signature from the slot name: "on_x_clicked()" becomes "on_x_clicked". The log
    // must hold that one name exactly once, so a duplicated connection would show up as two
    // entries.
    QCOMPARE(form.probe.calls, QStringList{slot.left(slot.indexOf('('))});
}

// Every enabled button that is not a bound target is clicked; none of them may reach a slot on the
// probe.
void TstSettingWidgetForm::unboundButtonsReachNoSlot()
{
    Form form;
    QSet<QString> bound;
    for (const QString &slot : form.probe.slotNames())
        bound << boundTarget(slot).first;
    int clicked = 0;
    for (QAbstractButton *button : form.probe.findChildren<QAbstractButton *>()) {
        // Disabled buttons are skipped because click() does nothing on a disabled button, so
        // clicking them would prove nothing.
        if (bound.contains(button->objectName()) || !button->isEnabled())
            continue;
        button->click();
        ++clicked;
    }
    // A lower bound, so the test can't pass by clicking almost nothing after a change to the
    // names.
    QVERIFY(clicked > 40);   // the page, step, quick-choice and search buttons among them
    QCOMPARE(form.probe.calls, QStringList());
}

void TstSettingWidgetForm::translationPass()
{
    Form form;
    // Taken before any translator is installed, so it holds the untranslated state that the form
    // must return to at the end.
    QMap<QString, QString> before = formSnapshot(&form.probe);
    before.remove(QStringLiteral("label_local_date"));   // a clock
    RecordingTranslator translator;
    translator.prefix = QStringLiteral("EN:");
    QCoreApplication::installTranslator(&translator);
    // Installing the translator already triggers lookups, so the log is cleared to keep only what
    // retranslateUi asks for.
    translator.requests.clear();   // installing asks the kit's own forms
    form.ui.retranslateUi(&form.probe);

    // All lookups must use the single context SettingWidget, so one translation file context
    // covers the whole form.
    QCOMPARE(translator.contexts(), QStringList{QStringLiteral("SettingWidget")});
    QVERIFY(translator.sources().contains(QStringLiteral("设置向导")));
    QCOMPARE(form.probe.windowTitle(), QStringLiteral("EN:Setting"));
    QCOMPARE(form.find<QComboBox>("comboBox_language")->itemText(1), QStringLiteral("EN:English"));
    // The whole label, digits included, is looked up as one source string; the prefix shows it
    // went through the translator.
    QCOMPARE(form.find<QLabel>("label_37")->text(), QStringLiteral("EN:提示：开启后，进入设置界面需要输入密码(7359)。"));
    // Re-translating touches texts only: no slot bound by name runs (so no
    // form default reaches a stored setting), and lists keep counts and indexes.
    QCOMPARE(form.probe.calls, QStringList());
    // In the snapshot a combo's value splits on '|'. Field 3 is its current index, and the item
    // count is the number of fields minus 4, so a value with 10 fields means 6 items.
    // Retranslation must change neither.
    for (QComboBox *combo : form.probe.findChildren<QComboBox *>()) {
        const QStringList parts = before.value(combo->objectName()).split('|');
        QCOMPARE(combo->currentIndex(), parts.value(3).toInt());
        QCOMPARE(combo->count(), parts.size() - 4);
    }

    // The test expects that, with an empty prefix, the looked-up texts equal their sources. Two
    // further passes must therefore restore the first snapshot exactly, which also shows that
    // repeated passes don't add up.
    translator.prefix.clear();
    form.ui.retranslateUi(&form.probe);
    form.ui.retranslateUi(&form.probe);
    // Removed before the final snapshot, so no later test runs with this translator installed.
    QCoreApplication::removeTranslator(&translator);
    QMap<QString, QString> after = formSnapshot(&form.probe);
    after.remove(QStringLiteral("label_local_date"));
    QCOMPARE(after, before);
    QCOMPARE(form.probe.calls, QStringList());
}

// Literal data values (addresses, ports, codes, decimal patterns, a version) that the form must
// not send for translation.
void TstSettingWidgetForm::dataTextsAreNotTranslated_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"127.0.0.1", "47000", "20", "21", "01", "1", "COM1", "2400", "DJ", "Mysql", "SqlServer",
                             "12345", "1.23", "150", "6/15kg", "1: FFWWWWWEEE.EEC", "72: WWWWW", "3.141", "NULL", "V1.3.7"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// Collects the translated sources once, when the first row runs, and reuses them in every later
// row.
void TstSettingWidgetForm::dataTextsAreNotTranslated()
{
    QFETCH(QString, text);
    // Static, so the form and translation pass run only once across all rows; should the pass
    // return no sources, the next row tries again.
    static QStringList sources;
    if (sources.isEmpty()) {
        Form form;
        RecordingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        translator.requests.clear();
        form.ui.retranslateUi(&form.probe);
        QCoreApplication::removeTranslator(&translator);
        sources = translator.sources();
        // A sanity check that real form texts were captured, so a row can't pass just because the
        // list is empty.
        QVERIFY(sources.contains(QStringLiteral("秤号")));
    }
    QVERIFY2(!sources.contains(text), qPrintable(text));
}

// Expected items and start index for each combo; -1 with an empty list marks combos that setupUi
// leaves empty for the window to fill at run time.
void TstSettingWidgetForm::optionLists_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("index");
    // Lists shared by several combos, for example the segment kinds of all three barcode segments
    // and the ports of both the scale page and the guide.
    const QStringList kinds{"无", "W：编号", "E：金额", "N：重量/数量", "P：单价", "U：PLU"};
    const QStringList decimals{"12345", "1234.5", "123.45", "12.345"};
    const QStringList ports = numbered("COM%1", 1, 8);
    const QStringList rates{"2400", "9600", "19200", "38400", "115200"};
    const QStringList triggers{"称重触发", "TCP通信触发", "UDP通信触发"};
    const QStringList outputs{"字符串输出", "键盘输出", "TCP通信输出", "UDP通信输出"};
    const QStringList suffixes{"回车", "换行", "回车+换行", "无回车"};
    const QStringList offOn{"关闭", "开启"};
    QTest::newRow("comboBox_F") << "comboBox_F" << QStringList{"无", "F：标识符"} << 1;
    // Three barcode segments, eight combos each, named by the same patterns that
    // barcodeEditorComposedNames checks.
    for (int n = 1; n <= 3; ++n) {
        const QString s = QString::number(n);
        QTest::newRow(qPrintable("comboBox_barcode_" + s)) << "comboBox_barcode_" + s << kinds << 0;
        // Items from "1" to "18"; index 4 selects the fifth item, length 5.
        QTest::newRow(qPrintable("comboBox_length_" + s)) << "comboBox_length_" + s << numbered("长度：%1", 1, 18) << 4;
        QTest::newRow(qPrintable("comboBox_artnum_" + s)) << "comboBox_artnum_" + s << numbered("%1位", 1, 11) << 0;
        QTest::newRow(qPrintable("comboBox_plu_" + s)) << "comboBox_plu_" + s << numbered("%1位", 1, 11) << 0;
        for (const char *kind : {"amount", "count", "weight", "unitprice"})
            QTest::newRow(qPrintable(QString("comboBox_%1_%2").arg(kind, s))) << QString("comboBox_%1_%2").arg(kind, s) << decimals << 0;
    }
    QTest::newRow("comboBox_check") << "comboBox_check" << QStringList{"无", "C：校验位"} << 1;
    QTest::newRow("comboBox_trigger_mode") << "comboBox_trigger_mode" << triggers << 0;
    QTest::newRow("comboBox_type") << "comboBox_type" << outputs << 0;
    QTest::newRow("comboBox_line_feed") << "comboBox_line_feed" << suffixes << 0;
    QTest::newRow("comboBox_output_delay") << "comboBox_output_delay"
        << QStringList{"20", "40", "60", "80", "100", "150", "200", "250", "300", "350", "400", "450", "500"} << 0;
    QTest::newRow("comboBox_language") << "comboBox_language" << QStringList{"中文（简体）", "English"} << 0;
    // An empty QComboBox reports current index -1, so empty lists always pair with -1.
    QTest::newRow("comboBox_backup") << "comboBox_backup" << QStringList() << -1;
    QTest::newRow("comboBox_stype") << "comboBox_stype" << QStringList{"DJ", "ZKYT", "YT", "LF", "DH", "WD"} << 0;
    QTest::newRow("comboBox_port") << "comboBox_port" << ports << 1;
    QTest::newRow("comboBox_brate") << "comboBox_brate" << rates << 0;
    QTest::newRow("comboBox_digit") << "comboBox_digit" << QStringList{"1", "1.2", "1.23"} << 0;
    QTest::newRow("comboBox_scale_type") << "comboBox_scale_type" << QStringList{"固定单位", "强制单位"} << 0;
    QTest::newRow("comboBox_scale_trans_type") << "comboBox_scale_trans_type" << QStringList() << -1;
    QTest::newRow("comboBox_scale_trans_type_type") << "comboBox_scale_trans_type_type" << QStringList() << -1;
    QTest::newRow("comboBox_decimal_type") << "comboBox_decimal_type" << QStringList{"0", "1", "2", "3"} << 0;
    QTest::newRow("comboBox_max_weight") << "comboBox_max_weight"
        << QStringList{"6/15kg", "15/30kg", "15kg", "100kg", "150kg", "200kg", "300kg", "500kg"} << 0;
    QTest::newRow("comboBox_tts_type") << "comboBox_tts_type"
        << QStringList{"关闭", "品名", "品名和重量", "品名和单价", "品名和总价", "提示音", "品名、单价、总价和重量"} << 0;
    QTest::newRow("comboBox_steady_type") << "comboBox_steady_type" << offOn << 1;
    QTest::newRow("comboBox_mode") << "comboBox_mode" << QStringList{"手动", "自动"} << 0;
    QTest::newRow("comboBox_fetching_mode") << "comboBox_fetching_mode" << QStringList{"手动", "自动"} << 0;
    QTest::newRow("comboBox_video") << "comboBox_video" << QStringList() << -1;
    QTest::newRow("comboBox_sleep") << "comboBox_sleep" << QStringList{"0", "50", "80", "100", "150", "200"} << 0;
    QTest::newRow("comboBox_learn") << "comboBox_learn" << QStringList{"识别+学习", "只识别不学习"} << 0;
    QTest::newRow("comboBox_model") << "comboBox_model" << QStringList{"默认模式", "前3模式", "前5模式", "前10模式"} << 0;
    QTest::newRow("comboBox_LAN_sync") << "comboBox_LAN_sync" << offOn << 0;
    QTest::newRow("comboBox_zero_rec") << "comboBox_zero_rec" << offOn << 0;
    QTest::newRow("comboBox_prelearn") << "comboBox_prelearn" << QStringList{"关闭", "精确匹配", "模糊匹配"} << 0;
    QTest::newRow("comboBox_trigger_mode_guide") << "comboBox_trigger_mode_guide" << triggers << 0;
    QTest::newRow("comboBox_guide_scale_type") << "comboBox_guide_scale_type" << QStringList{"DJ", "ZKYT", "YT", "LF", "DH"} << 0;
    QTest::newRow("comboBox_guide_serial_port") << "comboBox_guide_serial_port" << ports << 0;
    QTest::newRow("comboBox_guide_baud_rate") << "comboBox_guide_baud_rate" << rates << 0;
    QTest::newRow("comboBox_guide_digit") << "comboBox_guide_digit" << QStringList{"1", "1.2", "1.23"} << 0;
    QTest::newRow("comboBox_guide_output_type") << "comboBox_guide_output_type" << outputs << 0;
    QTest::newRow("comboBox_guide_suffix") << "comboBox_guide_suffix" << suffixes << 0;
    QTest::newRow("comboBox_guide_camera") << "comboBox_guide_camera" << QStringList() << -1;
    for (const char *printer : {"comboBox_printer", "comboBox_printer_type", "comboBox_printer_command",
                                "comboBox_printer_speed", "comboBox_printer_density"})
        QTest::newRow(printer) << printer << QStringList() << -1;
    // The public and private label tabs each have their own size, type and language filters with
    // the same items.
    for (const char *side : {"public", "private"}) {
        QTest::newRow(qPrintable(QString("size %1").arg(side))) << QString("comboBox_%1_label_size").arg(side) << QStringList{"全部"} << 0;
        QTest::newRow(qPrintable(QString("type %1").arg(side))) << QString("comboBox_%1_label_type").arg(side)
            << QStringList{"全部", "单品标签", "定价标签"} << 0;
        QTest::newRow(qPrintable(QString("language %1").arg(side))) << QString("comboBox_%1_label_language").arg(side)
            << QStringList{"全部", "中文", "English"} << 0;
    }
}

void TstSettingWidgetForm::optionLists()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, options);
    QFETCH(int, index);
    // Reads the pristine form, which no test changes, so these rows don't depend on which tests
    // ran before.
    const Form &form = *pristine;
    auto *box = form.find<QComboBox>(combo);
    QVERIFY2(box, qPrintable(combo));
    QCOMPARE(itemTexts(box), options);
    QCOMPARE(box->currentIndex(), index);
}

void TstSettingWidgetForm::initialStates_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    // Names each row "object property", for example "lineEdit_find placeholderText", so a failure
    // shows which property of which widget.
    auto row = [](const char *object, const char *property, const QVariant &value) {
        QTest::newRow(qPrintable(QString("%1 %2").arg(object, property))) << QString(object) << QByteArray(property) << value;
    };
    // checked at start
    for (const char *on : {"pushButton_system", "toolButton_pos", "pushButton_user_ep_2", "radioButton_ra", "radioButton_kg",
                           "radioButton_unit_kg", "radioButton_unit_kg_2", "pushButton_all", "pushButton_pos_auto",
                           "pushButton_step_1", "radioButton_guide_ra", "radioButton_guide_fix", "pushButton_public_label_temp"})
        row(on, "checked", true);
    for (const char *off : {"pushButton_guide", "pushButton_scales", "pushButton_ai", "toolButton_label_print", "toolButton_double_print",
                            "pushButton_output_kg", "pushButton_a", "pushButton_g", "pushButton_float_open", "pushButton_startup",
                            "pushButton_ctest", "pushButton_update_scale", "pushButton_create_port", "pushButton_precise_search",
                            "pushButton_price_0_tip", "pushButton_pos_hand", "pushButton_step_2", "pushButton_step_4",
                            "radioButton_guide_kg", "pushButton_guide_sql", "pushButton_private_label_temp"})
        row(off, "checked", false);
    // disabled at start
    for (const char *disabled : {"lineEdit_nokey_store_info", "lineEdit_nokey_contact", "lineEdit_nokey_phone",
                                 "lineEdit_nokey_ipaddr", "lineEdit_nokey_ip", "lineEdit_nokey_real_amount"})
        row(disabled, "enabled", false);
    row("lineEdit_nokey_store_info", "readOnly", true);
    row("lineEdit_nokey_contact", "readOnly", false);
    row("lineEdit_nokey_store_info", "placeholderText", "请输入");
    row("lineEdit_nokey_batch", "readOnly", true);
    row("lineEdit_nokey_ouput_amount", "readOnly", true);
    row("lineEdit_custom_title", "maxLength", 30);
    row("lineEdit_custom_title", "placeholderText", "最大长度为30");
    // Enum values are stored as int; initialStates converts the property read back to int before
    // comparing.
    row("lineEdit_sqps", "echoMode", int(QLineEdit::Password));
    row("lineEdit_find", "placeholderText", "搜索");
    row("lineEdit_find", "focusPolicy", int(Qt::ClickFocus));
    row("lineEdit_find", "minimumWidth", 200);
    row("lineEdit_find", "maximumWidth", 200);
    // texts that the window later replaces
    row("label_local_date", "text", "本地时间");
    row("label_scale_num", "text", "NULL");
    row("label_head_max_weight", "text", "MAX:6/15kg");
    row("label_weight", "text", "无数据");
    row("label_virtual_port", "text", "未知");
    row("label_guide_weight", "text", "无数据");
    row("label_version", "text", "V1.3.7");
    row("lineEdit_nokey_ipaddr", "text", "127.0.0.1");
    row("lineEdit_nokey_ip", "text", "127.0.0.1");
    row("lineEdit_port", "text", "47000");
    row("lineEdit_aweigh", "text", "20");
    row("lineEdit_nokey_real_amount", "text", "3.141");
    row("label_checkcode_show", "text", "1");
    row("label_checkcode_len", "text", "长度：1");
    // headings are what's-this texts of the Title bars
    row("title_store", "whatsThis", "门店信息");
    row("title_barcode", "whatsThis", "条码生成设置");
    row("title_window_setting", "whatsThis", "窗口设置");
    row("title_window_setting", "maximumHeight", 50);
    row("title_interface", "whatsThis", "秤接口设置");
    row("widget_virtual_title", "whatsThis", "双取重虚拟端口");
    row("title_ai_setting", "whatsThis", "AI设置");
    row("title_crop", "whatsThis", "裁剪设置");
    row("title_guide", "whatsThis", "设置向导");
    row("widget_27", "whatsThis", "取重设置");
    row("title_printer_setting", "whatsThis", "打印机设置");
    row("title_label_setting", "whatsThis", "标签设置");
    // stacks
    row("stackedWidget", "currentIndex", 0);
    row("stackedWidget_pos", "currentIndex", 1);
    row("stackedWidget_2", "currentIndex", 2);
    row("stackedWidget_label", "currentIndex", 0);
    row("stackedWidget_barcode_1", "currentIndex", 0);
    // sizes that shape the pages
    row("widget_image", "minimumSize", QSize(400, 300));
    row("widget_guide_image", "minimumSize", QSize(400, 300));
    row("widget_single_label", "maximumHeight", 240);
    row("widget_price_label", "minimumHeight", 240);
    row("widget_step", "maximumHeight", 62);
    row("pushButton_output_kg", "iconSize", QSize(60, 32));
    row("pushButton_guide_sql", "iconSize", QSize(60, 40));
    row("comboBox_barcode_format", "maxVisibleItems", 15);
    row("comboBox_tts_type", "frame", false);
    row("pushButton_exit", "autoExclusive", false);
    row("pushButton_test", "default", false);
    row("pushButton_upd_temp", "autoDefault", false);
}

// Reads any property by name at run time; an invalid QVariant means the widget has no such
// property, which fails separately from a wrong value.
void TstSettingWidgetForm::initialStates()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    const Form &form = *pristine;
    QWidget *widget = form.find(object);
    QVERIFY2(widget, qPrintable(object));
    QVariant actual = widget->property(property.constData());
    QVERIFY2(actual.isValid(), property.constData());
    // Only when the expected value is an int and the property is not (an enum such as echoMode or
    // focusPolicy), the property is converted to int so the two can compare equal.
    if (value.type() == QVariant::Int && actual.type() != QVariant::Int)
        actual = actual.toInt();
    QCOMPARE(actual, value);
}

void TstSettingWidgetForm::pageOrder()
{
    const Form &form = *pristine;
    const QStringList pages{"page_system", "page_scale", "page_goods", "page_fetching", "page_ai", "page_guide", "page_label_print"};
    // The window switches pages by index, so the count and order of the seven pages must match the
    // list; index 3 is page_fetching and index 5 is page_guide.
    QCOMPARE(form.ui.stackedWidget->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(form.ui.stackedWidget->widget(i)->objectName(), pages.at(i));
    const QStringList guide{"page_weighting", "page_bar_code", "page_output", "page_recognition", "page_product"};
    for (int i = 0; i < guide.size(); ++i)
        QCOMPARE(form.ui.stackedWidget_2->widget(i)->objectName(), guide.at(i));
    // the system page's frames in their column
    const QStringList frames{"frame_1store", "frame_barcode", "frame_mode", "frame_trigger", "frame_5output", "frame_window_setting",
                             "frame_7device", "frame_custom", "frame_2language", "frame_focus", "frame_backup",
                             "frame_setting_password", "frame_8version"};
    // The count must match first: a spacer or any extra item in the column would change the count,
    // and QCOMPARE stops the test before the loop below reads a widget from it.
    QCOMPARE(form.ui.verticalLayout_83->count(), frames.size());
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(form.ui.verticalLayout_83->itemAt(i)->widget()->objectName(), frames.at(i));
    // only the system page's button is checked in the navigator
    QStringList checked;
    // Collects the checked tool buttons anywhere under the navigator; exactly one,
    // pushButton_system, may be checked at the start.
    for (QToolButton *button : form.ui.widget_navigator->findChildren<QToolButton *>())
        if (button->isChecked())
            checked << button->objectName();
    QCOMPARE(checked, QStringList{"pushButton_system"});
}

void TstSettingWidgetForm::navigatorIconsAreSwapped()
{
    const Form &form = *pristine;
    // The unchecked button shows the "_on" artwork, the checked one the "_off" artwork.
    auto same = [](const QIcon &icon, QIcon::State state, const QString &file) {
        const QImage shown = icon.pixmap(QSize(40, 40), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = QIcon(file).pixmap(QSize(40, 40)).toImage().convertToFormat(QImage::Format_ARGB32);
        return !expected.isNull() && shown == expected;
    };
    const QIcon icon = form.ui.pushButton_system->icon();
    QVERIFY(same(icon, QIcon::Off, ":/image/setting/normal_setting_on.png"));
    QVERIFY(same(icon, QIcon::On, ":/image/setting/normal_setting_off.png"));
    QVERIFY(same(form.ui.pushButton_ai->icon(), QIcon::Off, ":/image/setting/ai_setting_on.png"));
    QVERIFY(same(form.ui.toolButton_pos->icon(), QIcon::On, ":/image/setting/pos_on.png"));
    QVERIFY(same(form.ui.pushButton_user_ep_2->icon(), QIcon::On, ":/image/softkey/button_on_2.png"));
    QVERIFY(same(form.ui.pushButton_startup->icon(), QIcon::On, ":/image/softkey/button_on.png"));
    QVERIFY(same(form.ui.pushButton_startup->icon(), QIcon::Off, ":/image/softkey/button_off.png"));
    // every image the form names is in the resources
    QFile ui(QString::fromLocal8Bit(qgetenv("YALO_SOURCE_DIR")) + "/YaloPlugin/setting/settingwidget.ui");
    QVERIFY(ui.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ui.readAll());
    // Matches from ":/image/" up to the first '<', ')' or '"', which ends paths inside XML
    // elements, style sheet url(...) and quoted strings.
    QRegularExpression path(":/image/[^<)\"]+");
    int count = 0;
    // The count goes up in the loop increment, once per match, including matches that fail the
    // exists check.
    for (auto it = path.globalMatch(text); it.hasNext(); ++count) {
        const QString file = it.next().captured();
        QVERIFY2(QFile::exists(file), qPrintable(file));
    }
    // A lower bound, so a regex that matched nothing would not pass silently.
    QVERIFY(count > 20);
}

void TstSettingWidgetForm::windowKeepsItsName()
{
    Form unnamed;
    // setupUi names and resizes only an unnamed window; the size is the form's design size, not
    // the screen size.
    QCOMPARE(unnamed.probe.objectName(), QStringLiteral("SettingWidget"));
    QCOMPARE(unnamed.probe.size(), QSize(1224, 2197));
    Form named(QStringLiteral("settings"));
    QCOMPARE(named.probe.objectName(), QStringLiteral("settings"));
}

void TstSettingWidgetForm::windowStyleSheetIsTheTableEntry()
{
    Form form;
    QFile file(QStringLiteral(":/qss/qss.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    const QString common = table.value("SettingWidget").toObject().value("common").toString();
    // Checks that the table entry holds the expected rule, so an entry missing from the table
    // can't pass just because both strings are empty.
    QVERIFY(common.contains("#widget_navigator QToolButton:checked"));
    QCOMPARE(form.probe.styleSheet(), common);
}

void TstSettingWidgetForm::barcodeEditorComposedNames()
{
    const Form &form = *pristine;
    const QStringList patterns{"comboBox_barcode_%1", "comboBox_length_%1", "comboBox_artnum_%1", "comboBox_amount_%1",
                               "comboBox_count_%1", "comboBox_weight_%1", "comboBox_unitprice_%1", "comboBox_plu_%1"};
    for (int n = 1; n <= 3; ++n) {
        for (const QString &pattern : patterns)
            QVERIFY2(form.find<QComboBox>(pattern.arg(n)), qPrintable(pattern.arg(n)));
        auto *stack = form.find<QStackedWidget>(QString("stackedWidget_barcode_%1").arg(n));
        QVERIFY(stack);
        // page k of a segment's stack is the editor of kind k of its kind list
        const QString s = QString::number(n + 3);
        const QStringList pages{"page_null_" + s, "page_W_" + s, "page_E_" + s, QString("page_widget_N_%1").arg(n),
                                "page_P_" + s, "page_U_" + s};
        // One page per kind item, so a kind's index in the combo is also the index of its editor
        // page.
        QCOMPARE(stack->count(), form.find<QComboBox>(QString("comboBox_barcode_%1").arg(n))->count());
        for (int k = 0; k < pages.size(); ++k)
            QCOMPARE(stack->widget(k)->objectName(), pages.at(k));
        QVERIFY(stack->widget(1)->isAncestorOf(form.find(QString("comboBox_artnum_%1").arg(n))));
        QVERIFY(stack->widget(2)->isAncestorOf(form.find(QString("comboBox_amount_%1").arg(n))));
        QVERIFY(stack->widget(3)->isAncestorOf(form.find(QString("comboBox_count_%1").arg(n))));
        // The N kind (weight/count) puts two combos on one page, which is why page 3 holds both
        // count and weight.
        QVERIFY(stack->widget(3)->isAncestorOf(form.find(QString("comboBox_weight_%1").arg(n))));
        QVERIFY(stack->widget(4)->isAncestorOf(form.find(QString("comboBox_unitprice_%1").arg(n))));
        QVERIFY(stack->widget(5)->isAncestorOf(form.find(QString("comboBox_plu_%1").arg(n))));
        // Segment n's stack sits in row 1, column n of the grid, so the three editors stand side
        // by side.
        QCOMPARE(form.ui.gridLayout_37->itemAtPosition(1, n)->widget(), stack);
    }
}

void TstSettingWidgetForm::quickChoiceMatchesOnePattern()
{
    const Form &form = *pristine;
    const QStringList list = itemTexts(form.ui.comboBox_barcode_format);
    // 73 items, each starting with its own index and ": ". Item i is therefore the choice numbered
    // i, from 0 to 72.
    QCOMPARE(list.size(), 73);
    QCOMPARE(list.first(), QStringLiteral("0: 自定义"));
    for (int i = 0; i < list.size(); ++i)
        QVERIFY2(list.at(i).startsWith(QString("%1: ").arg(i)), qPrintable(list.at(i)));
    for (const char *name : {"pushButton_a", "pushButton_b", "pushButton_c", "pushButton_d", "pushButton_e", "pushButton_f", "pushButton_g"}) {
        const QString what = form.find(name)->whatsThis();
        // Each letter button's whatsThis must equal exactly one full item text; a button whose
        // pattern appears twice, or not at all, fails.
        QCOMPARE(list.count(what), 1);
    }
    QCOMPARE(form.ui.pushButton_g->whatsThis(), QStringLiteral("72: WWWWW"));
    // the same pattern under two numbers stays two items
    QCOMPARE(list.at(53), QStringLiteral("53: FFWWWWWC"));
    QCOMPARE(list.at(69), QStringLiteral("69: FFWWWWWC"));
}

void TstSettingWidgetForm::databaseTypesAndFrequency()
{
    const Form &form = *pristine;
    // Item 0 is an empty string, so at the start no database type is chosen; the named types begin
    // at index 1.
    QCOMPARE(itemTexts(form.ui.comboBox_sqtype), (QStringList{"", "Mysql", "SqlServer", "Sqlite", "Oracle", "Firebird", "Berdy",
                                                               "WXSqlite", "Access", "SQLAnywhere"}));
    QCOMPARE(form.ui.comboBox_sqtype->findText("SqlServer"), 2);
    QCOMPARE(form.ui.comboBox_sqtype->currentIndex(), 0);
    QCOMPARE(form.ui.comboBox_frequency->count(), 12);
    // Index 5 is the start value, and its text is the one checked next; the list runs from index 0
    // to index 11.
    QCOMPARE(form.ui.comboBox_frequency->currentIndex(), 5);
    QCOMPARE(form.ui.comboBox_frequency->currentText(), QStringLiteral("每5分钟"));
    QCOMPARE(form.ui.comboBox_frequency->itemText(0), QStringLiteral("启动时"));
    QCOMPARE(form.ui.comboBox_frequency->itemText(11), QStringLiteral("每6小时"));
}

void TstSettingWidgetForm::keypadFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("piecework") << "lineEdit_piecework" << "计件标识" << "21";
    QTest::newRow("weighting") << "lineEdit_weighting" << "称重标识" << "21";
    QTest::newRow("scale") << "lineEdit_scale" << "秤号" << "01";
    QTest::newRow("aweigh") << "lineEdit_aweigh" << "最小识别重量(g)" << "20";
    QTest::newRow("port") << "lineEdit_port" << "端口号" << "47000";
    // This field carries the mark but has neither a title nor an initial text; the comparisons
    // expect both to be empty.
    QTest::newRow("preset tare") << "lineEdit_preset_tare" << "" << "";
}

void TstSettingWidgetForm::keypadFields()
{
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Exactly six fields carry the keypad mark, also in another language.
    if (!english) {
        english = new Form;
        RecordingTranslator translator;
        translator.prefix = QStringLiteral("EN:");
        QCoreApplication::installTranslator(&translator);
        english->ui.retranslateUi(&english->probe);
        QCoreApplication::removeTranslator(&translator);
    }
    const Form &form = *english;
    QStringList marked;
    // A MyLineEdit counts as marked when its toolTip is non-empty; the whole form must have
    // exactly six, each carrying "1".
    for (MyLineEdit *edit : form.probe.findChildren<MyLineEdit *>())
        if (!edit->toolTip().isEmpty())
            marked << edit->objectName();
    QCOMPARE(marked.size(), 6);
    QVERIFY(marked.contains(field));
    auto *edit = form.find<MyLineEdit>(field);
    QCOMPARE(edit->toolTip(), QStringLiteral("1"));
    // The title is the whatsThis text, which is translated (shown by the prefix); an empty title
    // must stay empty after translation.
    QCOMPARE(edit->whatsThis(), title.isEmpty() ? QString() : "EN:" + title);
    // Initial texts such as "21" or "47000" are not translated, so they come out unchanged in the
    // translated form.
    QCOMPARE(edit->text(), text);
}

void TstSettingWidgetForm::guideRadioSetsAreIndependent()
{
    Form form;
    FormProbe &window = form.probe;
    Q_UNUSED(window)
    form.ui.radioButton_guide_rc->click();
    QVERIFY(form.ui.radioButton_guide_rc->isChecked());
    QVERIFY(!form.ui.radioButton_guide_ra->isChecked());
    QVERIFY(form.ui.radioButton_guide_fix->isChecked());
    form.ui.radioButton_guide_g->click();
    QVERIFY(form.ui.radioButton_guide_g->isChecked());
    QVERIFY(!form.ui.radioButton_guide_fix->isChecked());
    QVERIFY(form.ui.radioButton_guide_rc->isChecked());
    // the weighing page's rounding set is a set of its own
    QVERIFY(form.ui.radioButton_ra->isChecked());
    // step buttons are found by composed names; the number after the last underscore less one is the page
    for (int n = 1; n <= 5; ++n)
        QVERIFY(form.find<QPushButton>(QString("pushButton_step_%1").arg(n)));
    // Five step buttons for five guide pages: pushButton_step_n goes with page n-1.
    QCOMPARE(form.ui.stackedWidget_2->count(), 5);
}

void TstSettingWidgetForm::dataSourceTabsShowReversedPages()
{
    const Form &form = *pristine;
    QCOMPARE(form.ui.pushButton_pos_auto->text(), QStringLiteral("POS自动取数设置"));
    QCOMPARE(form.ui.pushButton_pos_hand->text(), QStringLiteral("POS手动取数设置"));
    QCOMPARE(form.ui.stackedWidget_pos->widget(0)->objectName(), QStringLiteral("page_pos_auto"));
    QCOMPARE(form.ui.stackedWidget_pos->widget(1)->objectName(), QStringLiteral("page_pos_hand"));
    // the checked automatic tab stands over the preset page, named "hand"
    QCOMPARE(form.ui.stackedWidget_pos->currentWidget(), form.ui.page_pos_hand);
    QVERIFY(form.ui.page_pos_hand->isAncestorOf(form.ui.widget_temp));
    QVERIFY(form.ui.page_pos_auto->isAncestorOf(form.ui.comboBox_sqtype));
    // The automatic page's scroll area never scrolls sideways, so its content has to fit the
    // width.
    QCOMPARE(form.ui.scrollArea_pos_auto->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TstSettingWidgetForm::labelCardsAndTabs()
{
    Form form;
    for (LabelTemplete *card : {form.ui.widget_single_label, form.ui.widget_price_label}) {
        // Both cards use card mode 1 and are direct children of the label settings frame.
        QCOMPARE(card->cardMode(), 1);
        QCOMPARE(card->parentWidget(), form.ui.frame_label_setting);
    }
    QCOMPARE(form.ui.widget_guide_image->parentWidget(), form.ui.widget_22);
    QCOMPARE(form.ui.widget_guide_template->parentWidget(), form.ui.widget_guide_templete_bg);
    // the two tab buttons are independent
    form.ui.pushButton_private_label_temp->click();
    QVERIFY(form.ui.pushButton_private_label_temp->isChecked());
    QVERIFY(form.ui.pushButton_public_label_temp->isChecked());
    QCOMPARE(form.ui.stackedWidget_label->currentWidget(), form.ui.page_public_label);
}

namespace {

// WCAG relative luminance and contrast ratio of two colours.
double luminance(QRgb rgb)
{
    // Turns an sRGB channel into linear light: values at or below 0.03928 are scaled linearly,
    // larger ones follow the 2.4 power curve; 255 gives 1.0 and 0 gives 0.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weighted sum gives 1.0 for white and 0 for black; green weighs most.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Ordered so the result is always at least 1: white against black gives (1 + 0.05) / (0 +
    // 0.05) = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A disabled combo box (mode 1 greys several on the system page) stays
// readable: its text against its own background at least 4.5:1.
void TstSettingWidgetForm::disabledComboReadable()
{
    Form form;
    form.probe.resize(1280, 1024);
    form.probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.probe));
    // Shows the system page, which holds comboBox_trigger_mode, so the combo is laid out and
    // visible when grabbed.
    form.ui.stackedWidget->setCurrentIndex(0);
    QComboBox *combo = form.ui.comboBox_trigger_mode;
    combo->setEnabled(false);
    saveScreenshot(combo->parentWidget(), "settingform_disabled_combo");
    const QImage image = combo->grab().toImage();
    QHash<QRgb, int> counts;
    // Only the middle half of the rows is sampled, which keeps the top and bottom frame edges out.
    // Alpha is forced to opaque, so pixels differing only in alpha count as one colour.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    // The background is the most frequent colour. Key 0 never occurs, because every key has full
    // alpha, so its count of 0 lets the first colour visited take the lead; ties keep the colour
    // met first.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    // Starting at 1.0, the ratio of any colour to itself, means a combo with a single colour
    // scores 1 and fails.
    double best = 1.0;   // the text: the colour that stands out most from the background
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    // 4.5:1 is the WCAG minimum for normal text; on failure the message shows the best ratio found
    // and the background colour.
    QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("contrast %1:1 on %2")
                                         .arg(best, 0, 'f', 2)
                                         .arg(QColor(background).name())));
}

void TstSettingWidgetForm::screenshots()
{
    // The window takes the screen's available size; a 1280 x 1024 touch screen here.
    Form form;
    // A fixed size, so screenshots are the same from run to run whatever the test machine's
    // screen.
    form.probe.resize(1280, 1024);
    form.probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.probe));
    const QStringList names{"system", "scale", "goods", "fetching", "ai", "guide", "label_print"};
    for (int i = 0; i < names.size(); ++i) {
        form.ui.stackedWidget->setCurrentIndex(i);
        QVERIFY(!saveScreenshot(&form.probe, "settingform_" + names.at(i)).isEmpty());
        // the whole scrolled column of the page
        QScrollArea *area = form.ui.stackedWidget->widget(i)->findChild<QScrollArea *>();
        // Pages without a scroll area, or with an empty one, get only the window screenshot.
        if (area && area->widget()) {
            QWidget *column = area->widget();
            const QSize old = column->size();
            // Grows the column to its full hint height at the viewport width so the shot shows
            // everything; the old size is restored afterwards so the next page's window shot is
            // not affected.
            column->resize(area->viewport()->width(), column->sizeHint().height());
            saveScreenshot(column, "settingform_" + names.at(i) + "_full");
            column->resize(old);
        }
    }
    for (int step = 0; step < form.ui.stackedWidget_2->count(); ++step) {
        // Index 5 is the guide page; each guide step is shown in turn on it.
        form.ui.stackedWidget->setCurrentIndex(5);
        form.ui.stackedWidget_2->setCurrentIndex(step);
        QVERIFY(!saveScreenshot(&form.probe, QString("settingform_guide_step%1").arg(step + 1)).isEmpty());
    }
    // Index 3 is the fetching page. Swapping the tab buttons and showing stack page 0
    // (page_pos_auto) gives the database connection view, which is not visible at the start.
    form.ui.stackedWidget->setCurrentIndex(3);
    form.ui.pushButton_pos_hand->setChecked(true);
    form.ui.pushButton_pos_auto->setChecked(false);
    form.ui.stackedWidget_pos->setCurrentIndex(0);
    QVERIFY(!saveScreenshot(&form.probe, "settingform_fetching_connection").isEmpty());
}

// Creates the QApplication that widgets need and runs every private slot in order. The meta-object
// code of the Q_OBJECT class declared in this .cpp comes from tst_settingwidgetform.moc, included
// at the end.
QTEST_MAIN(TstSettingWidgetForm)
#include "moc_formprobe.cpp"
#include "tst_settingwidgetform.moc"
