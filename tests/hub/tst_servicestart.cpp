#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <memory>

#include "managerwidget.h"
#include "requestkind.h"
#include "serviceconfig.h"
#include "servicereadiness.h"
#include "sqlite.h"
#include "hubstore.h"
#include "yalohttpthread.h"

namespace {

// This list grows for the whole run, so a slot that must see a fresh line clears it first, as
// noRestartAfterShutDown does.
QStringList messages;   // debug lines of the hub, for the ones the tests wait on
// Each line is still passed on to this handler, and cleanupTestCase installs it again.
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// The service client as the hub sees it: its requests, replies as its
// signals. The readiness question goes over loopback to the stand-in service
// as GET sys/details; the other requests are only written down.
class FakeServiceClient : public YaloHttpThread
{
    Q_OBJECT
public:
    // Each overridden request appends its name and arguments, so the tests can compare the exact
    // order of the hub's calls.
    QStringList calls;
    // These two lists are returned unchanged by scaleProtocolCodes and scaleProtocolNames;
    // scaleTransferReplies fills them one at a time.
    QStringList protocolCodes;
    QStringList protocolNames;
    quint16 port = 0;

    // This is the only request that goes over the network; a single 5 s deadline covers all the
    // retries it makes while the connection is refused.
    void requestDetails() override
    {
        calls << "requestDetails";
        askDetails(QDeadlineTimer(5000));
    }
    void requestVersion() override { calls << "requestVersion"; }
    void requestExit() override { calls << "requestExit"; }
    void requestCameraList() override { calls << "requestCameraList"; }
    void requestCropArea() override { calls << "requestCropArea"; }
    quint64 requestUpgradeInfo(bool model) override
    {
        calls << QString("requestUpgradeInfo %1").arg(model);
        return 0;
    }
    quint64 requestBatchLearnProgress() override
    {
        calls << "requestBatchLearnProgress";
        return 0;
    }
    quint64 requestSyncOnLearn(int enable) override
    {
        calls << QString("requestSyncOnLearn %1").arg(enable);
        return 0;
    }
    quint64 requestScaleOpen(const QString &unit) override
    {
        calls << "requestScaleOpen " + unit;
        return 0;
    }
    void requestScaleProtocols(const QString &lang) override { calls << "requestScaleProtocols " + lang; }
    void requestFilterSkus(const QStringList &skus) override { calls << "requestFilterSkus " + skus.join(','); }
    QStringList scaleProtocolCodes() const override { return protocolCodes; }
    QStringList scaleProtocolNames() const override { return protocolNames; }

private:
    // Sends one GET per call. A refused connection tries again after 50 ms with the same deadline,
    // any other error emits nothing, and a reply emits initReply with its JSON "code", which is 0
    // when that field is missing or not a number.
    void askDetails(QDeadlineTimer deadline)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/yalo/sys/details").arg(port)));
        QNetworkReply *reply = network.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply, deadline] {
            // Deletion waits for the event loop, so the reply can still be read below.
            reply->deleteLater();
            // A service that is not listening yet is asked again shortly, so
            // that the test does not depend on how fast the program starts.
            if (reply->error() == QNetworkReply::ConnectionRefusedError && !deadline.hasExpired()) {
                QTimer::singleShot(50, this, [this, deadline] { askDetails(deadline); });
                return;
            }
            if (reply->error() != QNetworkReply::NoError)
                return;
            emit initReply(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("code")).toInt());
        });
    }

    QNetworkAccessManager network;
};

} // namespace

// The service as a real child process of the hub: a small stand-in service
// program on a free loopback port, copied into the service folder, that
// answers sys/details with scripted codes. The slots run in order: the hub
// connects the client once, at its first start, and its counters last for
// the whole run.
class TstServiceStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstStart_configReadinessAndFollowUps();
    void killedService_restartsAndKeepsCounting();
    void windowsFailedRequests_useNoReadinessTries();
    void scaleTransferReplies();
    void productIconOnline_data();
    void productIconOnline();
    void filterAbsentProductCode();
    void stopServiceThen_callsOnceTheServiceEnded();
    void noRestartAfterShutDown();

private:
    QStringList starts() const;
    QStringList requests() const;
    void script(const QList<int> &codes);
    QString picture(const QString &code) const;

    std::unique_ptr<HubStore> store;
    FakeServiceClient client;
    ManagerWidget *hub = nullptr;
};

void TstServiceStart::initTestCase()
{
    previousHandler = qInstallMessageHandler(recordMessage);
    store = std::make_unique<HubStore>();
    hub = ManagerWidget::instance();
    hub->setHttpThread(&client);

    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // The port is freed again at once so that the service can bind it; the service reads it from
    // YALO_SERVICE_PORT.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    client.port = probe.serverPort();
    probe.close();
    // The service started by the hub inherits the port.
    qputenv("YALO_SERVICE_PORT", QByteArray::number(client.port));

    QVERIFY(QDir().mkpath(QStringLiteral("YALO_Service_gRPC")));
    QVERIFY(QFile::copy(QStringLiteral(FAKESERVICE_PATH), QStringLiteral("YALO_Service_gRPC/YALOService")));
}

void TstServiceStart::cleanupTestCase()
{
    hub->setHttpThread(nullptr);
    store.reset();
    qInstallMessageHandler(previousHandler);
}

// Truncating the file means codes from an earlier slot never carry over.
void TstServiceStart::script(const QList<int> &codes)
{
    QFile file(QStringLiteral("YALO_Service_gRPC/codes"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int code : codes)
        file.write(QByteArray::number(code) + '\n');
}

QStringList TstServiceStart::requests() const
{
    QFile file(QStringLiteral("YALO_Service_gRPC/requests"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each line describes one start, with the pid as its first space-separated field and the service's
// working folder at its end.
QStringList TstServiceStart::starts() const
{
    QFile file(QStringLiteral("YALO_Service_gRPC/starts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes the first column of the first row, so a code without a row gives an empty string.
QString TstServiceStart::picture(const QString &code) const
{
    return (*store)->selectSqlValue(QStringLiteral("tp"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
        .value(0)
        .value(0)
        .toString();
}

void TstServiceStart::firstStart_configReadinessAndFollowUps()
{
    // The hub updates ver from 3.1.0 to 3.5.0 but keeps the other keys, as the checks after
    // startService show with camera = 2.
    QFile ini(ServiceConfig::defaultPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[setting]\nver = 3.1.0\ncamera = 2\n");
    ini.close();
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("lan_sycn"), QStringLiteral("1"));
    (*store)->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("scale_type"), QStringLiteral("1"));
    (*store)->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("scale_unit"), QStringLiteral("0"));
    // Two not-ready answers and then 0 give three details requests and a single initResult(true).
    script({1001, 1001, 0});

    QSignalSpy result(hub, &ManagerWidget::initResult);
    hub->startService(false);

    QCOMPARE(ServiceConfig::readVersion(ServiceConfig::defaultPath()), QStringLiteral("3.5.0"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("camera = 2"));

    QVERIFY(result.wait(10000));
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.first().first().toBool(), true);
    // After readiness, the follow-ups come in this order; lan_sycn = 1 gives requestSyncOnLearn 1,
    // and with scale_unit 0 the scale is opened in kg.
    QCOMPARE(client.calls,
             (QStringList{"requestDetails", "requestDetails", "requestDetails", "requestVersion", "requestCameraList",
                          "requestCropArea", "requestUpgradeInfo 0", "requestBatchLearnProgress",
                          "requestSyncOnLearn 1", "requestScaleOpen kg"}));

    QCOMPARE(requests(), (QStringList{"/yalo/sys/details", "/yalo/sys/details", "/yalo/sys/details"}));
    // The service runs in its own folder.
    QCOMPARE(starts().size(), 1);
    // The starts line ends with the service folder, which shows that the folder is the working
    // directory.
    QVERIFY2(starts().first().endsWith(QStringLiteral("/YALO_Service_gRPC")), qPrintable(starts().first()));
}

void TstServiceStart::killedService_restartsAndKeepsCounting()
{
    client.calls.clear();
    // The restarted service answers not-ready twice, so the count only rises.
    script({1001, 1001});
    const qint64 pid = starts().first().section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);

    // The hub logs this line when it notices the exit and arms a restart.
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(QStringLiteral("restart service")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(starts().size(), 2, 6000);
    QVERIFY(starts().at(1).section(QLatin1Char(' '), 0, 0).toLongLong() != pid);
    // The restarted service is asked again; its answers add to the same count.
    QTRY_COMPARE_WITH_TIMEOUT(hub->getServiceReadiness()->startingCount(), 3, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(hub->getServiceReadiness()->startingCount(), 4, 5000);
    // Stops the question so that it does not keep running into the next slot.
    hub->getServiceReadiness()->cancelRetry();
}

void TstServiceStart::windowsFailedRequests_useNoReadinessTries()
{
    // While the service starts, the windows' own requests fail too; only the
    // readiness question's failures count towards giving up.
    ServiceReadiness *readiness = hub->getServiceReadiness();
    readiness->cancelRetry();
    // Puts readiness into a known state before the count is taken.
    readiness->asked();
    QSignalSpy result(hub, &ManagerWidget::initResult);
    const int before = readiness->startingCount();
    // Twice the limit would pass it if these failures counted, and initResult would then fire.
    for (int i = 0; i < 2 * ServiceReadiness::startingLimit; ++i) {
        emit client.serviceConnectError(false);   // as the client reports any failure
        emit client.requestFailed(KindCameraList);
    }
    QCOMPARE(readiness->startingCount(), before);
    QCOMPARE(result.size(), 0);
    // A single failure of the details request adds exactly one.
    emit client.serviceConnectError(false);
    emit client.requestFailed(KindDetails);
    QCOMPARE(readiness->startingCount(), before + 1);
    readiness->cancelRetry();
}

void TstServiceStart::scaleTransferReplies()
{
    client.calls.clear();
    emit client.scaleTransOpen(true);
    // The hub asks twice, first with an empty language and then with "en".
    QCOMPARE(client.calls, (QStringList{"requestScaleProtocols ", "requestScaleProtocols en"}));

    client.calls.clear();
    emit client.scaleTransOpen(false);
    QCOMPARE(client.calls, QStringList{});
    QVERIFY(messages.contains(QStringLiteral("open scale trans failed")));

    QSignalSpy types(hub, &ManagerWidget::signal_set_scale_trans_type);
    client.protocolCodes = QStringList{"dahua"};
    emit client.scaleTransType();
    // Codes alone are not enough; the type is signalled only once the names are present too.
    QCOMPARE(types.size(), 0);
    client.protocolNames = QStringList{"大华"};
    emit client.scaleTransType();
    QCOMPARE(types.size(), 1);
}

void TstServiceStart::productIconOnline_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("paths");
    // Each row is checked against 2002's pear.png as well, which shows that no other row is
    // touched.
    QTest::addColumn<QString>("expected");   // picture of product "1001" afterwards
    QTest::newRow("online picture") << "1001" << "苹果" << QStringList{"YALOIcon/1001.png", "x.png"}
                                    << "YALOIcon/1001.png";
    QTest::newRow("saved picture wins") << "1001" << "香蕉" << QStringList{"YALOIcon/1001.png"}
                                        << "CustomPic/香蕉.png";
    QTest::newRow("saved picture without online one") << "1001" << "香蕉" << QStringList{} << "CustomPic/香蕉.png";
    QTest::newRow("no pictures") << "1001" << "苹果" << QStringList{} << "old.png";
    // The quoted code matches no row, so 1001 keeps old.png.
    QTest::newRow("code is a value, not SQL") << "1' OR '1'='1" << "苹果" << QStringList{"evil.png"} << "old.png";
    // A name that points outside the picture folder is not used, even though the file exists
    // there.
    QTest::newRow("name leaving the picture folder") << "1001" << "../CustomPic/香蕉" << QStringList{}
                                                     << "old.png";
}

void TstServiceStart::productIconOnline()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    (*store)->deleteSqlValue(QString(), QStringLiteral("pr"));
    (*store)->insertSqlValue(QStringLiteral("bh,mc,tp"), QVariantList{"1001", "苹果", "old.png"}, QStringLiteral("pr"));
    (*store)->insertSqlValue(QStringLiteral("bh,mc,tp"), QVariantList{"2002", "梨", "pear.png"}, QStringLiteral("pr"));
    QVERIFY(QDir().mkpath(QStringLiteral("img/CustomPic")));
    // An empty file is enough for the hub to take the saved picture.
    QFile saved(QStringLiteral("img/CustomPic/香蕉.png"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.close();

    QString filtered = name;
    emit client.getProductIconOnlineReply(paths, name, filtered, id);
    QCOMPARE(picture(QStringLiteral("1001")), expected);
    QCOMPARE(picture(QStringLiteral("2002")), QStringLiteral("pear.png"));
}

void TstServiceStart::filterAbsentProductCode()
{
    (*store)->deleteSqlValue(QString(), QStringLiteral("pr"));
    client.calls.clear();
    hub->filterAbsentProductCode();
    // An empty product table sends no request at all.
    QCOMPARE(client.calls.join('|'), QString());

    (*store)->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{"1001", "苹果"}, QStringLiteral("pr"));
    (*store)->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{"A'7", "梨"}, QStringLiteral("pr"));
    hub->filterAbsentProductCode();
    QCOMPARE(client.calls.size(), 1);
    // Either order is accepted, and the code with a quote is sent unchanged.
    QVERIFY(client.calls.first() == QStringLiteral("requestFilterSkus 1001,A'7")
            || client.calls.first() == QStringLiteral("requestFilterSkus A'7,1001"));
}

// What must wait for the service to let go of its files (learned data from
// another device) is done once the service has ended, before its restart.
void TstServiceStart::stopServiceThen_callsOnceTheServiceEnded()
{
    const int before = starts().size();
    // The last start is the service that is running now.
    const qint64 pid = starts().last().section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(pid > 0);
    client.calls.clear();
    QObject context;
    int called = 0;
    int startsWhenCalled = -1;
    // The callback is tied to context, which lives until the end of this slot.
    hub->stopServiceThen(&context, [&] {
        ++called;
        startsWhenCalled = starts().size();
    });
    QCOMPARE(called, 0);
    // The exit request is sent at once, but the callback waits for the process to end.
    QVERIFY(client.calls.contains(QStringLiteral("requestExit")));
    // The service still runs: nothing is done yet. It leaves now (this
    // stand-in does not read the exit request).
    QCOMPARE(::kill(pid_t(pid), 0), 0);
    QCOMPARE(called, 0);
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(called, 1, 10000);
    // The start count is unchanged when the callback runs, so it runs after the exit and before
    // the restart.
    QCOMPARE(startsWhenCalled, before);
    QTRY_COMPARE_WITH_TIMEOUT(starts().size(), before + 1, 10000);
    QCOMPARE(called, 1);
    hub->getServiceReadiness()->cancelRetry();
}

void TstServiceStart::noRestartAfterShutDown()
{
    const int before = starts().size();
    const qint64 pid = starts().last().section(QLatin1Char(' '), 0, 0).toLongLong();
    messages.clear();
    // A fresh SIGKILL makes the hub arm a restart, as in killedService_restartsAndKeepsCounting.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    // The restart is armed, then shut-down begins before it comes due.
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(QStringLiteral("restart service")), 5000);
    hub->uninit();
    // Nothing to wait on: a restart would come 2000 ms after the stop.
    QTest::qWait(3000);
    // The start count is unchanged, so uninit dropped the armed restart.
    QCOMPARE(starts().size(), before);
    QVERIFY(client.calls.contains(QStringLiteral("requestExit")));
}

QTEST_MAIN(TstServiceStart)
#include "tst_servicestart.moc"
