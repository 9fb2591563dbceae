// The scale front end end to end: goods laid on the platform are recognised
// by the stand-in service, the candidates appear in the service's order, a
// tile pick prints one label through a private cupsd to a file-backed
// printer and teaches the service, and the undo key asks it to forget.

#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "barcodeoutput.h"
#include "camerapictures.h"
#include "candidatetile.h"
#include "catalogue.h"
#include "changeprice2.h"
#include "comportresolver.h"
#include "cupsfixture.h"
#include "fileprinter.h"
#include "fontsetup.h"
#include "labeltemplates.h"
#include "mytablewidget.h"
#include "ptyscale.h"
#include "scalewidget.h"
#include "screenshot.h"
#include "sendinput.h"
#include "serialthread.h"
#include "galleryprobe.h"
#include "servicefixture.h"
#include "stoppedprocess.h"
#include "sqlite.h"
#include "tempstore.h"
#include "yalohttpthread.h"
#include "yalolabelprinter.h"

namespace {

SerialData reading(const char *weight, bool stable)
{
    SerialData data;
    data.is_real = stable;
    data.weight = weight;
    data.status = 3;
    return data;
}

} // namespace

class TstScaleWidgetRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void placementRecognisesOnceInServiceOrder();
    void pickPrintsOneLabelAndLearns();
    void undoAsksTheServiceToForget();
    void pickLearnsTheRecognitionOfItsTouch();
    void labelCarriesThePriceStoredNow();
    void lightGoodsLearnTheirOwnRecognition_data();
    void lightGoodsLearnTheirOwnRecognition();

private:
    QJsonObject recognise(const QString &learnCode = QString(), const QString &learnName = QString());
    QStringList tileCodes() const;
    template <typename T> T *child(const char *name) const { return window->findChild<T *>(QLatin1String(name)); }

    std::unique_ptr<ServiceFixture> service;
    std::unique_ptr<YaloHttpThread> client;
    QTemporaryDir folder;
    CupsFixture cups;
    FilePrinter *device = nullptr;
    std::unique_ptr<YaloLabelPrinter> printer;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloSendInput> posLink;
    std::unique_ptr<SerialThread> reader;
    ScaleWidget *window = nullptr;
    QStringList shownCodes;
};

QJsonObject TstScaleWidgetRoad::recognise(const QString &learnCode, const QString &learnName)
{
    QSignalSpy replies(client.get(), &YaloHttpThread::recReply);
    client->requestRecognition(5, 0, learnCode, learnName);
    if (!replies.wait(20000))
        return {};
    return QJsonDocument::fromJson(replies.first().first().toString().toUtf8()).object();
}

QStringList TstScaleWidgetRoad::tileCodes() const
{
    QStringList codes;
    auto *table = child<MyTableWidget>("widget_product_table");
    for (int i = 0; i < table->count(); ++i)
        codes << qobject_cast<CandidateTile *>(table->widgetAt(i))->getData()->code;
    return codes;
}

void TstScaleWidgetRoad::initTestCase()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    FontSetup::install();
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<QStringList>("QStringList&");
    qRegisterMetaType<FLDATA>("FLDATA");
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    g_triggerMode = 0;
    analysisBarcodeFormat(QStringLiteral("FFWWWWWEEEEEC"));

    service = std::make_unique<ServiceFixture>(1);
    QCOMPARE(service->prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(service->start());
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setRequestTimeout(20000);

    // Three learned products: 2002 and 3003 look alike, 1001 does not.
    const QDir camera(service->cameraFolder(0));
    const QImage red = stripedGoods(QColor(200, 30, 30), QColor(250, 220, 40), 12, false);
    const QImage blue = stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true);
    const QImage redder = stripedGoods(QColor(210, 40, 30), QColor(250, 210, 50), 14, false);
    QVERIFY(red.save(camera.filePath(QStringLiteral("1.png"))));
    QCOMPARE(recognise(QStringLiteral("2002"), QStringLiteral("苹果")).value("code").toInt(), 1);
    QVERIFY(blue.save(camera.filePath(QStringLiteral("2.png"))));
    QCOMPARE(recognise(QStringLiteral("1001"), QStringLiteral("蓝莓")).value("code").toInt(), 1);
    QVERIFY(redder.save(camera.filePath(QStringLiteral("3.png"))));
    QCOMPARE(recognise(QStringLiteral("3003"), QStringLiteral("红枣")).value("code").toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), 3, 10000);
    // What lies on the platform now looks like the first picture.
    QVERIFY(red.save(camera.filePath(QStringLiteral("4.png"))));

    if (cups.start()) {
        device = new FilePrinter(folder.filePath(QStringLiteral("label")), this);
        QVERIFY(device->listen());
        QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
        printer = std::make_unique<YaloLabelPrinter>(QStringLiteral("label"), 0, 0, 0, 0);
    } else {
        qWarning() << "no private CUPS scheduler here:" << cups.errorString();
    }

    store = std::make_unique<TempStore>();
    StubHub *hub = store->hub();
    hub->mode = 1;
    hub->client = client.get();
    hub->printer = printer.get();
    SqLite *db = store->get();
    // The catalogue lists the products in another order than the service.
    const QString columns = QStringLiteral("bh,plu,mc,lsj,dw,zt,tp");
    QDir().mkpath(QStringLiteral("img"));
    for (const auto &[code, name, price, colour] :
         {std::make_tuple("1001", "蓝莓", 30.0, QColor(40, 70, 200)), std::make_tuple("2002", "苹果", 10.0, QColor(220, 40, 40)),
          std::make_tuple("3003", "红枣", 20.0, QColor(150, 20, 20))}) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colour);
        QVERIFY(picture.save(QStringLiteral("img/%1.png").arg(code)));
        QVERIFY(db->insertSqlValue(columns, {code, code, name, price, "kg", "1", QStringLiteral("%1.png").arg(code)},
                                   QStringLiteral("pr"))
                >= 0);
    }
    QVERIFY(db->setKeyValue("k = 'ai_set'", "rec_model", "2"));
    QVERIFY(db->setKeyValue("k = 'ai_set'", "rec_sleep", "0"));
    QVERIFY(db->updateSqlValue("k = 'filter_sku'", "v = ?", "db", {QStringLiteral("3003")}));

    // The label: one Code128 barcode of the pick's barcode text.
    const int label = db->insertSqlValue(
        QStringLiteral("rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY"),
        QVariantList{"r", "d", "label", 0, 40, 30, 0, "", 1, 0, 0, 0}, QStringLiteral("labelTemplete"));
    QVERIFY(label > 0);
    QVERIFY(db->insertSqlValue(QStringLiteral("label_id,field,font_size,type,value,width,height,w_wrap,h_wrap,x,y,"
                                              "rotate,scale,hri,barcode_height,enable,tmlx"),
                               QVariantList{label, "tm", 12, "tm", "barcode", 280, 80, 1, 1, 10, 40, 0, 1.0, 2, 80, 0,
                                            "Code128"},
                               QStringLiteral("labelTempleteItem"))
            >= 0);
    posLink = std::make_unique<YaloSendInput>();
    posLink->setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    posLink->setLabelPrinter(printer.get());
    posLink->setProductLoader([](const QString &where, const QVariantList &binds) {
        QList<GoodsLabelData> products;
        loadProducts(where, products, binds);
        return products;
    });
    posLink->setTemplateLoader(readLabelTemplates);
    posLink->setLabelTemplateType0(posLink->loadLabelTemplate(label));
    QVERIFY(posLink->hasLabelTemplateType0());
    hub->posLink = posLink.get();

    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM9"), 9600);
    hub->reader = reader.get();
    window = new ScaleWidget(false);
    hub->scaleFront = window;
    connect(reader.get(), &SerialThread::serialData1, window, &ScaleWidget::serialData1Slot);
    connect(reader.get(), &SerialThread::serialData2, window, &ScaleWidget::serialData2Slot);
    window->setFixedSize(1024, 768);
    window->show();
    window->reloadSettings(true);
}

void TstScaleWidgetRoad::cleanupTestCase()
{
    delete window;
    posLink.reset();
    reader.reset();
    store.reset();
    client.reset();
    service.reset();
}

void TstScaleWidgetRoad::placementRecognisesOnceInServiceOrder()
{
    const int before = service->requestCount(QStringLiteral("GET /yalo/ai/recognition"));
    QSignalSpy replies(client.get(), &YaloHttpThread::recReply);
    // Goods laid down: readings climb and settle above the recognition weight.
    emit reader->serialData1(reading("0.000", true));
    emit reader->serialData2(reading("0.600", false));
    emit reader->serialData2(reading("1.000", false));
    emit reader->serialData2(reading("1.000", true));
    QVERIFY(replies.wait(20000));
    emit reader->serialData2(reading("1.000", true));
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/ai/recognition")), before + 1);

    QStringList expected;
    for (const QJsonValue &id :
         QJsonDocument::fromJson(replies.first().first().toString().toUtf8()).object().value("sku_ids").toArray()) {
        if (id.toString() != QLatin1String("3003"))
            expected << id.toString();
    }
    QCOMPARE(expected.value(0), QStringLiteral("2002"));
    QVERIFY(expected.contains(QStringLiteral("1001")));
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    QCOMPARE(tileCodes(), expected);
    // The price boxes follow the first tile.
    QCOMPARE(child<QLabel>("label_unit_price")->text(), QStringLiteral("10.00"));
    QCOMPARE(child<QLabel>("label_amount")->text(), QStringLiteral("10.00"));
    shownCodes = expected;

    const QString shot = saveScreenshot(window, QStringLiteral("scalewidget_candidates"));
    QVERIFY(!shot.isEmpty());

    // A recognition the window did not ask for leaves its tiles alone, even
    // when the platform now looks like another product.
    const QImage blue = stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true);
    QVERIFY(blue.save(QDir(service->cameraFolder(0)).filePath(QStringLiteral("5.png"))));
    QCOMPARE(recognise().value("sku_ids").toArray().first().toString(), QStringLiteral("1001"));
    QCOMPARE(tileCodes(), expected);
}

void TstScaleWidgetRoad::pickPrintsOneLabelAndLearns()
{
    if (shownCodes.isEmpty())
        QSKIP("no candidates shown");
    if (!printer)
        QSKIP("no private CUPS scheduler here");
    const int learned = service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn"));
    const int jobs = device->jobCount();
    auto *table = child<MyTableWidget>("widget_product_table");
    QTest::mouseClick(table->widgetAt(0), Qt::LeftButton);
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    QVERIFY(device->waitForJobs(jobs + 1));
    const QByteArray job = device->job(jobs);
    QVERIFY(job.startsWith("SIZE "));
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), learned + 1, 10000);
    QCOMPARE(child<QLabel>("label_amount")->text(), QStringLiteral("10.00"));

    // The same label printed with the barcode text of the pick is the same job.
    PriceInfo pick;
    pick.code = QStringLiteral("2002");
    pick.price = 10;
    pick.unit = QStringLiteral("kg");
    const QString text = getInputStr(pick, 1.0, 1.0);
    QVERIFY(!text.isEmpty());
    QVERIFY(posLink->outputProduct(pick, text, 0));
    QVERIFY(device->waitForJobs(jobs + 2));
    QCOMPARE(device->job(jobs + 1), job);
    QCOMPARE(device->jobCount(), jobs + 2);
}

void TstScaleWidgetRoad::undoAsksTheServiceToForget()
{
    if (child<QStackedWidget>("stackedWidget")->currentIndex() != 2)
        QSKIP("nothing was picked");
    const int deletes = service->requestCount(QStringLiteral("GET /yalo/ai/gallery/deletesku"));
    child<QPushButton>("pushButton_repeal")->click();
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/deletesku")), deletes + 1,
                              10000);
    // The pick goes once the service has answered.
    QTRY_COMPARE_WITH_TIMEOUT(child<QStackedWidget>("stackedWidget")->currentIndex(), 0, 10000);
    QCOMPARE(child<QLabel>("label_amount")->text(), QStringLiteral("0.00"));
}

// A recognition asked for before the pick's price dialog opened and answered
// while it is open is not read under the dialog: the pick learns from the
// recognition of its touch and keeps that recognition's picture.
void TstScaleWidgetRoad::pickLearnsTheRecognitionOfItsTouch()
{
    const QString code = QStringLiteral("2002");
    SqLite *db = store->get();
    const QString serviceTemp = QDir(service->workingDirectory()).filePath(QStringLiteral("YALOTemp"));
    QDir().mkpath(QStringLiteral("YALO_Service_gRPC/YALOTemp"));
    const auto sharePicture = [&serviceTemp](const QString &name) {
        QTRY_VERIFY(QFileInfo::exists(QDir(serviceTemp).filePath(name)));
        QVERIFY(QFile::copy(QDir(serviceTemp).filePath(name), QStringLiteral("YALO_Service_gRPC/YALOTemp/") + name));
    };
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QDir camera(service->cameraFolder(0));
    const auto restore = qScopeGuard([&] {
        QFile::remove(camera.filePath(QStringLiteral("6.png")));
        db->setKeyValue("k = 'system_set'", "isphoto", "0");
        db->setKeyValue("k = 'system_set'", "ischange", "0");
        db->updateSqlValue("bh = '2002'", "tp = '2002.png'", "pr");
        window->reloadSettings(true);
    });
    // The product has no picture of its own; the window keeps recognition pictures.
    QVERIFY(db->updateSqlValue("bh = '2002'", "tp = NULL", "pr"));
    QVERIFY(db->setKeyValue("k = 'system_set'", "isphoto", "1"));
    QVERIFY(db->setKeyValue("k = 'system_set'", "ischange", "1"));
    window->reloadSettings(true);
    QVERIFY(stripedGoods(QColor(200, 30, 30), QColor(250, 220, 40), 12, false)
                .save(camera.filePath(QStringLiteral("6.png"))));

    // Goods laid down and recognised.
    QSignalSpy replies(client.get(), &YaloHttpThread::recReply);
    emit reader->serialData1(reading("0.000", true));
    emit reader->serialData2(reading("1.000", true));
    QVERIFY(replies.wait(20000));
    const QJsonObject first = QJsonDocument::fromJson(replies.first().first().toString().toUtf8()).object();
    const qint64 firstId = qint64(first.value("id").toDouble());
    const QString firstPicture = first.value("filename").toString();
    QVERIFY(firstId > 0 && !firstPicture.isEmpty());
    sharePicture(firstPicture);
    QTRY_VERIFY(tileCodes().contains(code));
    auto *table = child<MyTableWidget>("widget_product_table");
    auto *tile = qobject_cast<CandidateTile *>(table->widgetAt(tileCodes().indexOf(code)));
    const FLDATA data = *tile->getData();
    const QList<qint64> learnedFrom = gallerySampleRecognitions(service->workingDirectory(), code);

    // The clerk asks for another recognition of the goods (识别): it goes
    // out, and is answered only once the clerk has the price dialog of the
    // pick open.
    QVERIFY(stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true)
                .save(camera.filePath(QStringLiteral("7.png"))));
    replies.clear();
    {
        Stopped held(service->process().process().processId());
        const quint64 asked = client->lastRecognitionRequest();
        child<QPushButton>("pushButton_rec")->click();
        QTRY_VERIFY(client->lastRecognitionRequest() != asked);
        child<QPushButton>("pushButton_unit_change")->click();
        emit tile->clicked2(data.code, data, data.price, 1.0, data.isBaned);
    }
    ChangePrice2 *dialog = window->findChild<ChangePrice2 *>();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(replies.wait(20000));
    const QJsonObject second = QJsonDocument::fromJson(replies.first().first().toString().toUtf8()).object();
    QVERIFY(qint64(second.value("id").toDouble()) != firstId);
    sharePicture(second.value("filename").toString());
    QCoreApplication::processEvents();

    const int jobs = device ? device->jobCount() : 0;
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_5"))->click();
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    if (device)
        QVERIFY(device->waitForJobs(jobs + 1));
    // One sample more, learned from the first recognition, and its picture kept.
    QTRY_COMPARE_WITH_TIMEOUT(gallerySampleRecognitions(service->workingDirectory(), code).size(),
                              learnedFrom.size() + 1, 10000);
    QCOMPARE(gallerySampleRecognitions(service->workingDirectory(), code).last(), firstId);
    const auto kept = [db] { return db->selectSqlValue("tp", "bh = '2002'", "pr").value(0).value(0).toString(); };
    QTRY_VERIFY(!kept().isEmpty());
    QCOMPARE(bytesOf(QStringLiteral("img/") + kept()), bytesOf(QStringLiteral("YALO_Service_gRPC/YALOTemp/") + firstPicture));
    QFile::remove(camera.filePath(QStringLiteral("7.png")));
}

// The price changes while the tiles are shown (a store write as a scale
// transfer makes): the label of a touch carries the price stored now, the
// same job as a label of a pick at that price.
void TstScaleWidgetRoad::labelCarriesThePriceStoredNow()
{
    if (!printer)
        QSKIP("no private CUPS scheduler here");
    SqLite *db = store->get();
    const auto restore = qScopeGuard([db] { db->updateSqlValue("bh = '2002'", "lsj = 10", "pr"); });
    emit reader->serialData2(reading("1.000", true));
    window->softKeyEditSlot(QStringLiteral("2002"));
    QTRY_COMPARE(tileCodes(), QStringList{"2002"});
    QVERIFY(db->updateSqlValue("bh = '2002'", "lsj = 5", "pr"));
    const int jobs = device->jobCount();
    QTest::mouseClick(child<MyTableWidget>("widget_product_table")->widgetAt(0), Qt::LeftButton, {}, QPoint(30, 30));
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    QVERIFY(device->waitForJobs(jobs + 1));
    QCOMPARE(child<QLabel>("label_amount")->text(), QStringLiteral("5.00"));

    PriceInfo pick;
    pick.code = QStringLiteral("2002");
    pick.price = 5;
    pick.unit = QStringLiteral("kg");
    const QString text = getInputStr(pick, 1.0, 1.0);
    QVERIFY(!text.isEmpty());
    QVERIFY(posLink->outputProduct(pick, text, 0));
    QVERIFY(device->waitForJobs(jobs + 2));
    QCOMPARE(device->job(jobs), device->job(jobs + 1));
}

void TstScaleWidgetRoad::lightGoodsLearnTheirOwnRecognition_data()
{
    QTest::addColumn<QString>("capacity");      // `max_weight`: an index of the capacity table
    QTest::addColumn<int>("recGrams");          // the reader's recognition weight
    QTest::addColumn<QByteArrayList>("goods");  // the steady weights the scale sends while the goods lie there
    QTest::addColumn<QByteArray>("then");       // the steady weight it sends after the recognition; empty: the same
    QTest::addColumn<int>("learned");           // samples the pick adds
    const QByteArrayList herbs{"0.015"};
    QTest::newRow("15 g") << "0" << 20 << herbs << QByteArray() << 1;
    QTest::newRow("15 g, the scale wandering by a step") << "0" << 20 << QByteArrayList{"0.015", "0.016"}
                                                         << QByteArray() << 1;
    QTest::newRow("12 g, the scale wandering by its 5 g step") << "0" << 20 << QByteArrayList{"0.012", "0.017"}
                                                               << QByteArray() << 1;
    QTest::newRow("20 g on a 30 kg scale wandering by its 10 g step")
        << "1" << 50 << QByteArrayList{"0.020", "0.030"} << QByteArray() << 1;
    QTest::newRow("15 g, some taken off before the pick") << "0" << 20 << herbs << QByteArray("0.008") << 0;
    QTest::newRow("30 g on a 30 kg scale, half taken off before the pick")
        << "1" << 50 << QByteArrayList{"0.030"} << QByteArray("0.015") << 0;
}

// Goods under the recognition weight (15 g at the default 20 g), read from a
// scale on a pty and recognised with 重新识别, are one weighing while they
// lie there, the scale's steady reading wandering by one step of its own
// included: the pick learns from their own recognition. Some taken off
// before the pick leave other goods, which that recognition is not of.
void TstScaleWidgetRoad::lightGoodsLearnTheirOwnRecognition()
{
    QFETCH(QString, capacity);
    QFETCH(int, recGrams);
    QFETCH(QByteArrayList, goods);
    QFETCH(QByteArray, then);
    QFETCH(int, learned);
    const QString code = QStringLiteral("2002");
    const QString gallery = service->workingDirectory();
    const QDir camera(service->cameraFolder(0));
    QTemporaryDir ports;
    ComPortResolver::setPortsDirectory(ports.path());
    PtyScale scale(ports.path(), QStringLiteral("COM4"), recGrams);
    SqLite *db = store->get();
    QVERIFY(db->setKeyValue("k = 'weight_set'", "max_weight", capacity));
    window->reloadSettings(true);
    const auto restore = qScopeGuard([this, camera, db] {
        db->setKeyValue("k = 'weight_set'", "max_weight", "0");
        window->reloadSettings(true);
        store->hub()->reader = reader.get();
        ComPortResolver::setPortsDirectory(QString());
        QFile::remove(camera.filePath(QStringLiteral("8.png")));
    });
    QVERIFY(stripedGoods(QColor(200, 30, 30), QColor(250, 220, 40), 12, false)
                .save(camera.filePath(QStringLiteral("8.png"))));
    store->hub()->reader = scale.reader();
    // Wired as the hub wires its reader to the window.
    connect(scale.reader(), &SerialThread::serialData1, window, &ScaleWidget::serialData1Slot);
    connect(scale.reader(), &SerialThread::serialData2, window, &ScaleWidget::serialData2Slot);
    QVERIFY2(scale.start(PtyScale::weight("0.000")), qPrintable(scale.errorString()));
    auto *shown = child<QLabel>("label_weight");
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QStringLiteral("0.000"), 10000);

    // The herbs laid on the platter: no recognition starts by itself.
    const auto showsHerbs = [shown, goods] { return goods.contains(shown->text().toLatin1()); };
    QByteArray frames;
    for (const QByteArray &weight : goods)
        frames += PtyScale::weight(weight);
    const int requests = service->requestCount(QStringLiteral("GET /yalo/ai/recognition"));
    scale.send(frames);
    QTRY_VERIFY_WITH_TIMEOUT(showsHerbs(), 10000);
    QTest::qWait(300);
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/ai/recognition")), requests);

    QSignalSpy replies(client.get(), &YaloHttpThread::recReply);
    child<QPushButton>("pushButton_rec")->click();
    QVERIFY(replies.wait(20000));
    const QJsonObject answer = QJsonDocument::fromJson(replies.first().first().toString().toUtf8()).object();
    QCOMPARE(answer.value("code").toInt(), 1);
    const qint64 recognition = qint64(answer.value("id").toDouble());
    QVERIFY(recognition > 0);
    QTRY_VERIFY(tileCodes().contains(code));
    // The scale goes on sending while the clerk looks at the tiles.
    if (!then.isEmpty()) {
        scale.send(PtyScale::weight(then));
        QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QString::fromLatin1(then), 10000);
    }
    QTest::qWait(300);
    QVERIFY(!then.isEmpty() || showsHerbs());

    const int samples = gallerySamples(gallery, code);
    // The card of the pick shows until the next reading of goods under the
    // recognition weight.
    QSignalSpy pages(child<QStackedWidget>("stackedWidget"), &QStackedWidget::currentChanged);
    QTest::mouseClick(child<MyTableWidget>("widget_product_table")->widgetAt(tileCodes().indexOf(code)),
                      Qt::LeftButton, {}, QPoint(30, 30));
    QTRY_VERIFY(std::any_of(pages.begin(), pages.end(), [](const QList<QVariant> &page) { return page.at(0) == 2; }));
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(gallery, code), samples + learned, 10000);
    QTest::qWait(300);   // nothing more follows
    QCOMPARE(gallerySamples(gallery, code), samples + learned);
    if (learned)
        QCOMPARE(gallerySampleRecognitions(gallery, code).last(), recognition);
}

QTEST_MAIN(TstScaleWidgetRoad)
#include "tst_scalewidgetroad.moc"
