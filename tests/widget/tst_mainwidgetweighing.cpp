#include <QFile>
#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "barcodeoutput.h"
#include "comportresolver.h"
#include "fontsetup.h"
#include "mainwidget.h"
#include "ninekey.h"
#include "ptypair.h"
#include "reminderlabel.h"
#include "scalesimulator.h"
#include "serialthread.h"
#include "sendinput.h"
#include "sqlite.h"
#include "tempstore.h"

namespace {

// A 顶尖 (type 3, "DJ") frame: 01 02 S|U <weight, 7 characters> kg <check> 03 04 ?,
// the check byte the exclusive or of offsets 2 to 11; "S" marks a stable weight.
QByteArray dingjiangFrame(const QByteArray &weight, bool stable = true)
{
    const QByteArray body = (stable ? "S" : "U") + weight.rightJustified(7, ' ') + "kg";
    char check = 0;
    for (char c : body)
        check ^= c;
    return QByteArray("\x01\x02", 2) + body + check + QByteArray("\x03\x04y", 3);
}

SerialData reading(const char *weight, bool stable = true)
{
    SerialData data;
    data.is_real = stable;
    data.weight = weight;
    return data;
}

} // namespace

// Weighing on the side panel: the display units, the range check, tare and
// zero reaching a simulated scale, the tare keypad, the scale watchdog.
class TstMainWidgetWeighing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void displayUnit_data();
    void displayUnit();
    void scaleRange_data();
    void scaleRange();
    void tareAndZeroReachScale();
    void negativeTareResetLeavesScreenFree();
    void tareKeypad();
    void underWeightNoticeOncePerPlacement();
    void watchdogRestartsScaleThread();
    void watchdogLeavesPortUnderNetworkTrigger_data();
    void watchdogLeavesPortUnderNetworkTrigger();
    void overloadKeepsReaderReading();

private:
    QString label(const char *name) const { return panel->findChild<QLabel *>(QLatin1String(name))->text(); }
    void setWeightSetting(const QString &key, const QString &value);
    static void removeToasts();

    QTemporaryDir ports;
    std::unique_ptr<TempStore> store;
    MainWidget *panel = nullptr;
};

void TstMainWidgetWeighing::initTestCase()
{
    FontSetup::install();
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
    // A plain file named COM9 stands for a port with no scale behind it.
    QFile blocker(ports.filePath(QStringLiteral("COM9")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

void TstMainWidgetWeighing::cleanupTestCase()
{
    ComPortResolver::setPortsDirectory(QString());
}

void TstMainWidgetWeighing::init()
{
    store = std::make_unique<TempStore>();
    // Tare labels stay in view (not total-price mode).
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("istotalprice"),
                                      QStringLiteral("0")));
}

void TstMainWidgetWeighing::removeToasts()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ReminderLabel *>(top))
            delete top;
    }
}

void TstMainWidgetWeighing::cleanup()
{
    delete panel;
    panel = nullptr;
    removeToasts();
    store.reset();
}

void TstMainWidgetWeighing::setWeightSetting(const QString &key, const QString &value)
{
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'weight_set'"), key, value));
}

void TstMainWidgetWeighing::displayUnit_data()
{
    QTest::addColumn<QString>("unitId");
    QTest::addColumn<QString>("shown");
    QTest::newRow("kg") << "0" << "1.234";
    QTest::newRow("jin") << "2" << "2.468";
    QTest::newRow("grams: no decimals") << "4" << "1234";
    QTest::newRow("pound") << "6" << "2.721";
    QTest::newRow("unknown id is kg") << "42" << "1.234";
}

void TstMainWidgetWeighing::displayUnit()
{
    QFETCH(QString, unitId);
    QFETCH(QString, shown);
    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM9"), 9600);
    store->hub()->reader = &thread;
    setWeightSetting(QStringLiteral("show_unit"), unitId);
    panel = new MainWidget(false, false);
    panel->loadWeightSettings();
    panel->updateWeightDisplay(reading("1.234"));
    QCOMPARE(label("label_gweight"), shown);
    store->hub()->reader = nullptr;
}

void TstMainWidgetWeighing::scaleRange_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<double>("maxKg");
    QTest::newRow("empty is the first range") << "" << "MAX:6/15kg" << 15.0;
    QTest::newRow("30 kg") << "1" << "MAX:15/30kg" << 30.0;
    QTest::newRow("500 kg") << "7" << "MAX:500kg" << 500.0;
    QTest::newRow("stored index past the table") << "8" << "MAX:6/15kg" << 15.0;
    QTest::newRow("negative stored index") << "-1" << "MAX:6/15kg" << 15.0;
}

void TstMainWidgetWeighing::scaleRange()
{
    QFETCH(QString, index);
    QFETCH(QString, maxText);
    QFETCH(double, maxKg);
    setWeightSetting(QStringLiteral("max_weight"), index);
    panel = new MainWidget(false, false);
    panel->loadWeightSettings();
    QCOMPARE(label("label_max"), maxText);
    // The maximum itself is valid, anything above it is not.
    QVERIFY(!panel->isInvalidWeight(maxKg));
    QVERIFY(panel->isInvalidWeight(maxKg + 0.001));
    QCOMPARE(label("label_gweight"), QStringLiteral("无效重量"));
}

void TstMainWidgetWeighing::tareAndZeroReachScale()
{
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("0.200"));

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    thread.setRecWeight(20000);   // grams: every reading here is below it
    store->hub()->reader = &thread;
    panel = new MainWidget(false, false);
    panel->loadWeightSettings();
    connect(&thread, &SerialThread::serialData1, panel, &MainWidget::serialData1Slot);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(label("label_gweight"), QStringLiteral("0.200"), 10000);

    panel->pushButton_peel_clicked();
    QVERIFY(scale.waitForReceived("<TK>\t", 5000));
    // The tare shows with the first reading that differs from it.
    QCOMPARE(panel->currentTare(), 0.0);
    scale.repeat(dingjiangFrame("0.000"));
    QTRY_COMPARE_WITH_TIMEOUT(label("label_tare_weight"), QStringLiteral("(0.2)(kg)"), 10000);
    QCOMPARE(label("label_gross"), QStringLiteral("净重"));

    scale.clearReceived();
    panel->pushButton_zero_clicked();
    QVERIFY(scale.waitForReceived("<ZK>\t", 5000));
    QCOMPARE(label("label_tare_weight"), QStringLiteral("(0)(kg)"));
    QCOMPARE(label("label_gross"), QStringLiteral("毛重"));

    thread.setRunRet(0);
    QVERIFY(thread.wait(10000));
    store->hub()->reader = nullptr;
}

// Tare pressed on a negative weight zeroes the scale and tares it after a
// pause, during which the screen goes on: a command sent right after the
// press reaches the scale before the tare.
void TstMainWidgetWeighing::negativeTareResetLeavesScreenFree()
{
    PtyPair pair(ports.path(), QStringLiteral("COM6"), QStringLiteral("SIM6"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("-0.200"));

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM6"), 9600);
    thread.setRecWeight(20000);
    store->hub()->reader = &thread;
    const auto release = qScopeGuard([this, &thread] {
        thread.setRunRet(0);
        thread.wait(10000);
        store->hub()->reader = nullptr;
    });
    panel = new MainWidget(false, false);
    panel->loadWeightSettings();
    connect(&thread, &SerialThread::serialData1, panel, &MainWidget::serialData1Slot);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(label("label_gweight"), QStringLiteral("-0.200"), 10000);

    scale.clearReceived();
    auto *tare = panel->findChild<QAbstractButton *>(QStringLiteral("pushButton_peel"));
    QVERIFY(tare);
    tare->click();
    thread.zero();
    QTRY_VERIFY_WITH_TIMEOUT(scale.received().contains("<TK>"), 10000);
    QCOMPARE(scale.received(), QByteArray("<ZK>\t<ZK>\t<TK>\t"));
    QCOMPARE(label("label_gross"), QStringLiteral("毛重"));
    QCOMPARE(label("label_tare_weight"), QStringLiteral("(0)(kg)"));
}

void TstMainWidgetWeighing::tareKeypad()
{
    setWeightSetting(QStringLiteral("tare_input_unit"), QStringLiteral("4"));
    setWeightSetting(QStringLiteral("tare_input_unit_text"), QStringLiteral("g"));
    panel = new MainWidget(false, false);
    panel->loadWeightSettings();
    panel->serialData1Slot(reading("0.000"));
    panel->pushButton_peel_clicked();
    auto *keypad = panel->findChild<NineKey *>();
    QVERIFY(keypad);
    QString typed = QStringLiteral("500");
    emit keypad->keyEndEventSig(typed);
    QCOMPARE(panel->currentTare(), 0.5);
    QCOMPARE(label("label_gross"), QStringLiteral("净重"));
}

void TstMainWidgetWeighing::underWeightNoticeOncePerPlacement()
{
    auto notices = [] {
        int count = 0;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *toast = qobject_cast<ReminderLabel *>(top);
            if (toast && toast->text() == QStringLiteral("商品未达到AI识别重量"))
                ++count;
        }
        return count;
    };
    panel = new MainWidget(false, false);
    panel->serialData1Slot(reading("0.050", false));
    // The first stable reading after an unstable one is not confirmed yet.
    panel->serialData1Slot(reading("0.050"));
    QCOMPARE(notices(), 0);
    panel->serialData1Slot(reading("0.050"));
    QCOMPARE(notices(), 1);
    panel->serialData1Slot(reading("0.050"));
    panel->serialData1Slot(reading("0.060", false));
    panel->serialData1Slot(reading("0.060"));
    panel->serialData1Slot(reading("0.060"));
    QCOMPARE(notices(), 1);   // the first notice has not expired yet
    delete panel;
    panel = nullptr;
    removeToasts();

    // No notice while another window is open.
    store->hub()->otherWindowOpen = true;
    panel = new MainWidget(false, false);
    panel->serialData1Slot(reading("0.060", false));
    panel->serialData1Slot(reading("0.060"));
    panel->serialData1Slot(reading("0.060"));
    QCOMPARE(notices(), 0);
}

void TstMainWidgetWeighing::watchdogRestartsScaleThread()
{
    // A scale port on which no scale answers: each run of the reader ends
    // without a reading, and only the watchdog starts it again.
    PtyPair pair(ports.path(), QStringLiteral("COM6"), QStringLiteral("SIM6"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM6"), 9600);
    int starts = 0;   // counted in this thread
    connect(&thread, &QThread::started, this, [&starts] { ++starts; }, Qt::QueuedConnection);
    store->hub()->reader = &thread;
    panel = new MainWidget(false, false);
    // A retry waits until a run of the reader (about 1.3 s here) has ended.
    panel->setWatchdogIntervals(50, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(starts >= 2, 30000);
    QVERIFY(label("label_warn").contains(QStringLiteral("连接秤失败")));

    // A reading stops the watchdog for good: shortening its waits does not
    // start it again.
    panel->serialData1Slot(reading("0.000", false));
    panel->setWatchdogIntervals(50, 50);
    QVERIFY(thread.wait(20000));
    const int count = starts;
    QTest::qWait(300);   // six watchdog periods
    QCOMPARE(starts, count);
    store->hub()->reader = nullptr;
}

void TstMainWidgetWeighing::watchdogLeavesPortUnderNetworkTrigger_data()
{
    QTest::addColumn<int>("trigger");
    QTest::newRow("POS trigger 1") << 1;
    QTest::newRow("POS trigger 2") << 2;
}

// With the POS as trigger no reader runs, and no silence of the scale
// starts one on the scale port, which may be the POS's own.
void TstMainWidgetWeighing::watchdogLeavesPortUnderNetworkTrigger()
{
    QFETCH(int, trigger);
    const int before = g_triggerMode;
    g_triggerMode = trigger;
    const auto restore = qScopeGuard([before] { g_triggerMode = before; });
    PtyPair pair(ports.path(), QStringLiteral("COM6"), QStringLiteral("SIM6"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM6"), 9600);
    int starts = 0;   // counted in this thread
    connect(&thread, &QThread::started, this, [&starts] { ++starts; }, Qt::QueuedConnection);
    store->hub()->reader = &thread;
    panel = new MainWidget(false, false);
    panel->setWatchdogIntervals(10, 10);
    QTest::qWait(300);   // thirty watchdog periods
    QCOMPARE(starts, 0);
    QVERIFY(!thread.isRunning());
    QVERIFY(!label("label_warn").contains(QStringLiteral("连接秤失败")));
    delete panel;
    panel = nullptr;
    store->hub()->reader = nullptr;
}

// Goods over the capacity lie on the platform from the start: the scale
// talks all along, so the no-reading watchdog stays quiet, the reader is not
// restarted, and it reads the weight once the goods are lighter.
void TstMainWidgetWeighing::overloadKeepsReaderReading()
{
    PtyPair pair(ports.path(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("20.000"));   // the range is 15 kg

    SerialThread thread(QStringLiteral("DJ"), QStringLiteral("COM7"), 9600);
    thread.setRecWeight(20);   // grams
    int starts = 0;   // counted in this thread
    connect(&thread, &QThread::started, this, [&starts] { ++starts; }, Qt::QueuedConnection);
    store->hub()->reader = &thread;
    const auto release = qScopeGuard([this, &thread] {
        thread.setRunRet(0);
        thread.wait(10000);
        store->hub()->reader = nullptr;
    });
    panel = new MainWidget(false, false);
    panel->loadWeightSettings();
    connect(&thread, &SerialThread::serialData1, panel, &MainWidget::serialData1Slot);
    connect(&thread, &SerialThread::serialData2, panel, &MainWidget::serialData2Slot);
    QSignalSpy overloads(&thread, &SerialThread::serialData2);
    thread.start();
    QVERIFY(overloads.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(label("label_gweight"), QStringLiteral("无效重量"), 10000);

    // A watchdog still running fires while the overload goes on: the reader
    // may deliver buffered frames faster than the watchdog's wait, so the
    // goods stay on for many of its periods, the scale talking all along.
    panel->setWatchdogIntervals(100, 100);
    const int seen = overloads.count();
    QTRY_VERIFY_WITH_TIMEOUT(overloads.count() >= seen + 25, 20000);
    QTest::qWait(1000);   // ten watchdog periods
    const int later = overloads.count();
    QTRY_VERIFY_WITH_TIMEOUT(overloads.count() > later, 10000);
    QVERIFY(!label("label_warn").contains(QStringLiteral("连接秤失败")));
    QCOMPARE(starts, 1);

    scale.repeat(dingjiangFrame("0.500"));
    QTRY_COMPARE_WITH_TIMEOUT(label("label_gweight"), QStringLiteral("0.500"), 10000);
    QVERIFY(!label("label_warn").contains(QStringLiteral("连接秤失败")));
    QCOMPARE(starts, 1);
}

QTEST_MAIN(TstMainWidgetWeighing)
#include "tst_mainwidgetweighing.moc"
