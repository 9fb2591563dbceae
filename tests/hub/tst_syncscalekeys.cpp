// The scale of a device stays its own through a device sync: a scale front
// end with a 15/30kg scale read to two decimals, synced from a 6/15kg device
// read to three, keeps its capacity and its division, reads its scale with
// them after the rebuild and sells 18 kg. A preset tare its store holds that
// names no tare here (a fraction of a gram, beyond the capacity), as an
// older weighing page stored it, runs as none: at the start and after the
// sync. The real hub in the scale mode on a store laid out beforehand, its
// own scale reader on a socat pty, synced by the program's own sender
// through its own listener; the recognition service is a loopback server,
// the label printer a private cupsd queue writing to a file.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "comportresolver.h"
#include "cupsfixture.h"
#include "devicesync.h"
#include "fileprinter.h"
#include "hubpeers.h"
#include "loopbackhttpserver.h"
#include "managerwidget.h"
#include "mytablewidget.h"
#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "scalewidget.h"
#include "sqlite.h"
#include "syncdata.h"
#include "synclistener.h"
#include "toastrecorder.h"

namespace {

const QString kShopKey = QStringLiteral("shop key of the scale keys test");
const QString kSystemRow = QStringLiteral("k = 'system_set'");
const QString kWeightRow = QStringLiteral("k = 'weight_set'");

// The `weight_set` of a device with a 6/15kg scale read to three decimals,
// whose older weighing page stored the tare "12.5" it showed as 0.
const QString kSenderWeightSet =
    QStringLiteral("{digit:2;decimal_type:3;speech:0;steady:0;preset_tare:12.5;max_weight:0;isVirtualPort:0;}");

template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
}

} // namespace

class TstSyncScaleKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void storedTareNamingNoneAtStart();
    void ownScaleAfterSync_data();
    void ownScaleAfterSync();

private:
    // Another device syncs its `weight_set` row here and ends the sync; the
    // loop's result after the rebuild (-1: none came).
    int syncFromDevice(const QString &weightSet);
    QString stored(const QString &key) const
    {
        return hub->getSqLite()->selectKeyValues({key}, QStringLiteral("v"), kWeightRow, QStringLiteral("db")).value(0);
    }
    // Whether the scale window comes to show `weight` as the weight.
    bool reads(const QString &weight);
    // The scale front end's keys type the code, and its tile is touched.
    void pick(const QString &code);

    QTemporaryDir dir;
    QTemporaryDir ports;
    QTemporaryDir printFolder;
    LoopbackHttpServer service;
    CupsFixture cups;
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<ScaleSimulator> scale;
    std::unique_ptr<FilePrinter> device;
    ManagerWidget *hub = nullptr;
};

void TstSyncScaleKeys::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(ports.isValid());
    QVERIFY(service.isListening());
    // Before the hub first asks for printers, so that it asks this scheduler.
    if (!cups.start())
        QSKIP("no private CUPS scheduler here");
    device = std::make_unique<FilePrinter>(printFolder.filePath(QStringLiteral("label")));
    QVERIFY(device->listen());
    QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
    prepareHubRun(service.port(), "syncscalekeys", dir.path());

    // An 18 kg sack on a scale at "COM8".
    ComPortResolver::setPortsDirectory(ports.path());
    pair = std::make_unique<PtyPair>(ports.path(), QStringLiteral("COM8"), QStringLiteral("SIM8"));
    QVERIFY2(pair->isReady(), qPrintable(pair->errorString()));
    scale = std::make_unique<ScaleSimulator>(pair->secondPath());
    QVERIFY(scale->start());
    scale->repeat(dingjiangFrame("18.000"));

    {
        // The shop set this device up as a scale front end with its own scale.
        SqLite earlier;
        for (const auto &pair : QList<QPair<QString, QString>>{{"pluginMode", "1"},
                                                               {"cur_scale_type", "DJ"},
                                                               {"cur_scale_port", "COM8"},
                                                               {"cur_scale_baud", "9600"},
                                                               {"sync_key", kShopKey}})
            QVERIFY(earlier.setKeyValue(kSystemRow, pair.first, pair.second));
        // Its tare was stored while it had a larger scale (an older weighing
        // page kept it when the capacity changed).
        for (const auto &pair : QList<QPair<QString, QString>>{
                 {"max_weight", "1"}, {"decimal_type", "2"}, {"preset_tare", "40000"}})
            QVERIFY(earlier.setKeyValue(kWeightRow, pair.first, pair.second));
        QVERIFY(earlier.insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw,zt"), {"1001", "1001", "大米", "4", "kg", "1"},
                                       QStringLiteral("pr"))
                >= 0);
        // Its label printer, and the applied template for weighed goods: the barcode text.
        QVERIFY(earlier.setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerName"),
                                    QStringLiteral("label")));
        QVERIFY(earlier.setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerType"),
                                    QStringLiteral("0")));
        const int label = earlier.insertSqlValue(
            QStringLiteral("rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY"),
            QVariantList{"r", "d", "label", 0, 40, 30, 0, "", 1, 0, 0, 0}, QStringLiteral("labelTemplete"));
        QVERIFY(label >= 0);
        QVERIFY(earlier.insertSqlValue(QStringLiteral("label_id,field,font_size,type,value,width,height,w_wrap,h_wrap,"
                                                      "x,y,rotate,scale,hri,barcode_height,enable,tmlx"),
                                       QVariantList{label, "tm", 11, "txt", "", 200, 30, 1, 1, 10, 10, 0, 1.0, 0, 0, 0, ""},
                                       QStringLiteral("labelTempleteItem"))
                >= 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));

    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->deviceSync());
    hub->deviceSync()->setOwnAddresses({QStringLiteral("192.0.2.1")});   // the loopback sender is another device
    emit hub->initResult(true);
    QTRY_VERIFY(hub->getScaleWidget() && hub->getScaleWidget()->isVisible());
}

void TstSyncScaleKeys::cleanupTestCase()
{
    if (hub)
        hub->uninit();
    scale.reset();
    pair.reset();
    ComPortResolver::setPortsDirectory(QString());
}

int TstSyncScaleKeys::syncFromDevice(const QString &weightSet)
{
    return ::syncFromDevice(hub, SyncWeightSet, weightSet);
}

bool TstSyncScaleKeys::reads(const QString &weight)
{
    return QTest::qWaitFor(
        [&] {
            QLabel *shown = child<QLabel>(hub->getScaleWidget(), "label_weight");
            return shown && shown->text() == weight;
        },
        15000);
}

void TstSyncScaleKeys::pick(const QString &code)
{
    ScaleWidget *window = hub->getScaleWidget();
    child<QAbstractButton>(window, "pushButton_clear")->click();
    for (const QChar digit : code)
        child<QAbstractButton>(window, qPrintable(QStringLiteral("pushButton_") + digit))->click();
    auto *tiles = child<MyTableWidget>(window, "widget_product_table");
    QTRY_COMPARE(tiles->count(), 1);
    QTest::mouseClick(tiles->widgetAt(0), Qt::LeftButton, {}, QPoint(30, 30));
}

// The tare stored when this device's scale was a larger one is beyond its
// 15/30kg: the reader started with the hub takes none off, and the window
// shows none. The sack reads 18 kg to this scale's two decimals.
void TstSyncScaleKeys::storedTareNamingNoneAtStart()
{
    QVERIFY2(reads(QStringLiteral("18.00")), qPrintable(child<QLabel>(hub->getScaleWidget(), "label_weight")->text()));
    QCOMPARE(child<QLabel>(hub->getScaleWidget(), "label_max")->text(), QStringLiteral("MAX:15/30kg"));
    QCOMPARE(child<QLabel>(hub->getScaleWidget(), "label_peel")->text(), QStringLiteral("0.00"));
}

void TstSyncScaleKeys::ownScaleAfterSync_data()
{
    QTest::addColumn<QString>("sent");   // the other device's `weight_set` as it travels
    QTest::newRow("as this program sends it") << SyncData::outgoingText(SyncWeightSet, kSenderWeightSet);
    QTest::newRow("as an older program sends it, whole") << kSenderWeightSet;
}

void TstSyncScaleKeys::ownScaleAfterSync()
{
    QFETCH(QString, sent);
    QCOMPARE(syncFromDevice(sent), 0);
    // The shared settings are taken, the scale's own keys are not.
    QCOMPARE(stored(QStringLiteral("speech")), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("preset_tare")), QStringLiteral("12.5"));
    QCOMPARE(stored(QStringLiteral("max_weight")), QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("decimal_type")), QStringLiteral("2"));

    // The rebuilt scale window runs them: 18 kg is within the capacity, read
    // to two decimals, with no tare taken off.
    QPointer<ScaleWidget> window = hub->getScaleWidget();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(child<QLabel>(window, "label_max")->text(), QStringLiteral("MAX:15/30kg"));
    QVERIFY2(reads(QStringLiteral("18.00")), qPrintable(child<QLabel>(window, "label_weight")->text()));
    QCOMPARE(child<QLabel>(window, "label_peel")->text(), QStringLiteral("0.00"));

    // The sack is sold: picked by its code and labelled, and 打印 labels it again.
    ToastRecorder toasts(window);
    const int jobs = device->jobCount();
    pick(QStringLiteral("1001"));
    QTRY_COMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 2);
    QCOMPARE(child<QLabel>(window, "label_amount")->text(), QStringLiteral("72.00"));
    QVERIFY2(device->waitForJobs(jobs + 1), qPrintable(toasts.texts().join('|')));
    QTest::mouseClick(child<QAbstractButton>(window, "pushButton_print"), Qt::LeftButton);
    QVERIFY2(device->waitForJobs(jobs + 2), qPrintable(toasts.texts().join('|')));
    QVERIFY2(!toasts.contains(QStringLiteral("无效重量")), qPrintable(toasts.texts().join('|')));
}

QTEST_MAIN(TstSyncScaleKeys)
#include "tst_syncscalekeys.moc"
