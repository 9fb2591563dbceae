// The AI page of the settings window on a fresh store, with the stand-in
// service (or a loopback server where a request's exact shape or a scripted
// reply matters): the fill from an empty `ai_set`, the port and weight
// checks, the camera choice, the LAN switch, pre-learning, batch learning,
// the model update, export and import, and clearing; each action tells what
// the service answered to it, also a refusal and no answer at all (the
// service stopped).

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

#include "camerapictures.h"
#include "cropimage.h"
#include "dialogprobe.h"
#include "filedialogprobe.h"
#include "filesizelimit.h"
#include "galleryprobe.h"
#include "hubparts.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "requestkind.h"
#include "scalewidget.h"
#include "screenshot.h"
#include "serialthread.h"
#include "servicefixture.h"
#include "serviceoutage.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "waiting.h"
#include "stoppedprocess.h"
#include "yalohttpthread.h"

#include <csignal>
#include <sys/types.h>

namespace {

template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QString aiText(SqLite *db)
{
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

QString aiValue(SqLite *db, const QString &key)
{
    return SqLite::getValue(aiText(db), key);
}

bool hasToast(QWidget *window, const QString &text)
{
    for (ReminderLabel *label : window->findChildren<ReminderLabel *>())
        if (label->text() == text)
            return true;
    return false;
}

QString waitingText(SettingWidget *w)
{
    Waiting *box = w->waitingBox();
    if (!box)
        return QStringLiteral("<none>");
    auto *label = box->findChild<QLabel *>(QStringLiteral("label"));
    return label ? label->text() : QString();
}

// The first request the server received for `path`.
LoopbackHttpRequest firstTo(const LoopbackHttpServer &server, const QByteArray &path)
{
    for (const LoopbackHttpRequest &request : server.requests())
        if (request.path == path)
            return request;
    return {};
}

QByteArray reply(int code, const QByteArray &members)
{
    return "{\"code\":" + QByteArray::number(code) + (members.isEmpty() ? "" : "," + members) + "}";
}

} // namespace

class TstSettingWidgetAi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fillFromEmptyAiSet();
    void portAndWeight();
    void cameraChoice_data();
    void cameraChoice();
    void lanSwitchAnswered();
    void refusedChoiceShowsTheStore_data();
    void refusedChoiceShowsTheStore();
    void clearedWeightShownNextTime();
    void storedWeightShownAsRun_data();
    void storedWeightShownAsRun();
    void refusedCropAreaShowsTheStore_data();
    void refusedCropAreaShowsTheStore();
    void preLearn_data();
    void preLearn();
    void preLearnFromElsewhere();
    void preLearnAgainstService();
    void twoPreLearnsHoldTheBox();
    void batchLearning_data();
    void batchLearning();
    void batchLearningAgainstService();
    void batchPollingLeavesOneQuestionPerWindow_data();
    void batchPollingLeavesOneQuestionPerWindow();
    void batchRestartKeepsOneQuestion_data();
    void batchRestartKeepsOneQuestion();
    void modelCheckAgainstService();
    void modelUpdate();
    void modelUpdateProgressRefused();
    void importResults_data();
    void importResults();
    void exportAndImportAgainstService();
    void importFailsPartWay_data();
    void importFailsPartWay();
    void importFailureToldWhereSeen_data();
    void importFailureToldWhereSeen();
    void oneTransferAtATime();
    void exportOutlivesTheTimeout();
    void modelUpgradeAnswered();
    void clearSendsStar_data();
    void clearSendsStar();
    void clearWithServiceStopped();
    void clearEmptiesTheGallery();
    void screenshots();

private:
    SettingWidget *makeWindow();
    // The page's client talks to the loopback server instead of the service.
    void useLoopback();
    // Learns `code` `times` from the goods under the service's camera.
    bool learnGoods(const QString &code, int times);
    int samples(const QString &code) const { return gallerySamples(service->workingDirectory(), code); }

    ServiceFixture *service = nullptr;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloHttpThread> client;
    std::unique_ptr<LoopbackHttpServer> loopback;
    QPointer<SettingWidget> window;
};

void TstSettingWidgetAi::initTestCase()
{
    qRegisterMetaType<QString>("QString&");
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-settingsai-" + QByteArray::number(QCoreApplication::applicationPid()));
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    service = new ServiceFixture(1);
    QCOMPARE(service->prepareModel(), QString());
    QVERIFY(service->start());
}

void TstSettingWidgetAi::cleanupTestCase()
{
    if (service)
        service->process().stop();
    delete service;
}

void TstSettingWidgetAi::init()
{
    store = std::make_unique<TempStore>();
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setWebSocketPort(service->webSocketPort());
    client->setRequestTimeout(10000);
    store->hub()->client = client.get();
}

void TstSettingWidgetAi::cleanup()
{
    while (answerMessageBox(false)) {
    }
    delete window.data();
    client.reset();
    loopback.reset();
    store.reset();
}

SettingWidget *TstSettingWidgetAi::makeWindow()
{
    return openSettingsWindow(store->hub(), window);
}

void TstSettingWidgetAi::useLoopback()
{
    loopback = std::make_unique<LoopbackHttpServer>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), loopback->port());
    client->setRequestTimeout(3000);
}

bool TstSettingWidgetAi::learnGoods(const QString &code, int times)
{
    // Goods under the camera for the learning, taken away afterwards.
    const QString picture = QDir(service->cameraFolder(0)).filePath(QStringLiteral("zz_goods.png"));
    if (!firstGoods().save(picture))
        return false;
    const auto takeAway = qScopeGuard([&picture] { QFile::remove(picture); });
    return learnFromCamera(service->process(), code, times);
}

void TstSettingWidgetAi::fillFromEmptyAiSet()
{
    SqLite *db = store->get();
    QCOMPARE(aiText(db), QStringLiteral("{}"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_port")->text(), QStringLiteral("47000"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_aweigh")->text(), QStringLiteral("20"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_nokey_batch")->text(), QString());
    QVERIFY(child<QWidget>(w, "pushButton_start_batch")->isHidden());
    QCOMPARE(child<QComboBox>(w, "comboBox_model")->currentText(), QStringLiteral("默认模式"));
    QCOMPARE(child<QComboBox>(w, "comboBox_sleep")->currentText(), QStringLiteral("80"));
    QCOMPARE(child<QComboBox>(w, "comboBox_learn")->currentText(), QStringLiteral("识别+学习"));
    QCOMPARE(child<QComboBox>(w, "comboBox_prelearn")->currentText(), QStringLiteral("关闭"));
    QVERIFY(child<QWidget>(w, "pushButton_prelearn")->isHidden());
    QVERIFY(!child<QWidget>(w, "pushButton_prelearn")->isEnabled());
    QCOMPARE(child<QComboBox>(w, "comboBox_LAN_sync")->currentText(), QStringLiteral("关闭"));
    QCOMPARE(child<QComboBox>(w, "comboBox_zero_rec")->currentText(), QStringLiteral("开启"));
    // Only the lists whose item moved wrote their key; the fields wrote nothing.
    QCOMPARE(aiValue(db, "rec_sleep"), QStringLiteral("80"));
    QCOMPARE(aiValue(db, "zero_rec"), QStringLiteral("1"));
    QCOMPARE(aiText(db).count(QLatin1Char(':')), 2);
}

void TstSettingWidgetAi::portAndWeight()
{
    // One window for every row: typed text, shown text, stored value,
    // toast, and the reader's threshold in kg (-1: untouched).
    struct Row {
        const char *name;
        const char *field;
        const char *typed;
        const char *shown;
        const char *stored;
        const char *toast;
        double threshold;
    };
    const Row rows[] = {
        {"port above range", "lineEdit_port", "70000", "47000", "47000", "端口号范围0~65535", -1},
        {"port negative", "lineEdit_port", "-1", "47000", "47000", "端口号范围0~65535", -1},
        {"port leading zero", "lineEdit_port", "0123", "123", "123", "", -1},
        {"port cleared", "lineEdit_port", "", "0", "0", "", -1},
        {"port top", "lineEdit_port", "65535", "65535", "65535", "", -1},
        {"weight leading zero", "lineEdit_aweigh", "020", "20", "020", "", 0.02},
        {"weight at capacity", "lineEdit_aweigh", "15000", "15000", "15000", "", 15.0},
        {"weight above capacity", "lineEdit_aweigh", "15001", "20", "20", "最小识别重量范围0~15000g", 0.02},
        // A field without a number shows 0 g, runs at 0 g and stores "0": an
        // empty or unreadable key would read as 20 g at the next start.
        {"weight not a number", "lineEdit_aweigh", "abc", "0", "0", "", 0.0},
        {"weight cleared", "lineEdit_aweigh", "", "0", "0", "", 0.0},
    };
    SerialThread reader(QStringLiteral("0"), QStringLiteral("COM2"), 9600);
    store->hub()->reader = &reader;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setMaxWeight(15000);
    for (const Row &row : rows) {
        const QByteArray name(row.name);
        qDeleteAll(w->findChildren<ReminderLabel *>());
        reader.setRecWeight(1234);
        auto *edit = w->findChild<QLineEdit *>(QLatin1String(row.field));
        edit->setText(QStringLiteral("x"));   // a change even when the row repeats the text
        qDeleteAll(w->findChildren<ReminderLabel *>());
        reader.setRecWeight(1234);
        edit->setText(QString::fromUtf8(row.typed));
        QVERIFY2(edit->text() == QString::fromUtf8(row.shown), name);
        const QString key = QByteArray(row.field) == "lineEdit_port" ? QStringLiteral("port") : QStringLiteral("rec_weight");
        QVERIFY2(aiValue(store->get(), key) == QString::fromUtf8(row.stored), name);
        const QString toast = QString::fromUtf8(row.toast);
        QVERIFY2(toast.isEmpty() ? w->findChildren<ReminderLabel *>().isEmpty() : hasToast(w, toast), name);
        QVERIFY2(qFuzzyCompare(reader.recWeight(), row.threshold < 0 ? 1.234 : row.threshold), name);
    }
    store->hub()->reader = nullptr;
}

void TstSettingWidgetAi::cameraChoice_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("storedBefore");
    QTest::addColumn<QString>("shown");

    // A refill shows the stored camera; it neither opens nor stores one.
    QTest::newRow("first is another camera") << QStringList{"A", "B"} << "B" << "B";
    QTest::newRow("first is the stored camera") << QStringList{"B", "A"} << "B" << "B";
    QTest::newRow("nothing stored yet") << QStringList{"A"} << "" << "A";
    QTest::newRow("stored camera not connected") << QStringList{"A"} << "B" << "B（未连接）";
}

void TstSettingWidgetAi::cameraChoice()
{
    QFETCH(QStringList, names);
    QFETCH(QString, storedBefore);
    QFETCH(QString, shown);

    useLoopback();
    loopback->setReply("/yalo/cam/open", 200, reply(1, ""));
    loopback->setReply("/yalo/cam/list", 200, reply(1, ""));
    if (!storedBefore.isEmpty())
        store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"), storedBefore);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QList<CameraInfo> cameras;
    for (int i = 0; i < names.size(); ++i)
        cameras.append(CameraInfo{i + 4, names.at(i), QString()});
    w->getCameraSlot(cameras);
    const int missing = names.contains(shown) ? 0 : 1;
    QCOMPARE(child<QComboBox>(w, "comboBox_video")->count(), names.size() + missing);
    QCOMPARE(child<QComboBox>(w, "comboBox_guide_camera")->count(), names.size() + missing);
    QCOMPARE(child<QComboBox>(w, "comboBox_video")->currentText(), shown);
    QCOMPARE(child<QComboBox>(w, "comboBox_guide_camera")->currentText(), shown);
    QCOMPARE(aiValue(store->get(), "rec_video"), storedBefore);
    // An entry past the service's cameras (one not connected) changes nothing.
    w->on_comboBox_video_activated(names.size());
    QCOMPARE(aiValue(store->get(), "rec_video"), storedBefore);
    // A later request has arrived: no camera was opened before it.
    client->requestCameraList();
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount("/yalo/cam/list"), 1, 10000);
    QCOMPARE(loopback->requestCount("/yalo/cam/open"), 0);
}

// The stand-in passes no learned data on: 开启 is refused, told, and the page
// and the store say 关闭, also on the next visit. A service that takes the
// switch keeps it.
void TstSettingWidgetAi::lanSwitchAnswered()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    ToastRecorder toasts(w);
    auto *lan = child<QComboBox>(w, "comboBox_LAN_sync");
    const int before = service->requestCount(QStringLiteral("GET /yalo/ai/gallery/synconlearn"));
    lan->setCurrentIndex(1);
    QTRY_VERIFY2_WITH_TIMEOUT(
        toasts.contains(QStringLiteral("局域网AI数据自动同步设置失败：识别服务拒绝了请求")),
        qPrintable(toasts.texts().join('|')), 10000);
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/synconlearn")), before + 1);
    QCOMPARE(lan->currentText(), QStringLiteral("关闭"));
    QCOMPARE(aiValue(store->get(), "lan_sycn"), QStringLiteral("0"));
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_back"), Qt::LeftButton);
    w->showSetting();
    QCOMPARE(lan->currentText(), QStringLiteral("关闭"));
    QCOMPARE(aiValue(store->get(), "lan_sycn"), QStringLiteral("0"));

    useLoopback();
    loopback->setReply("/yalo/ai/gallery/synconlearn", 200, reply(1, ""));
    lan->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount("/yalo/ai/gallery/synconlearn"), 1, 10000);
    QCOMPARE(firstTo(*loopback, "/yalo/ai/gallery/synconlearn").query, QByteArray("enable=1"));
    lan->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount("/yalo/ai/gallery/synconlearn"), 2, 10000);
    lan->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount("/yalo/ai/gallery/synconlearn"), 3, 10000);
    // Every answer is in once a later request has been answered.
    QSignalSpy answered(client.get(), &YaloHttpThread::cameraReply);
    loopback->setReply("/yalo/cam/list", 200, reply(1, ""));
    client->requestCameraList();
    QVERIFY(answered.wait(10000));
    QCOMPARE(lan->currentText(), QStringLiteral("开启"));
    QCOMPARE(aiValue(store->get(), "lan_sycn"), QStringLiteral("1"));
    QVERIFY2(toasts.texts().filter(QStringLiteral("局域网")).size() == 1, qPrintable(toasts.texts().join('|')));
}

void TstSettingWidgetAi::refusedChoiceShowsTheStore_data()
{
    QTest::addColumn<QString>("box");    // a list, or a field typed into
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");  // what is typed into a field
    QTest::newRow("model") << "comboBox_model" << "rec_model" << QString();
    QTest::newRow("sleep") << "comboBox_sleep" << "rec_sleep" << QString();
    QTest::newRow("learn") << "comboBox_learn" << "rec_learn" << QString();
    QTest::newRow("pre-learning") << "comboBox_prelearn" << "preLearn" << QString();
    QTest::newRow("LAN sync") << "comboBox_LAN_sync" << "lan_sycn" << QString();
    QTest::newRow("zero recognition") << "comboBox_zero_rec" << "zero_rec" << QString();
    QTest::newRow("service port") << "lineEdit_port" << "port" << "47005";
    QTest::newRow("recognition weight") << "lineEdit_aweigh" << "rec_weight" << "35";
    QTest::newRow("batch folder") << "lineEdit_nokey_batch" << "batch_path" << "/tmp/pictures";
}

// A choice the store refused is told and the list or field shows the stored
// one; the LAN switch the store refused is not asked of the service, and
// batch learning is not offered for a folder the store refused.
void TstSettingWidgetAi::refusedChoiceShowsTheStore()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    auto *list = w->findChild<QComboBox *>(box);
    auto *field = w->findChild<QLineEdit *>(box);
    QVERIFY(list || field);
    auto shown = [&] { return list ? list->currentText() : field->text(); };
    const QString shownBefore = shown();
    const bool batchOfferedBefore = child<QWidget>(w, "pushButton_start_batch")->isVisible();
    const QString storedBefore = aiValue(store->get(), key);
    const QString rowBefore = aiText(store->get());
    const bool preLearnShownBefore = child<QWidget>(w, "pushButton_prelearn")->isVisible();
    QVERIFY(refuseWrites(store->get(), "db", "ai_set"));
    ToastRecorder toasts(w);
    const int lanRequests = service->requestCount(QStringLiteral("GET /yalo/ai/gallery/synconlearn"));
    if (list)
        list->setCurrentIndex(list->currentIndex() == 1 ? 0 : 1);
    else
        field->setText(typed);
    QVERIFY2(toasts.contains(QStringLiteral("保存失败")), qPrintable(toasts.texts().join('|')));
    QCOMPARE(shown(), shownBefore);
    QCOMPARE(child<QWidget>(w, "pushButton_start_batch")->isVisible(), batchOfferedBefore);
    QCOMPARE(aiValue(store->get(), key), storedBefore);
    QCOMPARE(aiText(store->get()), rowBefore);
    QCOMPARE(child<QWidget>(w, "pushButton_prelearn")->isVisible(), preLearnShownBefore);
    // A later request has been answered: no switch went to the service.
    QSignalSpy answered(client.get(), &YaloHttpThread::cameraReply);
    client->requestCameraList();
    QVERIFY(answered.wait(10000));
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/synconlearn")), lanRequests);
}

// The weight field cleared: what the page shows is what the reader runs
// and what the next filling of the page (and the next start) reads.
void TstSettingWidgetAi::clearedWeightShownNextTime()
{
    SerialThread reader(QStringLiteral("0"), QStringLiteral("COM2"), 9600);
    store->hub()->reader = &reader;
    const auto noReader = qScopeGuard([this] { store->hub()->reader = nullptr; });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->setMaxWeight(15000);
    auto *field = child<QLineEdit>(w, "lineEdit_aweigh");
    field->setText(QStringLiteral("35"));
    QCOMPARE(aiValue(store->get(), "rec_weight"), QStringLiteral("35"));
    field->clear();
    QCOMPARE(field->text(), QStringLiteral("0"));
    QCOMPARE(aiValue(store->get(), "rec_weight"), QStringLiteral("0"));
    QCOMPARE(reader.recWeight(), 0.0);
    delete window.data();
    w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_aweigh")->text(), QStringLiteral("0"));
}

// A stored weight (a sync may store any text) is shown as the grams the
// scale reader runs at, read by the reader's own rule.
void TstSettingWidgetAi::storedWeightShownAsRun_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("grams");
    QTest::newRow("cleared") << "0" << "0" << 0.0;
    QTest::newRow("leading zero") << "020" << "20" << 20.0;
    QTest::newRow("no number") << "abc" << "0" << 0.0;
    QTest::newRow("decimals") << "15.5" << "15.5" << 15.5;
}

void TstSettingWidgetAi::storedWeightShownAsRun()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(double, grams);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_weight"), stored));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_aweigh")->text(), shown);
    QCOMPARE(SerialThread::recWeightGrams(stored), grams);
    QCOMPARE(aiValue(store->get(), "rec_weight"), stored);   // filling writes nothing
}

void TstSettingWidgetAi::refusedCropAreaShowsTheStore_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("rectangle dragged") << "drag";
    QTest::newRow("复位 button") << "reset";
}

// A crop area the store refused is told, and the editor shows the stored one
// again (recognition uses that one).
void TstSettingWidgetAi::refusedCropAreaShowsTheStore()
{
    QFETCH(QString, action);
    QVERIFY(setDbRowValue(store->get(), QStringLiteral("crop_image_pos"), QStringLiteral("0.25,0.25,0.5,0.5")));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_ai"), Qt::LeftButton);
    auto *editor = child<CropImage>(w, "widget_image");
    editor->clearImage();   // no camera: the black picture
    editor->loadCropArea();
    auto isStoredArea = [editor] {
        const QRectF shown = editor->cropFractions();
        return qAbs(shown.x() - 0.25) < 1e-6 && qAbs(shown.y() - 0.25) < 1e-6 && qAbs(shown.width() - 0.5) < 1e-6
            && qAbs(shown.height() - 0.5) < 1e-6;
    };
    QVERIFY(isStoredArea());
    QVERIFY(refuseWrites(store->get(), "db", "crop_image_pos"));
    ToastRecorder toasts(w);
    if (action == QLatin1String("drag")) {
        const QPoint from = editor->cropRectangle().center();
        const QPoint to = from - QPoint(40, 30);
        QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &move);
        QVERIFY(!isStoredArea());   // moved while dragging
        QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, to);
    } else {
        QTest::mouseClick(child<QAbstractButton>(w, "pushButton_reset"), Qt::LeftButton);
    }
    QVERIFY2(toasts.contains(QStringLiteral("保存失败")), qPrintable(toasts.texts().join('|')));
    QCOMPARE(dbRowValue(store->get(), QStringLiteral("crop_image_pos")), QStringLiteral("0.25,0.25,0.5,0.5"));
    QVERIFY2(isStoredArea(), qPrintable(QStringLiteral("%1,%2,%3,%4")
                                            .arg(editor->cropFractions().x())
                                            .arg(editor->cropFractions().y())
                                            .arg(editor->cropFractions().width())
                                            .arg(editor->cropFractions().height())));
}

void TstSettingWidgetAi::preLearn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");

    QTest::newRow("count") << 200 << reply(1, "\"msg\":\"12\"") << "成功预学习商品数量：12";
    QTest::newRow("failure") << 200 << reply(0, "\"msg\":\"x\"") << "预学习失败：识别服务拒绝了请求";
    QTest::newRow("empty list") << 200 << reply(1, "\"msg\":\"-1\"") << "参数为空";
    // A message that is no number is no count.
    QTest::newRow("done without a count") << 200 << reply(1, "\"msg\":\"success\"") << "预学习成功";
    QTest::newRow("service error") << 500 << QByteArray("oops") << "预学习失败：识别服务拒绝了请求";
    QTest::newRow("service gone") << 0 << QByteArray() << "预学习失败：识别服务未连接";
}

void TstSettingWidgetAi::preLearn()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);

    useLoopback();
    if (status == 0)
        client->setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    loopback->setReply("/yalo/ai/gallery/prelearn", status, answer, "application/json");
    SqLite *db = store->get();
    db->insertSqlValue(QStringLiteral("bh,mc"), {QStringLiteral("1"), QStringLiteral("A")}, QStringLiteral("pr"));
    db->insertSqlValue(QStringLiteral("bh,mc"), {QStringLiteral("2"), QStringLiteral("B")}, QStringLiteral("pr"));
    db->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("preLearn"), QStringLiteral("2"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QCOMPARE(child<QComboBox>(w, "comboBox_prelearn")->currentText(), QStringLiteral("模糊匹配"));
    QVERIFY(!child<QWidget>(w, "pushButton_prelearn")->isHidden());
    child<QPushButton>(w, "pushButton_prelearn")->click();
    QCOMPARE(waitingText(w), QStringLiteral("预学习中"));
    // The overlay holds the batch start back.
    child<QPushButton>(w, "pushButton_start_batch")->click();
    QTRY_COMPARE_WITH_TIMEOUT(waitingText(w), QStringLiteral("<none>"), 10000);
    QVERIFY(hasToast(w, toast));
    if (status == 0)
        return;
    QCOMPARE(loopback->requestCount("/yalo/ai/gallery/prelearn"), 1);
    QCOMPARE(loopback->requestCount("/yalo/ai/gallery/batchlearn"), 0);
    const QJsonDocument body = QJsonDocument::fromJson(firstTo(*loopback, "/yalo/ai/gallery/prelearn").body);
    QCOMPARE(body.toJson(QJsonDocument::Compact),
             QByteArray(R"({"productlist":[{"name":"A","sku":"1"},{"name":"B","sku":"2"}],"rule":1})"));
}

void TstSettingWidgetAi::preLearnFromElsewhere()
{
    useLoopback();
    loopback->setReply("/yalo/ai/gallery/prelearn", 200, reply(1, "\"msg\":\"1\""), "application/json");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    StubHub *hub = store->hub();
    QStringList none, noNames;
    w->slot_pre_learn(none, noNames);
    QCOMPARE(hub->absentCodeFilters, 0);
    // Rule 0: nothing is sent, the service still hears the catalogue.
    QStringList skus{QStringLiteral("7")}, names{QStringLiteral("梨")};
    w->slot_pre_learn(skus, names);
    QCOMPARE(hub->absentCodeFilters, 1);
    QCOMPARE(waitingText(w), QStringLiteral("<none>"));

    child<QComboBox>(w, "comboBox_prelearn")->setCurrentIndex(1);
    w->pre_learn_new_goods(QStringLiteral("苹\"果"), QStringLiteral("9"));
    // One product added makes none absent: no filter.
    QCOMPARE(hub->absentCodeFilters, 1);
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount("/yalo/ai/gallery/prelearn"), 1, 10000);
    const QJsonDocument body = QJsonDocument::fromJson(firstTo(*loopback, "/yalo/ai/gallery/prelearn").body);
    QCOMPARE(body.toJson(QJsonDocument::Compact),
             QByteArray(R"({"productlist":[{"name":"苹\"果","sku":"9"}],"rule":0})"));
    QTRY_VERIFY_WITH_TIMEOUT(hasToast(w, QStringLiteral("成功预学习商品数量：1")), 10000);
}

// The stand-in cannot pre-learn: the press says so, and shows no count.
void TstSettingWidgetAi::preLearnAgainstService()
{
    SqLite *db = store->get();
    db->insertSqlValue(QStringLiteral("bh,mc"), {QStringLiteral("1"), QStringLiteral("A")}, QStringLiteral("pr"));
    db->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("preLearn"), QStringLiteral("1"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    child<QPushButton>(w, "pushButton_prelearn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts().filter(QStringLiteral("预学习")).isEmpty(), 10000);
    QCOMPARE(toasts.texts().filter(QStringLiteral("预学习")),
             QStringList{QStringLiteral("预学习失败：识别服务拒绝了请求")});
    QVERIFY(!w->waitingBox());
}

// Whether the busy box is up as each pre-learning answer is told.
class BoxAtAnswer : public QObject
{
public:
    explicit BoxAtAnswer(SettingWidget *window)
        : QObject(window), window(window)
    {
        window->installEventFilter(this);
    }
    QList<bool> boxUp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto *toast = qobject_cast<ReminderLabel *>(static_cast<QChildEvent *>(event)->child());
            if (toast && toast->text().contains(QStringLiteral("预学习")))
                boxUp << (window->waitingBox() != nullptr);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SettingWidget *window;
};

// A pre-learning asked for by hand, and another for the products of a scale
// transfer that arrives while it runs: the box stays until the last answer,
// in whichever order the service answers.
void TstSettingWidgetAi::twoPreLearnsHoldTheBox()
{
    SqLite *db = store->get();
    db->insertSqlValue(QStringLiteral("bh,mc"), {QStringLiteral("1"), QStringLiteral("A")}, QStringLiteral("pr"));
    db->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("preLearn"), QStringLiteral("1"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    auto *answers = new BoxAtAnswer(w);

    const qint64 pid = service->process().process().processId();
    auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    QVERIFY(Stopped::stopAndWait(pid));
    child<QPushButton>(w, "pushButton_prelearn")->click();
    QVERIFY(w->waitingBox());
    QStringList codes{QStringLiteral("2")}, names{QStringLiteral("B")};
    emit client->syncPrelearnProductList(codes, names);
    ::kill(pid_t(pid), SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(answers->boxUp.size(), 2, 20000);
    QCOMPARE(answers->boxUp, (QList<bool>{true, false}));
    QVERIFY(!w->waitingBox());
}

void TstSettingWidgetAi::batchLearning_data()
{
    QTest::addColumn<QByteArray>("batchAnswer");   // empty: the folder is still being learned
    QTest::addColumn<QList<QByteArray>>("answers"); // to the progress questions; then silence
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("toast");

    QTest::newRow("10, 50, 100") << QByteArray()
                                 << QList<QByteArray>{reply(1, "\"process\":10,\"estimate\":\"\""),
                                                      reply(1, "\"process\":50,\"estimate\":\"\""),
                                                      reply(1, "\"process\":100,\"estimate\":\"\"")}
                                 << QStringList{"正在学习: 10%", "正在学习: 50%"} << "成功";
    QTest::newRow("above 100") << QByteArray() << QList<QByteArray>{reply(1, "\"process\":101")} << QStringList{}
                               << "失败";
    // The folder refused: its reason, whatever the progress question hears.
    QTest::newRow("batch refused")
        << reply(0, "\"msg\":\"batch learning not available\"")
        << QList<QByteArray>{reply(0, "\"msg\":\"no batch learning running\""),
                             reply(0, "\"msg\":\"no batch learning running\"")}
        << QStringList{} << "批量学习失败：识别服务拒绝了请求";
    QTest::newRow("batch done") << reply(1, "") << QList<QByteArray>{} << QStringList{} << "成功";
    QTest::newRow("no reply") << QByteArray() << QList<QByteArray>{} << QStringList{}
                              << "批量学习失败：识别服务未响应";
}

void TstSettingWidgetAi::batchLearning()
{
    QFETCH(QByteArray, batchAnswer);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QStringList, texts);
    QFETCH(QString, toast);

    useLoopback();
    client->setRequestTimeout(1500);
    QList<QByteArray> queue = answers;
    connect(loopback.get(), &LoopbackHttpServer::requestReceived, this,
            [&](const LoopbackHttpRequest &request) {
                if (!request.query.contains("return_progress")) {
                    if (batchAnswer.isEmpty())
                        loopback->setSilent("/yalo/ai/gallery/batchlearn");
                    else
                        loopback->setReply("/yalo/ai/gallery/batchlearn", 200, batchAnswer, "application/json");
                } else if (queue.isEmpty()) {
                    loopback->setSilent("/yalo/ai/gallery/batchlearn");
                } else {
                    loopback->setReply("/yalo/ai/gallery/batchlearn", 200, queue.takeFirst(), "application/json");
                }
            },
            Qt::DirectConnection);
    store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("batch_path"), QStringLiteral("/tmp/x"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    QVERIFY(!child<QWidget>(w, "pushButton_start_batch")->isHidden());
    QStringList seen;
    // Queued: the overlay's text after the page has taken the answer.
    connect(client.get(), &YaloHttpThread::btProgressReply, this, [&] { seen << waitingText(w); },
            Qt::QueuedConnection);
    child<QPushButton>(w, "pushButton_start_batch")->click();
    QVERIFY(w->waitingBox());
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(toast), 15000);
    QCOMPARE(waitingText(w), QStringLiteral("<none>"));
    QVERIFY(w->isEnabled());
    QVERIFY(!w->isBatchLearning());
    QCOMPARE(toasts.texts(), QStringList{toast});
    QCoreApplication::processEvents();
    seen.removeAll(QStringLiteral("<none>"));
    QCOMPARE(seen, texts);
    disconnect(loopback.get(), nullptr, this, nullptr);
    disconnect(client.get(), nullptr, this, nullptr);
}

// The stand-in refuses batch learning and runs none: the press shows the
// refusal and never "成功".
void TstSettingWidgetAi::batchLearningAgainstService()
{
    store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("batch_path"), store->path());
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    child<QPushButton>(w, "pushButton_start_batch")->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("批量学习失败：识别服务拒绝了请求")), 15000);
    w->switchPage(w->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))
                      ->indexOf(child<QWidget>(w, "page_ai")));
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_ai_batch_refused")).isEmpty());
    QVERIFY(!w->waitingBox());
    QVERIFY(!w->isBatchLearning());
    QVERIFY2(!toasts.contains(QStringLiteral("成功")), qPrintable(toasts.texts().join('|')));
}

void TstSettingWidgetAi::batchPollingLeavesOneQuestionPerWindow_data()
{
    QTest::addColumn<bool>("scaleFront");   // the window that waits for the re-learning
    QTest::newRow("side panel") << false;
    QTest::newRow("scale front end") << true;
}

// The AI page polls a batch while a main window waits for the re-learning:
// every progress answer reaches that window too, and it still keeps one
// question of its own at most. Once the service stops answering, each
// asker has one question out, not one per answer it heard.
void TstSettingWidgetAi::batchPollingLeavesOneQuestionPerWindow()
{
    QFETCH(bool, scaleFront);
    useLoopback();
    client->setRequestTimeout(60000);   // a question the service holds stays out
    const QByteArray progressPath("/yalo/ai/gallery/batchlearn");
    bool holding = false;
    int held = 0;
    connect(loopback.get(), &LoopbackHttpServer::requestReceived, this,
            [&](const LoopbackHttpRequest &request) {
                if (!request.query.contains("return_progress")) {
                    loopback->setSilent(progressPath);   // the folder is still being learned
                } else if (holding) {
                    ++held;
                    loopback->setSilent(progressPath);
                } else {
                    loopback->setReply(progressPath, 200, reply(1, "\"process\":30"), "application/json");
                }
            },
            Qt::DirectConnection);
    const auto release = qScopeGuard([this] { disconnect(loopback.get(), nullptr, this, nullptr); });

    store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("batch_path"), QStringLiteral("/tmp/x"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);

    // The main window, made by its creation point, waits for the run.
    std::unique_ptr<QWidget> waiting;
    if (scaleFront) {
        waiting.reset(hubParts().createScaleWidget(false, false));
        store->hub()->scaleFront = static_cast<ScaleWidget *>(waiting.get());
    } else {
        waiting.reset(hubParts().createMainWidget(false, false));
        store->hub()->panel = static_cast<MainWidget *>(waiting.get());
    }
    const auto forget = qScopeGuard([this] {
        store->hub()->scaleFront = nullptr;
        store->hub()->panel = nullptr;
    });
    waiting->show();
    client->requestBatchLearnProgress();   // as the hub asks once the service is up
    const auto boxShown = [&waiting] {
        const QList<Waiting *> boxes = waiting->findChildren<Waiting *>();
        return std::any_of(boxes.begin(), boxes.end(), [](Waiting *box) { return box->isVisible(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(boxShown(), 10000);

    w->showSetting();
    QSignalSpy answers(client.get(), &YaloHttpThread::btProgressReply);
    child<QPushButton>(w, "pushButton_start_batch")->click();
    QVERIFY(w->isBatchLearning());
    QTRY_VERIFY2_WITH_TIMEOUT(answers.count() >= 12, qPrintable(QStringLiteral("%1 answers, %2 questions").arg(answers.count()).arg(loopback->requestCount(progressPath))), 60000);
    QVERIFY(w->isBatchLearning());

    // The service holds every question from now on; a window that asked
    // once per answer it heard has many questions waiting to go.
    holding = true;
    QTest::qWait(3000);   // longer than a window's time between two questions
    QVERIFY2(held <= 2, qPrintable(QStringLiteral("%1 questions out").arg(held)));   // the page's and the window's
    QVERIFY(boxShown());
}

void TstSettingWidgetAi::batchRestartKeepsOneQuestion_data()
{
    QTest::addColumn<bool>("answered");   // the ended run's last question is answered late, or never
    QTest::newRow("ended run's question answered late") << true;
    QTest::newRow("ended run's question left without answer") << false;
}

// A batch ends while its progress question is still out, and the clerk
// starts the next one at once: what comes of the old question belongs to
// the ended run. It neither starts a second line of questions nor ends the
// new run as failed.
void TstSettingWidgetAi::batchRestartKeepsOneQuestion()
{
    QFETCH(bool, answered);
    useLoopback();
    client->setRequestTimeout(4000);   // the ended run's question is given up during the next run
    const QByteArray path("/yalo/ai/gallery/batchlearn");
    bool secondRun = false;
    int held = 0;   // the second run's questions, each held unanswered
    connect(loopback.get(), &LoopbackHttpServer::requestReceived, this,
            [&](const LoopbackHttpRequest &request) {
                const bool progress = request.query.contains("return_progress");
                if (secondRun) {
                    held += progress ? 1 : 0;
                    loopback->setSilent(path);
                } else if (!progress) {
                    loopback->setReply(path, 200, reply(1, ""), "application/json");   // learned at once
                } else if (answered) {
                    loopback->setDelayedReply(path, 2500, 200, reply(1, "\"process\":30"), "application/json");
                } else {
                    loopback->setSilent(path);
                }
            },
            Qt::DirectConnection);
    const auto release = qScopeGuard([this] { disconnect(loopback.get(), nullptr, this, nullptr); });
    store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("batch_path"), QStringLiteral("/tmp/x"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    auto *start = child<QPushButton>(w, "pushButton_start_batch");
    start->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("成功")), 15000);
    QVERIFY(!w->isBatchLearning());

    secondRun = true;
    client->setRequestTimeout(60000);   // the new run's questions stay out
    QSignalSpy answers(client.get(), &YaloHttpThread::btProgressReply);
    QSignalSpy givenUp(client.get(), &YaloHttpThread::requestTimedOut);
    start->click();
    QVERIFY(w->isBatchLearning());
    if (answered)
        QVERIFY(answers.count() > 0 || answers.wait(15000));
    else
        QVERIFY(givenUp.count() > 0 || givenUp.wait(15000));
    QTest::qWait(2500);   // longer than the page's time between two questions
    QVERIFY2(held <= 1, qPrintable(QStringLiteral("%1 questions out").arg(held)));
    QVERIFY(w->isBatchLearning());
    QVERIFY2(toasts.texts() == QStringList{QStringLiteral("成功")}, qPrintable(toasts.texts().join('|')));
}

void TstSettingWidgetAi::modelCheckAgainstService()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    child<QPushButton>(w, "pushButton_model_local_update")->click();
    QTRY_VERIFY_WITH_TIMEOUT(hasToast(w, QStringLiteral("AI模型不需要升级")), 10000);
    QVERIFY(w->isEnabled());
    // The camera is not open: the preview stays stopped.
    QVERIFY(!child<CropImage>(w, "widget_image")->isPreviewRunning());
}

void TstSettingWidgetAi::modelUpdate()
{
    useLoopback();
    loopback->setReply("/yalo/sys/modelinfo", 200, reply(1, "\"result\":1"), "application/json");
    loopback->setReply("/yalo/sys/upgrademodel", 200, reply(1, "\"result\":1"), "application/json");
    loopback->setReply("/yalo/ai/gallery/batchlearn", 200, reply(1, "\"process\":40,\"estimate\":\"2min\""),
                       "application/json");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    child<QPushButton>(w, "pushButton_model_local_update")->click();
    QTRY_COMPARE_WITH_TIMEOUT(waitingText(w), QStringLiteral("模型升级 40% 2min"), 10000);
    QVERIFY(!w->isEnabled());
    QCOMPARE(w->isModelUpdating(), 1);
    // Batch learning's slot leaves the update's progress alone.
    QVERIFY(!hasToast(w, QStringLiteral("成功")));
    // The next progress question, 5 s later, hears 100.
    loopback->setReply("/yalo/ai/gallery/batchlearn", 200, reply(1, "\"process\":100,\"estimate\":\"\""),
                       "application/json");
    QTRY_VERIFY_WITH_TIMEOUT(hasToast(w, QStringLiteral("更新成功")), 15000);
    QVERIFY(!w->waitingBox());
    QVERIFY(w->isEnabled());
    QCOMPARE(w->isModelUpdating(), 0);
    QVERIFY(!hasToast(w, QStringLiteral("成功")));
    // A late progress reply after the end shows nothing more.
    qDeleteAll(w->findChildren<ReminderLabel *>());
    emit client->btProgressReply(100, QString());
    QVERIFY(w->findChildren<ReminderLabel *>().isEmpty());

    // The update's own results.
    w->modelUpdateSlot(0);
    QVERIFY(hasToast(w, QStringLiteral("更新失败")));
    w->modelUpdateSlot(2);
    QVERIFY(hasToast(w, QStringLiteral("更新成功")));
    w->checkNewModelUpdateSlot(-1);
    QVERIFY(hasToast(w, QStringLiteral("算法未完成初始化")));
    w->checkNewModelUpdateSlot(7);
    QVERIFY(hasToast(w, QStringLiteral("未知异常")));
}

// A progress question refused during a model update ends the update with
// the refusal, never as "更新成功".
void TstSettingWidgetAi::modelUpdateProgressRefused()
{
    useLoopback();
    loopback->setReply("/yalo/sys/modelinfo", 200, reply(1, "\"result\":1"), "application/json");
    loopback->setReply("/yalo/sys/upgrademodel", 200, reply(1, "\"result\":1"), "application/json");
    loopback->setReply("/yalo/ai/gallery/batchlearn", 200, reply(0, "\"msg\":\"no batch learning running\""),
                       "application/json");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    child<QPushButton>(w, "pushButton_model_local_update")->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("更新失败：识别服务拒绝了请求")), 10000);
    QVERIFY(!toasts.contains(QStringLiteral("更新成功")));
    QVERIFY(!w->waitingBox());
    QVERIFY(w->isEnabled());
    QCOMPARE(w->isModelUpdating(), 0);
}

void TstSettingWidgetAi::importResults_data()
{
    QTest::addColumn<QByteArray>("answer");   // empty: no service at all
    QTest::addColumn<QString>("toast");
    auto answer = [](int code, int result) { return reply(code, "\"result\":" + QByteArray::number(result)); };
    QTest::newRow("57 learned") << answer(1, 57) << "导入成功, 已学习: 57";
    QTest::newRow("0 learned") << answer(1, 0) << "导入成功, 已学习: 0";
    QTest::newRow("-2") << answer(1, -2) << "导入失败, 文件不存在";
    QTest::newRow("-3") << answer(1, -3) << "导入失败, 解压失败";
    QTest::newRow("-4") << answer(1, -4) << "导入失败, 版本不一致";
    QTest::newRow("-5") << answer(1, -5) << "导入失败, 导入失败";
    QTest::newRow("-9") << answer(1, -9) << "导入失败, 未知异常";
    QTest::newRow("refused, -4") << answer(0, -4) << "导入失败, 版本不一致";
    QTest::newRow("refused with a reason") << reply(0, "\"msg\":\"restore failed\",\"result\":-1")
                                           << "导入失败, 识别服务拒绝了请求";
    QTest::newRow("service gone") << QByteArray() << "导入失败, 识别服务未连接";
}

void TstSettingWidgetAi::importResults()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    useLoopback();
    if (answer.isEmpty())
        client->setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    else
        loopback->setReply("/yalo/ai/gallery/restore", 200, answer, "application/json");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    // The chooser takes only a file that exists.
    QTemporaryDir folder;
    QFile package(folder.filePath(QStringLiteral("a.zip")));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.close();
    answerFileDialog(package.fileName());
    child<QPushButton>(w, "pushButton_input_ai_data")->click();
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(toast), qPrintable(toasts.texts().join('|')), 10000);
    QCOMPARE(toasts.texts().filter(QStringLiteral("导入")), QStringList{toast});
}

// The toasts are recorded as they are shown: each lives a second and a half,
// and a loaded machine can hold the GUI thread up longer than that between
// two looks. The camera the page opens meanwhile may add toasts of its own.
// What 导出AI数据 writes, 导入AI数据 offers and takes back whole.
void TstSettingWidgetAi::exportAndImportAgainstService()
{
    QVERIFY(learnGoods(QStringLiteral("moved-1"), 2));
    const int learned = samples(QStringLiteral("moved-1"));
    QVERIFY(learned >= 2);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    QTemporaryDir folder;
    answerFileDialog(folder.path());
    child<QPushButton>(w, "pushButton_output_ai_data")->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("导出成功")), 10000);
    const QStringList packages = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(packages.size(), 1);
    // Learned after the export: gone again with the import.
    QVERIFY(learnGoods(QStringLiteral("moved-1"), 1));
    QCOMPARE(samples(QStringLiteral("moved-1")), learned + 1);
    bool offered = false;
    const QString package = folder.filePath(packages.first());
    answerFileDialog(package, [&offered, package](QFileDialog *dialog) { offered = fileDialogOffers(dialog, package); });
    child<QPushButton>(w, "pushButton_input_ai_data")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts().filter(QRegularExpression(QStringLiteral("^导入成功, 已学习: \\d+$"))).isEmpty(),
                             10000);
    QVERIFY2(offered, "the import's chooser does not list the exported file");
    QCOMPARE(samples(QStringLiteral("moved-1")), learned);
    QVERIFY2(!toasts.contains(QStringLiteral("导出失败")), qPrintable(toasts.texts().join('|')));
}

void TstSettingWidgetAi::importFailsPartWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file cut short") << "cut";
    QTest::newRow("disk full while copying") << "limit";
}

// An import that cannot be taken over whole leaves the learned data as it was.
void TstSettingWidgetAi::importFailsPartWay()
{
    QFETCH(QString, how);
    const QString code = QStringLiteral("kept-%1").arg(how);
    QVERIFY(learnGoods(code, 2));
    const int learned = samples(code);
    QVERIFY(learned >= 2);
    QTemporaryDir folder;
    const ServiceProcess::Reply exported = service->process().get(
        QStringLiteral("ai/gallery/export?packpath=%1").arg(QString::fromUtf8(QUrl::toPercentEncoding(folder.path()))));
    QCOMPARE(QJsonDocument::fromJson(exported.body).object().value(QStringLiteral("code")).toInt(), 1);
    const QStringList packages = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(packages.size(), 1);
    const QString package = folder.filePath(packages.first());
    // The import would take away what was learned since.
    QVERIFY(learnGoods(code, 1));
    const int before = samples(code);

    auto restart = qScopeGuard([this] {
        service->process().stop();
        QVERIFY(service->start());
        client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    });
    if (how == QLatin1String("cut")) {
        // Its last page is missing: the start of the file still reads well.
        QFile file(package);
        QVERIFY(file.size() > 8192);
        QVERIFY(file.resize(file.size() - 4096));
        restart.dismiss();
    } else {
        // A large export, and a service that can write files only half as large.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("padding"));
            db.setDatabaseName(package);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("create table padding (bytes blob)")));
            QVERIFY(query.prepare(QStringLiteral("insert into padding values (?)")));
            query.addBindValue(QByteArray(4 * 1024 * 1024, 'x'));
            QVERIFY(query.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("padding"));
        QVERIFY(service->process().stop());
        {
            const auto limit = limitFileSize(2 * 1024 * 1024);
            QVERIFY(service->start());
        }
        client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    }

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    w->showSetting();
    answerFileDialog(package);
    child<QPushButton>(w, "pushButton_input_ai_data")->click();
    QTRY_VERIFY2_WITH_TIMEOUT(!toasts.texts().filter(QStringLiteral("导入失败")).isEmpty(),
                              qPrintable(toasts.texts().join('|')), 15000);
    QVERIFY2(toasts.texts().filter(QStringLiteral("导入成功")).isEmpty(), qPrintable(toasts.texts().join('|')));
    QCOMPARE(samples(code), before);
    // The service goes on learning into the gallery it kept.
    QVERIFY(learnGoods(code, 1));
    QCOMPARE(samples(code), before + 1);
}

void TstSettingWidgetAi::importFailureToldWhereSeen_data()
{
    QTest::addColumn<bool>("serviceGoes");   // the service ends while it holds the import; else it refuses the file
    QTest::addColumn<bool>("panelUp");       // the panel is up after the window; else only its launcher
    QTest::newRow("refused file, panel up") << false << true;
    QTest::newRow("refused file, launcher only") << false << false;
    QTest::newRow("service gone, launcher only") << true << false;
}

// An import answered after the person left the settings window is told
// where the person is: over the panel that came up, or on top.
void TstSettingWidgetAi::importFailureToldWhereSeen()
{
    QFETCH(bool, serviceGoes);
    QFETCH(bool, panelUp);
    // A database of another kind: the service takes no sample of it.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("other.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table other (x integer)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // The panel, made by its creation point, is what the hub shows on 返回.
    std::unique_ptr<MainWidget> panel(hubParts().createMainWidget(false, false));
    store->hub()->panel = panel.get();
    const auto forget = qScopeGuard([this] { store->hub()->panel = nullptr; });
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ToastRecorder overPanel(panel.get());
    SeenToastRecorder seen;
    auto restart = qScopeGuard([this] { QVERIFY(resumeService(*service, client.get())); });
    if (serviceGoes)
        QVERIFY(setServiceState(*service, *client, QStringLiteral("silent")));
    else
        restart.dismiss();

    answerFileDialog(file);
    child<QPushButton>(w, "pushButton_input_ai_data")->click();
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_back"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    if (panelUp) {
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    if (serviceGoes)
        QVERIFY(setServiceState(*service, *client, QStringLiteral("ended")));

    const auto told = [&] {
        const QStringList texts = panelUp ? overPanel.texts() : seen.texts();
        return !texts.filter(QRegularExpression(QStringLiteral("^导入失败, "))).isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(told(), qPrintable((overPanel.texts() + seen.texts()).join('|')), 15000);
    if (!serviceGoes)
        QVERIFY2(seen.contains(QStringLiteral("导入失败, 版本不一致")), qPrintable(seen.texts().join('|')));
    QVERIFY(seen.texts().filter(QStringLiteral("导入成功")).isEmpty());
}

// A second press of 导出AI数据 or 导入AI数据 while one runs starts nothing.
void TstSettingWidgetAi::oneTransferAtATime()
{
    useLoopback();
    client->setRequestTimeout(500);
    loopback->setDelayedReply("/yalo/ai/gallery/export", 3000, 200, reply(1, QByteArray()));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    ToastRecorder toasts(w);
    auto *exportButton = child<QPushButton>(w, "pushButton_output_ai_data");
    auto *importButton = child<QPushButton>(w, "pushButton_input_ai_data");
    QTemporaryDir folder;
    answerFileDialog(folder.path());
    exportButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(loopback->requestCount("/yalo/ai/gallery/export"), 1, 10000);
    // No chooser opens: one that did is counted and cancelled.
    int choosers = 0;
    QTimer refuse;
    refuse.setInterval(20);
    connect(&refuse, &QTimer::timeout, [&choosers] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible()) {
                ++choosers;
                dialog->reject();
            }
        }
    });
    refuse.start();
    exportButton->click();
    importButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("导出成功")), 20000);
    refuse.stop();
    QCOMPARE(choosers, 0);
    QCOMPARE(loopback->requestCount("/yalo/ai/gallery/export"), 1);
    QCOMPARE(loopback->requestCount("/yalo/ai/gallery/restore"), 0);
    QVERIFY(exportButton->isEnabled());
    QVERIFY(importButton->isEnabled());
}

void TstSettingWidgetAi::exportOutlivesTheTimeout()
{
    // The service writes the package for longer than any question may take.
    useLoopback();
    client->setRequestTimeout(500);
    loopback->setDelayedReply("/yalo/ai/gallery/export", 3000, 200, reply(1, QByteArray()));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    ToastRecorder toasts(w);
    QSignalSpy failed(client.get(), &YaloHttpThread::requestFailed);
    QSignalSpy timedOut(client.get(), &YaloHttpThread::requestTimedOut);
    QTemporaryDir folder;
    answerFileDialog(folder.path());
    child<QPushButton>(w, "pushButton_output_ai_data")->click();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("导出成功")), 20000);
    QCOMPARE(QUrlQuery(QString::fromUtf8(firstTo(*loopback, "/yalo/ai/gallery/export").query))
                 .queryItemValue(QStringLiteral("packpath"), QUrl::FullyDecoded),
             folder.path());
    QVERIFY2(!toasts.contains(QStringLiteral("导出失败")), qPrintable(toasts.texts().join('|')));
    for (const QList<QVariant> &failure : qAsConst(failed))
        QVERIFY(failure.first().toInt() != KindExportGallery);
    QCOMPARE(timedOut.count(), 0);
}

void TstSettingWidgetAi::modelUpgradeAnswered()
{
    // The service has no upgrade to offer.
    useLoopback();
    loopback->setReply("/yalo/sys/upgradeinfo", 200, reply(1, R"("ver":"","url":"","mode":"")"), "application/json");
    // The panel and a fresh settings window, each made by its creation point.
    std::unique_ptr<MainWidget> panel(hubParts().createMainWidget(false, false));
    store->hub()->panel = panel.get();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    window = hubParts().createSettingWidget();
    store->hub()->settings = window.data();
    QTRY_VERIFY_WITH_TIMEOUT(window->isPageReady(), 5000);
    window->showSetting();
    ToastRecorder toasts(window);
    // No version offered: there is no update source to ask.
    const QString answer = QStringLiteral("无法检查更新：未配置更新来源");
    auto *modelUpgrade = child<QPushButton>(window, "pushButton_modelu");
    modelUpgrade->click();
    QTRY_COMPARE_WITH_TIMEOUT(toasts.texts().count(answer), 1, 10000);

    // Five presses of each: every press is answered, and the answers are the
    // settings window's own: the panel takes none and asks nothing again.
    for (int i = 0; i < 4; ++i)
        modelUpgrade->click();
    for (int i = 0; i < 5; ++i)
        child<QPushButton>(window, "pushButton_update")->click();
    QTRY_COMPARE_WITH_TIMEOUT(toasts.texts().count(answer), 10, 10000);
    QCOMPARE(loopback->requestCount("/yalo/sys/upgradeinfo"), 10);
    QVERIFY(!panel->upgradeQuestion().isWaiting());
    QCOMPARE(panel->upgradeQuestion().retries(), 0);
}

void TstSettingWidgetAi::clearSendsStar_data()
{
    QTest::addColumn<QByteArray>("answer");   // empty: the service stays silent
    QTest::addColumn<QString>("toast");
    QTest::newRow("done") << reply(1, "\"msg\":\"success\",\"result\":4") << "删除成功";
    QTest::newRow("refused") << reply(0, "\"msg\":\"gallery busy\"") << "删除失败：识别服务拒绝了请求";
    QTest::newRow("silent") << QByteArray() << "删除失败：识别服务未响应";
}

void TstSettingWidgetAi::clearSendsStar()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    useLoopback();
    client->setRequestTimeout(1500);
    if (answer.isEmpty())
        loopback->setSilent("/yalo/ai/gallery/deletesku");
    else
        loopback->setDelayedReply("/yalo/ai/gallery/deletesku", 200, 200, answer);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    ToastRecorder toasts(w);
    child<QPushButton>(w, "pushButton_clean")->click();
    QVERIFY(answerMessageBox(false));
    QVERIFY(w->findChildren<ReminderLabel *>().isEmpty());
    child<QPushButton>(w, "pushButton_clean")->click();
    QVERIFY(answerMessageBox(true));
    // Nothing is told before the service answered.
    QVERIFY(toasts.texts().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(toast), 10000);
    QCOMPARE(toasts.texts(), QStringList{toast});
    QCOMPARE(loopback->requestCount("/yalo/ai/gallery/deletesku"), 1);
    const QUrlQuery query(QString::fromUtf8(firstTo(*loopback, "/yalo/ai/gallery/deletesku").query));
    QCOMPARE(query.queryItemValue("sku_id", QUrl::FullyDecoded), QStringLiteral("*"));
    QCOMPARE(query.queryItemValue("count"), QStringLiteral("0"));
}

// 清空学习数据 while the stand-in service is stopped: not told as success.
void TstSettingWidgetAi::clearWithServiceStopped()
{
    client->setRequestTimeout(1500);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    ToastRecorder toasts(w);
    {
        Stopped stopped(service->process().process().processId());
        child<QPushButton>(w, "pushButton_clean")->click();
        QVERIFY(answerMessageBox(true));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("删除失败：识别服务未响应")), 10000);
    }
    QVERIFY2(!toasts.contains(QStringLiteral("删除成功")), qPrintable(toasts.texts().join('|')));
}

// 清空学习数据 says "删除成功" only once every code's learning is gone.
void TstSettingWidgetAi::clearEmptiesTheGallery()
{
    // Goods under the camera for the learning, taken away afterwards.
    const QString picture = QDir(service->cameraFolder(0)).filePath(QStringLiteral("zz_goods.png"));
    QVERIFY(firstGoods().save(picture));
    const auto takeAway = qScopeGuard([&picture] { QFile::remove(picture); });
    QVERIFY(learnFromCamera(service->process(), QStringLiteral("clear-1"), 2));
    QVERIFY(learnFromCamera(service->process(), QStringLiteral("clear-2"), 1));
    QCOMPARE(gallerySamples(service->workingDirectory(), QStringLiteral("clear-1")), 2);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    ToastRecorder toasts(w);
    child<QPushButton>(w, "pushButton_clean")->click();
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("删除成功")), 10000);
    QCOMPARE(gallerySamples(service->workingDirectory(), QStringLiteral("clear-1")), 0);
    QCOMPARE(gallerySamples(service->workingDirectory(), QStringLiteral("clear-2")), 0);
}

void TstSettingWidgetAi::screenshots()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    w->resize(1280, 800);
    w->switchPage(w->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))
                      ->indexOf(child<QWidget>(w, "page_ai")));
    child<CropImage>(w, "widget_image")->clearImage();
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_ai")).isEmpty());
}

QTEST_MAIN(TstSettingWidgetAi)
#include "tst_settingwidgetai.moc"
