// The photo-learning window with a loopback service and a real store: the
// learn modes (normal again however the window closes), the checks before a
// photo, tiles only for stored recognitions, the ids sent after a tile is
// deleted, clearing the learned data, and one picture request in flight.
// Against the stand-in service: photos go only once the service has learned
// them, and nothing is called done that a silent, ended or restarted service
// did not do.

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

#include "camerapictures.h"
#include "dialogprobe.h"
#include "fastlearning.h"
#include "fontsetup.h"
#include "galleryprobe.h"
#include "image.h"
#include "loopbackhttpserver.h"
#include "mytablewidget.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "serviceoutage.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"

namespace {

// Returns the query strings of the requests the loopback server recorded for exactly this path, in
// the order they arrived.
QList<QUrlQuery> queriesTo(const LoopbackHttpServer &server, const QByteArray &path)
{
    QList<QUrlQuery> queries;
    for (const LoopbackHttpRequest &request : server.requests())
        if (request.path == path)
            queries << QUrlQuery(QString::fromUtf8(request.query));
    return queries;
}

// Lists the learnmode value of each setlearnmode request in order. Tests compare the whole list,
// so an extra "fast" or "normal" request fails them.
QStringList learnModes(const LoopbackHttpServer &server)
{
    QStringList modes;
    for (const QUrlQuery &query : queriesTo(server, "/yalo/ai/gallery/setlearnmode"))
        modes << query.queryItemValue("learnmode");
    return modes;
}

} // namespace

// Each test gets a new store, loopback server and client from init(). The one service process
// started in initTestCase is shared by all tests and exists only when its program is built.
class TstFastLearning : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { delete service; }
    void init();
    void cleanup();

    void photosAndSave();
    void clearLearned();
    void normalModeHoweverClosed_data();
    void normalModeHoweverClosed();
    void normalModeRefusedIsTold_data();
    void normalModeRefusedIsTold();
    void answerAfterBackIsTold_data();
    void answerAfterBackIsTold();
    void oneCaptureInFlight();
    void failedCaptureAskedAgain();
    void fastModeAskedAgainBeforeLearning_data();
    void fastModeAskedAgainBeforeLearning();
    void saveAnsweredByService_data();
    void saveAnsweredByService();
    void clearLearnedAnsweredByService_data();
    void clearLearnedAnsweredByService();
    void photoNotTaken_data();
    void photoNotTaken();
    void savePartlyKept_data();
    void savePartlyKept();
    void screenshot();

private:
    // Points the client at the stand-in service and opens the window on it
    // with a product chosen and the camera open.
    bool openOnService(const QString &code);
    // Counts the samples the service keeps for a code. The service tests build the code from each
    // row's data tag, so rows never count one another's samples.
    int samplesInService(const QString &code) { return gallerySamples(service->workingDirectory(), code); }

    // Passes a recognition reply straight to the window as though the client had received it,
    // because init() keeps the server's recognition path silent.
    void study(const QByteArray &reply)
    {
        QString text = QString::fromUtf8(reply);
        emit client->studyRecReply(text);
    }

    std::unique_ptr<TempStore> store;
    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<YaloHttpThread> client;
    // A QPointer, so a test can wait for the window to delete itself, and the delete in cleanup()
    // does nothing once the window is gone.
    QPointer<FastLearning> window;
    // Null when the service program is absent; the service tests then skip.
    ServiceFixture *service = nullptr;
};

void TstFastLearning::initTestCase()
{
    FontSetup::install();
    // Without the service program the loopback tests still run, and service stays null.
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        return;
    service = new ServiceFixture(1);
    QCOMPARE(service->prepareModel(), QString());
    // The picture is saved into the first camera folder before the service starts.
    QVERIFY(firstGoods().save(QDir(service->cameraFolder(0)).filePath(QStringLiteral("goods.png"))));
    QVERIFY(service->start());
}

void TstFastLearning::init()
{
    store = std::make_unique<TempStore>();
    server = std::make_unique<LoopbackHttpServer>();
    // By default the window's learn-mode, learn and delete requests succeed; tests override single
    // paths as needed.
    for (const QByteArray &path : {"/yalo/ai/gallery/setlearnmode", "/yalo/ai/gallery/learn",
                                   "/yalo/ai/gallery/deletesku"})
        server->setReply(path, 200, "{\"code\":1}", "application/json");
    // Pictures and study replies are handed in by the tests themselves.
    server->setSilent("/yalo/cam/capture");
    server->setSilent("/yalo/ai/recognition");
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), server->port());
    // A long timeout keeps silent requests outstanding for the whole test; only tests that want
    // the unanswered case lower it.
    client->setRequestTimeout(60000);
    // The window's requests go through the client stored in the hub, so it uses this test's
    // client.
    store->hub()->client = client.get();
    // Not full screen, so that the window keeps a size a test can see.
    store->get()->setKeyValue("k = 'system_set'", "setting_fullscreen", "0");
}

void TstFastLearning::cleanup()
{
    // Answers "no" to every message box still open, so none outlives the test.
    while (answerMessageBox(false)) {
    }
    // The window goes first: deleting it sends the normal mode through the client, so the client
    // and server must still exist.
    delete window.data();
    client.reset();
    server.reset();
    store.reset();
    // A test that stopped or ended the service leaves it running again.
    if (service)
        QVERIFY(resumeService(*service));
}

void TstFastLearning::photosAndSave()
{
    // The camera is reported closed, so that after a product is picked 拍照学习 is refused with a
    // toast.
    client->setCameraOpened(false);
    window = new FastLearning;
    // Opening the window sends exactly one request for the fast mode.
    QTRY_COMPARE_WITH_TIMEOUT(learnModes(*server), QStringList{"fast"}, 10000);
    auto *rec = window->findChild<QPushButton *>("pushButton_rec");
    auto *save = window->findChild<QPushButton *>("pushButton_save");

    // With no product chosen, both 拍照学习 and 保存 only toast.
    rec->click();
    QCOMPARE(lastToast(window), QStringLiteral("请选择需要学习的商品"));
    save->click();
    QCOMPARE(lastToast(window), QStringLiteral("请选择需要学习的商品"));
    window->productPicked(QStringLiteral("苹果\n¥5/kg"), QString(), QStringLiteral("P'1"));
    QCOMPARE(window->findChild<QToolButton *>("toolButton_select")->text(), QStringLiteral("苹果\n¥5/kg"));
    QVERIFY(window->findChild<QLabel *>("label_remind")->text().startsWith(QStringLiteral("第二步")));
    QVERIFY(!window->findChild<QWidget *>("pushButton_edit")->isHidden());
    // With the camera closed and no photos, each button gives its own toast.
    rec->click();
    QCOMPARE(lastToast(window), QStringLiteral("未打开摄像头"));
    save->click();
    QCOMPARE(lastToast(window), QStringLiteral("未进行拍照学习"));

    client->setCameraOpened(true);
    QPixmap frame(640, 480);
    frame.fill(Qt::darkGreen);
    // Giving the window a frame lets 拍照学习 start a recognition request.
    emit client->streamReply(frame);
    rec->click();
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/ai/recognition"), 1, 10000);
    study(R"({"code":1,"id":3})");
    // Replies with code 0 or text that is not JSON add no photo, so ids 3, 4 and 7 give a count of
    // 3.
    study(R"({"code":0,"msg":"no picture"})");
    study(R"({"code":1,"id":4})");
    study("not json");
    study(R"({"code":1,"id":7})");
    QCOMPARE(window->photoIds(), QVector<int>({3, 4, 7}));
    QCOMPARE(window->photoCount(), 3);
    QVERIFY(window->findChild<QLabel *>("label_remind")->isHidden());

    auto *grid = window->findChild<MyTableWidget *>("widget_img");
    // Deleting tile 1 removes id 4 from the middle, leaving [3, 7] in tile order.
    grid->widgetAt(1)->findChild<QPushButton *>("pushButton_del")->click();
    QCOMPARE(window->photoIds(), QVector<int>({3, 7}));
    QCOMPARE(window->photoCount(), 2);

    // Photos of one product saved after picking another are learned as it.
    window->productPicked(QStringLiteral("梨\n¥3/kg"), QString(), QStringLiteral("P2"));
    save->click();
    // Done once the service has answered.
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(window), QStringLiteral("学习完成"), 10000);
    // After a successful learn the photos are cleared, so a second save has nothing to learn.
    QCOMPARE(window->photoCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/ai/gallery/learn"), 1, 10000);
    const QUrlQuery learn = queriesTo(*server, "/yalo/ai/gallery/learn").first();
    QCOMPARE(learn.queryItemValue("sku_id", QUrl::FullyDecoded), QStringLiteral("P2"));
    // The ids go as one bracketed list: tiles 3 and 7 give "[3,7]".
    QCOMPARE(learn.queryItemValue("rec_ids", QUrl::FullyDecoded), QStringLiteral("[3,7]"));
    save->click();
    QCOMPARE(lastToast(window), QStringLiteral("未进行拍照学习"));
}

void TstFastLearning::clearLearned()
{
    window = new FastLearning;
    auto *clear = window->findChild<QPushButton *>("pushButton_clearlearn");
    clear->click();
    QCOMPARE(lastToast(window), QStringLiteral("请选择要清除的商品"));
    // With no product, no confirmation box opens.
    QVERIFY(!openMessageBox());
    window->productPicked(QStringLiteral("苹果"), QString(), QStringLiteral("o'k"));
    // Earlier toasts are cleared, so the next check shows that answering "no" adds none.
    clearToasts(window);
    clear->click();
    QVERIFY(answerMessageBox(false));
    QVERIFY(lastToast(window).isEmpty());
    clear->click();
    QVERIFY(answerMessageBox(true));
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(window), QStringLiteral("删除成功"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/ai/gallery/deletesku"), 1, 10000);
    const QUrlQuery query = queriesTo(*server, "/yalo/ai/gallery/deletesku").first();
    // The product code with a quote arrives unchanged after decoding.
    QCOMPARE(query.queryItemValue("sku_id", QUrl::FullyDecoded), QStringLiteral("o'k"));
    QCOMPARE(query.queryItemValue("count"), QStringLiteral("0"));
}

void TstFastLearning::normalModeHoweverClosed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("back") << "back";
    QTest::newRow("closed") << "close";
    QTest::newRow("deleted") << "delete";
}

void TstFastLearning::normalModeHoweverClosed()
{
    QFETCH(QString, how);
    window = new FastLearning;
    if (how == "back")
        window->findChild<QPushButton *>("pushButton_back")->click();
    else if (how == "close")
        window->close();
    else
        delete window.data();
    // After back or close the window deletes itself, which the QPointer shows as null.
    QTRY_VERIFY(window.isNull());
    // Each way of closing sends exactly one "normal", and the opening "fast" is never repeated.
    QTRY_COMPARE_WITH_TIMEOUT(learnModes(*server).count("normal"), 1, 10000);
    QCOMPARE(learnModes(*server).count("fast"), 1);
    // The hub's close count grows only for the back button.
    QCOMPARE(store->hub()->fastLearningCloses, how == "back" ? 1 : 0);
}

void TstFastLearning::normalModeRefusedIsTold_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("silent");
    QTest::newRow("back, refused") << "back" << false;
    QTest::newRow("deleted, refused") << "delete" << false;
    QTest::newRow("back, no answer") << "back" << true;
}

// The service left in the fast mode is told over the window the person is
// back at, once the window has gone.
void TstFastLearning::normalModeRefusedIsTold()
{
    QFETCH(QString, how);
    QFETCH(bool, silent);
    QWidget panel;
    panel.resize(400, 300);
    panel.show();
    // The panel is the window the person returns to; the window shows late toasts there once it is
    // gone.
    store->hub()->panel = &panel;
    ToastRecorder toasts(&panel);
    // A 2 s timeout lets the silent row's "no response" toast come within the 20 s wait.
    client->setRequestTimeout(2000);
    window = new FastLearning;
    if (silent)
        server->setSilent("/yalo/ai/gallery/setlearnmode");
    else
        server->setReply("/yalo/ai/gallery/setlearnmode", 200, R"({"code":0,"msg":"busy"})", "application/json");
    if (how == "back")
        window->findChild<QPushButton *>("pushButton_back")->click();
    else
        delete window.data();
    QTRY_VERIFY(window.isNull());
    const QString told = silent ? QStringLiteral("学习模式恢复失败：识别服务未响应") : QStringLiteral("学习模式恢复失败：识别服务拒绝了请求");
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(told), qPrintable(toasts.texts().join('|')), 20000);
    // The hub is cleared before the local panel is destroyed.
    store->hub()->panel = nullptr;
}

void TstFastLearning::answerAfterBackIsTold_data()
{
    QTest::addColumn<QByteArray>("path");     // the request answered after 返回
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("told");
    QTest::newRow("photos learned") << QByteArray("/yalo/ai/gallery/learn") << QByteArray(R"({"code":1})")
                                    << "学习完成";
    QTest::newRow("photos refused") << QByteArray("/yalo/ai/gallery/learn")
                                    << QByteArray(R"({"code":0,"msg":"busy"})") << "学习失败：识别服务拒绝了请求";
    QTest::newRow("learned data cleared") << QByteArray("/yalo/ai/gallery/deletesku") << QByteArray(R"({"code":1})")
                                          << "删除成功";
}

// 保存 or 清除 answered after the clerk pressed 返回: told over the window
// the clerk is back at.
void TstFastLearning::answerAfterBackIsTold()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, answer);
    QFETCH(QString, told);
    QWidget panel;
    panel.resize(400, 300);
    panel.show();
    store->hub()->panel = &panel;
    // The guard clears the hub's panel on every return, including a failing check.
    const auto forget = qScopeGuard([this] { store->hub()->panel = nullptr; });
    ToastRecorder toasts(&panel);
    // The answer is held back 500 ms, so it comes after 返回 is pressed.
    server->setDelayedReply(path, 500, 200, answer);
    client->setCameraOpened(true);
    window = new FastLearning;
    QTRY_COMPARE_WITH_TIMEOUT(learnModes(*server), QStringList{"fast"}, 10000);
    window->productPicked(QStringLiteral("苹果"), QString(), QStringLiteral("P1"));
    // A learn needs a photo first, made from one frame and one recognition reply with id 3.
    if (path.endsWith("/learn")) {
        QPixmap frame(640, 480);
        frame.fill(Qt::darkGreen);
        emit client->streamReply(frame);
        window->findChild<QPushButton *>("pushButton_rec")->click();
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/ai/recognition"), 1, 10000);
        study(R"({"code":1,"id":3})");
        QCOMPARE(window->photoCount(), 1);
        window->findChild<QPushButton *>("pushButton_save")->click();
    } else {
        window->findChild<QPushButton *>("pushButton_clearlearn")->click();
        QVERIFY(answerMessageBox(true));
    }
    // Back is pressed only once the request has reached the server, so its answer is still
    // outstanding when the window goes.
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(path), 1, 10000);
    window->findChild<QPushButton *>("pushButton_back")->click();
    QTRY_VERIFY(window.isNull());
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(told), qPrintable(toasts.texts().join('|')), 10000);
}

void TstFastLearning::oneCaptureInFlight()
{
    client->setCameraOpened(true);
    window = new FastLearning;
    // The window's timer drives its picture requests.
    auto *timer = window->findChild<QTimer *>();
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);
    // Five ticks while the first capture stays unanswered send no second request: only one picture
    // request is in flight at a time.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/cam/capture"), 1, 10000);
    // Answering the pending request lets exactly one more go out.
    emit client->streamReply(QPixmap(64, 48));
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/cam/capture"), 2, 10000);
    const int at = ticks.count();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= at + 5, 10000);
    // Five more ticks with the second request unanswered still leave the count at 2.
    QCOMPARE(server->requestCount("/yalo/cam/capture"), 2);
}

void TstFastLearning::failedCaptureAskedAgain()
{
    // The camera fails once: the service answers the picture request with an error.
    server->setReply("/yalo/cam/capture", 500, "{\"code\":0}", "application/json");
    client->setCameraOpened(true);
    window = new FastLearning;
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount("/yalo/cam/capture"), 1, 10000);
    // Then it gives pictures again (a noisy one, as large as a camera's).
    QImage noise(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(noise.save(&buffer, "PNG"));
    server->setReply("/yalo/cam/capture", 200, png, "image/png");
    auto *preview = window->findChild<QLabel *>("label_img");
    // The preview shows a picture only if the window asked again after the 500 answer.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->pixmap(Qt::ReturnByValue).isNull(), 10000);
    QVERIFY(server->requestCount("/yalo/cam/capture") >= 2);
}

void TstFastLearning::fastModeAskedAgainBeforeLearning_data()
{
    QTest::addColumn<bool>("fastTakenLater");
    QTest::addColumn<QString>("toast");
    QTest::newRow("taken on the second ask: learned") << true << "学习完成";
    QTest::newRow("refused again: not learned") << false << "学习失败：识别服务拒绝了请求";
}

void TstFastLearning::fastModeAskedAgainBeforeLearning()
{
    QFETCH(bool, fastTakenLater);
    QFETCH(QString, toast);
    // The service cannot take the fast mode while the window opens.
    server->setReply("/yalo/ai/gallery/setlearnmode", 200, R"({"code":0,"msg":"busy"})", "application/json");
    window = new FastLearning;
    // The opening fast request is refused with code 0.
    QTRY_COMPARE_WITH_TIMEOUT(learnModes(*server), QStringList{"fast"}, 10000);
    if (fastTakenLater)
        server->setReply("/yalo/ai/gallery/setlearnmode", 200, R"({"code":1})", "application/json");
    window->productPicked(QStringLiteral("苹果"), QString(), QStringLiteral("P1"));
    // A photo is given straight to the window, with no 拍照学习 press.
    study(R"({"code":1,"id":5})");
    window->findChild<QPushButton *>("pushButton_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(window), toast, 10000);
    // Saving asks for the fast mode again before learning: there are exactly two fast requests.
    // The learn request goes out only if the second one is taken, and otherwise the photo stays.
    QCOMPARE(learnModes(*server), (QStringList{"fast", "fast"}));
    QCOMPARE(server->requestCount("/yalo/ai/gallery/learn"), fastTakenLater ? 1 : 0);
    QCOMPARE(window->photoCount(), fastTakenLater ? 0 : 1);
}

bool TstFastLearning::openOnService(const QString &code)
{
    // The client is pointed from the loopback server to the service's own port, with a 10 s
    // timeout.
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setRequestTimeout(10000);
    window = new FastLearning;
    // The window's first picture request opens the service's camera.
    if (!QTest::qWaitFor([this] { return client->isCameraOpened(); }, 15000))
        return false;
    // A photo's tile is the preview of the moment.
    auto *preview = window->findChild<QLabel *>("label_img");
    if (!QTest::qWaitFor([preview] { return !preview->pixmap(Qt::ReturnByValue).isNull(); }, 15000))
        return false;
    window->productPicked(QStringLiteral("苹果"), QString(), code);
    return true;
}

void TstFastLearning::saveAnsweredByService_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toast");
    QTest::newRow("learned") << "running" << "学习完成";
    QTest::newRow("refused: the service restarted") << "restarted" << "学习失败：识别服务拒绝了请求";
    QTest::newRow("silent") << "silent" << "学习失败：识别服务未响应";
    QTest::newRow("ended") << "ended" << "学习失败：识别服务未连接";
}

void TstFastLearning::saveAnsweredByService()
{
    QFETCH(QString, state);
    QFETCH(QString, toast);
    if (!service)
        QSKIP("YALOService is not built");
    // "FL" plus the hash of the row's data tag gives each row its own product code.
    const QString code = QStringLiteral("FL%1").arg(QString::number(qHash(QTest::currentDataTag())));
    QVERIFY(openOnService(code));
    auto *rec = window->findChild<QPushButton *>("pushButton_rec");
    auto *save = window->findChild<QPushButton *>("pushButton_save");
    // Each photo waits for the count to rise before the next press.
    for (int photos = 1; photos <= 2; ++photos) {
        rec->click();
        QTRY_COMPARE_WITH_TIMEOUT(window->photoCount(), photos, 15000);
    }
    const QVector<int> ids = window->photoIds();
    // The recorder is a child of the window and is deleted with it.
    auto *toasts = new ToastRecorder(window);

    // The service is put into the row's state before 保存 is pressed.
    QVERIFY(setServiceState(*service, *client, state));
    save->click();
    // Save stays disabled until an answer, whatever it is, and is enabled again after it.
    QVERIFY(!save->isEnabled());   // one learn at a time
    QTRY_VERIFY_WITH_TIMEOUT(toasts->contains(toast), 15000);
    QVERIFY(save->isEnabled());
    if (state == QLatin1String("running")) {
        QCOMPARE(window->photoCount(), 0);
        QVERIFY(window->photoIds().isEmpty());
        QCOMPARE(samplesInService(code), 2);
        return;
    }
    // Nothing learned is called done, and the photos stay for another try.
    QVERIFY2(!toasts->contains(QStringLiteral("学习完成")), qPrintable(toasts->texts().join(", ")));
    QCOMPARE(window->photoIds(), ids);
    QCOMPARE(window->photoCount(), 2);
    if (state == QLatin1String("restarted")) {
        window->showNormal();
        window->resize(1024, 768);
        QVERIFY(!saveScreenshot(window, QStringLiteral("fastlearning_not_learned")).isEmpty());
    }
    if (state == QLatin1String("silent")) {
        // Going on, the service learns them on the next press.
        QVERIFY(resumeService(*service, client.get()));
        save->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasts->contains(QStringLiteral("学习完成")), 15000);
        QCOMPARE(window->photoCount(), 0);
        // Checks at least, not exactly, the two photos, after saving again once the service
        // resumes.
        QVERIFY(samplesInService(code) >= 2);
    }
}

void TstFastLearning::clearLearnedAnsweredByService_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toast");
    QTest::newRow("deleted") << "running" << "删除成功";
    QTest::newRow("silent") << "silent" << "删除失败：识别服务未响应";
    QTest::newRow("ended") << "ended" << "删除失败：识别服务未连接";
}

void TstFastLearning::clearLearnedAnsweredByService()
{
    QFETCH(QString, state);
    QFETCH(QString, toast);
    if (!service)
        QSKIP("YALOService is not built");
    const QString code = QStringLiteral("FC%1").arg(QString::number(qHash(QTest::currentDataTag())));
    // Two samples are learned first, so a successful clear can be seen as a drop to 0.
    QVERIFY(learnFromCamera(service->process(), code, 2));
    QCOMPARE(samplesInService(code), 2);
    QVERIFY(openOnService(code));
    auto *clear = window->findChild<QPushButton *>("pushButton_clearlearn");
    auto *toasts = new ToastRecorder(window);

    QVERIFY(setServiceState(*service, *client, state));
    clear->click();
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY_WITH_TIMEOUT(toasts->contains(toast), 15000);
    QVERIFY(clear->isEnabled());
    if (state == QLatin1String("running")) {
        QCOMPARE(samplesInService(code), 0);
        return;
    }
    QVERIFY2(!toasts->contains(QStringLiteral("删除成功")), qPrintable(toasts->texts().join(", ")));
    // Only the ended row checks that the samples remain; the silent row checks no count.
    if (state == QLatin1String("ended"))
        QCOMPARE(samplesInService(code), 2);
}

void TstFastLearning::photoNotTaken_data()
{
    QTest::addColumn<QByteArray>("answer");   // empty: the service says nothing
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused") << QByteArray(R"({"code":0,"msg":"no feature"})") << "拍照学习失败：识别服务拒绝了请求";
    QTest::newRow("no answer") << QByteArray() << "拍照学习失败：识别服务未响应";
}

// A 拍照学习 that took no photo is told, and the preview goes on.
void TstFastLearning::photoNotTaken()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    // An empty answer leaves recognition silent, and the 800 ms timeout ends it unanswered;
    // otherwise the server refuses with code 0.
    if (answer.isEmpty())
        client->setRequestTimeout(800);
    else
        server->setReply("/yalo/ai/recognition", 200, answer, "application/json");
    client->setCameraOpened(true);
    window = new FastLearning;
    auto *toasts = new ToastRecorder(window);
    window->productPicked(QStringLiteral("苹果"), QString(), QStringLiteral("P1"));
    auto *timer = window->findChild<QTimer *>();
    QVERIFY(timer);
    window->findChild<QPushButton *>("pushButton_rec")->click();
    // The preview timer stops while the photo request is out and runs again after the failure
    // toast.
    QVERIFY(!timer->isActive());
    QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(toast), qPrintable(toasts->texts().join('|')), 10000);
    QVERIFY(timer->isActive());
    QCOMPARE(window->photoCount(), 0);
    QVERIFY(window->photoIds().isEmpty());
}

void TstFastLearning::savePartlyKept_data()
{
    QTest::addColumn<bool>("photoAfterRestart");
    QTest::addColumn<QString>("toast");
    QTest::newRow("one photo from before a restart")
        << true << "已学习1张，1张未学习：识别服务拒绝了请求";
    QTest::newRow("its id reached again after a restart") << false << "学习失败：识别服务拒绝了请求";
}

// A photo whose recognition the service no longer keeps is not learned, and
// its id never teaches another recognition's picture: the save is not
// called done, and that photo stays.
void TstFastLearning::savePartlyKept()
{
    QFETCH(bool, photoAfterRestart);
    QFETCH(QString, toast);
    if (!service)
        QSKIP("YALOService is not built");
    const QString code = QStringLiteral("FP%1").arg(QString::number(qHash(QTest::currentDataTag())));
    QVERIFY(openOnService(code));
    auto *rec = window->findChild<QPushButton *>("pushButton_rec");
    rec->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->photoCount(), 1, 15000);
    // This id comes from the service's first run, before the restart.
    const int kept = window->photoIds().first();
    QVERIFY(setServiceState(*service, *client, QStringLiteral("restarted")));
    // The window's picture requests find the new service's camera.
    QTRY_VERIFY_WITH_TIMEOUT(client->isCameraOpened(), 15000);
    // In the first row a second photo is taken after the restart: one is learned and one is not,
    // as the toast's counts show.
    if (photoAfterRestart) {
        rec->click();
        QTRY_COMPARE_WITH_TIMEOUT(window->photoCount(), 2, 15000);
    } else {
        // The new run recognises until its ids reach the photo's.
        for (int tries = 0;; ++tries) {
            QVERIFY(tries < 2000);
            const QJsonObject answer =
                QJsonDocument::fromJson(service->process().get(QStringLiteral("ai/recognition?top=5")).body).object();
            QCOMPARE(answer.value(QStringLiteral("code")).toInt(), 1);
            if (answer.value(QStringLiteral("id")).toInt() >= kept)
                break;
        }
    }
    auto *toasts = new ToastRecorder(window);
    window->findChild<QPushButton *>("pushButton_save")->click();
    QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(toast), qPrintable(toasts->texts().join('|')), 15000);
    QVERIFY2(!toasts->contains(QStringLiteral("学习完成")), qPrintable(toasts->texts().join('|')));
    // Whichever row runs, the photo from before the restart stays as the only one, with its old
    // id.
    QCOMPARE(window->photoIds(), QVector<int>{kept});
    QCOMPARE(window->photoCount(), 1);
    QCOMPARE(samplesInService(code), photoAfterRestart ? 1 : 0);
}

void TstFastLearning::screenshot()
{
    window = new FastLearning;
    window->showNormal();
    window->resize(1024, 768);
    QPixmap frame(640, 480);
    frame.fill(Qt::darkCyan);
    emit client->streamReply(frame);
    window->productPicked(QStringLiteral("苹果\n¥5/kg"), QString(), QStringLiteral("P1"));
    // Five recognition replies with ids 1 to 5 fill the grid with five tiles for the screenshot.
    client->setCameraOpened(true);
    for (int id : {1, 2, 3, 4, 5}) {
        QString reply = QStringLiteral("{\"code\":1,\"id\":%1}").arg(id);
        emit client->studyRecReply(reply);
    }
    QVERIFY(!saveScreenshot(window, QStringLiteral("fastlearning")).isEmpty());
}

QTEST_MAIN(TstFastLearning)
#include "tst_fastlearning.moc"
