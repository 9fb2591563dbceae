// The weighing page of the settings window on a fresh store with a stand-in
// hub: its fill and unit mapping, the preset tare range, the virtual port pair
// made by socat in a temporary ports folder, the scale library update served
// on loopback, and the connection test against a scale on a pty.

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "comportresolver.h"
#include "dialogprobe.h"
#include "filebytes.h"
#include "loopbackhttpserver.h"
#include "ptypair.h"
#include "refusedwrites.h"
#include "scalecapacity.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "serialthread.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "servicefixture.h"
#include "serviceprocess.h"
#include "shellservices.h"
#include "signingkey.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "virtualportpair.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// A reader that records the preset tare handed to it (never started).
class TareReader : public SerialThread
{
public:
    TareReader()
        : SerialThread(QStringLiteral("DJ"), QStringLiteral("COM2"), 9600)
    {
    }
    void setPresetTare(double kilograms) override
    {
        tare = kilograms;
        SerialThread::setPresetTare(kilograms);
    }
    double tare = -1;
};

// The service client with both protocol lists already received.
class ProtocolClient : public YaloHttpThread
{
public:
    QStringList scaleProtocolCodes() const override { return {"dahua", "toledo"}; }
    QStringList scaleProtocolNames() const override { return {"大华", "托利多"}; }
};

void stopReader(SerialThread *reader)
{
    if (!reader)
        return;
    reader->setRunRet(0);
    reader->wait(10000);
}

} // namespace

class TstSettingWidgetWeighing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fillFromEmptyGroup();
    void refillStoresNoConnection_data();
    void refillStoresNoConnection();
    void englishUnitMapping();
    void displayUnitSetsDecimals();
    void presetTare_data();
    void presetTare();
    void typedPresetTareRuns_data();
    void typedPresetTareRuns();
    void smallerCapacityRefusesTare();
    void storedTareShownAsRun_data();
    void storedTareShownAsRun();
    void refusedChoiceShowsStored_data();
    void refusedChoiceShowsStored();
    void virtualPortPair();
    void virtualPortWithoutReading();
    void virtualPortNeverAppears();
    void virtualPortNotStored_data();
    void virtualPortNotStored();
    void libraryUpdate_data();
    void libraryUpdate();
    void libraryUpdateRefused_data();
    void libraryUpdateRefused();
    void libraryUpdateNotConfigured();
    void libraryUpdateWithoutKey_data();
    void libraryUpdateWithoutKey();
    void signedLibraryRunsFromProgramFolder();
    void scaleTest();
    void silentScaleTestTimesOut_data();
    void silentScaleTestTimesOut();
    void scaleTestAfterPortChange();
    void refreshScaleTransTypes_data();
    void refreshScaleTransTypes();
    void scaleTransferSettingNotTaken_data();
    void scaleTransferSettingNotTaken();
    void protocolChoiceAtTheService_data();
    void protocolChoiceAtTheService();
    void answerDuringLanguageRefill();
    void openingShowsSpeechAsStored();
    void pairRefusedPartWay_data();
    void pairRefusedPartWay();
    void screenshot();

private:
    SettingWidget *makeWindow();
    QString weightKey(const QString &key) const
    {
        return store->get()->selectKeyValues({key}, "v", "k = 'weight_set'", "db").value(0);
    }
    QString row(const QString &key) const
    {
        return store->get()->selectSqlValue("v", QStringLiteral("k = '%1'").arg(key), "db").value(0).value(0).toString();
    }

    // Signs the libraries served; its public key is the store's.
    void trustKey(const SigningKey &key)
    {
        store->get()->setKeyValue("k = 'system_set'", "updatePublicKey", key.publicKeyLine());
    }

    QTemporaryDir ports;
    std::unique_ptr<TempStore> store;
    QPointer<SettingWidget> window;
    std::unique_ptr<SerialThread> reader;
};

void TstSettingWidgetWeighing::initTestCase()
{
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
    QApplication::setQuitOnLastWindowClosed(false);
    qRegisterMetaType<QString>("QString&");
}

void TstSettingWidgetWeighing::cleanupTestCase()
{
    VirtualPortPair::uninstall();
    ComPortResolver::setPortsDirectory(QString());
}

void TstSettingWidgetWeighing::init()
{
    store = std::make_unique<TempStore>();
}

void TstSettingWidgetWeighing::cleanup()
{
    closeMessageBoxes();
    delete window.data();
    stopReader(reader.get());
    if (store && store->hub())
        store->hub()->reader = nullptr;
    reader.reset();
    store.reset();
}

SettingWidget *TstSettingWidgetWeighing::makeWindow()
{
    return openSettingsWindow(store->hub(), window);
}

void TstSettingWidgetWeighing::fillFromEmptyGroup()
{
    auto *tare = new TareReader;
    reader.reset(tare);
    store->hub()->reader = tare;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QComboBox>(w, "comboBox_digit")->currentText(), QStringLiteral("1.23"));
    QVERIFY(child<QRadioButton>(w, "radioButton_ra")->isChecked());
    QCOMPARE(child<QLineEdit>(w, "lineEdit_preset_tare")->text(), QStringLiteral("0"));
    QCOMPARE(tare->tare, 0.0);
    QCOMPARE(child<QComboBox>(w, "comboBox_scale_type")->currentIndex(), 0);
    QVERIFY(child<QWidget>(w, "radioButton_kg")->isHidden());
    QVERIFY(child<QWidget>(w, "radioButton_g")->isHidden());
    QCOMPARE(child<QComboBox>(w, "comboBox_decimal_type")->currentText(), QStringLiteral("3"));
    QVERIFY(child<QRadioButton>(w, "radioButton_unit_kg")->isChecked());
    QVERIFY(child<QRadioButton>(w, "radioButton_unit_kg_2")->isChecked());
    QCOMPARE(child<QComboBox>(w, "comboBox_max_weight")->currentText(), QStringLiteral("6/15kg"));
    QCOMPARE(child<QLabel>(w, "label_head_max_weight")->text(), QStringLiteral("MAX:6/15kg"));
    QCOMPARE(w->maxWeight(), 15000);
    QCOMPARE(child<QComboBox>(w, "comboBox_tts_type")->currentText(), QStringLiteral("品名"));
    QCOMPARE(child<QComboBox>(w, "comboBox_steady_type")->currentText(), QStringLiteral("关闭"));
    QVERIFY(child<QWidget>(w, "widget_virtual_port")->isHidden());
    QCOMPARE(child<QPushButton>(w, "pushButton_create_port")->text(), QStringLiteral("创建双取重虚拟端口"));
    QCOMPARE(tare->decimalType(), 3);

    const QStringList keys{"digit", "decimal_type", "speech", "steady", "show_unit_text", "tare_input_unit_text"};
    const QStringList expected{"2", "3", "1", "0", "kg", "kg"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(weightKey(keys.at(i)), expected.at(i));
    QCOMPARE(row("tts_status"), QStringLiteral("1"));

    // Capacity follows the list; the header shows it.
    child<QComboBox>(w, "comboBox_max_weight")->setCurrentIndex(7);
    QCOMPARE(w->maxWeight(), 500000);
    QCOMPARE(weightKey("max_weight"), QStringLiteral("7"));
    QCOMPARE(child<QLabel>(w, "label_head_max_weight")->text(), QStringLiteral("MAX:500kg"));
}

void TstSettingWidgetWeighing::refillStoresNoConnection_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("shownPort");
    QTest::addColumn<QString>("shownRate");
    QTest::newRow("port missing from the list") << "COM12" << "19200" << "COM12" << "19200";
    QTest::newRow("port in the list") << "COM5" << "2400" << "COM5" << "2400";
    QTest::newRow("rate missing from the list") << "ttyUSB0" << "4800" << "ttyUSB0" << "4800";
    QTest::newRow("nothing stored") << "" << "" << "COM2" << "9600";
}

// Filling the page, at the window's start and after a language switch,
// shows the stored connection and stores nothing; a choice stores it.
void TstSettingWidgetWeighing::refillStoresNoConnection()
{
    QFETCH(QString, port);
    QFETCH(QString, rate);
    QFETCH(QString, shownPort);
    QFETCH(QString, shownRate);
    SqLite *db = store->get();
    const QString systemRow = QStringLiteral("k = 'system_set'");
    if (!port.isEmpty()) {
        QVERIFY(db->setKeyValue(systemRow, "cur_scale_port", port));
        QVERIFY(db->setKeyValue(systemRow, "cur_scale_baud", rate));
    }
    auto stored = [db, systemRow](const char *key) { return db->selectKeyValues({key}, "v", systemRow, "db").value(0); };
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, "pushButton_scales")->click();
    auto *ports = child<QComboBox>(w, "comboBox_port");
    auto *rates = child<QComboBox>(w, "comboBox_brate");
    QCOMPARE(ports->currentText(), shownPort);
    QCOMPARE(rates->currentText(), shownRate);
    QCOMPARE(stored("cur_scale_port"), port);
    QCOMPARE(stored("cur_scale_baud"), rate);

    // After a language switch the hub has the window fill its pages again.
    QVERIFY(db->setKeyValue(systemRow, "language", "qt_en.qm"));
    w->retranslate();
    QTRY_VERIFY(w->isPageReady());
    QCOMPARE(child<QComboBox>(w, "comboBox_language")->currentIndex(), 1);
    QCOMPARE(ports->currentText(), shownPort);
    QCOMPARE(rates->currentText(), shownRate);
    QCOMPARE(stored("cur_scale_port"), port);
    QCOMPARE(stored("cur_scale_baud"), rate);

    // Only the person's choice is stored.
    ports->setCurrentText(QStringLiteral("COM3"));
    QCOMPARE(stored("cur_scale_port"), QStringLiteral("COM3"));
    rates->setCurrentText(QStringLiteral("38400"));
    QCOMPARE(stored("cur_scale_baud"), QStringLiteral("38400"));
}

void TstSettingWidgetWeighing::englishUnitMapping()
{
    SqLite *db = store->get();
    db->setKeyValue("k = 'system_set'", "language", "qt_en.qm");
    db->setKeyValue("k = 'weight_set'", "show_unit", "2");
    db->setKeyValue("k = 'weight_set'", "tare_input_unit", "2");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QVERIFY(child<QRadioButton>(w, "radioButton_unit_500g")->isChecked());
    QCOMPARE(weightKey("show_unit_text"), QStringLiteral("500g"));
    QCOMPARE(weightKey("show_unit"), QStringLiteral("2"));
    // The tare group has no mapping: the hidden "斤" stays chosen.
    QVERIFY(child<QRadioButton>(w, "radioButton_unit_j_2")->isChecked());
    QCOMPARE(weightKey("tare_input_unit_text"), QStringLiteral("斤"));
    for (const char *hidden : {"radioButton_unit_gj", "radioButton_unit_j", "radioButton_unit_k",
                               "radioButton_unit_gj_2", "radioButton_unit_j_2", "radioButton_unit_k_2"})
        QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
    // The rounding buttons wrap into two rows.
    auto *grid = w->findChild<QGridLayout *>(QStringLiteral("gridLayout_28"));
    QVERIFY(grid);
    int row = -1, column = -1, span = 0;
    grid->getItemPosition(grid->indexOf(child<QWidget>(w, "radioButton_rd")), &row, &column, &span, &span);
    QCOMPARE(QPoint(column, row), QPoint(1, 1));
}

void TstSettingWidgetWeighing::displayUnitSetsDecimals()
{
    auto *tare = new TareReader;
    reader.reset(tare);
    store->hub()->reader = tare;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QComboBox>(w, "comboBox_decimal_type")->setCurrentText(QStringLiteral("2"));
    child<QRadioButton>(w, "radioButton_unit_g")->click();
    QCOMPARE(tare->decimalType(), 0);
    QCOMPARE(weightKey("show_unit"), QStringLiteral("5"));
    QCOMPARE(weightKey("show_unit_text"), QStringLiteral("g"));
    // A division chosen while the weight shows in grams is stored, and
    // taken once the unit leaves grams.
    child<QComboBox>(w, "comboBox_decimal_type")->setCurrentText(QStringLiteral("1"));
    QCOMPARE(weightKey("decimal_type"), QStringLiteral("1"));
    QCOMPARE(tare->decimalType(), 0);
    child<QRadioButton>(w, "radioButton_unit_kg")->click();
    QCOMPARE(tare->decimalType(), 1);
    child<QRadioButton>(w, "radioButton_unit_lb_2")->click();
    QCOMPARE(weightKey("tare_input_unit"), QStringLiteral("6"));
    QCOMPARE(weightKey("tare_input_unit_text"), QStringLiteral("磅"));
}

void TstSettingWidgetWeighing::presetTare_data()
{
    QTest::addColumn<int>("capacity");      // max_weight index
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("kilograms");
    QTest::addColumn<QString>("toast");
    QTest::newRow("beyond 6/15kg") << 0 << "20000" << "0" << "0" << 0.0 << "预设皮重范围0~15000g";
    QTest::newRow("at the bound") << 0 << "15000" << "15000" << "15000" << 15.0 << "";
    QTest::newRow("within 500kg") << 7 << "20000" << "20000" << "20000" << 20.0 << "";
    QTest::newRow("leading zero") << 0 << "0150" << "150" << "150" << 0.15 << "";
    QTest::newRow("negative") << 0 << "-5" << "0" << "0" << 0.0 << "预设皮重范围0~15000g";
    // Whole grams only: a text that names none is refused, not run as typed.
    QTest::newRow("a fraction of a gram") << 0 << "12.5" << "0" << "0" << 0.0 << "预设皮重范围0~15000g";
    QTest::newRow("beyond 6/15kg with a fraction") << 0 << "20000.5" << "0" << "0" << 0.0 << "预设皮重范围0~15000g";
    QTest::newRow("cleared") << 0 << "" << "0" << "0" << 0.0 << "";
}

void TstSettingWidgetWeighing::presetTare()
{
    QFETCH(int, capacity);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(double, kilograms);
    QFETCH(QString, toast);
    store->get()->setKeyValue("k = 'weight_set'", "max_weight", QString::number(capacity));
    auto *tare = new TareReader;
    reader.reset(tare);
    store->hub()->reader = tare;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    clearToasts(w);
    child<QLineEdit>(w, "lineEdit_preset_tare")->setText(typed);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_preset_tare")->text(), shown);
    QCOMPARE(weightKey("preset_tare"), stored);
    QCOMPARE(tare->tare, kilograms);
    QCOMPARE(lastToast(w), toast);
}

// A tare typed key by key: the field, the store and the reader (what a
// scale's 2 kg on a pty read as on the page) agree on the whole grams the
// field shows. A text that names no tare (beyond the capacity, a point) is
// refused on the way and the field goes back to 0, the next key after it.
void TstSettingWidgetWeighing::typedPresetTareRuns_data()
{
    QTest::addColumn<int>("capacity");   // max_weight index
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tare");   // shown and stored, grams
    QTest::addColumn<QString>("net");    // the 2 kg on the scale, as the page shows it
    QTest::addColumn<bool>("refused");   // the range was told on the way
    QTest::newRow("12.5 on 6/15kg") << 0 << "12.5" << "5" << "1.995" << true;
    QTest::newRow("20000.5 on 6/15kg") << 0 << "20000.5" << "5" << "1.995" << true;
    QTest::newRow("20000 on 6/15kg") << 0 << "20000" << "0" << "2" << true;
    QTest::newRow("20000 on 100kg") << 3 << "20000" << "20000" << "-18" << false;
    QTest::newRow("150 on 15/30kg") << 1 << "150" << "150" << "1.85" << false;
}

void TstSettingWidgetWeighing::typedPresetTareRuns()
{
    QFETCH(int, capacity);
    QFETCH(QString, typed);
    QFETCH(QString, tare);
    QFETCH(QString, net);
    QFETCH(bool, refused);
    store->get()->setKeyValue("k = 'weight_set'", "max_weight", QString::number(capacity));
    PtyPair pair(ports.path(), QStringLiteral("COM6"), QStringLiteral("SIM6"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("2.000"));
    StubHub *hub = store->hub();
    hub->onApplyScaleReader = [this, hub] {
        stopReader(reader.get());
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM6"), 9600);
        hub->reader = reader.get();
        reader->start();
    };
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, "pushButton_scales")->click();
    QCOMPARE(child<QStackedWidget>(w, "stackedWidget")->currentIndex(), 1);
    // The page's connection test starts the reader and shows its weight.
    child<QPushButton>(w, "pushButton_ctest")->click();
    auto *weight = child<QLabel>(w, "label_weight");
    QTRY_COMPARE_WITH_TIMEOUT(weight->text(), QStringLiteral("2"), 15000);

    clearToasts(w);
    auto *field = child<QLineEdit>(w, "lineEdit_preset_tare");
    QTest::keyClicks(field, typed);
    QCOMPARE(lastToast(w) == QStringLiteral("预设皮重范围0~%1g").arg(ScaleCapacity::at(capacity).grams), refused);
    QCOMPARE(field->text(), tare);
    QCOMPARE(weightKey("preset_tare"), tare);
    QTRY_COMPARE_WITH_TIMEOUT(weight->text(), net, 10000);
    stopReader(reader.get());
}

// A 20 kg tare taken on a 100kg scale, then the capacity set to 6/15kg: the
// tare is beyond it and refused as a typed one is, not left to run.
void TstSettingWidgetWeighing::smallerCapacityRefusesTare()
{
    store->get()->setKeyValue("k = 'weight_set'", "max_weight", QStringLiteral("3"));
    auto *tare = new TareReader;
    reader.reset(tare);
    store->hub()->reader = tare;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *field = child<QLineEdit>(w, "lineEdit_preset_tare");
    QTest::keyClicks(field, QStringLiteral("20000"));
    QCOMPARE(weightKey("preset_tare"), QStringLiteral("20000"));
    QCOMPARE(tare->tare, 20.0);

    clearToasts(w);
    child<QComboBox>(w, "comboBox_max_weight")->setCurrentIndex(0);
    QCOMPARE(weightKey("max_weight"), QStringLiteral("0"));
    QCOMPARE(lastToast(w), QStringLiteral("预设皮重范围0~15000g"));
    QCOMPARE(field->text(), QStringLiteral("0"));
    QCOMPARE(weightKey("preset_tare"), QStringLiteral("0"));
    QCOMPARE(tare->tare, 0.0);
}

// A tare an older page or another device stored is shown as the reader is
// given it: one that names no tare here is 0 g in both.
void TstSettingWidgetWeighing::storedTareShownAsRun_data()
{
    QTest::addColumn<int>("capacity");   // max_weight index
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("kilograms");
    QTest::newRow("a fraction of a gram") << 0 << "12.5" << "0" << 0.0;
    QTest::newRow("beyond 6/15kg") << 0 << "20000" << "0" << 0.0;
    QTest::newRow("within 100kg") << 3 << "20000" << "20000" << 20.0;
    QTest::newRow("leading zero") << 0 << "0150" << "150" << 0.15;
    QTest::newRow("not a number") << 0 << "abc" << "0" << 0.0;
}

void TstSettingWidgetWeighing::storedTareShownAsRun()
{
    QFETCH(int, capacity);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(double, kilograms);
    store->get()->setKeyValue("k = 'weight_set'", "max_weight", QString::number(capacity));
    store->get()->setKeyValue("k = 'weight_set'", "preset_tare", stored);
    auto *tare = new TareReader;
    reader.reset(tare);
    store->hub()->reader = tare;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_preset_tare")->text(), shown);
    QCOMPARE(tare->tare, kilograms);
}

void TstSettingWidgetWeighing::refusedChoiceShowsStored_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");   // for a line: the text typed; else another item or a click
    QTest::addColumn<QString>("refusedRow");   // the row of db refused; empty: the whole table
    QTest::newRow("digits") << "comboBox_digit" << QString() << QString();
    QTest::newRow("decimals") << "comboBox_decimal_type" << QString() << QString();
    QTest::newRow("speech") << "comboBox_tts_type" << QString() << QString();
    QTest::newRow("steadiness") << "comboBox_steady_type" << QString() << QString();
    QTest::newRow("capacity") << "comboBox_max_weight" << QString() << QString();
    QTest::newRow("unit type") << "comboBox_scale_type" << QString() << QString();
    QTest::newRow("scale maker") << "comboBox_stype" << QString() << QString();
    QTest::newRow("scale port") << "comboBox_port" << QString() << QString();
    QTest::newRow("baud rate") << "comboBox_brate" << QString() << QString();
    QTest::newRow("rounding") << "radioButton_rc" << QString() << QString();
    QTest::newRow("display unit") << "radioButton_unit_g" << QString() << QString();
    QTest::newRow("tare unit") << "radioButton_unit_g_2" << QString() << QString();
    QTest::newRow("preset tare") << "lineEdit_preset_tare" << "100" << QString();
    QTest::newRow("scale number") << "lineEdit_scale" << "07" << QString();
    // Speech chosen lifts the block in the same write: refused, neither is stored.
    QTest::newRow("speech, its block refused") << "comboBox_tts_type" << QString() << "tts_status";
}

// A choice on the weighing page that the store refuses is told, and the page
// shows what is stored, as the next opening would.
void TstSettingWidgetWeighing::refusedChoiceShowsStored()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, refusedRow);
    SqLite *db = store->get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, "pushButton_scales")->click();
    auto shown = [](QWidget *widget) {
        if (auto *list = qobject_cast<QComboBox *>(widget))
            return list->currentText();
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            return line->text();
        if (auto *label = qobject_cast<QLabel *>(widget))
            return label->text();
        return QString(qobject_cast<QAbstractButton *>(widget)->isChecked() ? "on" : "off");
    };
    QWidget *widget = child(w, control.toLatin1().constData());
    QVERIFY(widget);
    const QString before = shown(widget);
    const QStringList related{"label_head_max_weight", "label_scale_num"};
    QStringList relatedBefore;
    for (const QString &name : related)
        relatedBefore << shown(child(w, name.toLatin1().constData()));
    const SqlRows rows = db->selectSqlValue("k, v", QString(), "db");
    const int capacity = w->maxWeight();

    QVERIFY(refuseWrites(db, "db", refusedRow));
    ToastRecorder toasts(w);
    if (auto *list = qobject_cast<QComboBox *>(widget)) {
        QVERIFY(list->count() > 1);
        list->setCurrentIndex((list->currentIndex() + 1) % list->count());
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        QVERIFY(line->text() != typed);
        line->setText(typed);
    } else {
        QVERIFY(!qobject_cast<QAbstractButton *>(widget)->isChecked());
        qobject_cast<QAbstractButton *>(widget)->click();
    }
    QCOMPARE(toasts.last(), QStringLiteral("保存失败"));
    QCOMPARE(shown(widget), before);
    QStringList relatedAfter;
    for (const QString &name : related)
        relatedAfter << shown(child(w, name.toLatin1().constData()));
    QCOMPARE(relatedAfter, relatedBefore);
    QCOMPARE(w->maxWeight(), capacity);
    QCOMPARE(db->selectSqlValue("k, v", QString(), "db"), rows);
}

void TstSettingWidgetWeighing::virtualPortPair()
{
    if (!VirtualPortPair::isAvailable())
        QSKIP("socat is not installed");
    // Two ports present; a scale on a pair of its own.
    PtyPair com3(ports.path(), QStringLiteral("COM3"), QStringLiteral("OTHER3"));
    PtyPair com4(ports.path(), QStringLiteral("COM4"), QStringLiteral("OTHER4"));
    PtyPair scalePair(ports.path(), QStringLiteral("SCALE"), QStringLiteral("SCALESIM"));
    QVERIFY(com3.isReady() && com4.isReady() && scalePair.isReady());
    ScaleSimulator scale(scalePair.secondPath());
    QVERIFY(scale.start());
    const QByteArray frame = dingjiangFrame("1.250");
    scale.repeat(frame);
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("SCALE"), 9600);
    store->hub()->reader = reader.get();
    reader->start();

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setPortCheckInterval(50);
    ToastRecorder toasts(w);
    QSignalSpy mirrored(reader.get(), &SerialThread::virtualPortOpened);
    auto *button = child<QPushButton>(w, "pushButton_create_port");
    button->click();
    QVERIFY(messageBoxText().contains(QStringLiteral("是否创建双取重虚拟端口。")));
    QVERIFY(!button->isChecked());   // the real state until the check ends
    QVERIFY(answerMessageBox(true));
    QTRY_COMPARE_WITH_TIMEOUT(weightKey("isVirtualPort"), QStringLiteral("1"), 15000);
    // Success is told once the reader has opened its end of the pair.
    QCOMPARE(toasts.last(), QStringLiteral("双取重虚拟端口创建成功"));
    QCOMPARE(mirrored.size(), 1);
    QCOMPARE(mirrored.first().first().toBool(), true);
    QCOMPARE(weightKey("virtualPort"), QStringLiteral("COM5"));
    QCOMPARE(child<QLabel>(w, "label_virtual_port")->text(), QStringLiteral("COM5"));
    QVERIFY(!child<QWidget>(w, "widget_virtual_port")->isHidden());
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("卸载双取重虚拟端口"));
    QVERIFY(QFileInfo(ports.filePath("COMYALO")).isSymLink());
    QVERIFY(ComPortResolver::availablePorts().contains(QStringLiteral("COM5")));

    // The POS end receives the scale's frames through the mirror.
    ScaleSimulator pos(ports.filePath("COM5"));
    QVERIFY(pos.start());
    QVERIFY(pos.waitForReceived(frame, 15000));

    // Removal: only our pair goes, and its socat ends.
    QFile pidFile(VirtualPortPair::pidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QString socatExe = QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(pidFile.readLine().trimmed()));
    pidFile.close();
    QVERIFY(QFileInfo(socatExe).symLinkTarget().endsWith(QLatin1String("socat")));
    clearToasts(w);
    button->click();
    QVERIFY(messageBoxText().contains(QStringLiteral("是否卸载双取重虚拟端口。")));
    QVERIFY(answerMessageBox(true));
    // Stored as removed before the removal starts.
    QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "label_virtual_port")->text(), QStringLiteral("未知"), 15000);
    QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("0"));
    QVERIFY(child<QWidget>(w, "widget_virtual_port")->isHidden());
    QVERIFY(!button->isChecked());
    QCOMPARE(lastToast(w), QStringLiteral("双取重虚拟端口卸载成功"));
    QCOMPARE(weightKey("virtualPort"), QStringLiteral("COM5"));   // kept
    QVERIFY(!QFileInfo::exists(ports.filePath("COM5")) && !QFileInfo(ports.filePath("COM5")).isSymLink());
    QVERIFY(!QFileInfo(ports.filePath("COMYALO")).isSymLink());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socatExe).symLinkTarget().isEmpty(), 10000);
    for (const char *other : {"COM3", "COM4", "OTHER3", "OTHER4", "SCALE"})
        QVERIFY2(QFileInfo(ports.filePath(other)).isSymLink(), other);
}

// A pair made while no reader reads the scale passes nothing on: it is
// told as a failure and not left behind, and the notice shows where the
// person is when the settings window was left meanwhile.
void TstSettingWidgetWeighing::virtualPortWithoutReading()
{
    if (!VirtualPortPair::isAvailable())
        QSKIP("socat is not installed");
    // A reader that is not running.
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM9"), 9600);
    store->hub()->reader = reader.get();
    QWidget panel;
    panel.resize(800, 600);
    store->hub()->panel = &panel;
    const auto release = qScopeGuard([this] { store->hub()->panel = nullptr; });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setPortCheckInterval(50);
    w->show();
    auto *button = child<QPushButton>(w, "pushButton_create_port");
    button->click();
    YaloMessageBox *confirm = openMessageBox();
    QVERIFY(confirm);
    auto *ok = confirm->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    QVERIFY(ok);
    // Left for the panel as the pair is being made (before the answer, so
    // that no outcome can come while the window is still up).
    ToastRecorder onPanel(&panel);
    ToastRecorder onSettings(w);
    w->hide();
    panel.show();
    ok->click();
    QTRY_VERIFY_WITH_TIMEOUT(onPanel.contains(QStringLiteral("双取重虚拟端口创建失败")), 60000);
    QVERIFY(!onPanel.contains(QStringLiteral("双取重虚拟端口创建成功")));
    QVERIFY(onSettings.texts().isEmpty());
    QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("0"));
    QVERIFY(!button->isChecked());
    QVERIFY(!w->waitingBox());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(ports.filePath("COMYALO")).isSymLink(), 10000);
}

void TstSettingWidgetWeighing::virtualPortNeverAppears()
{
    // A socat that starts and makes nothing.
    QTemporaryDir bin;
    QFile fake(bin.filePath("socat"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nexit 0\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setPortCheckInterval(5);
    child<QPushButton>(w, "pushButton_create_port")->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(w->waitingBox());
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), QStringLiteral("双取重虚拟端口创建失败"), 15000);
    qputenv("PATH", path);
    QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("0"));
    QVERIFY(!child<QPushButton>(w, "pushButton_create_port")->isChecked());
    QVERIFY(!w->waitingBox());
    QVERIFY(!QFile::exists(VirtualPortPair::pidFilePath()));
}

void TstSettingWidgetWeighing::virtualPortNotStored_data()
{
    QTest::addColumn<bool>("removal");   // false: the new pair is not stored; true: its removal is not
    QTest::addColumn<bool>("putBack");   // the removal fails and the pair is not stored as kept again
    QTest::newRow("creation") << false << false;
    QTest::newRow("removal") << true << false;
    QTest::newRow("failed removal, not stored back") << true << true;
}

// The virtual port pair whose state the store does not take has one outcome:
// a pair made is not kept (no success told), a removal is not started, a
// pair whose removal failed is shown as stored (none) when the store does
// not take it back.
void TstSettingWidgetWeighing::virtualPortNotStored()
{
    if (!VirtualPortPair::isAvailable())
        QSKIP("socat is not installed");
    QFETCH(bool, removal);
    QFETCH(bool, putBack);
    const auto removePair = qScopeGuard([] { VirtualPortPair::uninstall(); });
    PtyPair scalePair(ports.path(), QStringLiteral("SCALE"), QStringLiteral("SCALESIM"));
    QVERIFY(scalePair.isReady());
    ScaleSimulator scale(scalePair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("1.250"));
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("SCALE"), 9600);
    store->hub()->reader = reader.get();
    reader->start();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setPortCheckInterval(50);
    auto *button = child<QPushButton>(w, "pushButton_create_port");
    button->click();
    QVERIFY(answerMessageBox(true));
    if (removal)
        QTRY_COMPARE_WITH_TIMEOUT(weightKey("isVirtualPort"), QStringLiteral("1"), 15000);

    if (putBack) {
        // The removal is stored; the pair's end then stays present (another
        // device of that name), so the removal fails after its checks.
        QFile pidFile(VirtualPortPair::pidFilePath());
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const QString socatExe = QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(pidFile.readLine().trimmed()));
        pidFile.close();
        const QString pairEnd = weightKey("virtualPort");
        QVERIFY(!pairEnd.isEmpty());
        button->click();
        QVERIFY(answerMessageBox(true));
        QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("0"));
        // The old socat has gone with its links before the first check (no
        // events are taken meanwhile, so no check runs).
        QDeadlineTimer ended(10000);
        while (!QFileInfo(socatExe).symLinkTarget().isEmpty() && !ended.hasExpired())
            QThread::msleep(10);
        QVERIFY(QFileInfo(socatExe).symLinkTarget().isEmpty());
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), ports.filePath(pairEnd)));
        QVERIFY(refuseWrites(store->get(), "db", "weight_set"));
        ToastRecorder toasts(w);
        QTRY_VERIFY_WITH_TIMEOUT(messageBoxText().contains(QStringLiteral("双取重虚拟端口卸载失败")), 15000);
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
        QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("0"));
        QVERIFY(!button->isChecked());
        QCOMPARE(button->text(), QStringLiteral("创建双取重虚拟端口"));
        QVERIFY(child<QWidget>(w, "widget_virtual_port")->isHidden());
        QVERIFY(!w->waitingBox());
        QFile::remove(ports.filePath(pairEnd));
        return;
    }
    QVERIFY(refuseWrites(store->get(), "db", "weight_set"));
    ToastRecorder toasts(w);
    if (removal) {
        button->click();
        QVERIFY(answerMessageBox(true));
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
        // Nothing started: the pair stays, as stored, and passes the weight on.
        QVERIFY(button->isChecked());
        QVERIFY(!w->waitingBox());
        QVERIFY(QFileInfo(ports.filePath("COMYALO")).isSymLink());
        QVERIFY(!child<QWidget>(w, "widget_virtual_port")->isHidden());
        QCOMPARE(weightKey("isVirtualPort"), QStringLiteral("1"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("双取重虚拟端口创建失败")), 15000);
    QVERIFY(toasts.contains(QStringLiteral("保存失败")));
    QVERIFY(!toasts.contains(QStringLiteral("双取重虚拟端口创建成功")));
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("创建双取重虚拟端口"));
    QVERIFY(child<QWidget>(w, "widget_virtual_port")->isHidden());
    QCOMPARE(weightKey("isVirtualPort"), QString());
    QVERIFY(!w->waitingBox());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(ports.filePath("COMYALO")).isSymLink(), 10000);
}

namespace {

struct Library
{
    QByteArray path;
    QByteArray body;
};

QByteArray sha256Line(const QByteArray &body, const QByteArray &name)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + "  " + name + "\n";
}

// The update replaces the libraries beside the running program, whatever
// the working folder. Its cases therefore run in a copy of this test program
// in a temporary folder of its own (the copy's program folder), started from
// another working folder; the copy runs the one case it is named.
const char *const programCopyVariable = "YALO_TEST_PROGRAM_COPY";

bool inProgramCopy()
{
    return qEnvironmentVariableIsSet(programCopyVariable);
}

// A file of the running program's folder.
QString programFile(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void runInProgramCopy()
{
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        testCase += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());
    QTemporaryDir folder, elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    const QString copy = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(programCopyVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(elsewhere.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {testCase});
    QVERIFY(child.waitForStarted(30000));
    const bool finished = child.waitForFinished(240000);
    const QByteArray output = child.readAll();
    if (!finished)
        child.kill();
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed)
        qWarning().noquote() << "the copy's output:\n" << QString::fromLocal8Bit(output);
    QVERIFY2(passed, qPrintable(testCase + QStringLiteral(" failed in the program folder's copy")));
}

// Creates a file of the given content in the program folder.
void putProgramFile(const QString &name, const QByteArray &content)
{
    QFile file(programFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

} // namespace

void TstSettingWidgetWeighing::libraryUpdate_data()
{
    QTest::addColumn<bool>("transferFirst");
    QTest::addColumn<QString>("before");   // what lies in the program folder
    QTest::newRow("transfer library first") << true << "current";
    QTest::newRow("serial library first") << false << "current";
    QTest::newRow("copies left by an earlier update") << true << "old copies";
    QTest::newRow("first install") << false << "nothing";
}

void TstSettingWidgetWeighing::libraryUpdate()
{
    if (!inProgramCopy())
        return runInProgramCopy();
    QFETCH(bool, transferFirst);
    QFETCH(QString, before);
    const QString transfer = ShellServices::libraryFileName("YaloScale");
    const QString serial = ShellServices::libraryFileName("scaleserial");
    if (before != "nothing") {
        putProgramFile(transfer, "current " + transfer.toLatin1());
        putProgramFile(serial, "current " + serial.toLatin1());
    }
    if (before == "old copies") {
        putProgramFile(ShellServices::libraryFileName("YaloScale_old"), "earlier");
        putProgramFile(ShellServices::libraryFileName("scaleserial_old"), "earlier");
    }
    LoopbackHttpServer server;
    const QByteArray base = "/update/YALO_POS_Plugin/plugins/";
    const QByteArray first = base + (transferFirst ? transfer : serial).toLatin1();
    const QByteArray second = base + (transferFirst ? serial : transfer).toLatin1();
    const QByteArray firstBody = "first library", secondBody = "second library";
    SigningKey key;
    QVERIFY(key.isValid());
    trustKey(key);
    server.setReply(first, 200, firstBody, "application/octet-stream");
    server.setReply(first + ".sha256", 200, sha256Line(firstBody, first.mid(base.size())));
    server.setReply(first + ".sig", 200, key.sign(firstBody), "application/octet-stream");
    server.setReply(second + ".sha256", 200, sha256Line(secondBody, second.mid(base.size())));
    server.setReply(second + ".sig", 200, key.sign(secondBody), "application/octet-stream");
    // The second library arrives only after the first is in.
    server.setStalledReply(second, secondBody.size(), QByteArray());
    store->get()->setKeyValue("k = 'system_set'", "cloudAddress", server.url("/").toString());

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QPushButton>(w, "pushButton_update_scale")->click();
    QVERIFY(messageBoxText().contains(QStringLiteral("确认更新？")));
    QVERIFY(answerMessageBox(true));
    const QString firstDone = programFile(QStringLiteral("download/") + QString::fromLatin1(first.mid(base.size())));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(firstDone) && QFile::exists(firstDone + ".sha256")
                                 && QFile::exists(firstDone + ".sig"), 10000);
    QTest::qWait(50);
    QVERIFY(!openMessageBox());                    // nothing swapped yet
    if (before == "nothing")
        QVERIFY(!QFile::exists(programFile(transfer)));
    else
        QCOMPARE(fileBytes(programFile(transfer)), "current " + transfer.toLatin1());
    QTRY_VERIFY_WITH_TIMEOUT(server.requestCount(second) == 1, 10000);
    server.sendMore(second, secondBody);

    QTRY_VERIFY_WITH_TIMEOUT(messageBoxText().contains(QStringLiteral("秤通信协议与传秤协议更新完成，是否立即重启软件？")), 10000);
    QCOMPARE(fileBytes(programFile(transfer)), transferFirst ? firstBody : secondBody);
    QCOMPARE(fileBytes(programFile(serial)), transferFirst ? secondBody : firstBody);
    // The libraries that were there are kept aside until the next start.
    for (const QString &name : {QStringLiteral("YaloScale"), QStringLiteral("scaleserial")}) {
        const QString old = programFile(ShellServices::libraryFileName(name + "_old"));
        if (before == "nothing")
            QVERIFY(!QFile::exists(old));
        else
            QCOMPARE(fileBytes(old), "current " + ShellServices::libraryFileName(name).toLatin1());
    }
    QVERIFY(!QFile::exists(programFile(transfer + ".new")));
    QVERIFY(!QFile::exists(transfer) && !QFile::exists(serial));   // nothing in the working folder
    QTimer::singleShot(0, [] { answerMessageBox(true); });
    QCOMPARE(runMainLoop(), 773);
}

void TstSettingWidgetWeighing::libraryUpdateRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("checksum mismatch") << "checksum" << "秤通信协议与传秤协议更新失败。";
    QTest::newRow("transfer download fails") << "missing" << "传秤协议下载失败。";
    QTest::newRow("checksum not published") << "nosum" << "秤通信协议下载失败。";
    QTest::newRow("unsigned") << "unsigned" << "秤通信协议下载失败。";
    QTest::newRow("signed by another key") << "other key" << "秤通信协议与传秤协议更新失败。";
    QTest::newRow("signature of other bytes") << "other bytes" << "秤通信协议与传秤协议更新失败。";
    QTest::newRow("signature empty") << "empty signature" << "秤通信协议与传秤协议更新失败。";
}

void TstSettingWidgetWeighing::libraryUpdateRefused()
{
    if (!inProgramCopy())
        return runInProgramCopy();
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QString transfer = ShellServices::libraryFileName("YaloScale");
    const QString serial = ShellServices::libraryFileName("scaleserial");
    for (const QString &file : {transfer, serial})
        putProgramFile(file, "current");
    SigningKey key, otherKey;
    QVERIFY(key.isValid() && otherKey.isValid());
    trustKey(key);
    LoopbackHttpServer server;
    const QByteArray base = "/update/YALO_POS_Plugin/plugins/";
    for (const QString &file : {transfer, serial}) {
        const QByteArray path = base + file.toLatin1();
        const QByteArray body = "new " + file.toLatin1();
        if (!(fault == "missing" && file == transfer))
            server.setReply(path, 200, body, "application/octet-stream");
        QByteArray sum = sha256Line(body, file.toLatin1());
        if (fault == "checksum" && file == serial)
            sum = sha256Line("something else", file.toLatin1());
        if (!(fault == "nosum" && file == serial))
            server.setReply(path + ".sha256", 200, sum);
        QByteArray signature = key.sign(body);
        if (file == serial && fault == "other key")
            signature = otherKey.sign(body);
        else if (file == serial && fault == "other bytes")
            signature = key.sign(body + " and more");
        else if (file == serial && fault == "empty signature")
            signature.clear();
        if (!(fault == "unsigned" && file == serial))
            server.setReply(path + ".sig", 200, signature, "application/octet-stream");
    }
    store->get()->setKeyValue("k = 'system_set'", "cloudAddress", server.url("/").toString());

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QPushButton>(w, "pushButton_update_scale")->click();
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY_WITH_TIMEOUT(messageBoxText().contains(message), 10000);
    QTest::qWait(100);   // the other download may still finish: it swaps nothing
    for (const QString &file : {transfer, serial})
        QCOMPARE(fileBytes(programFile(file)), QByteArray("current"));
    QVERIFY(!QFile::exists(programFile(ShellServices::libraryFileName("YaloScale_old"))));
    QVERIFY(!messageBoxText().contains(QStringLiteral("更新完成")));
}

void TstSettingWidgetWeighing::libraryUpdateNotConfigured()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QPushButton>(w, "pushButton_update_scale")->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(messageBoxText().contains(QStringLiteral("未配置云端地址，无法更新。")));
}

void TstSettingWidgetWeighing::libraryUpdateWithoutKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("no key") << QString();
    QTest::newRow("not a key") << "c2hvcCBrZXk=";
}

void TstSettingWidgetWeighing::libraryUpdateWithoutKey()
{
    QFETCH(QString, key);
    store->get()->setKeyValue("k = 'system_set'", "updatePublicKey", key);
    LoopbackHttpServer server;
    store->get()->setKeyValue("k = 'system_set'", "cloudAddress", server.url("/").toString());
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QPushButton>(w, "pushButton_update_scale")->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(messageBoxText().contains(QStringLiteral("未配置更新公钥，无法更新。")));
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 0);
}

namespace {

// The inode a running process maps `file` from; empty when it maps no file
// of that path.
QString mappedInode(qint64 pid, const QString &file)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && QString::fromLocal8Bit(fields.at(5)) == file)
            return QString::fromLatin1(fields.at(4));
    }
    return QString();
}

// The inode of the file at `file` now.
QString fileInode(const QString &file)
{
    QProcess stat;
    stat.start("stat", {"-L", "-c", "%i", file});
    return stat.waitForFinished(10000) ? QString::fromLatin1(stat.readAllStandardOutput()).trimmed() : QString();
}

} // namespace

// The program folder laid out as scripts/run does, the program started from
// another working folder: a signed library update replaces the files that
// the front end and the service really load, and so does a second one in
// the same run, while the first one's copies still lie aside.
void TstSettingWidgetWeighing::signedLibraryRunsFromProgramFolder()
{
    if (!inProgramCopy())
        return runInProgramCopy();
    const QString folder = QCoreApplication::applicationDirPath();
    QVERIFY(QDir::currentPath() != folder);
    QProcess layout;
    layout.start("bash", {qEnvironmentVariable("YALO_SOURCE_DIR") + "/scripts/layout",
                          qEnvironmentVariable("YALO_BUILD_DIR"), folder});
    QVERIFY(layout.waitForFinished(120000));
    QVERIFY2(layout.exitCode() == 0, layout.readAllStandardError().constData());
    const QString transfer = ShellServices::libraryFileName("YaloScale");
    const QString serial = ShellServices::libraryFileName("scaleserial");
    const QHash<QString, QByteArray> built{{transfer, fileBytes(programFile(transfer))},
                                           {serial, fileBytes(programFile(serial))}};

    SigningKey key;
    QVERIFY(key.isValid());
    trustKey(key);
    LoopbackHttpServer server;
    store->get()->setKeyValue("k = 'system_set'", "cloudAddress", server.url("/").toString());
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QHash<QString, QByteArray> fresh;
    for (const QByteArray round : {"first", "second"}) {
        // The new libraries: the built ones with a mark after their end,
        // which the loader does not read.
        for (const QString &file : {transfer, serial}) {
            const QByteArray body = built.value(file) + "\n" + round + " signed update of " + file.toLatin1();
            QVERIFY(body.size() > 1000);
            fresh.insert(file, body);
            const QByteArray path = "/update/YALO_POS_Plugin/plugins/" + file.toLatin1();
            server.setReply(path, 200, body, "application/octet-stream");
            server.setReply(path + ".sha256", 200, sha256Line(body, file.toLatin1()));
            server.setReply(path + ".sig", 200, key.sign(body), "application/octet-stream");
        }
        child<QPushButton>(w, "pushButton_update_scale")->click();
        QVERIFY(answerMessageBox(true));
        QTRY_VERIFY_WITH_TIMEOUT(messageBoxText().contains(QStringLiteral("秤通信协议与传秤协议更新完成，是否立即重启软件？")),
                                 20000);
        QVERIFY(answerMessageBox(false));   // restarted below by hand
        for (const QString &file : {transfer, serial})
            QCOMPARE(fileBytes(programFile(file)), fresh.value(file));
    }

    // The service started from its folder maps the new transfer library.
    ServiceProcess service;
    service.setProgram(folder + "/YALO_Service_gRPC/YALOService");
    service.setWorkingDirectory(folder + "/YALO_Service_gRPC");
    QVERIFY(service.start(30000));
    const QString loaded = QFileInfo(programFile(transfer)).canonicalFilePath();
    QCOMPARE(mappedInode(service.process().processId(), loaded), fileInode(loaded));
    QVERIFY(service.stop());

    // The front end's loader takes the new serial library from the folder.
    QProcess frontEnd;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_TRACE_LOADED_OBJECTS", "1");
    frontEnd.setProcessEnvironment(environment);
    frontEnd.start(folder + "/YaloPlugin", QStringList());
    QVERIFY(frontEnd.waitForFinished(30000));
    const QString resolved = QString::fromLocal8Bit(frontEnd.readAllStandardOutput());
    QVERIFY2(resolved.contains(serial + " => " + programFile(serial) + " "), qPrintable(resolved));
    QVERIFY2(resolved.contains("libYaloPluginCore.so => " + folder + "/libYaloPluginCore.so "), qPrintable(resolved));
}

void TstSettingWidgetWeighing::scaleTest()
{
    PtyPair pair(ports.path(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("2.345"));
    StubHub *hub = store->hub();
    hub->onApplyScaleReader = [this, hub] {
        stopReader(reader.get());
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM7"), 9600);
        hub->reader = reader.get();
        reader->start();
    };
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QStackedWidget>(w, "stackedWidget")->setCurrentIndex(1);
    child<QPushButton>(w, "pushButton_ctest")->click();
    child<QPushButton>(w, "pushButton_ctest")->click();   // ignored while the first runs
    QCOMPARE(hub->scaleReaderApplies, 1);
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), QStringLiteral("秤连接成功"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "label_weight")->text(), QStringLiteral("2.345"), 15000);
    child<QPushButton>(w, "pushButton_ctest")->click();   // free again
    QCOMPARE(hub->scaleReaderApplies, 2);
    stopReader(reader.get());
}

void TstSettingWidgetWeighing::silentScaleTestTimesOut_data()
{
    QTest::addColumn<bool>("leftMeanwhile");   // the window is left before the outcome
    QTest::newRow("window shown") << false;
    QTest::newRow("window left") << true;
}

void TstSettingWidgetWeighing::silentScaleTestTimesOut()
{
    QFETCH(bool, leftMeanwhile);
    StubHub *hub = store->hub();
    // A rebuilt reader that never reports.
    hub->onApplyScaleReader = [this, hub] {
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM9"), 9600);
        hub->reader = reader.get();
    };
    QWidget panel;
    panel.resize(800, 600);
    hub->panel = &panel;
    const auto release = qScopeGuard([this, hub] {
        delete window.data();
        hub->panel = nullptr;
    });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->show();
    ToastRecorder onSettings(w);
    ToastRecorder onPanel(&panel);
    w->setScaleTestTimeout(100);
    child<QPushButton>(w, "pushButton_ctest")->click();
    // The outcome is shown where the person is.
    if (leftMeanwhile) {
        w->hide();
        panel.show();
    }
    ToastRecorder &seen = leftMeanwhile ? onPanel : onSettings;
    QTRY_COMPARE_WITH_TIMEOUT(seen.last(), QStringLiteral("秤连接失败"), 10000);
    QCOMPARE((leftMeanwhile ? onSettings : onPanel).texts(), QStringList());
    QCOMPARE(child<QLabel>(w, "label_weight")->text(), QStringLiteral("无数据"));
    child<QPushButton>(w, "pushButton_ctest")->click();
    QCOMPARE(hub->scaleReaderApplies, 2);
}

// The reader the window opened with keeps trying a port where no scale is;
// the port is changed and tested. The old reader's failure, queued while it
// stops, is not the test's result: only the new reader's is shown.
void TstSettingWidgetWeighing::scaleTestAfterPortChange()
{
    PtyPair pair(ports.path(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("2.345"));
    // A plain file: never a port that opens.
    QFile noScale(ports.filePath("COM8"));
    QVERIFY(noScale.open(QIODevice::WriteOnly));
    noScale.close();
    const auto removeFile = qScopeGuard([&noScale] { noScale.remove(); });
    SqLite *db = store->get();
    QVERIFY(db->updateSqlValue("k = 'serial_port'", "v = ?", "db", {QStringLiteral("COM7,COM8")}));
    QVERIFY(db->setKeyValue("k = 'system_set'", "cur_scale_port", "COM8"));
    StubHub *hub = store->hub();
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM8"), 9600);
    hub->reader = reader.get();
    reader->start();
    // As the hub does: the old reader is stopped and deleted, a new one made.
    hub->onApplyScaleReader = [this, hub, db] {
        stopReader(reader.get());
        const QString port = db->selectKeyValues({"cur_scale_port"}, "v", "k = 'system_set'", "db").value(0);
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), port, 9600);
        hub->reader = reader.get();
        reader->start();
    };
    // The window wires its replies, the reader's among them, with a service client.
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    hub->client = &client;
    const auto release = qScopeGuard([this, hub] {
        delete window.data();
        hub->client = nullptr;
    });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    child<QAbstractButton>(w, "pushButton_scales")->click();
    ToastRecorder toasts(w);
    auto *port = child<QComboBox>(w, "comboBox_port");
    QCOMPARE(port->currentText(), QStringLiteral("COM8"));
    port->setCurrentIndex(port->findText(QStringLiteral("COM7")));
    QCOMPARE(db->selectKeyValues({"cur_scale_port"}, "v", "k = 'system_set'", "db").value(0), QStringLiteral("COM7"));
    child<QPushButton>(w, "pushButton_ctest")->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("秤连接成功")), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "label_weight")->text(), QStringLiteral("2.345"), 15000);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("秤连接成功")});
    w->on_pushButton_back_clicked();
    stopReader(reader.get());
}

void TstSettingWidgetWeighing::refreshScaleTransTypes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");
    QTest::addColumn<QByteArray>("lang");
    QTest::newRow("chinese, nothing stored") << "" << "" << QStringList{"1: 大华", "2: 托利多"} << 0 << QByteArray("zh");
    QTest::newRow("english, second stored")
        << "qt_en.qm" << "1" << QStringList{"1: dahua", "2: toledo"} << 1 << QByteArray("en");
}

void TstSettingWidgetWeighing::refreshScaleTransTypes()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QStringList, items);
    QFETCH(int, current);
    QFETCH(QByteArray, lang);
    SqLite *db = store->get();
    if (!language.isEmpty())
        db->setKeyValue("k = 'system_set'", "language", language);
    db->setKeyValue("k = 'weight_set'", "scale_trans_type", stored);
    LoopbackHttpServer server;
    ProtocolClient client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    store->hub()->client = &client;
    const auto release = qScopeGuard([this] {
        delete window.data();
        store->hub()->client = nullptr;
    });
    SettingWidget *w = makeWindow();
    QVERIFY(w);

    w->refreshScaleTransTypes();
    auto *box = child<QComboBox>(w, "comboBox_scale_trans_type");
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(box->currentIndex(), current);
    QVERIFY(w->isPageReady());
    // Refilling stores nothing.
    QCOMPARE(weightKey("scale_trans_type"), stored);
    // The adaptations of the selected protocol are asked for.
    QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/yalo/scale/getadapt") >= 1, 10000);
    bool asked = false;
    for (const LoopbackHttpRequest &request : server.requests())
        if (request.path == "/yalo/scale/getadapt")
            asked = asked || request.query.contains("lang=" + lang);
    QVERIFY(asked);
}

void TstSettingWidgetWeighing::scaleTransferSettingNotTaken_data()
{
    QTest::addColumn<QString>("action");   // what the clerk changes on the page
    QTest::addColumn<QString>("peer");     // "takes", "refuses" or "gone"
    QTest::addColumn<QString>("toast");    // empty: nothing to tell
    QTest::addColumn<QString>("control");  // the control changed, afterwards showing what the service runs
    QTest::addColumn<int>("shown");        // its item (a button: 1 checked)
    QTest::addColumn<QString>("key");      // its stored weighing setting
    QTest::addColumn<QString>("stored");
    QTest::newRow("protocol taken") << "protocol" << "takes" << QString() << "comboBox_scale_trans_type" << 1
                                    << "scale_trans_type" << "1";
    QTest::newRow("protocol refused") << "protocol" << "refuses" << QStringLiteral("传秤设置失败：识别服务拒绝了请求")
                                      << "comboBox_scale_trans_type" << 0 << "scale_trans_type" << "0";
    QTest::newRow("protocol, service gone") << "protocol" << "gone" << QStringLiteral("传秤设置失败：识别服务未连接")
                                            << "comboBox_scale_trans_type" << 0 << "scale_trans_type" << "0";
    QTest::newRow("adaptation taken") << "adaptation" << "takes" << QString() << "comboBox_scale_trans_type_type" << 1
                                      << "scale_trans_protocol" << "1";
    QTest::newRow("adaptation refused") << "adaptation" << "refuses" << QStringLiteral("传秤设置失败：识别服务拒绝了请求")
                                        << "comboBox_scale_trans_type_type" << 0 << "scale_trans_protocol" << "0";
    QTest::newRow("forced unit refused") << "unit type" << "refuses"
                                         << QStringLiteral("传秤设置失败：识别服务拒绝了请求")
                                         << "comboBox_scale_type" << 0 << "scale_type" << "0";
    QTest::newRow("500 g, service gone") << "500 g" << "gone" << QStringLiteral("传秤设置失败：识别服务未连接")
                                         << "radioButton_g" << 0 << "scale_unit" << "0";
}

// A scale transfer setting chosen on the page is in effect only when the
// service takes it: otherwise the clerk is told why.
void TstSettingWidgetWeighing::scaleTransferSettingNotTaken()
{
    QFETCH(QString, action);
    QFETCH(QString, peer);
    QFETCH(QString, toast);
    QFETCH(QString, control);
    QFETCH(int, shown);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    LoopbackHttpServer server;
    const QByteArray taken = R"({"code":1,"msg":"success"})";
    server.setReply("/yalo/scale/getadapt", 200, R"({"code":1,"adapt":["标准","快速"]})", "application/json");
    server.setReply("/yalo/scale/switchprotocol", 200, taken, "application/json");
    server.setReply("/yalo/scale/open", 200, taken, "application/json");
    ProtocolClient client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    store->hub()->client = &client;
    const auto release = qScopeGuard([this] {
        delete window.data();
        store->hub()->client = nullptr;
    });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // The hub fills the protocols once the service listed them; the stored
    // one is switched to with its adaptation.
    w->refreshScaleTransTypes();
    QTRY_COMPARE(server.requestCount("/yalo/scale/switchprotocol"), 1);
    QCOMPARE(child<QComboBox>(w, "comboBox_scale_trans_type_type")->count(), 2);

    const QByteArray refused = R"({"code":0,"msg":"unknown protocol"})";
    if (peer == QLatin1String("refuses")) {
        server.setReply("/yalo/scale/getadapt", 200, refused, "application/json");
        server.setReply("/yalo/scale/switchprotocol", 200, refused, "application/json");
        server.setReply("/yalo/scale/open", 200, R"({"code":0,"msg":"scale transfer cannot listen"})",
                        "application/json");
    } else if (peer == QLatin1String("gone")) {
        client.setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    }
    clearToasts(w);
    const int switches = server.requestCount("/yalo/scale/switchprotocol");
    if (action == QLatin1String("protocol")) {
        child<QComboBox>(w, "comboBox_scale_trans_type")->setCurrentIndex(1);
    } else if (action == QLatin1String("adaptation")) {
        child<QComboBox>(w, "comboBox_scale_trans_type_type")->setCurrentIndex(1);
    } else if (action == QLatin1String("unit type")) {
        child<QComboBox>(w, "comboBox_scale_type")->setCurrentIndex(1);
    } else {
        child<QAbstractButton>(w, "radioButton_g")->click();
    }
    if (toast.isEmpty()) {
        // Switched to the new protocol, and no failure told.
        QTRY_COMPARE(server.requestCount("/yalo/scale/switchprotocol"), switches + 1);
        QCOMPARE(lastToast(w), QString());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), toast, 10000);
    }
    // The page shows and stores what the service runs.
    QWidget *changed = child(w, control.toLatin1().constData());
    auto *list = qobject_cast<QComboBox *>(changed);
    QCOMPARE(list ? list->currentIndex() : int(qobject_cast<QAbstractButton *>(changed)->isChecked()), shown);
    QCOMPARE(weightKey(key), stored);
}

void TstSettingWidgetWeighing::protocolChoiceAtTheService_data()
{
    QTest::addColumn<int>("protocol");         // the item chosen in 协议
    QTest::addColumn<bool>("leftMeanwhile");   // the window is left before the answer comes
    QTest::addColumn<QString>("toast");        // empty: nothing to tell
    const QString refused =
        QStringLiteral("传秤设置失败：识别服务拒绝了请求");
    QTest::newRow("automatic") << 0 << false << QString();
    QTest::newRow("one protocol") << 1 << false << refused;
    QTest::newRow("one protocol, window left") << 2 << true << refused;
}

// The stand-in service decodes every protocol at once: the automatic choice
// is taken, any single protocol is refused and the reason is shown, over the
// window in front when the settings window was left.
void TstSettingWidgetWeighing::protocolChoiceAtTheService()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    QFETCH(int, protocol);
    QFETCH(bool, leftMeanwhile);
    QFETCH(QString, toast);
    ServiceFixture service;
    QVERIFY(service.start());
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    QSignalSpy lists(&client, &YaloHttpThread::scaleTransType);
    client.requestScaleProtocols(QString());
    client.requestScaleProtocols(QStringLiteral("en"));
    QTRY_COMPARE_WITH_TIMEOUT(lists.size(), 2, 10000);
    QVERIFY(client.scaleProtocolCodes().size() > 2);
    store->hub()->client = &client;
    QWidget panel;
    panel.resize(800, 600);
    store->hub()->panel = &panel;
    const auto release = qScopeGuard([this] {
        delete window.data();
        store->hub()->client = nullptr;
        store->hub()->panel = nullptr;
    });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->show();
    ToastRecorder onSettings(w);
    ToastRecorder onPanel(&panel);
    // The hub fills the list once the service named its protocols: the
    // stored automatic choice is taken without a word.
    w->refreshScaleTransTypes();
    QTRY_COMPARE_WITH_TIMEOUT(service.requestCount(QStringLiteral("GET /yalo/scale/switchprotocol")), 1, 10000);

    if (protocol == 0) {
        // What the page sent, asked directly: the service takes it.
        const ServiceProcess::Reply taken = service.process().get(QStringLiteral("scale/switchprotocol?type=AUTO&adapt=0"));
        QCOMPARE(QJsonDocument::fromJson(taken.body).object().value("code").toInt(), 1);
        QCOMPARE(onSettings.texts(), QStringList());
        QCOMPARE(onPanel.texts(), QStringList());
        return;
    }
    child<QComboBox>(w, "comboBox_scale_trans_type")->setCurrentIndex(protocol);
    if (leftMeanwhile) {
        w->hide();
        panel.show();
    }
    ToastRecorder &seen = leftMeanwhile ? onPanel : onSettings;
    QTRY_COMPARE_WITH_TIMEOUT(seen.last(), toast, 10000);
    QCOMPARE((leftMeanwhile ? onSettings : onPanel).texts(), QStringList());
    QCOMPARE(service.requestCount(QStringLiteral("GET /yalo/scale/switchprotocol")), 2);
    // The service goes on decoding every protocol: the page shows and stores that.
    QCOMPARE(child<QComboBox>(w, "comboBox_scale_trans_type")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(w, "comboBox_scale_trans_type_type")->currentIndex(), 0);
    QCOMPARE(weightKey("scale_trans_type"), QStringLiteral("0"));
    QCOMPARE(weightKey("scale_trans_protocol"), QStringLiteral("0"));
}

// The service's protocol lists arrive while the pages are filled again after
// a language switch: the fill still stores nothing as if a person chose, and
// the window is ready only once it is filled.
void TstSettingWidgetWeighing::answerDuringLanguageRefill()
{
    LoopbackHttpServer server;
    server.setReply("/yalo/scale/getadapt", 200, R"({"code":1,"adapt":["标准"]})", "application/json");
    server.setReply("/yalo/scale/switchprotocol", 200, R"({"code":1,"msg":"success"})", "application/json");
    ProtocolClient client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    store->hub()->client = &client;
    const auto release = qScopeGuard([this] {
        delete window.data();
        store->hub()->client = nullptr;
    });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->show();
    // The weighing row turns read-only: a write the fill makes is not told,
    // one made as a person's choice would be.
    QVERIFY(refuseWrites(store->get(), "db", "weight_set"));
    ToastRecorder toasts(w);
    w->retranslate();   // the hub's rebuild after the switch
    w->refreshScaleTransTypes();   // as the hub does when the lists arrive
    QVERIFY(!w->isPageReady());
    QTRY_VERIFY(w->isPageReady());
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/scale/switchprotocol"), 1, 10000);
    QVERIFY(w->isPageReady());
    QCOMPARE(toasts.texts(), QStringList());
}

// The panel's menu changed the announcements while the window was hidden,
// after a failed start of the speech engine blocked speech: opening the
// window shows the stored choice and chooses nothing.
void TstSettingWidgetWeighing::openingShowsSpeechAsStored()
{
    SqLite *db = store->get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QVERIFY(db->setKeyValue("k = 'weight_set'", "speech", "3"));
    QVERIFY(db->updateSqlValue("k = 'tts_status'", "v = ?", "db", {QStringLiteral("0")}));
    QCOMPARE(row("tts_status"), QStringLiteral("0"));
    w->showSetting();
    QTRY_COMPARE(child<QComboBox>(w, "comboBox_tts_type")->currentIndex(), 3);
    QCOMPARE(row("tts_status"), QStringLiteral("0"));
    w->on_pushButton_back_clicked();
}

void TstSettingWidgetWeighing::pairRefusedPartWay_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("keys");     // the pair written together
    QTest::addColumn<QString>("refused");      // "key:value" the store refuses to take
    QTest::addColumn<QStringList>("stored");   // the pair afterwards: as it was before the refused write
    QTest::newRow("display unit") << "display unit" << QStringList{"show_unit", "show_unit_text"}
                                  << "show_unit_text:g" << QStringList{"0", "kg"};
    QTest::newRow("tare unit") << "tare unit" << QStringList{"tare_input_unit", "tare_input_unit_text"}
                               << "tare_input_unit_text:g" << QStringList{"0", "kg"};
    QTest::newRow("virtual port") << "virtual port" << QStringList{"virtualPort", "isVirtualPort"}
                                  << "isVirtualPort:1" << QStringList{"", "0"};
    // The clerk's forced 斤 stays stored when the unit the service runs is not taken.
    QTest::newRow("transfer unit") << "transfer unit" << QStringList{"scale_type", "scale_unit"}
                                   << "scale_unit:0" << QStringList{"1", "1"};
    // The protocol chosen stays stored with its adaptation when the running pair is not taken.
    QTest::newRow("transfer protocol") << "transfer protocol"
                                       << QStringList{"scale_trans_type", "scale_trans_protocol"}
                                       << "scale_trans_protocol:0" << QStringList{"1", "3"};
}

// Settings that only make sense together are stored in one write: when the
// store refuses the second of them, the first is not left stored alone.
void TstSettingWidgetWeighing::pairRefusedPartWay()
{
    QFETCH(QString, action);
    QFETCH(QStringList, keys);
    QFETCH(QString, refused);
    QFETCH(QStringList, stored);
    const bool virtualPort = action == QLatin1String("virtual port");
    if (virtualPort && !VirtualPortPair::isAvailable())
        QSKIP("socat is not installed");
    SqLite *db = store->get();
    const QList<QPair<QString, QString>> before{{"show_unit", "0"},           {"tare_input_unit", "0"},
                                                {"virtualPort", ""},          {"isVirtualPort", "0"},
                                                {"scale_type", "0"},          {"scale_unit", "0"},
                                                {"scale_trans_type", "0"},    {"scale_trans_protocol", "3"}};
    for (const auto &pair : before)
        QVERIFY(db->setKeyValue("k = 'weight_set'", pair.first, pair.second));

    // The scale transfer peer takes the adaptation lists and refuses every setting.
    LoopbackHttpServer server;
    const QByteArray notTaken = R"({"code":0,"msg":"scale transfer cannot listen"})";
    server.setReply("/yalo/scale/getadapt", 200, R"({"code":1,"adapt":["标准","快速"]})", "application/json");
    server.setReply("/yalo/scale/switchprotocol", 200, notTaken, "application/json");
    server.setReply("/yalo/scale/open", 200, notTaken, "application/json");
    ProtocolClient client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    store->hub()->client = &client;
    const auto release = qScopeGuard([this] {
        delete window.data();
        store->hub()->client = nullptr;
        VirtualPortPair::uninstall();
    });
    std::unique_ptr<PtyPair> scalePair;
    std::unique_ptr<ScaleSimulator> scale;
    if (virtualPort) {
        // The pair is made and passes the weight on; only its storing is refused.
        scalePair = std::make_unique<PtyPair>(ports.path(), QStringLiteral("SCALE"), QStringLiteral("SCALESIM"));
        QVERIFY(scalePair->isReady());
        scale = std::make_unique<ScaleSimulator>(scalePair->secondPath());
        QVERIFY(scale->start());
        scale->repeat(dingjiangFrame("1.250"));
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("SCALE"), 9600);
        store->hub()->reader = reader.get();
        reader->start();
    }
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setPortCheckInterval(50);
    child<QAbstractButton>(w, "pushButton_scales")->click();
    if (action == QLatin1String("transfer protocol")) {
        // The hub fills the protocols; the stored one is sent and not taken.
        w->refreshScaleTransTypes();
        QTRY_VERIFY_WITH_TIMEOUT(lastToast(w).startsWith(QStringLiteral("传秤设置失败：")), 10000);
    }

    const QString key = refused.section(QLatin1Char(':'), 0, 0);
    const QString value = refused.section(QLatin1Char(':'), 1);
    const QString pattern = QStringLiteral(";%1:%2;").arg(key, value);
    QVERIFY(db->execSqlValues({{QStringLiteral("create trigger refuse_second before update on db "
                                               "when new.k = 'weight_set' "
                                               "and instr(replace(old.v, '{', ';'), '%1') = 0 "
                                               "and instr(replace(new.v, '{', ';'), '%1') > 0 "
                                               "begin select raise(abort, 'refused'); end")
                                    .arg(pattern),
                                {}}}));
    clearToasts(w);
    ToastRecorder toasts(w);
    if (action == QLatin1String("display unit")) {
        child<QAbstractButton>(w, "radioButton_unit_g")->click();
        QVERIFY(child<QAbstractButton>(w, "radioButton_unit_kg")->isChecked());
    } else if (action == QLatin1String("tare unit")) {
        child<QAbstractButton>(w, "radioButton_unit_g_2")->click();
        QVERIFY(child<QAbstractButton>(w, "radioButton_unit_kg_2")->isChecked());
    } else if (virtualPort) {
        child<QAbstractButton>(w, "pushButton_create_port")->click();
        QVERIFY(answerMessageBox(true));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("双取重虚拟端口创建失败")), 15000);
        QVERIFY(!toasts.contains(QStringLiteral("双取重虚拟端口创建成功")));
        QVERIFY(!child<QAbstractButton>(w, "pushButton_create_port")->isChecked());
    } else if (action == QLatin1String("transfer unit")) {
        // The guide's 斤: forced unit, then 斤, each sent to the service.
        child<QAbstractButton>(w, "radioButton_guide_g")->click();
        QCOMPARE(weightKey("scale_type"), QStringLiteral("1"));
        QCOMPARE(weightKey("scale_unit"), QStringLiteral("1"));
    } else {
        child<QComboBox>(w, "comboBox_scale_trans_type")->setCurrentIndex(1);
        QCOMPARE(weightKey("scale_trans_type"), QStringLiteral("1"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("保存失败")), 10000);
    QCOMPARE((QStringList{weightKey(keys.at(0)), weightKey(keys.at(1))}), stored);
}

void TstSettingWidgetWeighing::screenshot()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setFixedSize(1280, 1024);
    w->show();
    child<QAbstractButton>(w, "pushButton_scales")->click();
    QCOMPARE(child<QStackedWidget>(w, "stackedWidget")->currentIndex(), 1);
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_weighing")).isEmpty());
    QVERIFY(!saveScreenshot(child(w, "page_scale"), QStringLiteral("settingwidget_weighing_page")).isEmpty());
}

QTEST_MAIN(TstSettingWidgetWeighing)
#include "tst_settingwidgetweighing.moc"
