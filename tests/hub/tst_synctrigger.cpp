// Each device weighs with its own scale whatever a device sync, an older
// store or its own settings page says. A scale front end and a double-print
// panel given the TCP trigger and output of a side panel (by a sync, or held
// in the store from an earlier one) read their scale, after the rebuild and
// after a restart on that store, label a weighed pick and show on the system
// page the weight trigger they run. A side panel set to the TCP trigger on
// its system page and synced back to the weight reads its scale again and
// comes up on goods. The real hub with real scale readers on a socat pty,
// synced by the program's own sender through its own listener; the
// recognition service is a loopback server, the label printer a private
// cupsd queue writing to a file, the keyboard-input program ours.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "barcodeoutput.h"
#include "candidatetile.h"
#include "comportresolver.h"
#include "cupsfixture.h"
#include "devicesync.h"
#include "fileprinter.h"
#include "hubparts.h"
#include "hubpeers.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "mytablewidget.h"
#include "ptypair.h"
#include "refusedwrites.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "scalewidget.h"
#include "sendinput.h"
#include "settingwidget.h"
#include "softkey.h"
#include "sqlite.h"
#include "syncdata.h"
#include "synclistener.h"
#include "typist.h"
#include "waiting.h"

namespace {

const QString kShopKey = QStringLiteral("shop key of the trigger sync test");
const QString kSystemRow = QStringLiteral("k = 'system_set'");
const QString kCode = QStringLiteral("8801");
const QString kName = QStringLiteral("同步苹果");

// What a side panel whose POS triggers over TCP sends of its 配置信息.
const QString kTcpPanel = QStringLiteral("{triggerMode:1;output_type:2;line_feed_type:3;}");

template <typename T> T *child(QObject *parent, const char *name)
{
    return parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
}

} // namespace

class TstSyncTrigger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void weighingModeKeepsItsScale_data();
    void weighingModeKeepsItsScale();
    void panelReadsAgainAfterTcpTrigger();

private:
    // The hub shut down and started again on the same store, as the program
    // is at its next start, and the service's start-up answered; false when
    // the front window did not come.
    bool restartHub();
    // Another device syncs its `system_set` row here and ends the sync; the
    // loop's result after the rebuild (-1: none came).
    int syncFromDevice(const QString &systemSet);
    QString stored(const QString &key) const
    {
        return hub->getSqLite()->selectKeyValues({key}, QStringLiteral("v"), kSystemRow, QStringLiteral("db")).value(0);
    }
    // The weight the front window of the mode shows.
    QString shownWeight(int mode) const;
    // The goods now on the scale picked from the front window's search; true
    // once a label more was printed.
    bool pickIsLabelled(int mode);
    // The system page as the hub opens it: the trigger it shows (-1: no page),
    // and whether the trigger list can be changed there.
    int shownTrigger(bool *changeable);

    QTemporaryDir dir;
    QTemporaryDir ports;
    QTemporaryDir printFolder;
    LoopbackHttpServer service;
    CupsFixture cups;
    FilePrinter *device = nullptr;
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<ScaleSimulator> scale;
    QProcess typist;
    ManagerWidget *hub = nullptr;
};

void TstSyncTrigger::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(ports.isValid());
    QVERIFY(service.isListening());
    // Before the hub first asks for printers, so that it asks this scheduler.
    if (!cups.start())
        QSKIP("no private CUPS scheduler here");
    device = new FilePrinter(printFolder.filePath(QStringLiteral("label")), this);
    QVERIFY(device->listen());
    QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
    prepareHubRun(service.port(), "synctrigger", dir.path());
    qunsetenv("DISPLAY");   // the keyboard-input program logs instead of typing
    // Whatever recognises the goods names the product on the scale.
    service.setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["8801"],"id":7})", "application/json");

    // The device's scale: a 顶尖 scale on COM7, empty for now.
    ComPortResolver::setPortsDirectory(ports.path());
    pair = std::make_unique<PtyPair>(ports.path(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair->isReady(), qPrintable(pair->errorString()));
    scale = std::make_unique<ScaleSimulator>(pair->secondPath());
    QVERIFY(scale->start());
    scale->repeat(dingjiangFrame("0.000"));
    hubParts().createSerialThread = [](const QString &type, const QString &port, int baud) {
        return new SerialThread(type, port, baud);
    };
    {
        // The store the hub starts on: its scale, its label printer and the
        // label applied to weighed goods, one product.
        SqLite store;
        QVERIFY(store.setKeyValues(kSystemRow, {{QStringLiteral("cur_scale_type"), QStringLiteral("DJ")},
                                                {QStringLiteral("cur_scale_port"), QStringLiteral("COM7")},
                                                {QStringLiteral("cur_scale_baud"), QStringLiteral("9600")},
                                                {QStringLiteral("sync_key"), kShopKey}}));
        QVERIFY(store.setKeyValues(QStringLiteral("k = 'print_set'"),
                                   {{QStringLiteral("printerName"), QStringLiteral("label")},
                                    {QStringLiteral("printerType"), QStringLiteral("0")}}));
        const int label = store.insertSqlValue(
            QStringLiteral("rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY"),
            QVariantList{"r", "d", "label", 0, 40, 30, 0, "", 1, 0, 0, 0}, QStringLiteral("labelTemplete"));
        QVERIFY(label > 0);
        QVERIFY(store.insertSqlValue(QStringLiteral("label_id,field,font_size,type,value,width,height,w_wrap,h_wrap,x,"
                                                    "y,rotate,scale,hri,barcode_height,enable,tmlx"),
                                     QVariantList{label, "tm", 11, "tm", "barcode", 240, 68, 1, 1, 30, 60, 0, 1.0, 0,
                                                  68, 0, "EAN"},
                                     QStringLiteral("labelTempleteItem"))
                >= 0);
        QVERIFY(store.insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw"), {kCode, kCode, kName, "6.5", "kg"},
                                     QStringLiteral("pr"))
                >= 0);
    }

    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->getMainWidget());
    QVERIFY(hub->deviceSync());
    hub->deviceSync()->setOwnAddresses({QStringLiteral("192.0.2.1")});   // the loopback sender is another device
    emit hub->initResult(true);
}

void TstSyncTrigger::cleanupTestCase()
{
    if (hub)
        hub->uninit();
    if (typist.state() != QProcess::NotRunning) {
        typist.kill();
        typist.waitForFinished(3000);
    }
    scale.reset();
    pair.reset();
    ComPortResolver::setPortsDirectory(QString());
}

bool TstSyncTrigger::restartHub()
{
    // Nothing of the last run stays, as with a new process: the settings
    // window the hub made but never showed goes too.
    delete hub->getSettingWidget();
    hub->uninit();
    hub->init();
    hub->deviceSync()->setOwnAddresses({QStringLiteral("192.0.2.1")});
    // The scale front end puts its start-up overlay up once its loop runs;
    // the service's answer takes it down.
    if (ScaleWidget *front = hub->getScaleWidget()) {
        if (!QTest::qWaitFor([front] { return front->findChild<Waiting *>() != nullptr; }, 10000))
            return false;
    }
    emit hub->initResult(true);
    return hub->getPluginMode() == 1 ? hub->getScaleWidget() != nullptr : hub->getMainWidget() != nullptr;
}

int TstSyncTrigger::syncFromDevice(const QString &systemSet)
{
    return ::syncFromDevice(hub, SyncSystemSet, systemSet);
}

QString TstSyncTrigger::shownWeight(int mode) const
{
    if (mode == 1) {
        auto *weight = child<QLabel>(hub->getScaleWidget(), "label_weight");
        return weight ? weight->text() : QString();
    }
    auto *weight = child<QLabel>(hub->getMainWidget(), "label_gweight");
    return weight ? weight->text() : QString();
}

bool TstSyncTrigger::pickIsLabelled(int mode)
{
    QWidget *window = mode == 1 ? static_cast<QWidget *>(hub->getScaleWidget())
                                : static_cast<QWidget *>(hub->getMainWidget());
    if (!window)
        return false;
    if (mode == 1) {
        auto *search = child<QLineEdit>(window, "lineEdit_search");
        if (!search)
            return false;
        search->setText(kName);
    } else {
        hub->showMainWidget();
        auto *keys = window->findChild<SoftKey *>();
        if (!keys)
            return false;
        emit keys->editEventSig(kName);
    }
    // The product's tile, from the search or from the goods' recognition.
    auto *tiles = child<MyTableWidget>(window, mode == 1 ? "widget_product_table" : "widget_image");
    QWidget *tile = nullptr;
    const bool listed = QTest::qWaitFor(
        [tiles, &tile] {
            tile = nullptr;
            for (int i = 0; tiles && i < tiles->count(); ++i) {
                auto *candidate = qobject_cast<CandidateTile *>(tiles->widgetAt(i));
                if (candidate && candidate->isVisible() && candidate->getData()->code == kCode)
                    tile = candidate;
            }
            return tile != nullptr;
        },
        10000);
    if (!listed)
        return false;
    const int jobs = device->jobCount();
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    return device->waitForJobs(jobs + 1, 30000);
}

int TstSyncTrigger::shownTrigger(bool *changeable)
{
    hub->newSettingWidget();
    SettingWidget *settings = hub->getSettingWidget();
    if (!settings || !QTest::qWaitFor([settings] { return settings->isVisible() && settings->isPageReady(); }, 10000))
        return -1;
    auto *trigger = child<QComboBox>(settings, "comboBox_trigger_mode");
    const int shown = trigger ? trigger->currentIndex() : -1;
    *changeable = trigger && trigger->isEnabled() && child<QWidget>(settings, "frame_trigger")->isEnabled();
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_back"), Qt::LeftButton);
    if (!QTest::qWaitFor([settings] { return !settings->isVisible(); }, 10000))
        return -1;
    return shown;
}

void TstSyncTrigger::weighingModeKeepsItsScale_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("synced");     // by a sync; else its store holds it from an earlier one
    QTest::addColumn<bool>("writable");   // the store takes the trigger the mode runs
    QTest::newRow("scale front end synced") << 1 << true << true;
    QTest::newRow("double print synced") << 2 << true << true;
    QTest::newRow("scale front end on an older store") << 1 << false << true;
    QTest::newRow("scale front end on an older store it cannot write") << 1 << false << false;
}

// A scale front end or a double-print panel given the TCP trigger and output
// of a side panel: it still runs the weight trigger, and so reads its scale
// and labels what it weighs, now and after its next start.
void TstSyncTrigger::weighingModeKeepsItsScale()
{
    QFETCH(int, mode);
    QFETCH(bool, synced);
    QFETCH(bool, writable);
    if (mode == 2 && !QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    SqLite *db = hub->getSqLite();
    QVERIFY(db->setKeyValue(kSystemRow, QStringLiteral("pluginMode"), QString::number(mode)));
    QVERIFY(db->setKeyValues(kSystemRow, {{QStringLiteral("triggerMode"), synced ? "0" : "1"},
                                          {QStringLiteral("output_type"), synced ? "1" : "2"},
                                          {QStringLiteral("line_feed_type"), synced ? "0" : "3"}}));
    const auto allowWrites = qScopeGuard([db] {
        for (const char *event : {"insert", "update", "delete"})
            db->execSqlValues({{QStringLiteral("drop trigger if exists refuse_%1_db_system_set").arg(event), {}}});
    });
    if (!writable)
        QVERIFY(refuseWrites(db, QStringLiteral("db"), QStringLiteral("system_set")));
    scale->repeat(dingjiangFrame("0.250"));
    QVERIFY(restartHub());
    QCOMPARE(hub->getPluginMode(), mode);
    QTRY_COMPARE_WITH_TIMEOUT(shownWeight(mode), QStringLiteral("0.250"), 20000);
    // The double print hands each pick to the keyboard-input program first.
    const auto endTyping = qScopeGuard([this] {
        if (typist.state() != QProcess::NotRunning)
            endTypist(typist, hub->sendInput());
    });
    if (mode == 2)
        QVERIFY(startTypist(typist, dir.filePath(QStringLiteral("typed.log"))));

    if (synced)
        QCOMPARE(syncFromDevice(kTcpPanel), 0);
    // The window reads the scale: goods laid on show their weight.
    scale->repeat(dingjiangFrame("0.500"));
    QTRY_COMPARE_WITH_TIMEOUT(shownWeight(mode), QStringLiteral("0.500"), 20000);
    QVERIFY(pickIsLabelled(mode));
    // This device runs the weight trigger and hands picks on by keyboard,
    // and its store says so when it can.
    QCOMPARE(stored(QStringLiteral("pluginMode")), QString::number(mode));
    QCOMPARE(stored(QStringLiteral("triggerMode")), writable ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("output_type")), writable ? QStringLiteral("1") : QStringLiteral("2"));
    QCOMPARE(stored(QStringLiteral("line_feed_type")), writable ? QStringLiteral("0") : QStringLiteral("3"));
    QCOMPARE(g_triggerMode, int(WeightTrigger));
    QCOMPARE(g_outputType, int(KeyboardOutput));
    QVERIFY(!hub->sendInput()->isTcpListening());
    bool changeable = true;
    QCOMPARE(shownTrigger(&changeable), 0);
    QVERIFY(!changeable);

    // The next start on this store: the same.
    if (mode == 2)
        endTypist(typist, hub->sendInput());
    scale->repeat(dingjiangFrame("0.000"));
    QVERIFY(restartHub());
    if (mode == 2)
        QVERIFY(startTypist(typist, dir.filePath(QStringLiteral("typed.log"))));
    QCOMPARE(g_triggerMode, int(WeightTrigger));
    QTRY_COMPARE_WITH_TIMEOUT(shownWeight(mode), QStringLiteral("0.000"), 20000);
    scale->repeat(dingjiangFrame("0.500"));
    QTRY_COMPARE_WITH_TIMEOUT(shownWeight(mode), QStringLiteral("0.500"), 20000);
    QVERIFY(pickIsLabelled(mode));
    QCOMPARE(shownTrigger(&changeable), 0);
}

// The side panel's trigger set to TCP on its system page, then synced back to
// the weight: the scale is read again and goods laid on bring the panel up.
void TstSyncTrigger::panelReadsAgainAfterTcpTrigger()
{
    SqLite *db = hub->getSqLite();
    QVERIFY(db->setKeyValues(kSystemRow, {{QStringLiteral("pluginMode"), QStringLiteral("0")},
                                          {QStringLiteral("triggerMode"), QStringLiteral("0")},
                                          {QStringLiteral("output_type"), QStringLiteral("1")},
                                          {QStringLiteral("line_feed_type"), QStringLiteral("0")}}));
    scale->repeat(dingjiangFrame("0.000"));
    QVERIFY(restartHub());
    QCOMPARE(hub->getPluginMode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shownWeight(0), QStringLiteral("0.000"), 20000);

    hub->newSettingWidget();
    SettingWidget *settings = hub->getSettingWidget();
    QVERIFY(settings);
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && settings->isPageReady(), 10000);
    auto *trigger = child<QComboBox>(settings, "comboBox_trigger_mode");
    QVERIFY(trigger && trigger->isEnabled());
    trigger->setCurrentIndex(1);
    QCOMPARE(stored(QStringLiteral("triggerMode")), QStringLiteral("1"));
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_back"), Qt::LeftButton);
    QTRY_VERIFY(!settings->isVisible());

    QCOMPARE(syncFromDevice(QStringLiteral("{triggerMode:0;output_type:1;line_feed_type:0;}")), 0);
    QCOMPARE(g_triggerMode, int(WeightTrigger));
    MainWidget *panel = hub->getMainWidget();
    QVERIFY(panel);
    // The panel put away, the launcher showing; then goods on the scale.
    hub->setFloatEnabled(true);
    hub->hideMainWidget(true);
    QVERIFY(!panel->isVisible());
    scale->repeat(dingjiangFrame("0.500"));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 20000);
    QCOMPARE(shownWeight(0), QStringLiteral("0.500"));
}

QTEST_MAIN(TstSyncTrigger)
#include "tst_synctrigger.moc"
