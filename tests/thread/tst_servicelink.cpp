// The service client against the stand-in service (YALOService with its core)
// on loopback: replies of the real routes, the camera walk, captures, the
// learn pair, and a scale transfer from a POS download to table `pr`.

#include <QtTest>
#include <QImage>
#include <QPainter>
#include <QTcpSocket>
#include <QWebSocket>

#include "catalogueservice.h"
#include "galleryprobe.h"
#include "scalefixtures.h"
#include "servicefixture.h"
#include "sqlite.h"
#include "tempstore.h"
#include "yalohttpthread.h"

namespace {

// A small picture: its JPEG is far below 8000 bytes.
void writePicture(const QString &path, const QColor &colour, int size = 32)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

} // namespace

class TstServiceLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void repliesOfTheCore();
    void cameraWalkFindsTheOnlyWorkingCamera();
    void cameraWalkOverThreeBusyCameras();
    void learnPairSentOnceWithItsRecognition();
    void deleteForgetsOnlyTheSamplesALearnMade();
    void scaleDownloadLandsInProducts();
    void scaleDownloadKeepsWhatTheShopAdded();

private:
    void pointAt(YaloHttpThread &client, ServiceFixture &fixture);
    // Opens the scale transfer and sends the frames as a POS does; false on a failed step.
    bool downloadFromPos(YaloHttpThread &client, const QList<QByteArray> &frames, int &received);
    ServiceFixture *shared = nullptr;   // three cameras; only the last one has a picture
};

void TstServiceLink::initTestCase()
{
    // The client's reply signals pass references; the spies copy the values.
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<QStringList>("QStringList&");
    qRegisterMetaType<QList<QString>>("QList<QString>&");
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    shared = new ServiceFixture(3);
    writePicture(QDir(shared->cameraFolder(2)).filePath(QStringLiteral("a.png")), Qt::red);
    QCOMPARE(shared->prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(shared->start());
}

void TstServiceLink::cleanupTestCase()
{
    // An ordered stop also ends the scale transfer's thread.
    if (shared) {
        QVERIFY(shared->process().stop());
        QCOMPARE(shared->process().process().exitCode(), 0);
    }
    delete shared;
}

void TstServiceLink::pointAt(YaloHttpThread &client, ServiceFixture &fixture)
{
    client.setServiceAddress(QStringLiteral("127.0.0.1"), fixture.port());
    client.setWebSocketPort(fixture.webSocketPort());
    client.setRequestTimeout(10000);
}

void TstServiceLink::repliesOfTheCore()
{
    YaloHttpThread client;
    pointAt(client, *shared);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);

    QSignalSpy init(&client, &YaloHttpThread::initReply);
    client.requestDetails();
    QVERIFY(init.wait(5000));
    QCOMPARE(init.first().first().toInt(), 1);

    QSignalSpy cameras(&client, &YaloHttpThread::cameraReply);
    client.requestCameraList();
    QVERIFY(cameras.wait(5000));
    const auto list = cameras.first().first().value<QList<CameraInfo>>();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(1).name, QStringLiteral("cam1"));

    client.requestSetCropArea(1, 2, 10, 12);
    QSignalSpy area(&client, &YaloHttpThread::areaReply);
    client.requestCropArea();
    QVERIFY(area.wait(5000));
    QCOMPARE(area.first().mid(0, 4), (QVariantList{1, 2, 10, 12}));

    QSignalSpy preLearn(&client, &YaloHttpThread::preLearnReply);
    client.requestPreLearn({"1\"", "2"}, {"a\\b \"c\"", "梨\n"}, 1);
    QVERIFY(preLearn.wait(5000));
    // The core read the body as JSON, and says honestly that it cannot pre-learn.
    QCOMPARE(preLearn.first().first().toInt(), 0);
    QCOMPARE(preLearn.first().at(1).toString(), QStringLiteral("pre-learning not available"));

    QSignalSpy type(&client, &YaloHttpThread::scaleTransType);
    client.requestScaleProtocols(QString());
    client.requestScaleProtocols(QStringLiteral("en"));
    QTRY_COMPARE_WITH_TIMEOUT(type.count(), 2, 5000);
    QVERIFY(client.scaleProtocolCodes().value(0).startsWith(QLatin1String("AUTO")));
    QCOMPARE(client.scaleProtocolNames().size(), client.scaleProtocolCodes().size());

    QSignalSpy adapt(&client, &YaloHttpThread::scaleTransAdapt);
    client.requestScaleAdapt(1, QStringLiteral("en"));
    QVERIFY(adapt.wait(5000));
    QCOMPARE(adapt.first().first().value<QList<QString>>().size(), 1);

    QSignalSpy check(&client, &YaloHttpThread::checkNewModelUpdateReply);
    client.requestModelInfo();
    QVERIFY(check.wait(5000));
    QCOMPARE(check.first().first().toInt(), 0);

    QSignalSpy upload(&client, &YaloHttpThread::uploadAiDataReply);
    client.requestUploadGallery();
    QVERIFY(upload.wait(5000));
    QCOMPARE(upload.first().first().toBool(), false);

    // The export goes into a folder under a name the service chooses.
    QTemporaryDir packs;
    QSignalSpy exported(&client, &YaloHttpThread::exportAiDataReply);
    client.requestExportGallery(packs.path());
    QVERIFY(exported.wait(5000));
    QCOMPARE(exported.first().first().toBool(), true);
    const QStringList written = QDir(packs.path()).entryList(QDir::Files);
    QCOMPARE(written.size(), 1);
    QSignalSpy restored(&client, &YaloHttpThread::restoreAiDataReply);
    client.requestRestoreGallery(QDir(packs.path()).filePath(written.first()));
    QVERIFY(restored.wait(5000));
    QCOMPARE(restored.first().first().toBool(), true);
    client.requestRestoreGallery(QDir(shared->workingDirectory()).filePath(QStringLiteral("missing.pack")));
    QVERIFY(restored.wait(5000));
    QCOMPARE(restored.at(1).first().toBool(), false);

    client.requestVersion();
    QTRY_VERIFY_WITH_TIMEOUT(!client.sdkVersion().isEmpty(), 5000);
    QCOMPARE(failed.count(), 0);
}

void TstServiceLink::cameraWalkFindsTheOnlyWorkingCamera()
{
    YaloHttpThread client;
    pointAt(client, *shared);
    QSignalSpy frames(&client, &YaloHttpThread::streamReply);
    QSignalSpy busy(&client, &YaloHttpThread::cameraIsBusy);
    client.requestCapture();   // camera closed: the walk opens the third camera
    QTRY_VERIFY_WITH_TIMEOUT(client.isCameraOpened(), 5000);
    client.requestCapture();
    QVERIFY(frames.wait(5000));
    const QPixmap frame = frames.first().first().value<QPixmap>();
    QCOMPARE(frame.size(), QSize(32, 32));
    // The core pads the small JPEG to 8000 bytes, so the camera stays open.
    QVERIFY(client.isCameraOpened());
    QCOMPARE(busy.count(), 0);
}

void TstServiceLink::cameraWalkOverThreeBusyCameras()
{
    ServiceFixture fixture(3);   // three empty folders: no camera opens
    QVERIFY(fixture.start());
    YaloHttpThread client;
    pointAt(client, fixture);
    QSignalSpy busy(&client, &YaloHttpThread::cameraIsBusy);
    QSignalSpy cameras(&client, &YaloHttpThread::cameraReply);
    client.requestCapture();
    QVERIFY(busy.wait(5000));
    QVERIFY(cameras.count() > 0 || cameras.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.requestCount(QStringLiteral("GET /yalo/cam/open")), 3, 5000);
    QVERIFY(!busy.wait(300));
    QCOMPARE(busy.count(), 1);
    QVERIFY(!client.isCameraOpened());
}

void TstServiceLink::learnPairSentOnceWithItsRecognition()
{
    YaloHttpThread client;
    pointAt(client, *shared);
    QSignalSpy replies(&client, &YaloHttpThread::recReply);
    const int learnedBefore = shared->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn"));
    client.requestRecognition(5, 0, QStringLiteral("5001"), QStringLiteral("西瓜 \"大\""));
    client.requestRecognition(5, 0);
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(shared->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), learnedBefore + 1,
                              5000);

    // The sample is there: the next recognition names the code.
    client.requestRecognition(5, 0);
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 3, 15000);
    const QJsonObject reply = QJsonDocument::fromJson(replies.last().first().toString().toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("code")).toInt(), 1);
    QCOMPARE(reply.value(QStringLiteral("sku_ids")).toArray().first().toString(), QStringLiteral("5001"));
    // The picture is written after the reply.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(shared->workingDirectory())
                                                   .filePath(QStringLiteral("YALOTemp/")
                                                             + reply.value(QStringLiteral("filename")).toString())),
                             5000);

    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);
    // The recognition goes out once the delete was answered: two requests in
    // flight may be served in either order.
    bool deleted = false;
    client.whenAnswered(client.requestDeleteSku(QStringLiteral("5001"), 0), &client,
                        [&deleted](const ServiceAnswer &) { deleted = true; });
    QTRY_VERIFY_WITH_TIMEOUT(deleted, 15000);
    client.requestRecognition(5, 0);
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 4, 15000);
    const QJsonObject after = QJsonDocument::fromJson(replies.last().first().toString().toUtf8()).object();
    QVERIFY(!after.value(QStringLiteral("sku_ids")).toArray().contains(QStringLiteral("5001")));
    QCOMPARE(failed.count(), 0);
}

void TstServiceLink::deleteForgetsOnlyTheSamplesALearnMade()
{
    YaloHttpThread client;
    pointAt(client, *shared);
    const auto answerOf = [&client](quint64 request) {
        ServiceAnswer result;
        bool answered = false;
        client.whenAnswered(request, &client, [&](const ServiceAnswer &answer) {
            result = answer;
            answered = true;
        });
        QTest::qWaitFor([&answered] { return answered; }, 20000);
        return result;
    };
    const QString code = QStringLiteral("5002");
    // Two learns, each through its own recognition: each answers its sample.
    QList<qint64> made;
    for (int i = 0; i < 2; ++i) {
        const ServiceAnswer learned = answerOf(client.requestLearnByRecognition(0, code, QStringLiteral("瓜")));
        QVERIFY2(learned.done(), qPrintable(learned.message));
        QCOMPARE(YaloHttpThread::learnedSamples(learned).size(), 1);
        made << YaloHttpThread::learnedSamples(learned);
    }
    QCOMPARE(gallerySampleIds(shared->workingDirectory(), code), made);

    // The first learn's sample goes; the newer one stays.
    ServiceAnswer forgotten = answerOf(client.requestDeleteSamples(code, {made.first()}));
    QVERIFY(forgotten.done());
    QCOMPARE(forgotten.reply.value(QStringLiteral("result")).toInt(), 1);
    QCOMPARE(gallerySampleIds(shared->workingDirectory(), code), QList<qint64>{made.last()});
    // Another code's delete never takes it.
    forgotten = answerOf(client.requestDeleteSamples(QStringLiteral("5003"), {made.last()}));
    QVERIFY(forgotten.done());
    QCOMPARE(forgotten.reply.value(QStringLiteral("result")).toInt(), 0);
    QCOMPARE(gallerySampleIds(shared->workingDirectory(), code), QList<qint64>{made.last()});
    QVERIFY(answerOf(client.requestDeleteSku(code, 0)).done());
}

bool TstServiceLink::downloadFromPos(YaloHttpThread &client, const QList<QByteArray> &frames, int &received)
{
    received = -1;
    QSignalSpy opened(&client, &YaloHttpThread::scaleTransOpen);
    client.requestScaleOpen(QStringLiteral("kg"));
    if (!opened.wait(5000) || !opened.first().first().toBool())
        return false;
    // The link is up once the core has taken the WebSocket.
    QWebSocket *link = client.findChild<QWebSocket *>();
    if (!QTest::qWaitFor([link] { return link->state() == QAbstractSocket::ConnectedState; }, 5000))
        return false;
    QSignalSpy count(&client, &YaloHttpThread::syncProductsCount);
    QTcpSocket pos;
    pos.connectToHost(QHostAddress::LocalHost, shared->scaleTcpPort());
    if (!pos.waitForConnected(5000))
        return false;
    // Each record is answered before the next goes out, as a POS does.
    for (const QByteArray &frame : frames) {
        pos.write(frame);
        if (!pos.waitForReadyRead(5000))
            return false;
        pos.readAll();
    }
    pos.disconnectFromHost();   // the emulator reports the download when the POS leaves
    if (!count.wait(10000))
        return false;
    received = count.first().first().toInt();
    return true;
}

void TstServiceLink::scaleDownloadKeepsWhatTheShopAdded()
{
    TempStore store;
    YaloHttpThread client;
    attachCatalogueToService(&client);
    pointAt(client, *shared);
    const QString columns = QStringLiteral("bh,plu,mc,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh,bz,jzfs,cjrq,px,zt,paragraphId,groupId");
    // A product the shop has worked on: picture, category, remark, sort
    // order, barcode, unit, label text, listed state, paragraph, price group.
    // The emulator normalises the DaHua code 0006001 to 06001 and the PLU 0001 to 00001.
    const QVariantList before{"06001", "1", "旧名", "JM", "CustomPic/apple.png", "6901234567892", 2, "盒",
                              "特价", 3, 9.5, "C1", "进口", "计件", "2026-01-02 03:04:05", "3", "0", 2, 5};
    QVERIFY(store->insertSqlValue(columns, before, QStringLiteral("pr")) != 0);
    store.touch(QStringLiteral("img/CustomPic/apple.png"));
    // A picture the product editor saved under the code of a product that is new to `pr`.
    store.touch(QStringLiteral("img/CustomPic/06002.jpg"));

    int received = 0;
    QVERIFY(downloadFromPos(client,
                            {ScaleFixtures::dahuaStandard("0001", "0006001", "001250", '0', "007", "16011602"),
                             ScaleFixtures::dahuaStandard("0002", "0006002", "000300", '1', "010", "1603")},
                            received));
    QCOMPARE(received, 2);

    auto row = [&](const QString &code) {
        return store->selectSqlValue(columns, QStringLiteral("bh = ?"), QStringLiteral("pr"), {code}).value(0);
    };
    // What the record carries is taken; all else stays the shop's.
    QVariantList expected = before;
    expected[1] = QStringLiteral("00001");  // PLU
    expected[2] = QStringLiteral("啊阿");   // name
    expected[9] = 7;                        // shelf life
    expected[10] = 12.5;                    // unit price
    expected[13] = QStringLiteral("称重");  // pricing mode
    const QList<QVariant> kept = row(QStringLiteral("06001"));
    QCOMPARE(kept.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(kept.at(i).toString() == expected.at(i).toString(),
                 qPrintable(columns.split(',').at(i) + ": " + kept.at(i).toString()));

    // A new product is inserted whole, with the picture kept for its code.
    const QList<QVariant> fresh = row(QStringLiteral("06002"));
    QCOMPARE(fresh.value(2).toString(), QStringLiteral("埃"));
    QCOMPARE(fresh.value(4).toString(), QStringLiteral("CustomPic/06002.jpg"));
    QCOMPARE(fresh.value(5).toString(), QStringLiteral("00002"));   // barcode = PLU
    QCOMPARE(fresh.value(7).toString(), QStringLiteral("个"));
    QCOMPARE(fresh.value(16).toString(), QStringLiteral("1"));
    QVERIFY(fresh.value(18).isNull());
}

void TstServiceLink::scaleDownloadLandsInProducts()
{
    TempStore store;
    YaloHttpThread client;
    attachCatalogueToService(&client);   // the catalogue stores the download, as in the hub
    pointAt(client, *shared);
    QSignalSpy fresh(&client, &YaloHttpThread::syncPrelearnProductList);
    int received = 0;
    QVERIFY(downloadFromPos(client,
                            {ScaleFixtures::dahuaStandard("0001", "0006001", "001250"),
                             ScaleFixtures::dahuaStandard("0002", "0006002", "000990")},
                            received));
    QCOMPARE(received, 2);
    QCOMPARE(fresh.first().first().toStringList().size(), 2);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 2);
}

QTEST_MAIN(TstServiceLink)
#include "tst_servicelink.moc"
