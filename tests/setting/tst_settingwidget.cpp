// The settings window on a fresh store, with the stand-in service on loopback
// and a stand-in hub: its reply wiring while shown, back and the plug-in mode
// rule, exit, the system page fill, the store dialog, the mode, trigger and
// output rules, the POS listener after a network trigger, and the language
// switch.

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

#include "addparagraph.h"
#include "aicloudoperate.h"
#include "barcodeoutput.h"
#include "comportresolver.h"
#include "dbinfonet.h"
#include "dialogprobe.h"
#include "fetchingpresets.h"
#include "fetchlabel.h"
#include "filterkey.h"
#include "headerstriprows.h"
#include "loopbackhttpserver.h"
#include "mytablewidget.h"
#include "ninekey.h"
#include "paragraphwidget.h"
#include "ptypair.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "sendinput.h"
#include "serialthread.h"
#include "servicefixture.h"
#include "serviceprocess.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "storesinformation.h"
#include "synclist.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "useragreement.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

// Drives the SettingWidget system page through a TempStore whose hub gives it a YaloHttpThread
// client. That client is pointed either at a service process started once for the whole run by
// ServiceFixture, or at a LoopbackHttpServer scripted within one test. Before any window exists,
// initTestCase picks a POS port free for both TCP and UDP and exports it, with a reply port,
// through environment variables; the whole class is skipped when the service program is absent.
// init builds a fresh store and client for each test and resets the process-wide trigger and
// output globals. Tests open the window with makeWindow, act on children found by object name, and
// answer YaloMessageBox questions with answerBoxes. They check the keys kept in the system_set
// row, the hub's counters, client signals and toasts. cleanup says no to any open box, then
// deletes the window and leftover boxes before the client and store.
QList<YaloMessageBox *> openBoxes()
{
    QList<YaloMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<YaloMessageBox *>(w); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

// Answers every open yes/no box; returns how many there were.
int answerBoxes(bool ok)
{
    // The visible boxes are listed before any click, because a click can close or delete a box and
    // change the top-level widget list being walked.
    const auto boxes = openBoxes();
    for (YaloMessageBox *box : boxes) {
        // Boxes without a button of that object name are skipped but still counted in the returned
        // number.
        auto *button = box->findChild<QPushButton *>(ok ? QStringLiteral("pushButton_ok")
                                                        : QStringLiteral("pushButton_cancel"));
        if (button)
            button->click();
    }
    // Lets the slots run by the click act before the caller checks the store or the window.
    QCoreApplication::processEvents();
    return boxes.size();
}

// Counts ReminderLabel children of the window whose text matches exactly; a toast already removed
// from the window is not counted.
int toastsWith(QWidget *window, const QString &text)
{
    int count = 0;
    for (ReminderLabel *label : window->findChildren<ReminderLabel *>())
        count += label->text() == text ? 1 : 0;
    return count;
}

template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The whole v text of the system_set row; a fresh store holds "{}" there.
QString systemText(SqLite *db)
{
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

// Reads one key from the system_set text through SqLite::getValue; the tests expect an empty
// string for a key that was never written.
QString stored(SqLite *db, const QString &key)
{
    return SqLite::getValue(systemText(db), key);
}

// Returns the indexes of the items a user can pick, joined by commas. Each item whose Qt::UserRole
// - 1 data is unset or nonzero counts; an item whose data is 0 does not. For example, with items 0
// and 1 untouched and item 2 set to 0, the result is "0,1".
QString enabledItems(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, Qt::UserRole - 1).toInt() != 0 || !combo->itemData(i, Qt::UserRole - 1).isValid())
            items << QString::number(i);
    }
    return items.join(QLatin1Char(','));
}

// Opens the store dialog from its panel and fills in its three fields;
// null when it did not open.
StoresInformation *fillStoreDialog(SettingWidget *w, const QString &name, const QString &contact, const QString &phone)
{
    // A press on widget_r opens the dialog as a child of the window, and the first
    // StoresInformation child found is taken as that dialog.
    QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
    auto *dialog = w->findChild<StoresInformation *>();
    if (dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(name);
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_contact"))->setText(contact);
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_phone"))->setText(phone);
    }
    return dialog;
}

// The hand-off whose delay changes are recorded.
class DelayRecorder : public YaloSendInput
{
public:
    // Each delay handed to the link is appended in order; an empty list shows that no delay was
    // applied.
    void setOutputDelay(int ms) override { delays << ms; }
    QList<int> delays;
};

// What a weighed and a counted pick hand to the POS with the settings in force.
QString pickTexts()
{
    // Both picks share the code and a price of 5.98; the weighed one is given 1.234 as its weight,
    // and the counted one is a piece pick of 3.
    PriceInfo weighed;
    weighed.code = QStringLiteral("10023");
    weighed.price = 5.98;
    PriceInfo counted = weighed;
    counted.isPiece = true;
    counted.count = 3;
    // Two price units a kilogram: the kilogram switch shows in the weight field.
    return getInputStr(weighed, 1.234, 2.0) + QLatin1Char('|') + getInputStr(counted, 0, 2.0);
}

QString shownValue(QWidget *control)
{
    // Gives a control's state in the form the shown column of the data rows uses: a field's text,
    // a list's current index, or "1"/"0" for a checked or unchecked button; any other widget gives
    // an empty string.
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    if (auto *list = qobject_cast<QComboBox *>(control))
        return QString::number(list->currentIndex());
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

} // namespace

class TstSettingWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fillFromEmptySystemSet();
    void fillShowsTriggerTheModeRuns_data();
    void fillShowsTriggerTheModeRuns();
    void repliesOnlyWhileShown();
    void backAppliesModeChange_data();
    void backAppliesModeChange();
    void exitEndsLoopWith166();
    void keypadForMarkedFields();
    void storeDialogStoresAndTellsService();
    void staleStoreDetailsAfterSaveIgnored();
    void storeDialogServiceAnswer_data();
    void storeDialogServiceAnswer();
    void storeDetailsAsTypedThroughRestart();
    void detailsAnswerWithoutDetailsKeepsStored_data();
    void detailsAnswerWithoutDetailsKeepsStored();
    void clearedShopThenNewNameOnLabels();
    void storeDialogNotStoredNotSent();
    void languageWriteRefused();
    void systemWriteRefusedIsTold();
    void refusedSystemChoiceKeepsStored_data();
    void refusedSystemChoiceKeepsStored();
    void modeTriggerOutput_data();
    void modeTriggerOutput();
    void networkTriggerListensForPos();
    void triggerSwitchTakesEffectAtOnce();
    void languageSwitchKeepsSavedFields();
    void languageSwitchesKeepButtonGroups();
    void headerStrip_data();
    void headerStrip();
    void dialogClosedFromOutside_data();
    void dialogClosedFromOutside();
    void screenshots();

private:
    // A window built on the current store; waits for its deferred page load.
    SettingWidget *makeWindow();

    // Started once in initTestCase and shared by every test; its request counts keep growing, so
    // tests compare against a count taken before they act.
    ServiceFixture *service = nullptr;
    std::unique_ptr<TempStore> store;
    // Rebuilt for each test in init and given to the hub, so that the window sends its requests
    // through it.
    std::unique_ptr<YaloHttpThread> client;
    // Handed to openSettingsWindow together with the hub; becomes null when the window is
    // destroyed, so each explicit delete and the one in cleanup stay harmless.
    QPointer<SettingWidget> window;
    // The port the POS link listens on, chosen in initTestCase and set into YALO_POS_PORT.
    quint16 posPort = 0;
};

void TstSettingWidget::initTestCase()
{
    // storeInfoReply passes its texts as QString&, and QSignalSpy can record such a signal only
    // when that type name is registered.
    qRegisterMetaType<QString>("QString&");
    // Gives the send-input key a suffix holding this process id, so that it differs from the key
    // used by any other process.
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-settings-" + QByteArray::number(QCoreApplication::applicationPid()));
    // The POS link on a port free for TCP and UDP alike.
    for (int attempt = 0; attempt < 20 && posPort == 0; ++attempt) {
        // Port 0 lets the system choose a free TCP port; the same number is kept only if a UDP
        // bind on it also works. Both probes close at the end of each attempt, which frees the
        // port again, and at most 20 attempts are made.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        QUdpSocket udpProbe;
        if (udpProbe.bind(QHostAddress::LocalHost, probe.serverPort()))
            posPort = probe.serverPort();
    }
    QVERIFY(posPort != 0);
    QUdpSocket reply;
    // Bound only to learn a free port number for YALO_POS_REPLY_PORT; the socket is released when
    // initTestCase returns.
    QVERIFY(reply.bind(QHostAddress(QHostAddress::LocalHost), 0));
    qputenv("YALO_POS_PORT", QByteArray::number(posPort));
    qputenv("YALO_POS_REPLY_PORT", QByteArray::number(reply.localPort()));
    // Confirms that YaloSendInput reads the port from the environment variable just set.
    QCOMPARE(YaloSendInput::listenPort(), posPort);

    // A skip in initTestCase skips every test in the class, so the tests below can rely on service
    // being set.
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    service = new ServiceFixture(1);
    // An empty string from prepareModel means the preparation succeeded.
    QCOMPARE(service->prepareModel(), QString());
    QVERIFY(service->start());
}

void TstSettingWidget::cleanupTestCase()
{
    // The service process is stopped before the fixture that owns it is deleted.
    if (service)
        service->process().stop();
    delete service;
}

void TstSettingWidget::init()
{
    store = std::make_unique<TempStore>();
    client = std::make_unique<YaloHttpThread>();
    // The per-test client talks to the shared service, with a 10 s limit per request, and the hub
    // hands it to the window.
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setWebSocketPort(service->webSocketPort());
    client->setRequestTimeout(10000);
    store->hub()->client = client.get();
    // Tests change these globals; resetting them to trigger 0 and output 1 matches what the page
    // shows for an empty system_set row.
    g_triggerMode = 0;
    g_outputType = 1;
}

void TstSettingWidget::cleanup()
{
    // A question left open by a failed test is answered with no first, so that its handler does
    // not act on a half-torn-down window.
    answerBoxes(false);
    delete window.data();
    // Deletes every top-level message box that is left, whether visible or not, so that none
    // carries over into the next test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<YaloMessageBox *>(w))
            delete w;
    // The client and store go after the window, which holds connections to the client and reads
    // the store.
    client.reset();
    store.reset();
}

SettingWidget *TstSettingWidget::makeWindow()
{
    return openSettingsWindow(store->hub(), window);
}

void TstSettingWidget::fillFromEmptySystemSet()
{
    SqLite *db = store->get();
    // A fresh store holds an empty object for the system row.
    QCOMPARE(systemText(db), QStringLiteral("{}"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_weighting")->text(), QStringLiteral("22"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_piecework")->text(), QStringLiteral("22"));
    for (const char *on : {"pushButton_float_open", "pushButton_move_open", "pushButton_show_total",
                           "pushButton_fullscreen"})
        QVERIFY2(child<QAbstractButton>(w, on)->isChecked(), on);
    for (const char *off : {"pushButton_hide_taskbar", "pushButton_setting_password", "pushButton_output_kg"})
        QVERIFY2(!child<QAbstractButton>(w, off)->isChecked(), off);
    QCOMPARE(child<QComboBox>(w, "comboBox_type")->currentText(), QStringLiteral("键盘输出"));
    QCOMPARE(child<QComboBox>(w, "comboBox_line_feed")->currentText(), QStringLiteral("回车"));
    QCOMPARE(child<QComboBox>(w, "comboBox_port")->currentText(), QStringLiteral("COM2"));
    QCOMPARE(child<QComboBox>(w, "comboBox_brate")->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_scale")->text(), QStringLiteral("01"));
    QCOMPARE(child<QComboBox>(w, "comboBox_check")->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(w, "comboBox_trigger_mode")->currentIndex(), 0);
    QVERIFY(child<QAbstractButton>(w, "toolButton_pos")->isChecked());
    QCOMPARE(child<QComboBox>(w, "comboBox_output_delay")->currentText(), QStringLiteral("20"));
    QCOMPARE(child<QComboBox>(w, "comboBox_language")->currentIndex(), 0);
    QCOMPARE(enabledItems(child<QComboBox>(w, "comboBox_type")), QStringLiteral("0,1"));
    // On an empty row the trigger and output frames are both enabled.
    QVERIFY(child<QWidget>(w, "frame_trigger")->isEnabled());
    QVERIFY(child<QWidget>(w, "frame_5output")->isEnabled());
    // The password note names no password.
    QVERIFY(child<QWidget>(w, "label_37")->isHidden());

    // Only the keys written at every fill are stored; the flag digits wait
    // for an edit.
    QCOMPARE(stored(db, "weighting"), QString());
    // output_type is written while the page is filled; the weighing flag waits for an edit.
    QCOMPARE(stored(db, "output_type"), QStringLiteral("1"));
    QCOMPARE(stored(db, "line_feed_type"), QString());   // the fill left its index alone
    child<QLineEdit>(w, "lineEdit_weighting")->setText(QStringLiteral("23"));
    // An edit is stored at once, without a save button, and also updates the process-wide
    // g_weighingFormat.
    QCOMPARE(stored(db, "weighting"), QStringLiteral("23"));
    QCOMPARE(g_weighingFormat, QStringLiteral("23"));
}

void TstSettingWidget::fillShowsTriggerTheModeRuns_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");    // triggerMode, output_type, line_feed_type
    QTest::addColumn<QString>("shown");     // the trigger, output and suffix items shown
    QTest::addColumn<QString>("enabledTypes");
    QTest::addColumn<bool>("weighingControls");
    // In modes 1 and 2 the page shows trigger 0, output item 1 and suffix item 0, with only output
    // items 0 and 1 enabled, whatever trigger the row holds. In mode 0 the stored trigger 1 shows
    // output 2 and suffix 3, with only item 2 enabled and the weighing controls off.
    QTest::newRow("scale front end holding the TCP trigger") << 1 << "1,2,3" << "0,1,0" << "0,1" << true;
    QTest::newRow("double print holding the UDP trigger") << 2 << "2,3,3" << "0,1,0" << "0,1" << true;
    QTest::newRow("double print holding the weight and string output") << 2 << "0,0,3" << "0,0,3" << "0,1" << true;
    QTest::newRow("side panel holding the TCP trigger") << 0 << "1,2,3" << "1,2,3" << "2" << false;
}

// The system page shows the trigger the device runs in its plug-in mode,
// whatever its store holds (a sync's, an older store's).
void TstSettingWidget::fillShowsTriggerTheModeRuns()
{
    QFETCH(int, mode);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, enabledTypes);
    QFETCH(bool, weighingControls);
    // The stored column holds triggerMode, output_type and line_feed_type in that order.
    const QStringList values = stored.split(QLatin1Char(','));
    QVERIFY(store->get()->setKeyValues(QStringLiteral("k = 'system_set'"),
                                       {{QStringLiteral("pluginMode"), QString::number(mode)},
                                        {QStringLiteral("triggerMode"), values.at(0)},
                                        {QStringLiteral("output_type"), values.at(1)},
                                        {QStringLiteral("line_feed_type"), values.at(2)}}));
    // The hub runs the same mode as the stored pluginMode, as it would after a start.
    store->hub()->mode = mode;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    const QString onPage = QStringLiteral("%1,%2,%3")
                               .arg(child<QComboBox>(w, "comboBox_trigger_mode")->currentIndex())
                               .arg(child<QComboBox>(w, "comboBox_type")->currentIndex())
                               .arg(child<QComboBox>(w, "comboBox_line_feed")->currentIndex());
    QCOMPARE(onPage, shown);
    QCOMPARE(enabledItems(child<QComboBox>(w, "comboBox_type")), enabledTypes);
    QCOMPARE(child<QWidget>(w, "frame_6interface")->isEnabled(), weighingControls);
    // The trigger frame is enabled only in mode 0.
    QCOMPARE(child<QWidget>(w, "frame_trigger")->isEnabled(), mode == 0);
}

void TstSettingWidget::repliesOnlyWhileShown()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QSignalSpy details(client.get(), &YaloHttpThread::storeInfoReply);
    // A baseline taken first, because the shared service counts requests from every test.
    const int asked = service->requestCount(QStringLiteral("GET /yalo/sys/details"));
    // Showing the page asks the service for the device details.
    w->showSetting();
    QTRY_VERIFY_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/sys/details")) > asked, 10000);
    // The fresh service holds no shop details: its answer replaces nothing.
    bool answered = false;
    // A second request for the details, answered after the window's own request; once the callback
    // has run, the window's answer has been handled as well.
    client->whenAnswered(client->requestDeviceDetails(), w, [&answered](const ServiceAnswer &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // No storeInfoReply was emitted, because the fresh service answers without shop details.
    QCOMPARE(details.count(), 0);
    w->on_pushButton_back_clicked();
    QVERIFY(!w->isVisible());
    w->showSetting();
    QVERIFY(w->isVisible());
    // Back followed by a new show counts one close of the settings window at the hub.
    QCOMPARE(store->hub()->settingWidgetCloses, 1);

    const QString count = QStringLiteral("已接收商品数量：12");
    // While the window is shown, a product count and a busy camera each raise one toast.
    emit client->syncProductsCount(12);
    QCOMPARE(toastsWith(w, count), 1);
    const QString busy = QStringLiteral("摄像头被其他应用程序占用");
    emit client->cameraIsBusy();
    QCOMPARE(toastsWith(w, busy), 1);
    QString name = QStringLiteral("甲店"), contact = QStringLiteral("王"), tel = QStringLiteral("1");
    // The texts are passed as variables because the signal takes them as QString&.
    emit client->storeInfoReply(name, contact, tel);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), name);

    // After back the replies leave the window alone.
    w->on_pushButton_back_clicked();
    emit client->syncProductsCount(12);
    emit client->cameraIsBusy();
    QString other = QStringLiteral("乙店");
    emit client->storeInfoReply(other, contact, tel);
    QCOMPARE(toastsWith(w, count), 1);
    QCOMPARE(toastsWith(w, busy), 1);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), name);
    // After back, a failed camera opens no message box either.
    emit client->openCameraFailed();
    QCOMPARE(openBoxes().size(), 0);
}

void TstSettingWidget::backAppliesModeChange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("rebuilds");
    // Only a switch between modes 0 and 1 asks the hub to rebuild; a switch between 0 and 2, or no
    // change at all, returns to the main widget instead.
    QTest::newRow("0 to 1") << 0 << 1 << 1;
    QTest::newRow("1 to 0") << 1 << 0 << 1;
    QTest::newRow("0 to 2") << 0 << 2 << 0;
    QTest::newRow("2 to 0") << 2 << 0 << 0;
    QTest::newRow("unchanged") << 0 << 0 << 0;
}

void TstSettingWidget::backAppliesModeChange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, rebuilds);
    // Both the stored mode and the hub's running mode start at from.
    store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"), QString::number(from));
    store->hub()->mode = from;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    const char *buttons[] = {"toolButton_pos", "toolButton_label_print", "toolButton_double_print"};
    child<QAbstractButton>(w, buttons[to])->click();
    // Changing the mode asks one question, answered yes; pressing the button of the mode already
    // chosen asks nothing.
    QCOMPARE(answerBoxes(true), from == to ? 0 : 1);
    // The mode is stored as soon as the question is answered, before back is pressed.
    QCOMPARE(stored(store->get(), "pluginMode"), QString::number(to));
    w->on_pushButton_back_clicked();

    StubHub *hub = store->hub();
    QCOMPARE(hub->pluginModeChanges.size(), rebuilds);
    if (rebuilds)
        QCOMPARE(hub->pluginModeChanges.first(), qMakePair(from, to));
    QCOMPARE(hub->mode, to);
    QCOMPARE(hub->scaleWidgetShows, from == 1 && to == 1 ? 1 : 0);
    // When nothing is rebuilt, back shows the main widget once.
    QCOMPARE(hub->mainWidgetShows, rebuilds ? 0 : 1);
    // A second back without a change asks for nothing more.
    w->showSetting();
    w->on_pushButton_back_clicked();
    QCOMPARE(hub->pluginModeChanges.size(), rebuilds);
}

void TstSettingWidget::exitEndsLoopWith166()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    child<QAbstractButton>(w, "pushButton_exit")->click();
    QCOMPARE(answerBoxes(false), 1);   // cancel: nothing happens
    QVERIFY(w->isVisible());

    child<QAbstractButton>(w, "pushButton_exit")->click();
    QCOMPARE(openBoxes().size(), 1);
    // The yes must come from inside the loop that exit ends, so it is queued to run once
    // runMainLoop starts; the loop then returns 166.
    QTimer::singleShot(0, [] { answerBoxes(true); });
    QCOMPARE(runMainLoop(), 166);
}

void TstSettingWidget::keypadForMarkedFields()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // The product grid's rebuild after showing closes open keypads: let it pass.
    QTRY_VERIFY(child<MyTableWidget>(w, "widget_tablew")->count() > 0);
    QLineEdit *weighting = child<QLineEdit>(w, "lineEdit_weighting");
    QTest::mouseClick(weighting, Qt::LeftButton);
    // A press on a marked field opens exactly one NineKey keypad as a child of the window.
    QList<NineKey *> keys = w->findChildren<NineKey *>();
    QCOMPARE(keys.size(), 1);
    // A guarded pointer turns null when the first keypad is destroyed, which the wait below relies
    // on.
    QPointer<NineKey> first = keys.first();

    // Another keypad field closes the first keypad and opens its own.
    QTest::mouseClick(child<QLineEdit>(w, "lineEdit_piecework"), Qt::LeftButton);
    QTRY_VERIFY(!first);
    QCOMPARE(w->findChildren<NineKey *>().size(), 1);

    // A "nokey" field opens nothing; a press there closes the keypad.
    QTest::mouseClick(child<QLineEdit>(w, "lineEdit_nokey_ipaddr"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(w, "pushButton_move_open"), Qt::LeftButton);
    QTRY_COMPARE(w->findChildren<NineKey *>().size(), 0);
}

void TstSettingWidget::storeDialogStoresAndTellsService()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // The number of save requests before this test, since the shared service counts requests from
    // all tests.
    const int before = service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo"));

    // X after editing: nothing stored or sent.
    QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
    QPointer<StoresInformation> dialog = w->findChild<StoresInformation *>();
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("不要"));
    // The dialog's close control, pressed after an edit; the store_info key then stays empty.
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // Waits until the dialog object has been destroyed, which can happen after the click returns.
    QTRY_VERIFY(!dialog);
    QCOMPARE(stored(store->get(), "store_info"), QString());

    dialog = fillStoreDialog(w, QStringLiteral("鲜果店"), QStringLiteral("李四"), QStringLiteral("0571-123"));
    QVERIFY(dialog);
    // Created before OK, so that it catches the details replies that follow the save.
    QSignalSpy details(client.get(), &YaloHttpThread::storeInfoReply);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(stored(store->get(), "store_info"), QStringLiteral("鲜果店"));
    QCOMPARE(stored(store->get(), "contact"), QStringLiteral("李四"));
    QCOMPARE(stored(store->get(), "phone"), QStringLiteral("0571-123"));
    // The save sends one setshopinfo request to the service.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo")), before + 1,
                              10000);
    // The service keeps them: the device details asked for after its answer
    // show them again.
    auto reported = [&details] {
        for (const auto &reply : details)
            if (reply.at(0).toString() == QStringLiteral("鲜果店") && reply.at(2).toString() == "0571-123")
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reported(), 10000);
    // Taken: nothing to tell.
    QVERIFY(!lastToast(w).startsWith(QStringLiteral("门店信息保存失败")));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), QStringLiteral("鲜果店"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_contact")->text(), QStringLiteral("李四"));
}

// The details asked for when the window opened may be answered only after
// the store dialog saved: that answer holds the service's old details and
// must not be written over the saved ones.
void TstSettingWidget::staleStoreDetailsAfterSaveIgnored()
{
    // A local server lets the test decide when each details answer arrives.
    LoopbackHttpServer fakeService;
    client->setServiceAddress(QStringLiteral("127.0.0.1"), fakeService.port());
    // Builds a details answer with code 1 and the three texts under deviceinfo.
    auto details = [](const char *name, const char *contact, const char *phone) {
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), 1},
                                         {QStringLiteral("deviceinfo"),
                                          QJsonObject{{QStringLiteral("storename"), QString::fromUtf8(name)},
                                                      {QStringLiteral("storecontact"), QString::fromUtf8(contact)},
                                                      {QStringLiteral("storemobile"), QString::fromUtf8(phone)}}}})
            .toJson(QJsonDocument::Compact);
    };
    const QByteArray oldDetails = details("旧店", "王五", "000");
    // The answer declares its full size but sends only its first 5 bytes, so the request made when
    // the window opens stays unanswered.
    fakeService.setStalledReply("/yalo/sys/details", oldDetails.size(), oldDetails.left(5));
    // The save itself is accepted by the service.
    fakeService.setReply("/yalo/sys/setshopinfo", 200, R"({"code":1})", "application/json");

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // Exactly one details request, the window's own, is waiting before the dialog is used.
    QTRY_COMPARE(fakeService.requestCount("/yalo/sys/details"), 1);
    // From now on the service knows the new details.
    fakeService.setReply("/yalo/sys/details", 200, details("鲜果店", "李四", "0571-123"), "application/json");

    QPointer<StoresInformation> dialog
        = fillStoreDialog(w, QStringLiteral("鲜果店"), QStringLiteral("李四"), QStringLiteral("0571-123"));
    QVERIFY(dialog);
    // Created after the window's request and before OK, so that answer 0 follows the save and
    // answer 1 is the late one.
    QSignalSpy answers(client.get(), &YaloHttpThread::storeInfoReply);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QTRY_VERIFY(!dialog);
    // The service's answer to the save is followed by fresh details.
    QTRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("鲜果店"));

    // Now the question from the window's opening is answered, late.
    fakeService.sendMore("/yalo/sys/details", oldDetails.mid(5));
    QTRY_COMPARE(answers.count(), 2);
    QCOMPARE(answers.at(1).at(0).toString(), QStringLiteral("旧店"));
    // Labels print the saved name.
    QCOMPARE(g_storeName, QStringLiteral("鲜果店"));
    QCOMPARE(stored(store->get(), "store_info"), QStringLiteral("鲜果店"));
    QCOMPARE(stored(store->get(), "contact"), QStringLiteral("李四"));
    QCOMPARE(stored(store->get(), "phone"), QStringLiteral("0571-123"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), QStringLiteral("鲜果店"));
    // The client is pointed back at the shared service.
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
}

void TstSettingWidget::storeDialogServiceAnswer_data()
{
    QTest::addColumn<QString>("peer");   // "refuses", "silent", "gone" or "none" (no client)
    QTest::addColumn<QString>("toast");
    QTest::newRow("service says no") << "refuses" << QStringLiteral("门店信息保存失败：识别服务拒绝了请求");
    QTest::newRow("service silent") << "silent" << QStringLiteral("门店信息保存失败：识别服务未响应");
    QTest::newRow("service gone") << "gone" << QStringLiteral("门店信息保存失败：识别服务未连接");
    QTest::newRow("no service client") << "none" << QStringLiteral("门店信息保存失败：识别服务未连接");
}

// OK in the store dialog when the service does not take the details: the
// clerk is told why; what was typed stays stored on this device.
void TstSettingWidget::storeDialogServiceAnswer()
{
    QFETCH(QString, peer);
    QFETCH(QString, toast);
    // A scripted service, so that the shared one keeps its details.
    LoopbackHttpServer scripted;
    // The refusal body, code 0 with a message, is what the "refuses" row receives.
    scripted.setReply("/yalo/sys/setshopinfo", 200, R"({"code":0,"msg":"门店名称过长"})", "application/json");
    if (peer == QLatin1String("refuses")) {
        client->setServiceAddress(QStringLiteral("127.0.0.1"), scripted.port());
    } else if (peer == QLatin1String("silent")) {
        // Declares 20 bytes but sends only "{", so the request can end only by time-out; the 1 s
        // limit makes that happen quickly.
        scripted.setStalledReply("/yalo/sys/setshopinfo", 20, "{");
        client->setServiceAddress(QStringLiteral("127.0.0.1"), scripted.port());
        client->setRequestTimeout(1000);
    } else if (peer == QLatin1String("gone")) {
        // Nothing listens on this port, so the connection fails and the "not connected" text is
        // expected.
        client->setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    } else {
        // With no client at all the same "not connected" text is expected as for the closed port.
        store->hub()->client = nullptr;
    }
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // Earlier toasts are removed, so that lastToast can only come from this save.
    clearToasts(w);

    QPointer<StoresInformation> dialog
        = fillStoreDialog(w, QStringLiteral("鲜果店"), QStringLiteral("李四"), QStringLiteral("0571-123"));
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QTRY_VERIFY(!dialog);
    // Waits for the failure text of this row, up to 10 s for the silent case.
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), toast, 10000);
    if (peer == QLatin1String("refuses"))
        QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_store_info_refused")).isEmpty());
    // The typed details are stored on the device whatever the service answered.
    QCOMPARE(stored(store->get(), "store_info"), QStringLiteral("鲜果店"));
    QCOMPARE(stored(store->get(), "phone"), QStringLiteral("0571-123"));
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
}

// Texts that a query reads otherwise ("+" as a space, "&" and "=" as
// separators, "%" as an escape, "#" as the end) reach the service as typed,
// and come back so from it, also after the service and the window started anew.
void TstSettingWidget::storeDetailsAsTypedThroughRestart()
{
    const QString name = QStringLiteral("A&B 100% 鲜果=店 #1+");
    const QString contact = QStringLiteral("李 四+%41");
    const QString phone = QStringLiteral("+86 13800000000");
    // Asks the service directly and waits up to 10 s for its answer; it gives name, contact and
    // phone, or an empty list on time-out, so the QTRY check below can simply ask again.
    auto serviceDetails = [this] {
        QJsonObject info;
        bool answered = false;
        client->whenAnswered(client->requestDeviceDetails(), client.get(), [&](const ServiceAnswer &answer) {
            info = answer.reply.value(QStringLiteral("deviceinfo")).toObject();
            answered = true;
        });
        if (!QTest::qWaitFor([&answered] { return answered; }, 10000))
            return QStringList();
        return QStringList{info.value(QStringLiteral("storename")).toString(),
                           info.value(QStringLiteral("storecontact")).toString(),
                           info.value(QStringLiteral("storemobile")).toString()};
    };
    const QStringList typed{name, contact, phone};

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QPointer<StoresInformation> dialog = fillStoreDialog(w, name, contact, phone);
    QVERIFY(dialog);
    const int before = service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QTRY_VERIFY(!dialog);
    // The save sends one setshopinfo request.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo")), before + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(serviceDetails(), typed, 10000);
    QVERIFY(!lastToast(w).startsWith(QStringLiteral("门店信息保存失败")));

    // Both start anew: the service keeps them, the page shows them.
    delete window.data();
    service->process().stop();
    QVERIFY(service->start());
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setWebSocketPort(service->webSocketPort());
    // The restarted service still returns the texts exactly as they were typed.
    QCOMPARE(serviceDetails(), typed);
    // Created before the new window, so that it catches the answer to the request the window sends
    // when shown.
    QSignalSpy details(client.get(), &YaloHttpThread::storeInfoReply);
    w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QTRY_VERIFY_WITH_TIMEOUT(details.count() > 0, 10000);
    QCOMPARE(details.last().at(0).toString(), name);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), name);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_contact")->text(), contact);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_phone")->text(), phone);
    QCOMPARE(stored(store->get(), "phone"), phone);
    // The dialog opened from the page shows them as well.
    QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
    dialog = w->findChild<StoresInformation *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text(), name);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_phone"))->text(), phone);
}

void TstSettingWidget::detailsAnswerWithoutDetailsKeepsStored_data()
{
    QTest::addColumn<QByteArray>("answer");
    // In the last row the store refuses system_set writes after the page is filled.
    QTest::addColumn<bool>("storeRefuses");   // the store refuses the system row once the page is filled
    // Code 0, with or without details, and code 1 with missing, empty or non-text details must all
    // leave the stored details alone.
    QTest::newRow("refused") << QByteArray(R"({"code":0,"msg":"busy"})") << false;
    QTest::newRow("refused with details")
        << QByteArray(R"({"code":0,"deviceinfo":{"storename":"","storecontact":"","storemobile":""}})") << false;
    QTest::newRow("empty texts")
        << QByteArray(R"({"code":1,"msg":"success","deviceinfo":{"storename":"","storecontact":"","storemobile":""}})")
        << false;
    QTest::newRow("no details") << QByteArray(R"({"code":1,"msg":"success"})") << false;
    QTest::newRow("details not texts")
        << QByteArray(R"({"code":1,"deviceinfo":{"storename":1,"storecontact":null,"storemobile":2}})") << false;
    QTest::newRow("details the store refuses")
        << QByteArray(R"({"code":1,"deviceinfo":{"storename":"乙店","storecontact":"王五","storemobile":"000"}})")
        << true;
}

// Only an answer that is the shop's details replaces the stored ones: a
// refusal or a service that holds none (as right after a restore of the AI
// data) leaves the name, contact and phone as they are. Details the store
// refuses are told once and not shown: the page and the store dialog show
// what is stored.
void TstSettingWidget::detailsAnswerWithoutDetailsKeepsStored()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, storeRefuses);
    LoopbackHttpServer fakeService;
    fakeService.setReply("/yalo/sys/details", 200, answer, "application/json");
    client->setServiceAddress(QStringLiteral("127.0.0.1"), fakeService.port());
    // The device already holds a name, contact and phone, which every row expects to survive.
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("store_info"),
                                      QStringLiteral("鲜果店")));
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("contact"),
                                      QStringLiteral("李四")));
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("phone"),
                                      QStringLiteral("+86 13800000000")));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // Writes are refused only after makeWindow, so the page is filled from the stored row before.
    if (storeRefuses)
        QVERIFY(refuseWrites(store->get(), "db", "system_set"));
    ToastRecorder toasts(w);
    QSignalSpy details(client.get(), &YaloHttpThread::storeInfoReply);
    w->showSetting();
    // Showing the page sends exactly one details request to this server.
    QTRY_COMPARE_WITH_TIMEOUT(fakeService.requestCount("/yalo/sys/details"), 1, 10000);
    // A second question, answered after the window's: once it is, the
    // window's answer has been taken.
    bool answered = false;
    client->whenAnswered(client->requestDeviceDetails(), w, [&answered](const ServiceAnswer &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // Both requests, the window's and the test's, reached the server.
    QTRY_COMPARE_WITH_TIMEOUT(fakeService.requestCount("/yalo/sys/details"), 2, 10000);
    // storeInfoReply fires only for the last row, whose answer has code 1 and non-empty texts;
    // every other row emits nothing.
    QCOMPARE(details.count() > 0, storeRefuses);
    // Each answer the store refused is told once.
    QCOMPARE(toasts.texts().count(QStringLiteral("保存失败")), details.count());
    QCOMPARE(stored(store->get(), "store_info"), QStringLiteral("鲜果店"));
    QCOMPARE(stored(store->get(), "contact"), QStringLiteral("李四"));
    QCOMPARE(stored(store->get(), "phone"), QStringLiteral("+86 13800000000"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), QStringLiteral("鲜果店"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_phone")->text(), QStringLiteral("+86 13800000000"));
    // The store dialog opens with them.
    QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
    auto *dialog = w->findChild<StoresInformation *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text(), QStringLiteral("鲜果店"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_contact"))->text(), QStringLiteral("李四"));
    // Closes the open store dialog before the window is torn down.
    w->closeSubWindows();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
}

// The store name a label prints now.
QString printedStoreName(YaloSendInput &sendInput)
{
    // The pick's code matches the product returned by the loader set up by the caller.
    PriceInfo pick;
    pick.code = QStringLiteral("1001");
    LabelPrint label;
    // A single text item, preset to "not filled" so that a field left untouched by fillLabel can
    // be told apart from a cleared one.
    LabelPrintItem item;
    item.type = QStringLiteral("txt");
    item.field = QStringLiteral("mdmc");
    item.value = QStringLiteral("not filled");
    label.items << item;
    // Returns "not printed" when fillLabel fails; otherwise the value it gave the single item.
    if (!sendInput.fillLabel(QStringLiteral("2012345001508"), pick, label))
        return QStringLiteral("not printed");
    return label.items.first().value;
}

// The shop clears its name, contact and phone in the store dialog: labels
// print no name from then on. Details the service later holds (set from
// elsewhere) are taken when the window asks again, and labels print the new
// name, without a restart.
void TstSettingWidget::clearedShopThenNewNameOnLabels()
{
    YaloSendInput sendInput;
    // The loader always returns one product whose code equals the pick's, so fillLabel has a
    // product to fill the label from.
    sendInput.setProductLoader([](const QString &, const QVariantList &) {
        GoodsLabelData product;
        product.bh = QStringLiteral("1001");
        return QList<GoodsLabelData>{product};
    });
    // Cleared so that a name left from an earlier test cannot appear on the label.
    g_storeName.clear();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    int sets = service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo"));
    QPointer<StoresInformation> dialog = fillStoreDialog(w, QStringLiteral("甲店"), QStringLiteral("王"), "1");
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    // The save reaches the service; the label takes the name only afterwards, hence the waiting
    // check.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo")), sets + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(printedStoreName(sendInput), QStringLiteral("甲店"), 10000);

    // New baselines, so that the checks below count only the requests caused by saving empty
    // details.
    sets = service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo"));
    const int asked = service->requestCount(QStringLiteral("GET /yalo/sys/details"));
    // All three fields are left empty.
    dialog = fillStoreDialog(w, QString(), QString(), QString());
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(stored(store->get(), "store_info"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo")), sets + 1, 10000);
    // The save is followed by a new details request to the service.
    QTRY_VERIFY_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/sys/details")) > asked, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(printedStoreName(sendInput), QString(), 10000);
    // Answers holding the cleared details keep them cleared.
    bool answered = false;
    client->whenAnswered(client->requestDeviceDetails(), w, [&answered](const ServiceAnswer &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QCOMPARE(printedStoreName(sendInput), QString());
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), QString());

    // The service is given details elsewhere; the system page asks again.
    const ServiceProcess::Reply set = service->process().get(QStringLiteral("sys/setshopinfo?name=ShopB&contact=Li&mobile=2"));
    QCOMPARE(QJsonDocument::fromJson(set.body).object().value("code").toInt(), 1);
    // Leaving the system page for the scales page and coming back makes the page ask for the
    // details again.
    child<QAbstractButton>(w, "pushButton_scales")->click();
    child<QAbstractButton>(w, "pushButton_system")->click();
    QTRY_COMPARE_WITH_TIMEOUT(printedStoreName(sendInput), QStringLiteral("ShopB"), 10000);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), QStringLiteral("ShopB"));
    QCOMPARE(stored(store->get(), "store_info"), QStringLiteral("ShopB"));
}

// The store refuses the dialog's details: told, the page shows the kept
// ones, and the service (which prints the name on labels) is not told.
void TstSettingWidget::storeDialogNotStoredNotSent()
{
    SqLite *db = store->get();
    // The service and this device hold the same details: the window's own
    // question for them answers the kept ones.
    const ServiceProcess::Reply set = service->process().get(QStringLiteral("sys/setshopinfo?name=ShopA&contact=&mobile="));
    QCOMPARE(QJsonDocument::fromJson(set.body).object().value("code").toInt(), 1);
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("store_info"), QStringLiteral("ShopA")));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // Counted after the window opened, so that only a save from the dialog could raise it.
    const int sets = service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo"));
    // Writes are refused only once the page is filled and shown.
    QVERIFY(refuseWrites(db, "db", "system_set"));
    ToastRecorder toasts(w);
    QPointer<StoresInformation> dialog = fillStoreDialog(w, QStringLiteral("乙店"), QStringLiteral("李"), "2");
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QTRY_VERIFY(!dialog);
    QVERIFY(toasts.contains(QStringLiteral("保存失败")));
    // The page still shows the stored name and the empty contact.
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_store_info")->text(), QStringLiteral("ShopA"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_contact")->text(), QString());
    // The dialog opened again shows the kept details.
    QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
    dialog = w->findChild<StoresInformation *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text(), QStringLiteral("ShopA"));
    // Nothing sent: the service does not hold the refused name.
    QString serviceName;
    bool answered = false;
    client->whenAnswered(client->requestDeviceDetails(), w, [&](const ServiceAnswer &answer) {
        serviceName = answer.reply.value(QStringLiteral("deviceinfo")).toObject().value(QStringLiteral("storename")).toString();
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // No setshopinfo request followed the refused save.
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/sys/setshopinfo")), sets);
    QVERIFY(serviceName != QStringLiteral("乙店"));
    QVERIFY(g_storeName != QStringLiteral("乙店"));
}

// A language the store refused is told, the list shows the stored language
// and the windows are not rebuilt (they would come back in the old one).
void TstSettingWidget::languageWriteRefused()
{
    SqLite *db = store->get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QVERIFY(refuseWrites(db, "db", "system_set"));
    ToastRecorder toasts(w);
    auto *language = child<QComboBox>(w, "comboBox_language");
    // Index 1 selects the other language; the write is refused.
    language->setCurrentIndex(1);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    // The list goes back to the stored language, index 0.
    QCOMPARE(language->currentIndex(), 0);
    QCOMPARE(stored(db, "language"), QString());
    // No language load was asked of the hub and no waiting box is shown, so the windows are not
    // rebuilt.
    QCOMPARE(store->hub()->languageLoads, 0);
    QVERIFY(!w->waitingBox());
    // The window still takes its replies: nothing was torn down for a rebuild.
    emit client->cameraIsBusy();
    QCOMPARE(toasts.last(), QStringLiteral("摄像头被其他应用程序占用"));
}

// A change on the system page that the store refuses is told, not shown as taken.
void TstSettingWidget::systemWriteRefusedIsTold()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    clearToasts(w);
    auto *floating = child<QPushButton>(w, "pushButton_float_open");
    const bool before = floating->isChecked();
    // Before any refusal, a click flips the flag and stores the new value without a toast.
    QTest::mouseClick(floating, Qt::LeftButton);
    QCOMPARE(stored(store->get(), "isfloat"), QString(before ? "0" : "1"));
    QCOMPARE(lastToast(w), QString());

    // The store file turns read-only for the page's settings row.
    QVERIFY(refuseWrites(store->get(), "db", "system_set"));
    QTest::mouseClick(floating, Qt::LeftButton);
    // After the refusal the click leaves the stored flag as it was, and the refusal toast is
    // shown.
    QCOMPARE(stored(store->get(), "isfloat"), QString(before ? "0" : "1"));
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));
    clearToasts(w);
    // A refused text edit is told in the same way.
    child<QLineEdit>(w, "lineEdit_weighting")->setText(QStringLiteral("23"));
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));
}

void TstSettingWidget::refusedSystemChoiceKeepsStored_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");   // "text:<t>", "index:<i>", "click", "mode" (OK given), "dialog:<name>"
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("held");     // what the store holds
    QTest::addColumn<QString>("shown");    // the control showing it (text, index or checked)

    // In each row, held is the seeded value and shown is how the control shows it; for example,
    // the stored output delay 40 is item 1 of its list.
    QTest::newRow("weighing flag") << "lineEdit_weighting" << "text:29" << "weighting" << "23" << "23";
    QTest::newRow("piece flag") << "lineEdit_piecework" << "text:29" << "piecework" << "24" << "24";
    QTest::newRow("suffix") << "comboBox_line_feed" << "index:2" << "line_feed_type" << "1" << "1";
    QTest::newRow("kilogram switch") << "pushButton_output_kg" << "click" << "outputFixedKg" << "0" << "0";
    QTest::newRow("output channel") << "comboBox_type" << "index:0" << "output_type" << "1" << "1";
    QTest::newRow("output delay") << "comboBox_output_delay" << "index:4" << "outputDelay" << "40" << "1";
    QTest::newRow("trigger") << "comboBox_trigger_mode" << "index:1" << "triggerMode" << "0" << "0";
    QTest::newRow("plug-in mode") << "toolButton_label_print" << "mode" << "pluginMode" << "0" << "0";
    QTest::newRow("check digit") << "comboBox_check" << "index:0" << "check_bit" << "1" << "1";
    QTest::newRow("floating launcher") << "pushButton_float_open" << "click" << "isfloat" << "1" << "1";
    QTest::newRow("window moving") << "pushButton_move_open" << "click" << "ismove" << "0" << "0";
    QTest::newRow("total price") << "pushButton_show_total" << "click" << "istotalprice" << "1" << "1";
    QTest::newRow("password") << "pushButton_setting_password" << "click" << "isPassword" << "0" << "0";
    QTest::newRow("task bar") << "pushButton_hide_taskbar" << "click" << "hide_taskbar" << "0" << "0";
    QTest::newRow("full screen") << "pushButton_fullscreen" << "click" << "setting_fullscreen" << "0" << "0";
    // The store name row saves a new name through the store dialog instead of a control on the
    // page.
    QTest::newRow("store name") << "lineEdit_nokey_store_info" << "dialog:乙店" << "store_info" << "甲店" << "甲店";
}

// A choice on the system page that the store refuses is told; the page shows
// what is stored, and the running program (the process-wide output settings,
// the hand-off, the hub's mode) goes on with it: a pick hands the POS the
// same text as before.
void TstSettingWidget::refusedSystemChoiceKeepsStored()
{
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QString, held);
    QFETCH(QString, shown);

    SqLite *db = store->get();
    const QString set = QStringLiteral("k = 'system_set'");
    // A pattern with a weight field, so that the kilogram switch matters.
    QVERIFY(db->setKeyValue(set, QStringLiteral("barcode_format"), QStringLiteral("0: FFWWWWWNN.NNNC")));
    // Seeds every key a row changes, plus contact and phone, so that each row starts from known
    // values.
    const QList<QPair<const char *, const char *>> seeds{
        {"weighting", "23"}, {"piecework", "24"}, {"line_feed_type", "1"}, {"outputFixedKg", "0"},
        {"output_type", "1"}, {"outputDelay", "40"}, {"triggerMode", "0"}, {"pluginMode", "0"},
        {"check_bit", "1"}, {"isfloat", "1"}, {"ismove", "0"}, {"istotalprice", "1"}, {"isPassword", "0"},
        {"hide_taskbar", "0"}, {"setting_fullscreen", "0"}, {"store_info", "甲店"}, {"contact", "王"},
        {"phone", "1"}};
    for (const auto &seed : seeds)
        QVERIFY(db->setKeyValue(set, QLatin1String(seed.first), QString::fromUtf8(seed.second)));
    // Checks that the seeding reached the key this row tests.
    QCOMPARE(stored(db, key), held);
    // The service holds the stored details: its answer to the window's
    // question for them changes nothing, whenever it comes.
    const ServiceProcess::Reply shopSet = service->process().get(QStringLiteral("sys/setshopinfo?name=甲店&contact=王&mobile=1"));
    QCOMPARE(QJsonDocument::fromJson(shopSet.body).object().value("code").toInt(), 1);
    g_triggerMode = 0;
    DelayRecorder link;
    StubHub *hub = store->hub();
    // The recorder serves as the window's POS link, so any delay change and any TCP listening can
    // be observed.
    hub->posLink = &link;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // Looked up as a plain QWidget, so that shownValue decides how the control shows its value.
    QWidget *shownControl = child(w, qPrintable(control));
    QVERIFY(shownControl);
    QCOMPARE(shownValue(shownControl), shown);
    // What the picks hand over before the refused choice, compared again at the end.
    const QString picked = pickTexts();
    // The weighed pick gives a non-empty text, so the comparison below covers the weight field.
    QVERIFY(!picked.startsWith(QLatin1Char('|')));
    const bool fullScreen = w->isFullScreen();
    const QString rowBefore = systemText(db);

    // Refusal starts after the window has filled and shown the page.
    QVERIFY(refuseWrites(db, "db", "system_set"));
    ToastRecorder toasts(w);
    // The text after the colon, such as "4" for "index:4"; "click" and "mode" have none.
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("text:"))) {
        child<QLineEdit>(w, qPrintable(control))->setText(argument);
    } else if (action.startsWith(QLatin1String("index:"))) {
        child<QComboBox>(w, qPrintable(control))->setCurrentIndex(argument.toInt());
    } else if (action == QLatin1String("click")) {
        QTest::mouseClick(child<QAbstractButton>(w, qPrintable(control)), Qt::LeftButton);
    } else if (action == QLatin1String("mode")) {
        child<QAbstractButton>(w, qPrintable(control))->click();
        // A mode change first asks a question, answered yes, before the refused write.
        QCOMPARE(answerBoxes(true), 1);
    } else {
        QPointer<StoresInformation> dialog = fillStoreDialog(w, argument, QString(), QString());
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        QTRY_VERIFY(!dialog);
    }
    QCOMPARE(answerBoxes(false), 0);   // nothing asked on a refused choice
    // Told once (the check digit is also part of the barcode pattern, which
    // a refused choice does not edit).
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    // The row is unchanged, text for text.
    QCOMPARE(systemText(db), rowBefore);
    QCOMPARE(shownValue(shownControl), shown);

    // The program runs on what is stored.
    QCOMPARE(pickTexts(), picked);
    QCOMPARE(g_outputType, 1);
    QCOMPARE(g_triggerMode, 0);
    // No delay was handed to the link and it does not listen over TCP, so trigger 0 stays in
    // force.
    QCOMPARE(link.delays, QList<int>());
    QVERIFY(!link.isTcpListening());
    QCOMPARE(enabledItems(child<QComboBox>(w, "comboBox_type")), QStringLiteral("0,1"));
    QVERIFY(child<QWidget>(w, "frame_trigger")->isEnabled());
    QVERIFY(child<QWidget>(w, "frame_6interface")->isEnabled());
    QCOMPARE(w->isFullScreen(), fullScreen);
    if (key == QLatin1String("store_info")) {
        // The store dialog opens with the stored details.
        QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
        auto *dialog = w->findChild<StoresInformation *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text(), held);
        w->closeSubWindows();
    }
    // Leaving the window rebuilds nothing for a mode that was not stored.
    w->on_pushButton_back_clicked();
    QCOMPARE(hub->pluginModeChanges.size(), 0);
    QCOMPARE(hub->mode, 0);
    // Cleared because link is a local that is destroyed when the test returns.
    hub->posLink = nullptr;
}

void TstSettingWidget::modeTriggerOutput_data()
{
    QTest::addColumn<int>("startTrigger");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("boxes");            // questions answered (mode: OK; scale: cancel)
    QTest::addColumn<QString>("enabledTypes");  // output channel items left enabled
    QTest::addColumn<QString>("keys");          // stored keys key=value;...
    QTest::addColumn<bool>("outputFrame");
    QTest::addColumn<bool>("triggerFrame");
    QTest::addColumn<bool>("weighingControls");

    // Trigger 1 from 0 asks nothing, stores output 2 and suffix 3, leaves only output item 2
    // enabled and disables the weighing controls.
    QTest::newRow("trigger 1") << 0 << "trigger 1" << 0 << "2"
                               << "triggerMode=1;output_type=2;line_feed_type=3" << true << true << false;
    QTest::newRow("trigger 2") << 0 << "trigger 2" << 0 << "3"
                               << "triggerMode=2;output_type=3;line_feed_type=3" << true << true << false;
    // Going back to trigger 0 asks one question, answered no, and restores output 1, suffix 0 and
    // the weighing controls.
    QTest::newRow("trigger back to 0") << 1 << "trigger 0" << 1 << "0,1"
                                       << "triggerMode=0;output_type=1;line_feed_type=0" << true << true << true;
    // Mode 1 while trigger 2 runs: the mode question is answered yes and the trigger is forced to
    // 0, which asks one more question, answered no; both frames are then disabled.
    QTest::newRow("mode 1 while trigger 2") << 2 << "mode 1" << 2 << "0,1"
                                            << "pluginMode=1;triggerMode=0;output_type=1;line_feed_type=0" << false
                                            << false << true;
    // Mode 2 from trigger 0 asks only the mode question; the output frame stays enabled and the
    // trigger frame is disabled.
    QTest::newRow("mode 2 from 0") << 0 << "mode 2" << 1 << "0,1"
                                   << "pluginMode=2;output_type=1" << true << false << true;
    // Picking the trigger already stored asks nothing and leaves the stored keys as they were.
    QTest::newRow("same trigger") << 1 << "trigger 1" << 0 << "2"
                                  << "triggerMode=1;output_type=2" << true << true << false;
}

void TstSettingWidget::modeTriggerOutput()
{
    QFETCH(int, startTrigger);
    QFETCH(QString, action);
    QFETCH(int, boxes);
    QFETCH(QString, enabledTypes);
    QFETCH(QString, keys);
    QFETCH(bool, outputFrame);
    QFETCH(bool, triggerFrame);
    QFETCH(bool, weighingControls);

    SqLite *db = store->get();
    const QString set = QStringLiteral("k = 'system_set'");
    // Seeds a consistent start: output 1 and suffix 0 for trigger 0, otherwise output trigger+1
    // and suffix 3; for example trigger 2 gives output 3 and suffix 3.
    db->setKeyValue(set, QStringLiteral("triggerMode"), QString::number(startTrigger));
    db->setKeyValue(set, QStringLiteral("output_type"), QString::number(startTrigger == 0 ? 1 : startTrigger + 1));
    db->setKeyValue(set, QStringLiteral("line_feed_type"), startTrigger == 0 ? QStringLiteral("0") : QStringLiteral("3"));
    // The global is set to match the seeded row, as it would be when the program runs on that row.
    g_triggerMode = startTrigger;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();

    // The last character of the action is the target, so "mode 1" gives 1.
    const int target = action.rightRef(1).toInt();
    if (action.startsWith(QLatin1String("trigger"))) {
        child<QComboBox>(w, "comboBox_trigger_mode")->setCurrentIndex(target);
        // Any question a trigger change raises is answered no.
        QCOMPARE(answerBoxes(false), boxes);
    } else {
        const char *buttons[] = {"toolButton_pos", "toolButton_label_print", "toolButton_double_print"};
        child<QAbstractButton>(w, buttons[target])->click();
        QCOMPARE(answerBoxes(true), 1);
        QCOMPARE(answerBoxes(false), boxes - 1);   // the scale question after a forced trigger 0
    }

    QCOMPARE(enabledItems(child<QComboBox>(w, "comboBox_type")), enabledTypes);
    for (const QString &pair : keys.split(QLatin1Char(';'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Compared as key=value text, so that a failure names the key.
        QCOMPARE(key + "=" + stored(db, key), pair);
    }
    QCOMPARE(child<QWidget>(w, "frame_5output")->isEnabled(), outputFrame);
    QCOMPARE(child<QWidget>(w, "frame_trigger")->isEnabled(), triggerFrame);
    QCOMPARE(child<QWidget>(w, "frame_6interface")->isEnabled(), weighingControls);
    QCOMPARE(child<QWidget>(w, "lineEdit_aweigh")->isEnabled(), weighingControls);
    // The process-wide trigger follows what was stored.
    QCOMPARE(g_triggerMode, stored(db, "triggerMode").toInt());
    // For an output type above 1 the line-feed global is empty.
    if (stored(db, "output_type").toInt() > 1)
        QCOMPARE(g_lineFeed, QString());
}

void TstSettingWidget::networkTriggerListensForPos()
{
    auto link = std::make_unique<YaloSendInput>();
    // A real link, so that the switch to trigger 1 has to open the TCP port.
    store->hub()->posLink = link.get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    child<QComboBox>(w, "comboBox_trigger_mode")->setCurrentIndex(1);
    QVERIFY(link->isTcpListening());
    QTcpSocket pos;
    // A POS can connect to the port chosen in initTestCase.
    pos.connectToHost(QHostAddress::LocalHost, posPort);
    QVERIFY(pos.waitForConnected(5000));
    pos.disconnectFromHost();
    // The hub lets go of the link and the window is deleted while the link still exists; the link
    // itself is destroyed when the test returns.
    store->hub()->posLink = nullptr;
    delete window.data();
}

void TstSettingWidget::triggerSwitchTakesEffectAtOnce()
{
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    // Ports are looked up in this directory, so that COM5 resolves to one end of the
    // pseudo-terminal pair.
    ComPortResolver::setPortsDirectory(ports.path());
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    // The simulated scale sends the same frame again and again on the other end.
    scale.repeat(dingjiangFrame("1.500"));

    StubHub *hub = store->hub();
    auto link = std::make_unique<YaloSendInput>();
    hub->posLink = link.get();
    // The hub's reader: rebuilt on request, reading only with the weight trigger.
    std::unique_ptr<SerialThread> reader;
    // Stops any earlier reader with setRunRet(0) and waits for it, then builds a new reader on
    // COM5 at 9600. The reader is started only under trigger 0; otherwise it is marked to stop
    // without ever starting.
    hub->onApplyScaleReader = [&reader, hub] {
        if (reader) {
            reader->setRunRet(0);
            reader->wait();
        }
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
        hub->reader = reader.get();
        if (g_triggerMode == 0)
            reader->start();
        else
            reader->setRunRet(0);
    };
    // The first build, under trigger 0, leaves a running reader.
    hub->applyScaleReader();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    auto *trigger = child<QComboBox>(w, "comboBox_trigger_mode");

    trigger->setCurrentIndex(1);
    QVERIFY(link->isTcpListening());
    QTcpSocket pos;
    pos.connectToHost(QHostAddress::LocalHost, posPort);
    QVERIFY(pos.waitForConnected(5000));
    pos.disconnectFromHost();
    // After the switch to trigger 1 the reader stops.
    QTRY_VERIFY_WITH_TIMEOUT(!reader->isRunning(), 10000);   // the scale is not read

    trigger->setCurrentIndex(0);
    // Switching back to trigger 0 asks one question; yes moves the window to page 1 of
    // stackedWidget.
    QCOMPARE(answerBoxes(true), 1);   // to the weighing page
    QCOMPARE(child<QStackedWidget>(w, "stackedWidget")->currentIndex(), 1);
    // The scale is read again, and the POS port is closed.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, "label_weight")->text(), QStringLiteral("1.5"), 15000);
    QVERIFY(!link->isTcpListening());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, posPort);
    // A new connection fails because the port has been closed.
    QVERIFY(!late.waitForConnected(5000));

    // Teardown order: the window, then the hub's pointers and hook, then the reader, then the
    // ports directory setting.
    delete window.data();
    hub->posLink = nullptr;
    hub->onApplyScaleReader = nullptr;
    hub->reader = nullptr;
    reader.reset();
    ComPortResolver::setPortsDirectory(QString());
}

void TstSettingWidget::languageSwitchKeepsSavedFields()
{
    SqLite *db = store->get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    // Both edits are stored at once, before the language is switched.
    child<QLineEdit>(w, "lineEdit_weighting")->setText(QStringLiteral("25"));
    child<QLineEdit>(w, "lineEdit_scale")->setText(QStringLiteral("07"));
    const QString before = systemText(db);

    child<QComboBox>(w, "comboBox_language")->setCurrentIndex(1);
    // The switch shows a waiting box, asks the hub to load the language once and stores the
    // language file name.
    QVERIFY(w->waitingBox());
    QCOMPARE(store->hub()->languageLoads, 1);
    QCOMPARE(stored(db, "language"), QStringLiteral("qt_en.qm"));
    // The switch ends the main loop, which returns 888.
    QCOMPARE(runMainLoop(), 888);

    // The hub's rebuild re-translates the window and shows it again.
    w->retranslate();
    // The page is reloaded after a delay, so it is not ready right after retranslate.
    QVERIFY(!w->isPageReady());
    QTRY_VERIFY(w->isPageReady());
    QVERIFY(!w->waitingBox());
    // Expected row: the text before the switch, with only the language key changed.
    QString expected = before;
    SqLite::setValue(expected, QStringLiteral("language"), QStringLiteral("qt_en.qm"));
    QCOMPARE(systemText(db), expected);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_weighting")->text(), QStringLiteral("25"));
    QCOMPARE(child<QComboBox>(w, "comboBox_language")->currentIndex(), 1);
}

void TstSettingWidget::languageSwitchesKeepButtonGroups()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    const int groups = w->findChildren<QButtonGroup *>().size();
    auto *language = child<QComboBox>(w, "comboBox_language");
    // Ten switches back and forth between items 0 and 1; each ends the loop with 888 and then goes
    // through the hub's rebuild.
    for (int n = 0; n < 10; ++n) {
        language->setCurrentIndex(1 - language->currentIndex());
        QCOMPARE(runMainLoop(), 888);
        // The hub's rebuild: re-translated, then shown again.
        w->retranslate();
        QTRY_VERIFY(w->isPageReady());
        w->showSetting();
    }
    // After the rebuilds the window has as many button groups as before.
    QCOMPARE(w->findChildren<QButtonGroup *>().size(), groups);
}

void TstSettingWidget::headerStrip_data()
{
    // The rows supply scaleNo, transferTime, shownNo and shownTime.
    addHeaderStripRows();
}

// The header shows the scale number and the last transfer time as the main
// windows do.
void TstSettingWidget::headerStrip()
{
    QFETCH(QString, scaleNo);
    QFETCH(QString, transferTime);
    QFETCH(QString, shownNo);
    QFETCH(QString, shownTime);
    // An empty scale number leaves cur_scale_no unset.
    if (!scaleNo.isEmpty())
        QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cur_scale_no"), scaleNo));
    QVERIFY(store->get()->updateSqlValue(QStringLiteral("k = 'scale_time'"), QStringLiteral("v = ?"),
                                         QStringLiteral("db"), {transferTime}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QCOMPARE(child<QLabel>(w, "label_scale_num")->text(), shownNo);
    QCOMPARE(child<QLabel>(w, "label_scale_data_date")->text(), shownTime);
}

void TstSettingWidget::dialogClosedFromOutside_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("paragraph editor") << "AddParagraph";
    QTest::newRow("paragraph list") << "ParagraphWidget";
    QTest::newRow("product filter keys") << "FilterKey";
    QTest::newRow("user agreement") << "UserAgreement";
    QTest::newRow("AI data upload") << "AICloudOperate";
    QTest::newRow("device list") << "SyncList";
    QTest::newRow("data-source connection") << "DbInfoNet";
}

// However a dialog of the settings window ends, here closed from outside as
// the window manager does, the cover goes with it: the window is usable and
// left with back.
void TstSettingWidget::dialogClosedFromOutside()
{
    QFETCH(QString, dialog);
    // One preset entry, so that the data-source page shows exactly one tile.
    applyPresetsText(QStringLiteral(R"({"ok":true,"data":[{"rid":"5","mc":"POS","lx":"Sqlite","database":"a.db"}]})"),
                     true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    auto *cover = w->findChild<WindowCover *>();
    QVERIFY(cover);
    // The cover is hidden before any dialog is opened.
    QVERIFY(cover->isHidden());

    QPointer<QWidget> open;
    QPointer<ParagraphWidget> paragraphs;
    if (dialog == QLatin1String("AddParagraph") || dialog == QLatin1String("ParagraphWidget")) {
        // Both paragraph cases start from the paragraph list on the label print page.
        child<QAbstractButton>(w, "pushButton_label_print")->click();
        child<QAbstractButton>(w, "pushButton_paragraph")->click();
        paragraphs = w->findChild<ParagraphWidget *>();
        QVERIFY(paragraphs);
        open = paragraphs.data();
        if (dialog == QLatin1String("AddParagraph")) {
            paragraphs->findChild<QPushButton *>(QStringLiteral("pushButton_add"))->click();
            // The editor is looked for among the top-level widgets, not among the window's
            // children, and only a visible one is taken.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *editor = qobject_cast<AddParagraph *>(top); editor && editor->isVisible())
                    open = editor;
            }
            QVERIFY(open != paragraphs.data());
            // While the editor is open, the list is hidden.
            QVERIFY(paragraphs->isHidden());
        }
    } else if (dialog == QLatin1String("FilterKey")) {
        child<QAbstractButton>(w, "pushButton_commodity")->click();
        child<QAbstractButton>(w, "pushButton_filter")->click();
        open = w->findChild<FilterKey *>();
    } else if (dialog == QLatin1String("UserAgreement")) {
        // Two quick presses open the agreement.
        child<QAbstractButton>(w, "pushButton_user_ep")->click();
        child<QAbstractButton>(w, "pushButton_user_ep")->click();
        open = w->findChild<UserAgreement *>();
    } else if (dialog == QLatin1String("AICloudOperate")) {
        child<QAbstractButton>(w, "pushButton_ai")->click();
        child<QAbstractButton>(w, "pushButton_upload_ai_data")->click();
        open = w->findChild<AICloudOperate *>();
    } else if (dialog == QLatin1String("SyncList")) {
        child<QAbstractButton>(w, "pushButton_ai")->click();
        child<QAbstractButton>(w, "pushButton_sync_data")->click();
        open = w->findChild<SyncList *>();
    } else {
        child<QAbstractButton>(w, "pushButton_normal")->click();
        auto *tiles = child<MyTableWidget>(w, "widget_temp");
        QCOMPARE(tiles->count(), 1);
        tiles->widgetAt(0)->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->click();
        open = w->findChild<DbInfoNet *>();
    }
    QVERIFY2(open, qPrintable(dialog));
    // The cover is shown while a dialog is open.
    QVERIFY(!cover->isHidden());

    // Closed directly, as a window manager would, not through the dialog's own buttons.
    open->close();
    if (paragraphs && open != paragraphs.data()) {
        // The list comes back with the editor gone, and is left by its own button.
        QTRY_VERIFY(paragraphs && paragraphs->isVisible());
        QVERIFY(!cover->isHidden());
        paragraphs->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
    }
    QTRY_VERIFY(cover->isHidden());
    // What a press on back reaches is back itself.
    auto *back = child<QWidget>(w, "pushButton_back");
    // Checks that the widget at the centre of back is back or one of its children, so no cover is
    // left over it.
    QWidget *hit = w->childAt(back->mapTo(w, back->rect().center()));
    QVERIFY(hit == back || back->isAncestorOf(hit));
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(!w->isVisible());
}

void TstSettingWidget::screenshots()
{
    // One pass for Chinese and one for English, each with a window of its own.
    for (const QString &language : {QStringLiteral("qt_zh_CN.qm"), QStringLiteral("qt_en.qm")}) {
        store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("language"), language);
        // A window of its usual size rather than the test screen's.
        store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("setting_fullscreen"),
                                  QStringLiteral("0"));
        QTranslator translator;
        const bool english = language == QLatin1String("qt_en.qm");
        // Only English loads a translation file, from YALO_BUILD_DIR/bin/translations.
        if (english)
            translator.load(language, qEnvironmentVariable("YALO_BUILD_DIR") + QStringLiteral("/bin/translations"));
        // Installed before the window is built, so the page is built in that language.
        QCoreApplication::installTranslator(&translator);
        SettingWidget *w = makeWindow();
        QVERIFY(w);
        w->showSetting();
        // A fixed 1280x800, so the pictures have the same size on every screen.
        w->setFixedSize(1280, 800);
        QCoreApplication::processEvents();
        QVERIFY(!saveScreenshot(w, english ? QStringLiteral("settingwidget_system_en")
                                           : QStringLiteral("settingwidget_system_zh"))
                     .isEmpty());
        if (!english) {
            QTest::mousePress(child<QWidget>(w, "widget_r"), Qt::LeftButton);
            auto *dialog = w->findChild<StoresInformation *>();
            QVERIFY(dialog);
            QVERIFY(!saveScreenshot(dialog, QStringLiteral("storesinformation")).isEmpty());
            w->closeSubWindows();
            // Made directly with the window as parent.
            auto *agreement = new UserAgreement(w);
            QVERIFY(!saveScreenshot(agreement, QStringLiteral("useragreement")).isEmpty());
            QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_useragreement")).isEmpty());
        }
        // The window goes first, then the translator is removed before that local is destroyed at
        // the end of the pass.
        delete window.data();
        QCoreApplication::removeTranslator(&translator);
    }
}

QTEST_MAIN(TstSettingWidget)
#include "tst_settingwidget.moc"
