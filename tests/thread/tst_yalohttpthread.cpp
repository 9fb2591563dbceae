// The service client against a scripted loopback HTTP server and a loopback
// WebSocket: what each request sends, how replies are read, time-outs, the
// learn pair, the sync queue, the scale transfer and the product pictures.

#include <QThreadPool>
#include <QtTest>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>

#include "catalogueservice.h"
#include "loopbackhttpserver.h"
#include "requestkind.h"
#include "sqlite.h"
#include "tempstore.h"
#include "yalohttpthread.h"

using ClientCall = std::function<void(YaloHttpThread &)>;
Q_DECLARE_METATYPE(ClientCall)

namespace {

// The query as the service reads it: pairs split at "&" and "=", "+" a
// space, then the escapes decoded.
QString decodedQuery(const QByteArray &query)
{
    auto decoded = [](QByteArray text) {
        text.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
    };
    QStringList items;
    for (const QByteArray &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const int at = item.indexOf('=');
        items << (at < 0 ? decoded(item) : decoded(item.left(at)) + QLatin1Char('=') + decoded(item.mid(at + 1)));
    }
    return items.join(QLatin1Char('&'));
}

QString scaleMessage(const QString &type, int total, const QJsonObject &data)
{
    QJsonObject message{{QStringLiteral("type"), type}, {QStringLiteral("total"), total}, {QStringLiteral("data"), data}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QJsonObject product(const QString &code, const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), code},       {QStringLiteral("name"), name},
                       {QStringLiteral("plu"), code},      {QStringLiteral("pricing"), QStringLiteral("称重")},
                       {QStringLiteral("ddl"), 7},         {QStringLiteral("unitprice"), QStringLiteral("12.5")},
                       {QStringLiteral("unit"), QString()}, {QStringLiteral("mnemonic"), QString()}};
}

// What the client logs while a test runs.
QStringList g_logged;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged << message;
}

// The picture `pr` holds for a product code.
QString storedPicture(TempStore &store, const char *code)
{
    return store->selectSqlValue(QStringLiteral("tp"), QStringLiteral("bh = ?"), QStringLiteral("pr"),
                                 {QString::fromLatin1(code)})
        .value(0)
        .value(0)
        .toString();
}

} // namespace

class TstYaloHttpThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestShape_data();
    void requestShape();
    void emptyBodiesGiveDefaults();
    void captureSizeDecidesCameraState_data();
    void captureSizeDecidesCameraState();
    void silentServiceTimesOut();
    void timeoutFitsTheWork_data();
    void timeoutFitsTheWork();
    void longWorkOutlivesTheTimeout_data();
    void longWorkOutlivesTheTimeout();
    void modelUpgradeAnswerIsMarked();
    void learnPairWaitsForItsOwnRecognition();
    void learnByRecognitionAnswersTheLearn_data();
    void learnByRecognitionAnswersTheLearn();
    void cropAskWaitsForCropSet();
    void syncReplyNamesItsOwnDevice();
    void answerTellsWhatHappened_data();
    void answerTellsWhatHappened();
    void answerNeedsItsWaiter();
    void scaleProtocolLists_data();
    void scaleProtocolLists();
    void cameraListSelectedOnce();

    void scaleTransferEndsAtTotal();
    void scaleTransferEndsWhenIdle();
    void scaleTransferIgnoresAndRefuses();
    void scaleTransferPicturesOnlyWhereMissing();
    void scaleTransferNotStored();
    void scaleTransferUnpricedLeftOut_data();
    void scaleTransferUnpricedLeftOut();
    void pictureReplyStoresPaths();
    void pictureUploadSendsBaseName();
    void pictureUploadNeedsCloudAddress();
    void logsHoldNoBodiesOrKeys();

private:
    void pointAtServer(YaloHttpThread &client);
    void openTransfer(YaloHttpThread &client, QWebSocketServer &sockets, QWebSocket *&peer);

    LoopbackHttpServer *server = nullptr;
};

void TstYaloHttpThread::initTestCase()
{
    // The client's reply signals pass references; the spies copy the values.
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<QStringList>("QStringList&");
    qRegisterMetaType<QList<QString>>("QList<QString>&");
}

void TstYaloHttpThread::init()
{
    server = new LoopbackHttpServer;
    QVERIFY(server->isListening());
}

void TstYaloHttpThread::cleanup()
{
    delete server;
    server = nullptr;
}

void TstYaloHttpThread::pointAtServer(YaloHttpThread &client)
{
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server->port());
    client.setRequestTimeout(5000);
}

void TstYaloHttpThread::requestShape_data()
{
    QTest::addColumn<ClientCall>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");

    auto row = [](const char *name, ClientCall call, const QByteArray &method, const QByteArray &path,
                  const QString &query = QString(), const QByteArray &body = QByteArray()) {
        QTest::newRow(name) << call << method << QByteArray("/yalo/" + path) << query << body;
    };
    row("details", [](YaloHttpThread &c) { c.requestDetails(); }, "GET", "sys/details");
    row("device details", [](YaloHttpThread &c) { c.requestDeviceDetails(); }, "GET", "sys/details");
    row("version", [](YaloHttpThread &c) { c.requestVersion(); }, "GET", "sys/version");
    row("exit", [](YaloHttpThread &c) { c.requestExit(); }, "GET", "sys/exit");
    row("shop info in order", [](YaloHttpThread &c) { c.requestSetShopInfo("果蔬店", "王 一", "138"); }, "GET",
        "sys/setshopinfo", "name=果蔬店&contact=王 一&mobile=138");
    row("shop info as typed",
        [](YaloHttpThread &c) { c.requestSetShopInfo("A&B=1 100%41 #1", "王+一", "+86 13800000000"); }, "GET",
        "sys/setshopinfo", "name=A&B=1 100%41 #1&contact=王+一&mobile=+86 13800000000");
    row("upgrade info, program: no query", [](YaloHttpThread &c) { c.requestUpgradeInfo(false); }, "GET",
        "sys/upgradeinfo");
    row("upgrade info, model", [](YaloHttpThread &c) { c.requestUpgradeInfo(true); }, "GET", "sys/upgradeinfo",
        "model=1");
    row("model info", [](YaloHttpThread &c) { c.requestModelInfo(); }, "GET", "sys/modelinfo");
    row("upgrade model", [](YaloHttpThread &c) { c.requestUpgradeModel(); }, "GET", "sys/upgrademodel");
    row("camera list", [](YaloHttpThread &c) { c.requestCameraList(); }, "GET", "cam/list");
    row("open camera", [](YaloHttpThread &c) { c.requestOpenCamera(2); }, "GET", "cam/open", "id=2");
    row("crop area", [](YaloHttpThread &c) { c.requestCropArea(); }, "GET", "cam/croparea");
    row("set crop area in order", [](YaloHttpThread &c) { c.requestSetCropArea(1, 2, 3, 4); }, "GET",
        "cam/setcroparea", "x=1&y=2&w=3&h=4");
    row("capture with camera closed lists cameras", [](YaloHttpThread &c) { c.requestCapture(); }, "GET",
        "cam/list");
    row("recognition", [](YaloHttpThread &c) { c.requestRecognition(5, 1); }, "GET", "ai/recognition",
        "top=5&needrecimg=1");
    row("study recognition: no query", [](YaloHttpThread &c) { c.requestStudyRecognition(); }, "GET",
        "ai/recognition");
    row("learn", [](YaloHttpThread &c) { c.requestLearn("1001", "苹果 A+B"); }, "GET", "ai/gallery/learn",
        "sku_id=1001&productname=苹果 A+B");
    row("learn naming its recognition", [](YaloHttpThread &c) { c.requestLearn("1001", "苹果", 12); }, "GET",
        "ai/gallery/learn", "sku_id=1001&productname=苹果&rec_ids=[12]");
    row("learn by ids", [](YaloHttpThread &c) { c.requestLearnByRecIds("1001", {3, 7}); }, "GET",
        "ai/gallery/learn", "sku_id=1001&rec_ids=[3,7]");
    row("learn by no ids", [](YaloHttpThread &c) { c.requestLearnByRecIds("1001", {}); }, "GET",
        "ai/gallery/learn", "sku_id=1001&rec_ids=[]");
    row("no learn", [](YaloHttpThread &c) { c.requestNoLearn("1001"); }, "GET", "ai/gallery/learn",
        "sku_id=1001&is_learn=0");
    row("learn mode", [](YaloHttpThread &c) { c.requestSetLearnMode("fast"); }, "GET", "ai/gallery/setlearnmode",
        "learnmode=fast");
    row("batch learn", [](YaloHttpThread &c) { c.requestBatchLearn("/data/pics"); }, "GET", "ai/gallery/batchlearn",
        "path=/data/pics");
    row("batch progress: empty path first", [](YaloHttpThread &c) { c.requestBatchLearnProgress(); }, "GET",
        "ai/gallery/batchlearn", "path=&return_progress=1");
    row("delete latest", [](YaloHttpThread &c) { c.requestDeleteSku("1001", 1); }, "GET", "ai/gallery/deletesku",
        "sku_id=1001&count=1");
    row("delete learned from a recognition", [](YaloHttpThread &c) { c.requestDeleteLearnedFrom("1001", 12); }, "GET",
        "ai/gallery/deletesku", "sku_id=1001&rec_ids=[12]");
    row("export", [](YaloHttpThread &c) { c.requestExportGallery("/tmp/g.pack"); }, "GET", "ai/gallery/export",
        "packpath=/tmp/g.pack");
    row("restore", [](YaloHttpThread &c) { c.requestRestoreGallery("/tmp/g.pack"); }, "GET", "ai/gallery/restore",
        "unpackpath=/tmp/g.pack");
    row("sync on learn", [](YaloHttpThread &c) { c.requestSyncOnLearn(1); }, "GET", "ai/gallery/synconlearn",
        "enable=1");
    row("sync all", [](YaloHttpThread &c) { c.requestSyncAll("10.0.0.2"); }, "GET", "ai/gallery/syncall",
        "ip=10.0.0.2");
    row("upload gallery", [](YaloHttpThread &c) { c.requestUploadGallery(); }, "GET", "ai/gallery/upload");
    row("download gallery", [](YaloHttpThread &c) { c.requestDownloadGallery("AB12"); }, "GET",
        "ai/gallery/download", "excode=AB12");
    row("clear gallery", [](YaloHttpThread &c) { c.requestClearGallery(); }, "GET", "ai/gallery/clear");
    row("pre-learn of nothing", [](YaloHttpThread &c) { c.requestPreLearn({}, {}, 1); }, "POST",
        "ai/gallery/prelearn", QString(), R"({"rule":0,"productlist":[]})");
    row("pre-learn escapes quote, backslash, control",
        [](YaloHttpThread &c) { c.requestPreLearn({"1\"2", "3"}, {"a\"b\\c", "x\ny\x01"}, 2); }, "POST",
        "ai/gallery/prelearn", QString(),
        R"({"rule":1,"productlist":[{"name":"a\"b\\c","sku":"1\"2"},{"name":"x\ny\u0001","sku":"3"}]})");
    row("filter codes", [](YaloHttpThread &c) { c.requestFilterSkus({"1", "x\"y"}); }, "POST",
        "ai/gallery/filterskus", QString(), R"({"keep_skus":["1","x\"y"]})");
    row("filter nothing", [](YaloHttpThread &c) { c.requestFilterSkus({}); }, "POST", "ai/gallery/filterskus",
        QString(), R"({"keep_skus":[]})");
    row("serial protocols", [](YaloHttpThread &c) { c.requestSerialProtocols("en"); }, "GET", "serial/getprotocol",
        "lang=en");
    row("serial open", [](YaloHttpThread &c) { c.requestSerialOpen("COM1", "9600", 0); }, "GET", "serial/open",
        "dev_name=COM1&baud_rate=9600&protocol_type=&async_read=1");
    row("serial exit async read", [](YaloHttpThread &c) { c.requestSerialExitAsyncRead(); }, "GET",
        "serial/exitasyncread");
    row("scale open", [](YaloHttpThread &c) { c.requestScaleOpen("500g"); }, "GET", "scale/open", "unit_type=500g");
    row("scale protocols without language", [](YaloHttpThread &c) { c.requestScaleProtocols(QString()); }, "GET",
        "scale/getprotocol");
    row("scale protocols in English", [](YaloHttpThread &c) { c.requestScaleProtocols("en"); }, "GET",
        "scale/getprotocol", "lang=en");
    row("scale adapt sends an empty language", [](YaloHttpThread &c) { c.requestScaleAdapt(0, QString()); }, "GET",
        "scale/getadapt", "type=&lang=");
    row("switch scale protocol", [](YaloHttpThread &c) { c.requestSwitchScaleProtocol(0, 2); }, "GET",
        "scale/switchprotocol", "type=&adapt=2");
    row("pictures by names", [](YaloHttpThread &c) { c.requestThumbnailsByNames({"O'Neil", "Pear \"B\""}, "zh"); },
        "POST", "sys/thmbymultiname", "lang=zh", R"({"name":["O'Neil|Pear \"B\""]})");
    row("picture by name drops numbers with a decimal",
        [](YaloHttpThread &c) { c.requestThumbnailByName("7", "Apple 1.5kg", "en"); }, "GET", "sys/thmbyname",
        "name=Apple kg&lang=en");
    row("picture by name without a decimal unchanged",
        [](YaloHttpThread &c) { c.requestThumbnailByName("7", "Apple 15kg", "en"); }, "GET", "sys/thmbyname",
        "name=Apple 15kg&lang=en");
}

void TstYaloHttpThread::requestShape()
{
    QFETCH(ClientCall, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    YaloHttpThread client;
    pointAtServer(client);
    QSignalSpy received(server, &LoopbackHttpServer::requestReceived);
    call(client);
    QVERIFY(received.wait(5000));
    const LoopbackHttpRequest request = server->requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(decodedQuery(request.query), query);
    QCOMPARE(request.body, body);
    if (method == "POST") {
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QJsonParseError error;
        QJsonDocument::fromJson(request.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }
}

void TstYaloHttpThread::emptyBodiesGiveDefaults()
{
    for (const char *path : {"/yalo/sys/details", "/yalo/sys/modelinfo", "/yalo/sys/upgrademodel",
                             "/yalo/ai/gallery/batchlearn", "/yalo/sys/upgradeinfo"})
        server->setReply(path, 200, QByteArray());
    YaloHttpThread client;
    pointAtServer(client);
    g_storeName = QStringLiteral("old store");

    QSignalSpy init(&client, &YaloHttpThread::initReply);
    client.requestDetails();
    QVERIFY(init.wait(5000));
    QCOMPARE(init.first().first().toInt(), 0);

    // Details without the details object change nothing: the shop's stored
    // name, contact and phone are not overwritten with empty texts.
    QSignalSpy store(&client, &YaloHttpThread::storeInfoReply);
    QObject waiter;
    bool answered = false;
    client.whenAnswered(client.requestDeviceDetails(), &waiter, [&](const ServiceAnswer &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
    QCOMPARE(store.count(), 0);
    QCOMPARE(g_storeName, QStringLiteral("old store"));
    server->setReply("/yalo/sys/details", 200, R"({"code":1,"deviceinfo":{"storename":"new store"}})");
    client.requestDeviceDetails();
    QVERIFY(store.wait(5000));
    QCOMPARE(store.first(), (QVariantList{QStringLiteral("new store"), QString(), QString()}));
    QCOMPARE(g_storeName, QStringLiteral("new store"));

    QSignalSpy check(&client, &YaloHttpThread::checkNewModelUpdateReply);
    client.requestModelInfo();
    QVERIFY(check.wait(5000));
    QCOMPARE(check.first().first().toInt(), -2);

    QSignalSpy update(&client, &YaloHttpThread::modelUpdateReply);
    client.requestUpgradeModel();
    QVERIFY(update.wait(5000));
    QCOMPARE(update.first().first().toInt(), -1);

    QSignalSpy progress(&client, &YaloHttpThread::btProgressReply);
    client.requestBatchLearnProgress();
    QVERIFY(progress.wait(5000));
    QCOMPARE(progress.first(), (QVariantList{120, QString()}));

    QSignalSpy upgrade(&client, &YaloHttpThread::upgradeInfoReply);
    client.requestUpgradeInfo(false);
    QVERIFY(upgrade.wait(5000));
    QCOMPARE(upgrade.first(), (QVariantList{QString(), QString(), QString()}));
}

void TstYaloHttpThread::captureSizeDecidesCameraState_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("8000 bytes: a picture") << 8000 << true;
    QTest::newRow("7999 bytes: no picture") << 7999 << false;
    QTest::newRow("empty") << 0 << false;
}

void TstYaloHttpThread::captureSizeDecidesCameraState()
{
    QFETCH(int, size);
    QFETCH(bool, stillOpen);
    server->setReply("/yalo/cam/capture", 200, QByteArray(size, 'x'), "image/jpeg");
    YaloHttpThread client;
    pointAtServer(client);
    client.setCameraOpened(true);
    QSignalSpy frames(&client, &YaloHttpThread::streamReply);
    client.requestCapture();
    QVERIFY(frames.wait(5000));
    QCOMPARE(frames.count(), 1);
    QCOMPARE(client.isCameraOpened(), stillOpen);
    QCOMPARE(server->requests().first().path, QByteArray("/yalo/cam/capture"));
}

void TstYaloHttpThread::silentServiceTimesOut()
{
    // A recognition left unanswered is told as a time-out of its kind, not
    // as a service that is down.
    server->setSilent("/yalo/ai/recognition");
    YaloHttpThread client;
    pointAtServer(client);
    client.setRequestTimeout(300);
    QSignalSpy timedOut(&client, &YaloHttpThread::requestTimedOut);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);
    QSignalSpy down(&client, &YaloHttpThread::serviceConnectError);
    QSignalSpy replies(&client, &YaloHttpThread::recReply);
    client.requestRecognition(5, 0);
    QVERIFY(timedOut.wait(10000));
    QCOMPARE(timedOut.first().first().toInt(), int(KindRecognition));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toInt(), int(KindRecognition));
    QCOMPARE(down.count(), 0);
    QCOMPARE(replies.count(), 0);

    // A service that is not there is down, and no time-out.
    client.setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    client.requestRecognition(5, 0);
    QVERIFY(down.wait(10000));
    QCOMPARE(down.first().first().toBool(), false);
    QCOMPARE(timedOut.count(), 1);
}

void TstYaloHttpThread::timeoutFitsTheWork_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("timeout");   // 0: none
    QTest::newRow("recognition") << int(KindRecognition) << 15000;
    QTest::newRow("readiness question") << int(KindDetails) << 15000;
    QTest::newRow("camera list") << int(KindCameraList) << 15000;
    QTest::newRow("batch-learning progress") << int(KindBatchLearnProgress) << 15000;
    QTest::newRow("model check") << int(KindModelInfo) << 15000;
    QTest::newRow("export") << int(KindExportGallery) << 0;
    QTest::newRow("import") << int(KindRestoreGallery) << 0;
    QTest::newRow("cloud upload") << int(KindUploadGallery) << 0;
    QTest::newRow("cloud download") << int(KindDownloadGallery) << 0;
    QTest::newRow("model upgrade") << int(KindUpgradeModel) << 0;
    QTest::newRow("batch learning") << int(KindBatchLearn) << 0;
    QTest::newRow("pre-learning") << int(KindPreLearn) << 0;
    QTest::newRow("pass learned data on") << int(KindSyncAll) << 0;
}

void TstYaloHttpThread::timeoutFitsTheWork()
{
    QFETCH(int, kind);
    QFETCH(int, timeout);
    YaloHttpThread client;
    QCOMPARE(client.requestTimeout(kind), timeout);
    // A shorter time-out for tests moves the answered requests only.
    client.setRequestTimeout(300);
    QCOMPARE(client.requestTimeout(kind), timeout == 0 ? 0 : 300);
}

void TstYaloHttpThread::longWorkOutlivesTheTimeout_data()
{
    QTest::addColumn<ClientCall>("call");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("export") << ClientCall([](YaloHttpThread &c) { c.requestExportGallery(QStringLiteral("/tmp/x")); })
                            << QByteArray("/yalo/ai/gallery/export");
    QTest::newRow("model upgrade") << ClientCall([](YaloHttpThread &c) { c.requestUpgradeModel(); })
                                   << QByteArray("/yalo/sys/upgrademodel");
}

void TstYaloHttpThread::longWorkOutlivesTheTimeout()
{
    // The work is answered long after the time-out of answered requests:
    // it is done, not failed, and the service is not reported down.
    QFETCH(ClientCall, call);
    QFETCH(QByteArray, path);
    server->setDelayedReply(path, 3000, 200, R"({"code":1,"result":2})");
    YaloHttpThread client;
    pointAtServer(client);
    client.setRequestTimeout(300);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);
    QSignalSpy down(&client, &YaloHttpThread::serviceConnectError);
    int done = 0;
    connect(&client, &YaloHttpThread::exportAiDataReply, this, [&done](bool success) { done += success ? 1 : 100; });
    connect(&client, &YaloHttpThread::modelUpdateReply, this, [&done](int result) { done += result == 2 ? 1 : 100; });
    call(client);
    QTRY_VERIFY_WITH_TIMEOUT(done > 0 || !failed.isEmpty(), 20000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(done, 1);
    QCOMPARE(down.count(), 0);
}

void TstYaloHttpThread::modelUpgradeAnswerIsMarked()
{
    server->setReply("/yalo/sys/upgradeinfo", 200, R"({"code":1,"ver":"","url":"","mode":""})");
    YaloHttpThread client;
    pointAtServer(client);
    QList<bool> forModel;
    connect(&client, &YaloHttpThread::upgradeInfoReply, this,
            [&](QString &, QString &, QString &) { forModel << client.upgradeInfoReplyForModel(); });
    client.requestUpgradeInfo(true);
    QTRY_COMPARE_WITH_TIMEOUT(forModel, QList<bool>{true}, 10000);
    client.requestUpgradeInfo(false);
    QTRY_COMPARE_WITH_TIMEOUT(forModel, (QList<bool>{true, false}), 10000);
    QVERIFY(!client.upgradeInfoReplyForModel());
    QCOMPARE(decodedQuery(server->requests().first().query), QStringLiteral("model=1"));
}

void TstYaloHttpThread::learnPairWaitsForItsOwnRecognition()
{
    // The first recognition hangs; the second, without a pair, is answered.
    server->setSilent("/yalo/ai/recognition");
    server->setReply("/yalo/ai/gallery/learn", 200, R"({"code":1})");
    YaloHttpThread client;
    pointAtServer(client);
    client.setRequestTimeout(1500);
    QSignalSpy replies(&client, &YaloHttpThread::recReply);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);
    QSignalSpy received(server, &LoopbackHttpServer::requestReceived);
    client.requestRecognition(5, 0, QStringLiteral("1001"), QStringLiteral("苹果"));
    QVERIFY(received.wait(5000));
    server->setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["1002"]})");
    client.requestRecognition(5, 0);
    QVERIFY(replies.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QCOMPARE(server->requestCount("/yalo/ai/gallery/learn"), 0);

    // A pair goes out once, with the reply of its own recognition.
    client.requestRecognition(5, 0, QStringLiteral("1003"), QStringLiteral("梨"));
    client.requestRecognition(5, 0);
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 3, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/ai/gallery/learn"), 1, 5000);
    LoopbackHttpRequest learn;
    for (const LoopbackHttpRequest &request : server->requests()) {
        if (request.path == "/yalo/ai/gallery/learn")
            learn = request;
    }
    QCOMPARE(decodedQuery(learn.query), QStringLiteral("sku_id=1003&productname=梨"));
}

void TstYaloHttpThread::learnByRecognitionAnswersTheLearn_data()
{
    QTest::addColumn<QByteArray>("recognitionReply");   // empty: no answer
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("learns");
    QTest::addColumn<QList<qint64>>("samples");
    QTest::newRow("learned") << QByteArray(R"({"code":1,"sku_ids":["1002"]})") << int(ServiceAnswer::Done) << 1
                             << QList<qint64>{7};
    // Nothing seen, nothing to learn from: no learn goes out.
    QTest::newRow("recognition refused") << QByteArray(R"({"code":3006,"msg":"nothing seen"})")
                                         << int(ServiceAnswer::Refused) << 0 << QList<qint64>{};
    QTest::newRow("recognition unanswered") << QByteArray() << int(ServiceAnswer::Refused) << 0
                                            << QList<qint64>{};
}

void TstYaloHttpThread::learnByRecognitionAnswersTheLearn()
{
    QFETCH(QByteArray, recognitionReply);
    QFETCH(int, state);
    QFETCH(int, learns);
    QFETCH(QList<qint64>, samples);
    if (recognitionReply.isEmpty())
        server->setSilent("/yalo/ai/recognition");
    else
        server->setReply("/yalo/ai/recognition", 200, recognitionReply);
    server->setReply("/yalo/ai/gallery/learn", 200, R"({"code":1,"sample_ids":[7]})");
    YaloHttpThread client;
    pointAtServer(client);
    client.setRequestTimeout(1500);
    bool answered = false;
    ServiceAnswer learned;
    client.whenAnswered(client.requestLearnByRecognition(0, QStringLiteral("1003"), QStringLiteral("梨")), this,
                        [&](const ServiceAnswer &answer) {
                            answered = true;
                            learned = answer;
                        });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QCOMPARE(int(learned.state), state);
    if (recognitionReply.isEmpty())
        QCOMPARE(YaloHttpThread::failureText(learned), QStringLiteral("识别服务未响应"));
    QCOMPARE(YaloHttpThread::learnedSamples(learned), samples);
    QTest::qWait(200);
    QCOMPARE(server->requestCount("/yalo/ai/gallery/learn"), learns);
}

void TstYaloHttpThread::cropAskWaitsForCropSet()
{
    // The crop setting hangs until the client gives it up; the question sent
    // right after it must not overtake it on another connection.
    server->setSilent("/yalo/cam/setcroparea");
    server->setReply("/yalo/cam/croparea", 200, R"({"code":1,"x":1,"y":2,"w":10,"h":12})");
    YaloHttpThread client;
    pointAtServer(client);
    client.setRequestTimeout(1000);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);
    QSignalSpy area(&client, &YaloHttpThread::areaReply);
    int failuresAtAnswer = -1;
    connect(&client, &YaloHttpThread::areaReply, this, [&] { failuresAtAnswer = failed.count(); });
    client.requestSetCropArea(1, 2, 10, 12);
    client.requestCropArea();
    QVERIFY(area.wait(10000));
    QCOMPARE(failuresAtAnswer, 1);
    QCOMPARE(server->requestCount("/yalo/cam/croparea"), 1);
    QCOMPARE(area.first().mid(0, 4), (QVariantList{1, 2, 10, 12}));

    // With nothing in flight the question goes at once.
    client.requestCropArea();
    QVERIFY(area.wait(10000));
    QCOMPARE(failed.count(), 1);
}

void TstYaloHttpThread::syncReplyNamesItsOwnDevice()
{
    YaloHttpThread client;
    pointAtServer(client);
    QSignalSpy failed(&client, &YaloHttpThread::serviceConnectError);
    QSignalSpy synced(&client, &YaloHttpThread::syncDataReply);
    client.requestSyncAll(QStringLiteral("10.0.0.1"));   // 404: fails
    QVERIFY(failed.wait(5000));
    server->setReply("/yalo/ai/gallery/syncall", 200, R"({"code":1})");
    client.requestSyncAll(QStringLiteral("10.0.0.2"));
    QVERIFY(synced.wait(5000));
    // The failed request's device is not handed the other device's reply.
    QCOMPARE(synced.size(), 1);
    QCOMPARE(synced.first().first().toString(), QStringLiteral("10.0.0.2"));
}

void TstYaloHttpThread::answerTellsWhatHappened_data()
{
    QTest::addColumn<int>("status");       // 0: the server does not answer; -1: no server
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("told");     // failureText
    QTest::newRow("done") << 200 << QByteArray(R"({"code":1,"msg":"success","result":3})") << int(ServiceAnswer::Done)
                          << "success" << "";
    QTest::newRow("refused with a reason")
        << 200 << QByteArray(R"({"code":0,"msg":"batch learning not available"})") << int(ServiceAnswer::Refused)
        << "batch learning not available" << "batch learning not available";
    QTest::newRow("refused without a reason") << 200 << QByteArray(R"({"code":0})") << int(ServiceAnswer::Refused)
                                              << "" << "识别服务拒绝了请求";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(ServiceAnswer::Refused) << ""
                              << "识别服务拒绝了请求";
    QTest::newRow("error status") << 500 << QByteArray(R"({"code":0,"msg":"disk full"})")
                                  << int(ServiceAnswer::Refused) << "disk full" << "disk full";
    QTest::newRow("silent") << 0 << QByteArray() << int(ServiceAnswer::TimedOut) << "" << "识别服务未响应";
    QTest::newRow("not running") << -1 << QByteArray() << int(ServiceAnswer::Unreachable) << ""
                                 << "识别服务未连接";
}

// Each request's own answer reaches the one who asked: done only for code 1,
// a refusal with the service's reason, and no answer told as such.
void TstYaloHttpThread::answerTellsWhatHappened()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, told);
    YaloHttpThread client;
    pointAtServer(client);
    client.setRequestTimeout(300);
    if (status > 0)
        server->setReply("/yalo/ai/gallery/deletesku", status, body);
    else if (status == 0)
        server->setSilent("/yalo/ai/gallery/deletesku");
    else
        client.setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    // Another request in flight is not taken for this one's answer.
    server->setReply("/yalo/ai/gallery/clear", 200, R"({"code":1,"msg":"success"})");
    QObject waiter;
    QList<ServiceAnswer> answers;
    QList<ServiceAnswer> others;
    const quint64 asked = client.requestDeleteSku(QStringLiteral("A1"), 1);
    const quint64 other = client.requestClearGallery();
    QVERIFY(asked != 0 && other != 0 && asked != other);
    client.whenAnswered(asked, &waiter, [&](const ServiceAnswer &a) { answers << a; });
    client.whenAnswered(other, &waiter, [&](const ServiceAnswer &a) { others << a; });
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(others.size(), 1, 10000);
    QCOMPARE(int(answers.first().state), state);
    QCOMPARE(answers.first().message, message);
    QCOMPARE(YaloHttpThread::failureText(answers.first()), told);
    if (status < 0)
        QCOMPARE(int(others.first().state), int(ServiceAnswer::Unreachable));
    else
        QVERIFY(others.first().done());
    if (state == ServiceAnswer::Done)
        QCOMPARE(answers.first().reply.value(QStringLiteral("result")).toInt(), 3);
}

// A waiter that is gone is not called; a request that was never sent is
// answered as unreachable, after the caller has returned.
void TstYaloHttpThread::answerNeedsItsWaiter()
{
    YaloHttpThread client;
    pointAtServer(client);
    server->setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1})");
    int called = 0;
    auto *gone = new QObject;
    client.whenAnswered(client.requestDeleteSku(QStringLiteral("A1"), 0), gone, [&](const ServiceAnswer &) { ++called; });
    delete gone;
    QObject waiter;
    bool answered = false;
    client.whenAnswered(client.requestDeleteSku(QStringLiteral("A1"), 0), &waiter,
                        [&](const ServiceAnswer &a) { answered = a.done(); });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QCOMPARE(called, 0);

    ServiceAnswer never;
    never.state = ServiceAnswer::Done;
    client.whenAnswered(0, &waiter, [&](const ServiceAnswer &a) { never = a; });
    QCOMPARE(int(never.state), int(ServiceAnswer::Done));
    QTRY_COMPARE(int(never.state), int(ServiceAnswer::Unreachable));
}

void TstYaloHttpThread::scaleProtocolLists_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("AUTO prefix: codes") << QByteArray(R"({"code":1,"protocol":["AUTOMATIC","DJ"]})")
                                        << QStringList{"AUTOMATIC", "DJ"} << QStringList{"old"};
    QTest::newRow("lower-case auto: names") << QByteArray(R"({"code":1,"protocol":["auto","顶尖"]})")
                                            << QStringList{"AUTO"} << QStringList{"auto", "顶尖"};
    QTest::newRow("code 0 keeps both") << QByteArray(R"({"code":0,"protocol":["AUTO2"]})") << QStringList{"AUTO"}
                                       << QStringList{"old"};
}

void TstYaloHttpThread::scaleProtocolLists()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, names);
    YaloHttpThread client;
    pointAtServer(client);
    QSignalSpy type(&client, &YaloHttpThread::scaleTransType);
    server->setReply("/yalo/scale/getprotocol", 200, R"({"code":1,"protocol":["AUTO"]})");
    client.requestScaleProtocols(QString());
    QVERIFY(type.wait(5000));
    server->setReply("/yalo/scale/getprotocol", 200, R"({"code":1,"protocol":["old"]})");
    client.requestScaleProtocols(QString());
    QVERIFY(type.wait(5000));

    server->setReply("/yalo/scale/getprotocol", 200, reply);
    client.requestScaleProtocols(QStringLiteral("en"));
    QVERIFY(type.wait(5000));
    QCOMPARE(client.scaleProtocolCodes(), codes);
    QCOMPARE(client.scaleProtocolNames(), names);
}

void TstYaloHttpThread::cameraListSelectedOnce()
{
    server->setReply("/yalo/cam/list", 200,
                     R"({"code":1,"selected":{"id":2,"name":"B","symboliclink":"/dev/video2"},)"
                     R"("cameralist":[{"id":1,"name":"A"},{"id":2,"name":"B"},{"name":"no id"}]})");
    YaloHttpThread client;
    pointAtServer(client);
    QSignalSpy cameras(&client, &YaloHttpThread::cameraReply);
    client.requestCameraList();
    QVERIFY(cameras.wait(5000));
    const auto list = cameras.first().first().value<QList<CameraInfo>>();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).id, 2);
    QCOMPARE(list.at(0).symbolicLink, QStringLiteral("/dev/video2"));
    QCOMPARE(list.at(1).id, 1);
    QCOMPARE(list.at(2).id, 0);
    QCOMPARE(list.at(2).name, QStringLiteral("no id"));
}

// ---- scale transfer -------------------------------------------------------------

void TstYaloHttpThread::openTransfer(YaloHttpThread &client, QWebSocketServer &sockets, QWebSocket *&peer)
{
    // The catalogue stores what a transfer brings, wired as the hub wires it.
    attachCatalogueToService(&client);
    QVERIFY(sockets.listen(QHostAddress::LocalHost, 0));
    client.setWebSocketPort(sockets.serverPort());
    server->setReply("/yalo/scale/open", 200, R"({"code":1})");
    server->setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{}})");
    QSignalSpy opened(&client, &YaloHttpThread::scaleTransOpen);
    QSignalSpy connected(&sockets, &QWebSocketServer::newConnection);
    client.requestScaleOpen(QStringLiteral("kg"));
    QVERIFY(opened.wait(5000));
    QCOMPARE(opened.first().first().toBool(), true);
    QVERIFY(connected.count() > 0 || connected.wait(5000));
    peer = sockets.nextPendingConnection();
    QVERIFY(peer);
}

void TstYaloHttpThread::scaleTransferEndsAtTotal()
{
    TempStore store;
    YaloHttpThread client;
    pointAtServer(client);
    QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    QWebSocket *peer = nullptr;
    openTransfer(client, sockets, peer);
    QVERIFY(peer);

    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    QSignalSpy fresh(&client, &YaloHttpThread::syncPrelearnProductList);
    QElapsedTimer elapsed;
    elapsed.start();
    peer->sendTextMessage(scaleMessage("scale", 3, product("2001", "O'Neil apples")));
    peer->sendTextMessage(scaleMessage("scale", 3, product("2002", "梨")));
    peer->sendTextMessage(scaleMessage("scale", 3, product("2003", "桃")));
    QVERIFY(count.wait(4000));
    QCOMPARE(count.first().first().toInt(), 3);
    QCOMPARE(fresh.first().at(0).toStringList(), (QStringList{"2001", "2002", "2003"}));
    const SqlRows rows = store->selectSqlValue(QStringLiteral("bh,mc,lsj,bzq"), QStringLiteral("bh = ?"),
                                               QStringLiteral("pr"), {QStringLiteral("2001")});
    QCOMPARE(rows.value(0).value(1).toString(), QStringLiteral("O'Neil apples"));
    QCOMPARE(rows.value(0).value(3).toInt(), 7);
    // The products without a picture are looked up by name.
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/sys/thmbymultiname"), 1, 5000);

    // A fourth record announcing 3 starts a new transfer, which waits for the idle end.
    peer->sendTextMessage(scaleMessage("scale", 3, product("2001", "O'Neil apples")));
    QVERIFY(!count.wait(500));
}

void TstYaloHttpThread::scaleTransferEndsWhenIdle()
{
    TempStore store;
    YaloHttpThread client;
    pointAtServer(client);
    QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    QWebSocket *peer = nullptr;
    openTransfer(client, sockets, peer);
    QVERIFY(peer);

    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    peer->sendTextMessage(scaleMessage("scale", 3, product("3001", "葡萄")));
    peer->sendTextMessage(scaleMessage("scale", 3, product("3002", "橙")));
    QVERIFY(count.wait(9000));
    QCOMPARE(count.first().first().toInt(), 2);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh like '300%'")), 2);
}

void TstYaloHttpThread::scaleTransferIgnoresAndRefuses()
{
    TempStore store;
    YaloHttpThread client;
    pointAtServer(client);
    QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    QWebSocket *peer = nullptr;
    openTransfer(client, sockets, peer);
    QVERIFY(peer);

    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    QJsonObject numericCode = product(QString(), "number code");
    numericCode.insert(QStringLiteral("id"), 4001);
    peer->sendTextMessage(scaleMessage("Scale", 2, product("4000", "wrong type")));
    peer->sendTextMessage(QStringLiteral("not json"));
    peer->sendTextMessage(scaleMessage("scale", 2, numericCode));
    peer->sendTextMessage(scaleMessage("scale", 2, product("4002", "kept")));
    QVERIFY(count.wait(4000));
    // Two records of this transfer; the one without a code is not stored.
    QCOMPARE(count.first().first().toInt(), 1);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh like '400%'")), 1);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ''")), 0);
}

// Two products of one name, one with a picture: the service's picture for
// the name goes only to the one without.
void TstYaloHttpThread::scaleTransferPicturesOnlyWhereMissing()
{
    TempStore store;
    store->insertSqlValues(QStringLiteral("bh,mc,tp,lsj"), QList<QVariantList>{{"5001", "苹果", "CustomPic/5001.jpg", "1"}},
                           QStringLiteral("pr"));
    YaloHttpThread client;
    pointAtServer(client);
    QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    QWebSocket *peer = nullptr;
    openTransfer(client, sockets, peer);
    QVERIFY(peer);
    server->setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{"苹果":["YALOIcon/apple.jpg"]}})");

    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    peer->sendTextMessage(scaleMessage("scale", 2, product("5001", "苹果")));
    peer->sendTextMessage(scaleMessage("scale", 2, product("5002", "苹果")));
    QVERIFY(count.wait(4000));
    QTRY_COMPARE_WITH_TIMEOUT(storedPicture(store, "5002"), QStringLiteral("YALO_Service_gRPC/YALOIcon/apple.jpg"), 5000);
    QCOMPARE(storedPicture(store, "5001"), QStringLiteral("CustomPic/5001.jpg"));
    QStringList asked;
    for (const LoopbackHttpRequest &request : server->requests()) {
        if (request.path == "/yalo/sys/thmbymultiname")
            asked << QJsonDocument::fromJson(request.body).object().value("name").toArray().first().toString();
    }
    QCOMPARE(asked, QStringList{QStringLiteral("苹果")});   // only the product without a picture
    // The pool thread that wrote keeps a connection to this test's store:
    // it ends with the store, so the next test's replies open their own.
    QThreadPool::globalInstance()->waitForDone();
}

// A transfer the product table refuses (a full disk, a locked file) is
// told as not stored: no count, no transfer time, no pre-learning.
void TstYaloHttpThread::scaleTransferNotStored()
{
    TempStore store;
    store->insertSqlValues(QStringLiteral("bh,mc,lsj"), QList<QVariantList>{{"6001", "旧梨", "3"}},
                           QStringLiteral("pr"));
    QVERIFY(store->execSqlValues({{QStringLiteral("create trigger refuse before insert on pr begin "
                                                  "select raise(abort, 'disk full'); end"), {}}}));
    YaloHttpThread client;
    pointAtServer(client);
    QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    QWebSocket *peer = nullptr;
    openTransfer(client, sockets, peer);
    QVERIFY(peer);

    QSignalSpy failed(&client, &YaloHttpThread::scaleTransferNotStored);
    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    QSignalSpy fresh(&client, &YaloHttpThread::syncPrelearnProductList);
    peer->sendTextMessage(scaleMessage("scale", 2, product("6001", "梨")));
    peer->sendTextMessage(scaleMessage("scale", 2, product("6002", "桃")));
    QVERIFY(failed.wait(4000));
    QCOMPARE(failed.first().first().toInt(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(count.count(), 0);
    QCOMPARE(fresh.count(), 0);
    // All or nothing: the product already there keeps its name.
    QCOMPARE(store->selectSqlValue(QStringLiteral("mc"), QStringLiteral("bh = '6001'"), QStringLiteral("pr"))
                 .value(0).value(0).toString(),
             QStringLiteral("旧梨"));
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 1);
}

void TstYaloHttpThread::scaleTransferUnpricedLeftOut_data()
{
    QTest::addColumn<QJsonValue>("price");
    QTest::newRow("nan") << QJsonValue(QStringLiteral("nan"));
    QTest::newRow("inf") << QJsonValue(QStringLiteral("inf"));
    QTest::newRow("-inf") << QJsonValue(QStringLiteral("-inf"));
    QTest::newRow("not a number") << QJsonValue(QStringLiteral("12元"));
    QTest::newRow("empty") << QJsonValue(QString());
    QTest::newRow("a JSON number, not a text") << QJsonValue(12.5);
}

// A transferred product whose price is no number would sell at 0.00: it is
// neither stored nor counted, nor offered for pre-learning as new.
void TstYaloHttpThread::scaleTransferUnpricedLeftOut()
{
    QFETCH(QJsonValue, price);
    TempStore store;
    YaloHttpThread client;
    pointAtServer(client);
    QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    QWebSocket *peer = nullptr;
    openTransfer(client, sockets, peer);
    QVERIFY(peer);

    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    QSignalSpy fresh(&client, &YaloHttpThread::syncPrelearnProductList);
    QJsonObject unpriced = product(QStringLiteral("7002"), QStringLiteral("无价"));
    unpriced.insert(QStringLiteral("unitprice"), price);
    peer->sendTextMessage(scaleMessage("scale", 2, product(QStringLiteral("7001"), QStringLiteral("有价"))));
    peer->sendTextMessage(scaleMessage("scale", 2, unpriced));
    QVERIFY(count.wait(4000));
    QCOMPARE(count.first().first().toInt(), 1);
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(fresh.first().at(0).toStringList(), QStringList{QStringLiteral("7001")});
    QCOMPARE(fresh.first().at(1).toStringList(), QStringList{QStringLiteral("有价")});
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = '7001'")), 1);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = '7002'")), 0);
    // The picture lookup's pool thread ends with this test's store.
    QThreadPool::globalInstance()->waitForDone();
}

// ---- product pictures and the cloud ----------------------------------------------

void TstYaloHttpThread::pictureReplyStoresPaths()
{
    TempStore store;
    store->insertSqlValues(QStringLiteral("bh,mc,tp,lsj"),
                           QList<QVariantList>{{"1", "O'Neil apples", "", "1"}, {"2", "Pear", "img/old.png", "1"},
                                               {"3", "Fig", "", "1"}, {"4", "Kiwi", "", "1"}, {"5", "Lime", "", "1"}},
                           QStringLiteral("pr"));
    // An entry that names no file (empty, blank, not a text) stores no
    // picture: the product keeps having none, never the service's folder.
    server->setReply("/yalo/sys/thmbymultiname", 200,
                     R"({"code":1,"data":{"O'Neil apples":["YALOIcon/apple.jpg","YALOIcon/b.jpg"],"Pear":[],)"
                     R"("Fig":[""],"Kiwi":["  "],"Lime":[7]}})");
    YaloHttpThread client;
    pointAtServer(client);
    client.requestThumbnailsByNames({"O'Neil apples", "Pear", "Fig", "Kiwi", "Lime"}, QStringLiteral("zh"));
    QTRY_COMPARE_WITH_TIMEOUT(storedPicture(store, "1"), QStringLiteral("YALO_Service_gRPC/YALOIcon/apple.jpg"), 5000);
    QCOMPARE(storedPicture(store, "2"), QStringLiteral("img/old.png"));
    // The reply is handled in one go: once product 1 has its picture, every
    // entry has been read.
    QCOMPARE(storedPicture(store, "3"), QString());
    QCOMPARE(storedPicture(store, "4"), QString());
    QCOMPARE(storedPicture(store, "5"), QString());
}

void TstYaloHttpThread::pictureUploadSendsBaseName()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("CustomPic"));
    const QString path = dir.filePath(QStringLiteral("CustomPic/1001.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpeg bytes");
    file.close();

    YaloHttpThread client;
    pointAtServer(client);
    client.setCloudAddress(server->url("/").toString());
    QSignalSpy failed(&client, &YaloHttpThread::serviceConnectError);
    QSignalSpy received(server, &LoopbackHttpServer::requestReceived);
    client.uploadPicture(path);
    QVERIFY(received.wait(5000));
    const LoopbackHttpRequest request = server->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/peloapi/index.php/core/filec/up_aipic/1"));
    QVERIFY(request.body.contains("name=\"file\"; filename=\"1001.jpg\""));
    QVERIFY(!request.body.contains(dir.path().toUtf8()));
    QVERIFY(request.body.contains("jpeg bytes"));
    // The loopback server answers 404: a failed upload is reported like any request.
    QVERIFY(failed.wait(5000));
}

void TstYaloHttpThread::pictureUploadNeedsCloudAddress()
{
    TempStore store;   // no cloud address in the settings
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    server->setReply("/yalo/sys/details", 200, R"({"code":1})");

    YaloHttpThread client;
    pointAtServer(client);
    QSignalSpy init(&client, &YaloHttpThread::initReply);
    client.uploadPicture(path);
    client.requestDetails();
    QVERIFY(init.wait(5000));
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(server->requests().first().path, QByteArray("/yalo/sys/details"));
}

void TstYaloHttpThread::logsHoldNoBodiesOrKeys()
{
    server->setReply("/yalo/sys/details", 200,
                     R"({"code":1,"deviceinfo":{"storename":"Green","storecontact":"Li Lei","storemobile":"13812345678"}})");
    YaloHttpThread client;
    pointAtServer(client);
    client.setCloudAddress(server->url("/").toString());
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);

    QSignalSpy store(&client, &YaloHttpThread::storeInfoReply);
    client.requestDeviceDetails();
    const bool stored = store.wait(5000);
    // The cloud answers 404: the failure is logged without the address, which holds the key.
    QSignalSpy received(server, &LoopbackHttpServer::requestReceived);
    client.requestCloudToken();
    const bool asked = received.wait(5000);
    QTRY_VERIFY_WITH_TIMEOUT(g_logged.join('\n').contains("HTTP request failed"), 5000);
    qInstallMessageHandler(previous);

    QVERIFY(stored);
    QVERIFY(asked);
    QVERIFY(server->requests().last().path.startsWith("/peloapi/index.php/api/token/get/"));
    const QString logged = g_logged.join('\n');
    QVERIFY2(!logged.contains("13812345678") && !logged.contains("Li Lei"), qPrintable(logged));
    QVERIFY2(!logged.contains("token/get"), qPrintable(logged));
    QVERIFY2(logged.contains("bytes"), qPrintable(logged));
}

QTEST_MAIN(TstYaloHttpThread)
#include "tst_yalohttpthread.moc"
