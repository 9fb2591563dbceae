#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWidget>
#include <memory>

#include "managerwidget.h"
#include "servicereadiness.h"
#include "sqlite.h"
#include "hubstore.h"
#include "yalohttpthread.h"

// The hub with the real service client: the stand-in service program, started
// by the hub as its service, answers the readiness questions over loopback.
class TstServiceLoopback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readyAfterStartingAnswers();

private:
    static quint16 freePort();
    QStringList requests() const;

    std::unique_ptr<HubStore> store;
    std::unique_ptr<YaloHttpThread> client;
};

quint16 TstServiceLoopback::freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

void TstServiceLoopback::initTestCase()
{
    const quint16 port = freePort();
    QVERIFY(port != 0);
    // The service started by the hub inherits its port; the client's
    // WebSocket goes to a port nobody listens on.
    qputenv("YALO_SERVICE_PORT", QByteArray::number(port));
    qputenv("YALO_SERVICE_WS_PORT", QByteArray::number(freePort()));
    store = std::make_unique<HubStore>();
    QVERIFY(QDir().mkpath(QStringLiteral("YALO_Service_gRPC")));
    QVERIFY(QFile::copy(QStringLiteral(FAKESERVICE_PATH), QStringLiteral("YALO_Service_gRPC/YALOService")));
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), port);
    ManagerWidget::instance()->setHttpThread(client.get());
}

void TstServiceLoopback::cleanupTestCase()
{
    // Shut-down asks the service to exit and closes the process.
    ManagerWidget::instance()->uninit();
    ManagerWidget::instance()->setHttpThread(nullptr);
    client.reset();
    store.reset();
}

QStringList TstServiceLoopback::requests() const
{
    QFile file(QStringLiteral("YALO_Service_gRPC/requests"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstServiceLoopback::readyAfterStartingAnswers()
{
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("lan_sycn"), QStringLiteral("1"));
    (*store)->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("scale_type"), QStringLiteral("1"));
    (*store)->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("scale_unit"), QStringLiteral("1"));
    // Nine "starting" answers, then ready. A first question that comes before
    // the program listens counts as one more, still under the limit.
    QFile codes(QStringLiteral("YALO_Service_gRPC/codes"));
    QVERIFY(codes.open(QIODevice::WriteOnly));
    codes.write("1001\n1001\n1001\n1001\n1001\n1001\n1001\n1001\n1001\n0\n");
    codes.close();

    QSignalSpy result(ManagerWidget::instance(), &ManagerWidget::initResult);
    ManagerWidget::instance()->startService(false);
    QVERIFY(result.wait(30000));
    QCOMPARE(result.first().first().toBool(), true);
    QCOMPARE(requests().count(QStringLiteral("/yalo/sys/details")), 10);

    // The follow-up requests go out at once; they may arrive in any order.
    const QStringList expected{"/yalo/sys/version", "/yalo/cam/list", "/yalo/cam/croparea", "/yalo/sys/upgradeinfo",
                               "/yalo/ai/gallery/batchlearn", "/yalo/ai/gallery/synconlearn", "/yalo/scale/open"};
    QTRY_COMPARE_WITH_TIMEOUT(requests().size(), 10 + expected.size(), 10000);
    QStringList paths;
    for (const QString &request : requests().mid(10))
        paths << request.section(QLatin1Char('?'), 0, 0);
    QCOMPARE(QSet<QString>(paths.begin(), paths.end()), QSet<QString>(expected.begin(), expected.end()));
    QVERIFY(requests().filter(QStringLiteral("/yalo/scale/open")).value(0).contains(QStringLiteral("unit_type=500g")));
    QVERIFY(requests().filter(QStringLiteral("/yalo/ai/gallery/synconlearn")).value(0).contains(QStringLiteral("enable=1")));
    // This service refuses every such request: the stored switch says what it does.
    QTRY_COMPARE_WITH_TIMEOUT((*store)->selectKeyValues({QStringLiteral("lan_sycn")}, QStringLiteral("v"),
                                                        QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                                  .value(0),
                              QStringLiteral("0"), 10000);
}

QTEST_MAIN(TstServiceLoopback)
#include "tst_serviceloopback.moc"
