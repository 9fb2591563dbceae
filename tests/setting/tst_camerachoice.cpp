// The shop's camera (`ai_set` `rec_video`) against the stand-in service with
// three picture-folder cameras (cam2 shows nothing): the main windows open it
// at start, the settings window's camera lists show it without choosing one,
// also when it is not connected, and only a person's choice on the AI page or
// in the setup guide stores and opens another.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>
#include <csignal>
#include <memory>

#include "camerainfo.h"
#include "camerapictures.h"
#include "hubparts.h"
#include "mainwidget.h"
#include "scalewidget.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "stoppedprocess.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"

namespace {

template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

bool itemEnabled(const QComboBox *combo, int index)
{
    return combo->model()->flags(combo->model()->index(index, 0)) & Qt::ItemIsEnabled;
}

// A person opens the list and picks `name`.
void choose(QComboBox *combo, const QString &name)
{
    const int wanted = combo->findText(name);
    QVERIFY2(wanted >= 0, qPrintable(name));
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    view->setCurrentIndex(combo->model()->index(wanted, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentText(), name);
}

} // namespace

class TstCameraChoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void mainWindowOpensStoredCamera_data();
    void mainWindowOpensStoredCamera();
    void mainWindowTellsRefusedCamera_data();
    void mainWindowTellsRefusedCamera();
    void settingsListOpensNoCamera_data();
    void settingsListOpensNoCamera();
    void refillChoosesNothing_data();
    void refillChoosesNothing();
    void personChooses_data();
    void personChooses();
    void choiceNotOpened();
    void olderRefusalAfterNewerChoice();
    void guideSearchOpensNoCamera_data();
    void guideSearchOpensNoCamera();
    void walkTriesStoredCamera();

private:
    // The camera the service has open (the one its list names as selected).
    QString serviceCamera() const;
    // Opens `id` at the service directly, as a service left by an earlier run.
    bool serviceOpens(int id);
    // The service's camera gives a picture.
    bool serviceCameraOpen() const
    {
        return service->process().get(QStringLiteral("cam/capture")).body.size() >= 8000;
    }
    QString stored() const;
    // The main window of the mode (0: side panel, 1: scale front end), as
    // the hub makes it.
    std::unique_ptr<QWidget> openMainWindow(int mode)
    {
        store->hub()->mode = mode;
        return std::unique_ptr<QWidget>(mode == 1 ? static_cast<QWidget *>(new ScaleWidget(false))
                                                  : static_cast<QWidget *>(hubParts().createMainWidget(false, false)));
    }
    // Every request of the client is over once it holds no reply.
    bool settled() const
    {
        for (QNetworkAccessManager *manager : client->findChildren<QNetworkAccessManager *>())
            if (!manager->findChildren<QNetworkReply *>().isEmpty())
                return false;
        return true;
    }
    // Shows the settings window as the hub does and waits for its camera
    // lists to be refilled from the service's answer.
    bool showSettings(SettingWidget *w);

    ServiceFixture *service = nullptr;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloHttpThread> client;
    QPointer<SettingWidget> window;
};

void TstCameraChoice::initTestCase()
{
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<QList<CameraInfo>>("QList<CameraInfo>");
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-camera-" + QByteArray::number(QCoreApplication::applicationPid()));
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    service = new ServiceFixture(3);
    QCOMPARE(service->prepareModel(), QString());
    QVERIFY(firstGoods().save(QDir(service->cameraFolder(0)).filePath(QStringLiteral("1.png"))));
    QVERIFY(secondGoods().save(QDir(service->cameraFolder(1)).filePath(QStringLiteral("1.png"))));
    QVERIFY(service->start());
}

void TstCameraChoice::cleanupTestCase()
{
    if (service)
        service->process().stop();
    delete service;
}

void TstCameraChoice::init()
{
    store = std::make_unique<TempStore>();
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setWebSocketPort(service->webSocketPort());
    client->setRequestTimeout(10000);
    store->hub()->client = client.get();
    // As after a restart of the service: it uses its first camera.
    QVERIFY(serviceOpens(0));
    QCOMPARE(serviceCamera(), QStringLiteral("cam0"));
}

void TstCameraChoice::cleanup()
{
    delete window.data();
    client.reset();
    store.reset();
}

QString TstCameraChoice::serviceCamera() const
{
    const ServiceProcess::Reply reply = service->process().get(QStringLiteral("cam/list"));
    return QJsonDocument::fromJson(reply.body)
        .object()
        .value(QStringLiteral("selected"))
        .toObject()
        .value(QStringLiteral("name"))
        .toString();
}

bool TstCameraChoice::serviceOpens(int id)
{
    bool done = false;
    bool answered = false;
    client->whenAnswered(client->requestOpenCamera(id), client.get(), [&](const ServiceAnswer &answer) {
        answered = true;
        done = answer.state == ServiceAnswer::Done;
    });
    return QTest::qWaitFor([&answered] { return answered; }, 10000) && done;
}

QString TstCameraChoice::stored() const
{
    return store->get()
        ->selectKeyValues({QStringLiteral("rec_video")}, QStringLiteral("v"), QStringLiteral("k = 'ai_set'"),
                          QStringLiteral("db"))
        .value(0);
}

bool TstCameraChoice::showSettings(SettingWidget *w)
{
    QSignalSpy lists(client.get(), &YaloHttpThread::cameraReply);
    w->showSetting();
    return lists.wait(10000);
}

void TstCameraChoice::mainWindowOpensStoredCamera_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("side panel") << 0;
    QTest::newRow("scale front end") << 1;
}

// A shop that chose its second camera has it open again after a restart of
// the service, and keeps it through two visits to the settings window.
void TstCameraChoice::mainWindowOpensStoredCamera()
{
    QFETCH(int, mode);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam1")));
    std::unique_ptr<QWidget> main = openMainWindow(mode);
    QVERIFY(main);
    // The hub asks for the camera list once the service is ready.
    client->requestCameraList();
    QTRY_COMPARE_WITH_TIMEOUT(serviceCamera(), QStringLiteral("cam1"), 10000);

    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    for (int visit = 0; visit < 2; ++visit) {
        QVERIFY(showSettings(w));
        QCOMPARE(child<QComboBox>(w, "comboBox_video")->currentText(), QStringLiteral("cam1"));
        QTest::mouseClick(child<QAbstractButton>(w, "pushButton_back"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(stored(), QStringLiteral("cam1"));
    QCOMPARE(serviceCamera(), QStringLiteral("cam1"));
}

void TstCameraChoice::mainWindowTellsRefusedCamera_data()
{
    mainWindowOpensStoredCamera_data();
}

// A stored camera the service cannot open is told at start; the camera the
// service had open stays open.
void TstCameraChoice::mainWindowTellsRefusedCamera()
{
    QFETCH(int, mode);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam2")));
    std::unique_ptr<QWidget> main = openMainWindow(mode);
    QVERIFY(main);
    // Told over the window, or on top where the side panel is hidden.
    ToastRecorder onWindow(main.get());
    SeenToastRecorder seen;
    const QString told = QStringLiteral("摄像头打开失败：识别服务拒绝了请求");
    client->requestCameraList();
    QTRY_VERIFY2_WITH_TIMEOUT(onWindow.contains(told) || seen.contains(told),
                              qPrintable((onWindow.texts() + seen.texts()).join('|')), 10000);
    QCOMPARE(serviceCamera(), QStringLiteral("cam0"));
    QVERIFY(serviceCameraOpen());
    QCOMPARE(stored(), QStringLiteral("cam2"));
}

void TstCameraChoice::settingsListOpensNoCamera_data()
{
    mainWindowOpensStoredCamera_data();
}

// The list the settings window asks for fills its page only: the main window
// opens the shop's camera for the start-up's list, not again for that one.
void TstCameraChoice::settingsListOpensNoCamera()
{
    QFETCH(int, mode);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam1")));
    std::unique_ptr<QWidget> main = openMainWindow(mode);
    QVERIFY(main);
    client->requestCameraList();
    QTRY_COMPARE_WITH_TIMEOUT(serviceCamera(), QStringLiteral("cam1"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    const int opensAtStart = service->requestCount(QStringLiteral("GET /yalo/cam/open"));

    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    QVERIFY(showSettings(w));
    QCOMPARE(child<QComboBox>(w, "comboBox_video")->currentText(), QStringLiteral("cam1"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/cam/open")), opensAtStart);
    QCOMPARE(serviceCamera(), QStringLiteral("cam1"));
}

void TstCameraChoice::refillChoosesNothing_data()
{
    QTest::addColumn<QString>("storedCamera");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("shown");

    // The service lists the camera it uses first.
    QTest::newRow("stored camera is not the service's")
        << "cam1" << QStringList{"cam0", "cam1", "cam2"} << "cam1";
    QTest::newRow("stored camera not connected")
        << "cam7" << QStringList{"cam0", "cam1", "cam2", "cam7（未连接）"} << "cam7（未连接）";
    QTest::newRow("nothing stored: the service's camera shows")
        << "" << QStringList{"cam0", "cam1", "cam2"} << "cam0";
}

// Showing the settings window twice and the guide's 搜索 refill both camera
// lists: they show the stored camera and neither open nor store one.
void TstCameraChoice::refillChoosesNothing()
{
    QFETCH(QString, storedCamera);
    QFETCH(QStringList, items);
    QFETCH(QString, shown);
    if (!storedCamera.isEmpty())
        QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"), storedCamera));
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    const int opensBefore = service->requestCount(QStringLiteral("GET /yalo/cam/open"));
    auto *video = child<QComboBox>(w, "comboBox_video");
    auto *guide = child<QComboBox>(w, "comboBox_guide_camera");

    auto check = [&](const char *when) {
        for (QComboBox *combo : {video, guide}) {
            QVERIFY2(itemTexts(combo) == items, when);
            QVERIFY2(combo->currentText() == shown, when);
        }
        // A camera that is not connected cannot be picked again.
        for (QComboBox *combo : {video, guide})
            QVERIFY2(itemEnabled(combo, combo->currentIndex()) == !shown.endsWith(QStringLiteral("（未连接）")), when);
        QVERIFY2(stored() == storedCamera, when);
        QVERIFY2(service->requestCount(QStringLiteral("GET /yalo/cam/open")) == opensBefore, when);
        QVERIFY2(serviceCamera() == QStringLiteral("cam0"), when);
    };
    for (const char *visit : {"first showing", "second showing"}) {
        QVERIFY(showSettings(w));
        check(visit);
        QTest::mouseClick(child<QAbstractButton>(w, "pushButton_back"), Qt::LeftButton);
    }
    QVERIFY(showSettings(w));
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_guide"), Qt::LeftButton);
    QSignalSpy lists(client.get(), &YaloHttpThread::cameraReply);
    child<QAbstractButton>(w, "pushButton_guide_camera_search")->click();
    QVERIFY(lists.wait(10000));
    check("guide search");

    if (shown.endsWith(QStringLiteral("（未连接）"))) {
        QTest::mouseClick(child<QAbstractButton>(w, "pushButton_ai"), Qt::LeftButton);
        w->resize(1280, 800);
        QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_ai_camera_missing")).isEmpty());
        video->showPopup();
        QTRY_VERIFY(video->view()->isVisible());
        QVERIFY(!saveScreenshot(video->view()->window(), QStringLiteral("settingwidget_ai_camera_missing_list"))
                     .isEmpty());
        video->hidePopup();
    }
}

void TstCameraChoice::personChooses_data()
{
    QTest::addColumn<QString>("storedCamera");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("page");

    QTest::newRow("AI page") << "cam0" << QByteArray("comboBox_video") << QByteArray("pushButton_ai");
    QTest::newRow("setup guide") << "cam0" << QByteArray("comboBox_guide_camera") << QByteArray("pushButton_guide");
    QTest::newRow("instead of a camera not connected")
        << "cam7" << QByteArray("comboBox_video") << QByteArray("pushButton_ai");
}

// A person's pick of another camera stores it and opens it at once.
void TstCameraChoice::personChooses()
{
    QFETCH(QString, storedCamera);
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, page);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"), storedCamera));
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    QVERIFY(showSettings(w));
    QTest::mouseClick(child<QAbstractButton>(w, page.constData()), Qt::LeftButton);
    ToastRecorder toasts(w);
    const int opensBefore = service->requestCount(QStringLiteral("GET /yalo/cam/open"));
    choose(child<QComboBox>(w, list.constData()), QStringLiteral("cam1"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("cam1"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(serviceCamera(), QStringLiteral("cam1"), 10000);
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/cam/open")), opensBefore + 1);
    QCOMPARE(toasts.texts(), QStringList());

    // The window shown again keeps the person's choice.
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_back"), Qt::LeftButton);
    QVERIFY(showSettings(w));
    QCOMPARE(child<QComboBox>(w, "comboBox_video")->currentText(), QStringLiteral("cam1"));
    QCOMPARE(stored(), QStringLiteral("cam1"));
}

// A pick the service cannot open (a camera without picture, a silent
// service) says why; the camera that worked stays the shop's, shown and open.
void TstCameraChoice::choiceNotOpened()
{
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam0")));
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    QVERIFY(showSettings(w));
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_ai"), Qt::LeftButton);
    ToastRecorder toasts(w);
    auto *video = child<QComboBox>(w, "comboBox_video");
    auto *guide = child<QComboBox>(w, "comboBox_guide_camera");

    choose(video, QStringLiteral("cam2"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts.last(), QStringLiteral("摄像头打开失败：识别服务拒绝了请求"), 10000);
    QCOMPARE(stored(), QStringLiteral("cam0"));
    QCOMPARE(video->currentText(), QStringLiteral("cam0"));
    QCOMPARE(guide->currentText(), QStringLiteral("cam0"));
    QCOMPARE(serviceCamera(), QStringLiteral("cam0"));
    QVERIFY(serviceCameraOpen());
    QTRY_VERIFY_WITH_TIMEOUT(client->isCameraOpened(), 10000);

    client->setRequestTimeout(1000);
    const qint64 pid = service->process().process().processId();
    auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    // Stopped before the pick goes out: no thread of it answers any more.
    QVERIFY(Stopped::stopAndWait(pid));
    choose(video, QStringLiteral("cam1"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts.last(), QStringLiteral("摄像头打开失败：识别服务未响应"), 10000);
    QCOMPARE(stored(), QStringLiteral("cam0"));
    QCOMPARE(video->currentText(), QStringLiteral("cam0"));
}

// Two choices in flight, the first (a camera without picture) refused in
// whatever order the service answers them: the second stays stored, shown
// and open, and the refusal of the first reopens nothing.
void TstCameraChoice::olderRefusalAfterNewerChoice()
{
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam0")));
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    QVERIFY(showSettings(w));
    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_ai"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    ToastRecorder toasts(w);
    auto *video = child<QComboBox>(w, "comboBox_video");
    const int opensBefore = service->requestCount(QStringLiteral("GET /yalo/cam/open"));

    // Both picks go out while the service is held: both are in flight.
    const qint64 pid = service->process().process().processId();
    auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    QVERIFY(Stopped::stopAndWait(pid));
    choose(video, QStringLiteral("cam2"));
    choose(video, QStringLiteral("cam1"));
    ::kill(pid_t(pid), SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/cam/open")), opensBefore + 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("cam1"), 10000);
    QCOMPARE(video->currentText(), QStringLiteral("cam1"));
    QCOMPARE(serviceCamera(), QStringLiteral("cam1"));
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/cam/open")), opensBefore + 2);
    QCOMPARE(toasts.texts(), QStringList());
}

void TstCameraChoice::guideSearchOpensNoCamera_data()
{
    mainWindowOpensStoredCamera_data();
}

// The guide's 搜索 refills the settings window's lists only, as its own
// showing does: the main window does not open the shop's camera again.
void TstCameraChoice::guideSearchOpensNoCamera()
{
    QFETCH(int, mode);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam1")));
    std::unique_ptr<QWidget> main = openMainWindow(mode);
    QVERIFY(main);
    client->requestCameraList();
    QTRY_COMPARE_WITH_TIMEOUT(serviceCamera(), QStringLiteral("cam1"), 10000);
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    QVERIFY(w);
    QVERIFY(showSettings(w));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    const int opensBefore = service->requestCount(QStringLiteral("GET /yalo/cam/open"));

    QTest::mouseClick(child<QAbstractButton>(w, "pushButton_guide"), Qt::LeftButton);
    QSignalSpy lists(client.get(), &YaloHttpThread::cameraReply);
    child<QAbstractButton>(w, "pushButton_guide_camera_search")->click();
    QVERIFY(lists.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    QCOMPARE(child<QComboBox>(w, "comboBox_guide_camera")->currentText(), QStringLiteral("cam1"));
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/cam/open")), opensBefore);
    QCOMPARE(serviceCamera(), QStringLiteral("cam1"));
}

// With no camera open, a picture request opens the shop's camera first.
void TstCameraChoice::walkTriesStoredCamera()
{
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_video"),
                                      QStringLiteral("cam1")));
    // The client as the hub makes it.
    std::unique_ptr<YaloHttpThread> made(hubParts().createHttpThread());
    QVERIFY(made);
    made->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    made->setWebSocketPort(service->webSocketPort());
    made->setRequestTimeout(10000);
    QVERIFY(!made->isCameraOpened());
    made->requestCapture();
    QTRY_VERIFY_WITH_TIMEOUT(made->isCameraOpened(), 10000);
    QCOMPARE(serviceCamera(), QStringLiteral("cam1"));
}

QTEST_MAIN(TstCameraChoice)
#include "tst_camerachoice.moc"
