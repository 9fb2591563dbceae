// The POS link of a running hub follows what a device sync stored, as after a
// start: synced to the TCP trigger or the TCP output its listener opens and
// the POS's "AiRecognition" starts a recognition; synced back it closes. The
// LAN switch of the link stays this device's own. The real hub on a fresh
// store, synced by the program's own sender through its own listener; the
// recognition service is a loopback server.

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "barcodeoutput.h"
#include "devicesync.h"
#include "hubpeers.h"
#include "idlereader.h"
#include "loopbackhttpserver.h"
#include "managerwidget.h"
#include "sendinput.h"
#include "sqlite.h"
#include "syncdata.h"
#include "synclistener.h"

namespace {

const QString kShopKey = QStringLiteral("shop key of the POS link test");
const QString kSystemRow = QStringLiteral("k = 'system_set'");

// Whether a POS reaches the link at address (a closed port refuses at once).
bool reaches(const QHostAddress &address)
{
    QTcpSocket pos;
    pos.connectToHost(address, YaloSendInput::listenPort());
    const bool connected = pos.waitForConnected(10000);
    pos.abort();
    return connected;
}

} // namespace

class TstSyncPosLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void syncedLinkRuns_data();
    void syncedLinkRuns();

private:
    // Another device syncs its `system_set` row here and ends the sync; the
    // loop's result after the rebuild (-1: none came).
    int syncFromDevice(const QString &systemSet);
    QString stored(const QString &key) const
    {
        return hub->getSqLite()->selectKeyValues({key}, QStringLiteral("v"), kSystemRow, QStringLiteral("db")).value(0);
    }

    QTemporaryDir dir;
    LoopbackHttpServer service;
    ManagerWidget *hub = nullptr;
};

void TstSyncPosLink::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(service.isListening());
    prepareHubRun(service.port(), "syncposlink", dir.path());

    useIdleReaders();
    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->getMainWidget());
    QVERIFY(hub->deviceSync());
    QVERIFY(hub->deviceSync()->isListening());
    hub->deviceSync()->setOwnAddresses({QStringLiteral("192.0.2.1")});   // the loopback sender is another device
    emit hub->initResult(true);
    QTRY_VERIFY(hub->getMainWidget()->isVisible());
    QVERIFY(hub->getSqLite()->setKeyValue(kSystemRow, QStringLiteral("sync_key"), kShopKey));
    // A fresh store: the weight triggers, the keyboard takes the picks.
    QCOMPARE(g_triggerMode, int(WeightTrigger));
    QCOMPARE(g_outputType, int(KeyboardOutput));
    QVERIFY(!hub->sendInput()->isTcpListening());
}

void TstSyncPosLink::cleanupTestCase()
{
    if (hub)
        hub->uninit();
}

void TstSyncPosLink::cleanup()
{
    hub->getSqLite()->setKeyValue(kSystemRow, QStringLiteral("posLinkLan"), QString());
}

int TstSyncPosLink::syncFromDevice(const QString &systemSet)
{
    return ::syncFromDevice(hub, SyncSystemSet, systemSet);
}

void TstSyncPosLink::syncedLinkRuns_data()
{
    QTest::addColumn<QString>("lan");          // this device's `posLinkLan` before the sync
    QTest::addColumn<QString>("sent");         // the other device's `system_set`
    QTest::addColumn<bool>("triggers");        // the POS starts the recognitions
    QTest::addColumn<bool>("onTheLan");        // the link listens beyond loopback
    QTest::newRow("TCP trigger and output")
        << "" << "{triggerMode:1;output_type:2;line_feed_type:3;posLinkLan:0;}" << true << false;
    QTest::newRow("TCP output alone") << "" << "{triggerMode:0;output_type:2;}" << false << false;
    QTest::newRow("LAN link kept through a device without it")
        << "1" << "{triggerMode:1;output_type:2;line_feed_type:3;posLinkLan:0;}" << true << true;
}

void TstSyncPosLink::syncedLinkRuns()
{
    QFETCH(QString, lan);
    QFETCH(QString, sent);
    QFETCH(bool, triggers);
    QFETCH(bool, onTheLan);
    QVERIFY(hub->getSqLite()->setKeyValue(kSystemRow, QStringLiteral("posLinkLan"), lan));
    QVERIFY(!reaches(QHostAddress::LocalHost));

    QCOMPARE(syncFromDevice(sent), 0);
    QCOMPARE(stored(QStringLiteral("output_type")), QStringLiteral("2"));
    QCOMPARE(stored(QStringLiteral("posLinkLan")), lan);
    // 127.0.0.2 is this computer too, but not the loopback address the link
    // keeps to unless it is open to the LAN.
    QCOMPARE(reaches(QHostAddress(QStringLiteral("127.0.0.2"))), onTheLan);

    QPointer<QTcpSocket> pos = new QTcpSocket(this);
    pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
    QVERIFY(pos->waitForConnected(10000));
    QTRY_VERIFY_WITH_TIMEOUT(hub->sendInput()->isTcpClientConnected(), 10000);
    if (triggers) {
        const int recognitions = service.requestCount("/yalo/ai/recognition");
        pos->write(R"({"type":"AiRecognition","data":[],"sjc":7})");
        QTRY_COMPARE_WITH_TIMEOUT(service.requestCount("/yalo/ai/recognition"), recognitions + 1, 10000);
    }

    // Synced back to the weight and the keyboard: the link closes.
    QCOMPARE(syncFromDevice(QStringLiteral("{triggerMode:0;output_type:1;line_feed_type:0;}")), 0);
    QCOMPARE(stored(QStringLiteral("triggerMode")), QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(pos->state(), QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(!reaches(QHostAddress::LocalHost));
    delete pos;
}

QTEST_MAIN(TstSyncPosLink)
#include "tst_syncposlink.moc"
