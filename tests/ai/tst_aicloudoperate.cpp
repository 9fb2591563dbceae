// The cloud transfer window against the stand-in core and with scripted
// replies: texts of both modes, the stored code and date, the download
// result texts, a refusal's reason and a service that is gone, and the
// 10-second lock on a monotonic clock.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "aicloudoperate.h"
#include "fontsetup.h"
#include "loopbackhttpserver.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"

namespace {

QString lastToast(QWidget *w)
{
    const auto toasts = w->findChildren<ReminderLabel *>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

} // namespace

// Each test builds its AICloudOperate windows over a fresh store, HTTP client and settings widget
// made in init. The service fixture is started once for the whole run. Tests that need set
// replies, delays or a dead service point the client at a loopback server instead.
class TstAICloudOperate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void uploadWindowTexts();
    void uploadStoresCode();
    void uploadRefusedByService();
    void uploadCodeNotStored();
    void downloadResults_data();
    void downloadResults();
    void otherWindowsAnswerNotShown();
    void closedDuringTransferStillTold_data();
    void closedDuringTransferStillTold();
    void emptyCodeSendsNothing();
    void notConfigured_data();
    void notConfigured();
    void lockAfterReply();
    void screenshots();

private:
    // The window's client talks to a scripted service instead of the stand-in.
    void useLoopback()
    {
        // Assigning a new server drops any earlier loopback server. The next line moves the
        // client's service port to this one, so every later request from the window gets the
        // scripted replies.
        loopback = std::make_unique<LoopbackHttpServer>();
        client->setServiceAddress(QStringLiteral("127.0.0.1"), loopback->port());
    }
    // Presses the window's transfer button and waits for its answer.
    static bool pressAndWait(AICloudOperate *w)
    {
        // The button is disabled while a transfer runs and enabled again when the answer arrives.
        // Waiting for it to come back enabled therefore waits for the answer, with up to 10 s
        // before the test fails. If the click is refused at once, the button never goes disabled
        // and the wait ends immediately.
        auto *button = w->findChild<QPushButton *>("pushButton_ai_cloud_operate");
        button->click();
        return QTest::qWaitFor([button] { return button->isEnabled(); }, 10000);
    }

    QString aiValue(const QString &key) const
    {
        // Reads the stored text of the 'ai_set' row and extracts one key from it with
        // SqLite::getValue. When the row is missing, the empty QVariant gives an empty string, so
        // a key that was never stored compares equal to QString().
        const QString text = store->get()->selectSqlValue("v", "k = 'ai_set'", "db").value(0).value(0).toString();
        return SqLite::getValue(text, key);
    }

    // Allocated by hand in initTestCase and deleted in cleanupTestCase. It stays null when the
    // test is skipped, which is why cleanupTestCase checks it before stopping the process.
    ServiceFixture *service = nullptr;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloHttpThread> client;
    // Every window is built with this widget as its first argument. Its size fixes where the
    // window is placed, and it also receives the messages recorded in
    // closedDuringTransferStillTold.
    std::unique_ptr<QWidget> settings;
    std::unique_ptr<LoopbackHttpServer> loopback;
};

void TstAICloudOperate::initTestCase()
{
    FontSetup::install();
    // Registers the type name "QString&" so that signals declared with that argument type can be
    // queued across threads; Qt refuses to queue a signal whose argument type is unregistered.
    qRegisterMetaType<QString>("QString&");
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    service = new ServiceFixture(1);
    // prepareModel returns an empty string on success. Any other text is the failure, and QCOMPARE
    // prints it.
    QCOMPARE(service->prepareModel(), QString());
    QVERIFY(service->start());
}

void TstAICloudOperate::cleanupTestCase()
{
    // Stops the service process before the fixture is deleted.
    if (service)
        service->process().stop();
    delete service;
}

void TstAICloudOperate::init()
{
    store = std::make_unique<TempStore>();
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setWebSocketPort(service->webSocketPort());
    // The service passes the data through the cloud at this address.
    client->setCloudAddress(QStringLiteral("http://127.0.0.1:9"));
    // The client and the settings widget are both placed on the store's hub before any test builds
    // a window.
    store->hub()->client = client.get();
    settings = std::make_unique<QWidget>();
    // With 1024x768, the position check in uploadWindowTexts expects (262, 234).
    settings->resize(1024, 768);
    // The window is laid over the settings window, which is up.
    settings->show();
    store->hub()->settings = settings.get();
}

void TstAICloudOperate::cleanup()
{
    // The settings widget and the client go before the store, whose hub holds raw pointers to
    // both. The store is reset last.
    settings.reset();
    client.reset();
    loopback.reset();
    store.reset();
}

void TstAICloudOperate::uploadWindowTexts()
{
    auto *w = new AICloudOperate(settings.get(), 0);
    // Worked example: 1024/2 - 250 = 262 and 768/2 - 150 = 234, so the window sits at (262, 234)
    // inside the settings widget.
    QCOMPARE(w->pos(), QPoint(1024 / 2 - 250, 768 / 2 - 150));
    QCOMPARE(w->findChild<QLabel *>("label_title")->text(), QStringLiteral("上传到云端"));
    auto *code = w->findChild<QLineEdit *>("lineEdit_code");
    QVERIFY(code->isReadOnly());
    // With no stored code, upload mode shows the placeholder text in the gray style checked on the
    // next line.
    QCOMPARE(code->text(), QStringLiteral("未生成提取码"));
    QCOMPARE(code->styleSheet(), QStringLiteral("color: gray; font-size:13px;"));
    QCOMPARE(w->findChild<QLabel *>("label_last_upload_date")->text(), QStringLiteral("最近上传日期：暂无数据"));

    // Download mode makes the code field editable and hides the date label. The cancel button
    // emits cancel exactly once.
    auto *down = new AICloudOperate(settings.get(), 1);
    QCOMPARE(down->findChild<QLabel *>("label_title")->text(), QStringLiteral("从云端下载"));
    QVERIFY(!down->findChild<QLineEdit *>("lineEdit_code")->isReadOnly());
    QVERIFY(down->findChild<QLabel *>("label_last_upload_date")->isHidden());
    QSignalSpy cancelled(down, &AICloudOperate::cancel);
    down->findChild<QPushButton *>("pushButton_cancel")->click();
    QCOMPARE(cancelled.count(), 1);
}

void TstAICloudOperate::uploadStoresCode()
{
    useLoopback();
    // A success reply that carries excode "AB12" should become the stored extraction code.
    loopback->setReply("/yalo/ai/gallery/upload", 200, R"({"code":1,"msg":"success","excode":"AB12"})",
                       "application/json");
    auto *w = new AICloudOperate(settings.get(), 0);
    const QString code = QStringLiteral("AB12");
    QVERIFY(pressAndWait(w));
    QCOMPARE(lastToast(w), QStringLiteral("上传成功，已生成随机提取码"));
    // The code from the reply is stored under extracted_code in the ai_set row. The upload time is
    // stored beside it in yyyy/MM/dd hh:mm:ss format.
    QCOMPARE(aiValue("extracted_code"), code);
    const QString date = aiValue("ai_data_last_upload_date");
    QVERIFY(QDateTime::fromString(date, "yyyy/MM/dd hh:mm:ss").isValid());
    QCOMPARE(w->findChild<QLineEdit *>("lineEdit_code")->text(), code);

    // A new window shows the stored code and date.
    auto *again = new AICloudOperate(settings.get(), 0);
    QCOMPARE(again->findChild<QLineEdit *>("lineEdit_code")->text(), code);
    // The date label is the fixed prefix followed by exactly the stored date text.
    QCOMPARE(again->findChild<QLabel *>("label_last_upload_date")->text(), QStringLiteral("最近上传日期：") + date);

    // Success without a code stores nothing.
    loopback->setReply("/yalo/ai/gallery/upload", 200, R"({"code":1,"msg":"success"})", "application/json");
    // The third window starts with "AB12" already stored. After an answer with no excode the
    // stored code stays "AB12".
    auto *third = new AICloudOperate(settings.get(), 0);
    QVERIFY(pressAndWait(third));
    QCOMPARE(aiValue("extracted_code"), code);
}

// An upload whose code the store refused says so, and the window shows what
// the next opening shows.
void TstAICloudOperate::uploadCodeNotStored()
{
    useLoopback();
    loopback->setReply("/yalo/ai/gallery/upload", 200, R"({"code":1,"msg":"success","excode":"AB12"})",
                       "application/json");
    // Writes to the ai_set row are refused from here on, so storing the code fails after the
    // service has already said yes.
    QVERIFY(refuseWrites(store->get(), "db", "ai_set"));
    auto *w = new AICloudOperate(settings.get(), 0);
    QVERIFY(pressAndWait(w));
    QCOMPARE(lastToast(w), QStringLiteral("保存失败"));
    // The field and label fall back to the placeholder texts because nothing was stored.
    QCOMPARE(aiValue("extracted_code"), QString());
    QCOMPARE(w->findChild<QLineEdit *>("lineEdit_code")->text(), QStringLiteral("未生成提取码"));
    QCOMPARE(w->findChild<QLabel *>("label_last_upload_date")->text(), QStringLiteral("最近上传日期：暂无数据"));
}

void TstAICloudOperate::uploadRefusedByService()
{
    // The stand-in core has no cloud: the upload is refused.
    auto *w = new AICloudOperate(settings.get(), 0);
    // The button is checked by hand here rather than through pressAndWait, because its text and
    // state during the transfer are part of what is tested.
    auto *button = w->findChild<QPushButton *>("pushButton_ai_cloud_operate");
    button->click();
    QCOMPARE(button->text(), QStringLiteral("上传中..."));
    QVERIFY(!button->isEnabled());
    // Its reason is shown.
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), QStringLiteral("上传失败, cloud exchange not configured"), 10000);
    // The idle text returns once the refusal arrives, and nothing is stored.
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("上传到云端并生成提取码"));
    QCOMPARE(aiValue("extracted_code"), QString());
}

void TstAICloudOperate::downloadResults_data()
{
    QTest::addColumn<QByteArray>("answer");   // empty: no service at all
    QTest::addColumn<QString>("toast");
    // Builds a reply body; for example, answer(1, 12) gives {"code":1,"msg":"m","result":12}.
    auto answer = [](int code, int result) {
        return QByteArray(R"({"code":)") + QByteArray::number(code) + R"(,"msg":"m","result":)"
            + QByteArray::number(result) + "}";
    };
    // Result 0 and 12 with code 1 both count as success, and the number learned is shown.
    QTest::newRow("learned") << answer(1, 0) << "下载成功, 已学习: 0";
    QTest::newRow("many") << answer(1, 12) << "下载成功, 已学习: 12";
    // Results -2 to -5 with code 0 each map to their own failure text.
    QTest::newRow("missing file") << answer(0, -2) << "下载失败, 文件不存在";
    QTest::newRow("unpack") << answer(0, -3) << "下载失败, 解压失败";
    QTest::newRow("version") << answer(0, -4) << "下载失败, 版本不一致";
    QTest::newRow("download") << answer(0, -5) << "下载失败, 下载失败";
    // -6 and -9 fall into the unknown-failure text even though code is 1.
    QTest::newRow("-6") << answer(1, -6) << "下载失败, 未知异常";
    QTest::newRow("-9") << answer(1, -9) << "下载失败, 未知异常";
    // A refusal with result -1 shows the service's own msg as the reason.
    QTest::newRow("refused with a reason") << QByteArray(R"({"code":0,"msg":"no such code","result":-1})")
                                           << "下载失败, no such code";
    QTest::newRow("service gone") << QByteArray() << "下载失败, 识别服务未连接";
}

void TstAICloudOperate::downloadResults()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    useLoopback();
    if (answer.isEmpty())
        client->setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    else
        loopback->setReply("/yalo/ai/gallery/download", 200, answer, "application/json");
    auto *w = new AICloudOperate(settings.get(), 1);
    // A non-empty code is typed so the empty-code check does not stop the request before it is
    // sent.
    w->findChild<QLineEdit *>("lineEdit_code")->setText("x1");
    QVERIFY(pressAndWait(w));
    QCOMPARE(lastToast(w), toast);
    // After every outcome the button text returns to the download idle text.
    QCOMPARE(w->findChild<QPushButton *>("pushButton_ai_cloud_operate")->text(), QStringLiteral("从云端下载"));
}

// A window shows the answer to its own transfer only: another window's
// transfer of the same kind is not its business.
void TstAICloudOperate::otherWindowsAnswerNotShown()
{
    useLoopback();
    loopback->setDelayedReply("/yalo/ai/gallery/download", 300, 200, R"({"code":1,"msg":"success","result":3})");
    auto *first = new AICloudOperate(settings.get(), 1);
    // The second window is built in the same mode before the first sends, but it never sends
    // itself. It must get no message and keep its button enabled while the first window's answer
    // arrives.
    auto *second = new AICloudOperate(settings.get(), 1);
    first->findChild<QLineEdit *>("lineEdit_code")->setText("x1");
    QVERIFY(pressAndWait(first));
    QCOMPARE(lastToast(first), QStringLiteral("下载成功, 已学习: 3"));
    QCOMPARE(lastToast(second), QString());
    QVERIFY(second->findChild<QPushButton *>("pushButton_ai_cloud_operate")->isEnabled());
}

void TstAICloudOperate::closedDuringTransferStillTold_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("upload") << 0 << QByteArray("/yalo/ai/gallery/upload")
                            << QByteArray(R"({"code":1,"msg":"success","excode":"AB12"})")
                            << "上传成功，已生成随机提取码";
    QTest::newRow("download") << 1 << QByteArray("/yalo/ai/gallery/download")
                              << QByteArray(R"({"code":1,"msg":"success","result":3})") << "下载成功, 已学习: 3";
}

// 取消 while the service still transfers: the window goes out of sight, the
// answer still comes, is told over the settings window and an upload's code
// is stored; then the window goes.
void TstAICloudOperate::closedDuringTransferStillTold()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    useLoopback();
    loopback->setDelayedReply(path, 500, 200, answer);
    // A QPointer lets the test see whether the window has been deleted after cancel.
    QPointer<AICloudOperate> w = new AICloudOperate(settings.get(), quint8(mode));
    QSignalSpy cancelled(w.data(), &AICloudOperate::cancel);
    // Records the messages shown over the settings widget, where the answer is expected once the
    // window is out of sight.
    ToastRecorder overSettings(settings.get());
    w->findChild<QLineEdit *>("lineEdit_code")->setText("x1");
    w->findChild<QPushButton *>("pushButton_ai_cloud_operate")->click();
    // Waiting until the loopback server has the request makes sure cancel is pressed while the
    // transfer is still running.
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount(path), 1, 10000);
    w->findChild<QPushButton *>("pushButton_cancel")->click();
    QCOMPARE(cancelled.count(), 1);
    // Right after cancel the window is either already deleted or hidden; both are accepted.
    QVERIFY(w.isNull() || !w->isVisible());
    // On failure the recorded texts are printed joined by '|'.
    QTRY_VERIFY2_WITH_TIMEOUT(overSettings.contains(toast), qPrintable(overSettings.texts().join('|')), 10000);
    if (mode == 0)
        QCOMPARE(aiValue("extracted_code"), QStringLiteral("AB12"));
    QTRY_VERIFY(w.isNull());
}

void TstAICloudOperate::emptyCodeSendsNothing()
{
    auto *w = new AICloudOperate(settings.get(), 1);
    // Counts are compared against this baseline because the shared service also counts requests
    // from earlier tests.
    const int before = service->requestCount("GET /yalo/ai/gallery/download");
    auto *button = w->findChild<QPushButton *>("pushButton_ai_cloud_operate");
    // With an empty field the click shows a message and sends nothing. The button stays enabled.
    button->click();
    QCOMPARE(lastToast(w), QStringLiteral("提取码不能为空"));
    QVERIFY(button->isEnabled());
    // A typed code goes to the service, which answers.
    w->findChild<QLineEdit *>("lineEdit_code")->setText(" x1 ");
    button->click();
    QCOMPARE(button->text(), QStringLiteral("下载中..."));
    QTRY_VERIFY_WITH_TIMEOUT(lastToast(w).startsWith(QStringLiteral("下载失败")), 10000);
    QCOMPARE(service->requestCount("GET /yalo/ai/gallery/download"), before + 1);
}

void TstAICloudOperate::notConfigured_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("idleText");
    QTest::newRow("upload") << 0 << "GET /yalo/ai/gallery/upload" << "上传到云端并生成提取码";
    QTest::newRow("download") << 1 << "GET /yalo/ai/gallery/download" << "从云端下载";
}

// Without a cloud address the window says so, as the other cloud features
// do, and asks the service nothing.
void TstAICloudOperate::notConfigured()
{
    QFETCH(int, mode);
    QFETCH(QString, request);
    QFETCH(QString, idleText);
    // The address is cleared in both the client and the stored system_set row, so neither can
    // supply one.
    client->setCloudAddress(QString());
    QVERIFY(store->get()->setKeyValue("k = 'system_set'", "cloudAddress", QString()));
    auto *w = new AICloudOperate(settings.get(), quint8(mode));
    w->findChild<QLineEdit *>("lineEdit_code")->setText("x1");
    const int before = service->requestCount(request);
    auto *button = w->findChild<QPushButton *>("pushButton_ai_cloud_operate");
    button->click();
    // The refusal is shown at once, the button keeps its idle text, and the service count is
    // unchanged.
    QCOMPARE(lastToast(w), QStringLiteral("未配置云端地址"));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), idleText);
    QCOMPARE(service->requestCount(request), before);

    // With an address in the settings the request goes out.
    QVERIFY(store->get()->setKeyValue("k = 'system_set'", "cloudAddress", "http://127.0.0.1:9/"));
    // Only the stored address was set, and the client's own address is still empty. That is enough
    // for this click to send the request.
    button->click();
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(request), before + 1, 10000);
}

void TstAICloudOperate::lockAfterReply()
{
    // A fake monotonic time in milliseconds. The window reads it through setClock, and the lambda
    // captures it by reference so the test can move it.
    qint64 now = 1000000;
    useLoopback();
    loopback->setDelayedReply("/yalo/ai/gallery/download", 200, 200, R"({"code":0,"msg":"m","result":-5})");
    auto *w = new AICloudOperate(settings.get(), 1);
    w->setClock([&now] { return now; });
    auto *button = w->findChild<QPushButton *>("pushButton_ai_cloud_operate");
    w->findChild<QLineEdit *>("lineEdit_code")->setText("x");
    // The first click is never refused.
    button->click();
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    now += 3000;
    button->click();
    // Worked example: 3000 ms have passed, and 10000 - 3000 = 7000 ms is shown as 7s. The click is
    // refused and the button stays enabled.
    QCOMPARE(lastToast(w), QStringLiteral("操作太频繁，请稍后再试(7s)"));
    QVERIFY(button->isEnabled());
    now += 7000;
    // Exactly 10000 ms after the first transfer the click is accepted again.
    button->click();
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("下载中..."));
}

void TstAICloudOperate::screenshots()
{
    QPalette dark = settings->palette();
    // A dark, filled background makes the window's edges visible in the screenshot.
    dark.setColor(QPalette::Window, QColor(80, 80, 80));
    settings->setPalette(dark);
    settings->setAutoFillBackground(true);
    settings->show();
    auto *w = new AICloudOperate(settings.get(), 0);
    QVERIFY(!saveScreenshot(settings.get(), QStringLiteral("aicloudoperate_upload")).isEmpty());
    // The upload window is closed first, so the second screenshot shows the download window.
    w->close();
    new AICloudOperate(settings.get(), 1);
    QVERIFY(!saveScreenshot(settings.get(), QStringLiteral("aicloudoperate_download")).isEmpty());
}

QTEST_MAIN(TstAICloudOperate)
#include "tst_aicloudoperate.moc"
