#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>

#include "fetching.h"
#include "floatingwidget.h"
#include "hubparts.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "sendinput.h"
#include "serialthread.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "settingwidget.h"
#include "trayicon.h"
#include "yalohttpthread.h"

namespace {

QStringList journal;   // what the hub did with its parts, in order

// A part of a later folder: only its creation and deletion are recorded.
class FakePart : public QObject
{
    Q_OBJECT
public:
    explicit FakePart(const QString &name)
    {
        setObjectName(name);
        journal << "create " + name;
        connect(this, &QObject::destroyed, [name] { journal << "delete " + name; });
    }
};

// The service client, recording the hub's requests instead of sending them.
class FakeClient : public YaloHttpThread
{
    Q_OBJECT
public:
    FakeClient()
    {
        journal << "create http";
        connect(this, &QObject::destroyed, [] { journal << "delete http"; });
    }
    void requestExit() override { journal << "http.requestExit"; }
};

// The POS hand-off, recording the hub's commands instead of writing them.
class FakeSendInput : public YaloSendInput
{
    Q_OBJECT
public:
    FakeSendInput()
    {
        journal << "create sendInput";
        connect(this, &QObject::destroyed, [] { journal << "delete sendInput"; });
    }
    void sendQuitCommand() override { journal << "sendInput.sendQuitCommand"; }
    void setOutputDelay(int ms) override { journal << "sendInput.setOutputDelay " + QString::number(ms); }
};

// The real import engine, with its creation and deletion journalled.
class JournalledFetching : public Fetching
{
public:
    JournalledFetching()
    {
        journal << "create fetching";
        connect(this, &QObject::destroyed, [] { journal << "delete fetching"; });
    }
};

class FakeWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FakeWindow(const QString &name)
    {
        setObjectName(name);
        journal << "create " + name;
        const QString n = name;
        connect(this, &QObject::destroyed, [n] { journal << "delete " + n; });
    }
    int readings = 0;
public slots:
    void serialData1Slot(SerialData) { ++readings; }
    void serialData2Slot(SerialData) { ++readings; }
    void hideSoftKey() {}
    bool isPopupOpen() { return popupOpen; }
public:
    bool popupOpen = false;
};

// The side panel with its creation and deletion journalled.
class JournalledPanel : public MainWidget
{
    Q_OBJECT
public:
    JournalledPanel(bool starting, bool rebuild)
        : MainWidget(starting, rebuild)
    {
        const QString name = QString("main %1%2").arg(int(starting)).arg(int(rebuild));
        setObjectName(name);
        journal << "create " + name;
        connect(this, &QObject::destroyed, [name] { journal << "delete " + name; });
    }
};

// The scale reader, recording the hub's settings; its loop reads nothing.
class FakeReader : public SerialThread
{
    Q_OBJECT
public:
    FakeReader(const QString &type, const QString &port, int baud)
        : SerialThread(type, port, baud)
    {
        journal << QString("create reader %1 %2 %3").arg(type, port).arg(baud);
    }
    ~FakeReader() override { journal << "delete reader"; }
    void emitReading()
    {
        SerialData data;
        data.weight = "1.5";
        emit serialData1(data);
    }
    void emitRecognitionReading()
    {
        SerialData data;
        data.weight = "1.5";
        emit serialData2(data);
    }
    void setRunRet(int value) override
    {
        journal << "reader.setRunRet " + QString::number(value);
        running = value != 0;
    }
    void setDecimalType(int value) override { journal << "reader.setDecimalType " + QString::number(value); }
    void setPresetTare(double value) override { journal << "reader.setPresetTare " + QString::number(value); }
    void setRecWeight(double value) override { journal << "reader.setRecWeight " + QString::number(value); }
protected:
    void run() override
    {
        while (running)
            QThread::msleep(5);
    }
private:
    std::atomic_bool running{true};
};

} // namespace

// The hub's start-up, window switching and shut-down, with recording parts
// in place of the later parts of the front end.
class TstManagerWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init_orderAndDefaults();
    void readings_reachMainWindows();
    void hideMainWidget_rules();
    void changePluginMode_data();
    void changePluginMode();
    void reboot_rebuildsPanel();
    void trayMenu();
    void uninit_order();

private:
    QTemporaryDir dir;
    ManagerWidget *hub = nullptr;
};

void TstManagerWidget::initTestCase()
{
    qRegisterMetaType<SerialData>("SerialData");
    // A keyboard-input block of this test's own.
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    QDir::setCurrent(dir.path());
    HubParts &parts = hubParts();
    parts.createHttpThread = [] { return new FakeClient; };
    parts.createSyncListener = [] { return new FakePart("sync"); };
    parts.createFetching = [] { return new JournalledFetching; };
    parts.createSendInput = [] { return new FakeSendInput; };
    parts.createSerialThread = [](const QString &type, const QString &port, int baud) -> SerialThread * {
        return new FakeReader(type, port, baud);
    };
    parts.createMainWidget = [](bool starting, bool rebuild) -> MainWidget * {
        return new JournalledPanel(starting, rebuild);
    };
    parts.createFloatingWidget = [] {
        journal << "create floating";
        auto *launcher = new FloatingWidget;
        QObject::connect(launcher, &QObject::destroyed, [] { journal << "delete floating"; });
        return launcher;
    };
    parts.createScaleWidget = [](bool starting, bool rebuild) {
        auto *window = new ScaleWidget(starting);
        const QString name = QString("scale %1%2").arg(int(starting)).arg(int(rebuild));
        journal << "create " + name;
        QObject::connect(window, &QObject::destroyed, [name] { journal << "delete " + name; });
        return window;
    };
    parts.createSettingWidget = [] {
        auto *window = new SettingWidget;
        journal << "create setting";
        QObject::connect(window, &QObject::destroyed, [] { journal << "delete setting"; });
        return window;
    };
    {
        // Stored in grams; the reader is handed kilograms.
        SqLite earlier;
        earlier.setKeyValue("k = 'weight_set'", "preset_tare", "500");
        // A stored printer that is not there.
        QVERIFY(earlier.setKeyValue("k = 'print_set'", "printerName", "YALO test printer that is not there"));
    }
    QSqlDatabase::removeDatabase("sqlite");
    hub = ManagerWidget::instance();
    hub->init();
}

void TstManagerWidget::init_orderAndDefaults()
{
    const QStringList expected = {"create http",       "create sync",     "create fetching",
                                  "create sendInput",  "create floating", "create main 10",
                                  "create reader  COM2 9600", "reader.setDecimalType 3", "reader.setPresetTare 0.5",
                                  "reader.setRecWeight 20"};
    QCOMPARE(journal.mid(0, expected.size()), expected);
    QVERIFY(QDir("img/CustomPic").exists());
    QVERIFY(QFile::exists("db/pelo.db"));
    QCOMPARE(hub->getSqLite()->selectSqlValue("v", "k = 'version'", "db").value(0).value(0).toString(),
             QString("3.5.0"));
    QVERIFY(hub->getSerialThread()->isRunning());   // trigger mode 0
    QVERIFY(hub->getMainWidget()->isVisible());
    // The printer that could not be opened is told once, over the panel.
    QStringList notices;
    for (ReminderLabel *label : hub->getMainWidget()->findChildren<ReminderLabel *>())
        notices << label->text();
    QCOMPARE(notices.filter(QStringLiteral("打印机连接失败")).size(), 1);
    QCOMPARE(HubInterface::instance(), static_cast<HubInterface *>(hub));
    QCOMPARE(HubInterface::instance()->pluginMode(), 0);

    // A second later: the settings window and the output delay.
    QTRY_VERIFY(journal.contains("create setting"));
    QTRY_VERIFY(journal.contains("sendInput.setOutputDelay 20"));
}

void TstManagerWidget::readings_reachMainWindows()
{
    auto *reader = static_cast<FakeReader *>(hub->getSerialThread());
    MainWidget *main = hub->getMainWidget();
    FloatingWidget *floating = hub->getFloatingWidget();
    QSignalSpy panelWeights(main, &MainWidget::updateWeight);
    reader->emitReading();
    QTRY_COMPARE(floating->findChild<QLabel *>("label_weight")->text(), QString("1.500"));
    reader->emitRecognitionReading();
    QTRY_VERIFY(panelWeights.contains(QVariantList{QString("1.5")}));
}

void TstManagerWidget::hideMainWidget_rules()
{
    MainWidget *main = hub->getMainWidget();
    // The service's start-up result lifts the start-up overlay.
    emit hub->initResult(true);
    QVERIFY(!main->isPopupOpen());
    hub->showMainWidget();
    hub->setLocked(true);
    hub->setRecognitionArmed(false);
    hub->hideMainWidget(false);
    QVERIFY(main->isVisible());
    QVERIFY(!hub->isRecognitionArmed());

    hub->setLocked(false);
    main->delistedNoticeSlot();   // a question box of the panel
    hub->hideMainWidget(false);
    QVERIFY(main->isVisible());
    QVERIFY(hub->isRecognitionArmed());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *ok = window->isVisible() ? window->findChild<QPushButton *>("pushButton_ok") : nullptr)
            ok->click();
    }
    QVERIFY(!main->isPopupOpen());

    hub->setFloatEnabled(true);
    hub->hideMainWidget(true);
    QVERIFY(!main->isVisible());
    QVERIFY(hub->getFloatingWidget()->isVisible());

    // Launcher disabled: the loop ends with 666 and runs again.
    hub->showMainWidget();
    hub->setFloatEnabled(false);
    QTimer::singleShot(0, [this] { hub->hideMainWidget(true); });
    QCOMPARE(QApplication::exec(), 666);
    QVERIFY(!hub->getMainWidget()->isVisible());
}

void TstManagerWidget::changePluginMode_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("0 to 2") << 0 << 2 << QStringList();
    QTest::newRow("2 to 1") << 2 << 1 << QStringList{"delete main 10", "delete floating", "create scale 00"};
    QTest::newRow("1 to 0") << 1 << 0 << QStringList{"delete scale 00", "create floating", "create main 00"};
}

void TstManagerWidget::changePluginMode()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, changes);
    QCOMPARE(hub->getPluginMode(), from);
    journal.clear();
    hub->setRecognitionArmed(false);
    hub->changePluginMode(from, to);
    QCOMPARE(journal, changes);
    QCOMPARE(hub->getPluginMode(), to);
    QVERIFY(hub->isRecognitionArmed());
    QCOMPARE(hub->getScaleWidget() != nullptr, to == 1);
    QCOMPARE(hub->getMainWidget() != nullptr, to != 1);
    if (to == 1)
        QVERIFY(hub->getScaleWidget()->isVisible());
}

void TstManagerWidget::reboot_rebuildsPanel()
{
    QCOMPARE(hub->getPluginMode(), 0);
    QSignalSpy rebuilt(hub, &ManagerWidget::rebootSet);
    // Watched through a guard: the new icon may take the old one's address.
    QPointer<TrayIcon> oldTray = hub->getTrayIcon();
    journal.clear();
    // A device sync stored another output delay: the rebuild hands it to the
    // keyboard-input program.
    hub->getSqLite()->setKeyValue("k = 'system_set'", "outputDelay", "50");
    const auto delayBack =
        qScopeGuard([this] { hub->getSqLite()->setKeyValue("k = 'system_set'", "outputDelay", "20"); });
    // A change made in the settings window: the window comes back after.
    hub->newSettingWidget();
    hub->reboot();
    QVERIFY(journal.contains("sendInput.setOutputDelay 50"));
    QCOMPARE(rebuilt.count(), 2);
    QVERIFY(journal.contains("create main 01"));
    QVERIFY(journal.contains("create floating"));
    QVERIFY(!oldTray);
    QVERIFY(hub->getTrayIcon());
    QVERIFY(hub->isSettingOpen());
    QVERIFY(hub->isOtherWindowOpen());
    hub->settingWidgetClosed();
    QVERIFY(!hub->isOtherWindowOpen());

    // Mode 1 stored: the rebuild turns into a change to the scale front end.
    hub->getSqLite()->setKeyValue("k = 'system_set'", "pluginMode", "1");
    hub->reboot();
    QCOMPARE(HubInterface::instance()->pluginMode(), 1);
    QVERIFY(hub->getScaleWidget());
    QVERIFY(!hub->getMainWidget());
    // Not from the settings window (a sync received): the main window shows.
    QVERIFY(!hub->isSettingOpen());
    QVERIFY(hub->getScaleWidget()->isVisible());
    hub->getSqLite()->setKeyValue("k = 'system_set'", "pluginMode", "0");
    hub->reboot();
    QCOMPARE(HubInterface::instance()->pluginMode(), 0);
    hub->settingWidgetClosed();
}

void TstManagerWidget::trayMenu()
{
    TrayIcon *tray = hub->getTrayIcon();
    QStringList texts;
    for (QAction *action : tray->menu()->actions())
        texts << action->text();
    QCOMPARE(texts, QStringList({"显示主界面", "定位", "设置", "退出"}));
    QCOMPARE(tray->trayObject()->toolTip(), QString("YALO-AI"));

    hub->hideMainWidget(true);
    tray->menu()->actions().at(0)->trigger();
    QVERIFY(hub->getMainWidget()->isVisible());

    tray->menu()->actions().at(2)->trigger();   // no panel slot: the hub opens the settings
    QVERIFY(hub->isSettingOpen());
    hub->settingWidgetClosed();

    QTimer::singleShot(0, tray->menu()->actions().at(3), &QAction::trigger);
    QCOMPARE(QApplication::exec(), 123);
}

void TstManagerWidget::uninit_order()
{
    journal.clear();
    hub->uninit();
    const QStringList expected = {"sendInput.sendQuitCommand", "http.requestExit", "reader.setRunRet 0",
                                  "delete reader", "delete sync", "delete fetching", "delete main 00",
                                  "delete floating", "delete sendInput", "delete setting"};
    QStringList seen;
    for (const QString &line : journal) {
        if (expected.contains(line))
            seen << line;
    }
    QCOMPARE(seen, expected);
    QVERIFY(hub->isQuitting());
    QVERIFY(!hub->getSerialThread());
    QVERIFY(!hub->getTrayIcon());
}

QTEST_MAIN(TstManagerWidget)
#include "tst_managerwidget.moc"
