#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWidget>
#include <memory>

#include "hubstore.h"
#include "managerwidget.h"
#include "yalohttpthread.h"

// The service's ports lie in the range the system hands out for outgoing
// connections, so an outgoing connection may hold one when the front end
// starts the service. The hub starts the real service program while such a
// connection holds its port, long enough for the service to give up and for
// the readiness question to fail more than its limit; once the connection
// has ended, the service started again serves the port and the hub finds it
// ready.
class TstServicePortHeld : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceComesUpOncePortIsFree();

private:
    static quint16 freePort();
    QStringList record() const;

    std::unique_ptr<HubStore> store;
    std::unique_ptr<YaloHttpThread> client;
    QTcpServer farEnd;
    QTcpSocket holder;                // its local port is the service's port
    QTcpSocket *farSide = nullptr;
    quint16 port = 0;
    QTemporaryDir cameras;
    QString recordPath;
};

quint16 TstServicePortHeld::freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QStringList TstServicePortHeld::record() const
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstServicePortHeld::initTestCase()
{
    QVERIFY(farEnd.listen(QHostAddress::LocalHost, 0));
    holder.connectToHost(QHostAddress::LocalHost, farEnd.serverPort());
    QVERIFY(holder.waitForConnected(5000));
    QVERIFY(farEnd.waitForNewConnection(5000));
    farSide = farEnd.nextPendingConnection();
    QVERIFY(farSide);
    port = holder.localPort();
    const quint16 webSocketPort = freePort();
    QVERIFY(webSocketPort != 0);
    store = std::make_unique<HubStore>();
    recordPath = QDir::current().absoluteFilePath(QStringLiteral("core-record.txt"));
    // The service started by the hub inherits all of this: its port, its own
    // scale ports and instance name, a camera folder without pictures.
    qputenv("YALO_SERVICE_PORT", QByteArray::number(port));
    qputenv("YALO_SERVICE_WS_PORT", QByteArray::number(webSocketPort));
    qputenv("YALO_SCALE_TCP_PORTS", QByteArray::number(freePort()));
    qputenv("YALO_SCALE_UDP_PORTS", "0,0");
    qputenv("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    qputenv("YALO_SERVICE_INSTANCE", "YaloServicePortHeld-" + QUuid::createUuid().toByteArray(QUuid::Id128));
    qputenv("YALO_CAMERA_FOLDERS", QFile::encodeName(cameras.path()));
    qputenv("YALO_CORE_RECORD", QFile::encodeName(recordPath));
    QVERIFY(QDir().mkpath(QStringLiteral("YALO_Service_gRPC")));
    QVERIFY(QFile::copy(QStringLiteral(YALOSERVICE_PATH), QStringLiteral("YALO_Service_gRPC/YALOService")));

    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), port);
    client->setWebSocketPort(webSocketPort);
    ManagerWidget::instance()->setHttpThread(client.get());
}

void TstServicePortHeld::cleanupTestCase()
{
    // Shut-down asks the service to exit and closes the process.
    ManagerWidget::instance()->uninit();
    ManagerWidget::instance()->setHttpThread(nullptr);
    client.reset();
    store.reset();
}

void TstServicePortHeld::serviceComesUpOncePortIsFree()
{
    ManagerWidget *hub = ManagerWidget::instance();
    QSignalSpy result(hub, &ManagerWidget::initResult);
    hub->startService(false);

    // The first service cannot bind and ends; the hub starts another.
    QTRY_VERIFY_WITH_TIMEOUT(record().contains(QStringLiteral("bind given up")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(record().count(QStringLiteral("bind failed")) >= 2, 30000);
    QVERIFY(!record().contains(QStringLiteral("listening %1").arg(port)));
    // By now the readiness question has failed more than its limit: the
    // failure is shown, and the question goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty(), 30000);
    QCOMPARE(result.first().first().toBool(), false);

    // The far end closes first, so that nothing of the connection lingers on
    // the port.
    farSide->close();
    QTRY_COMPARE(holder.state(), QAbstractSocket::UnconnectedState);
    holder.close();
    QTRY_VERIFY_WITH_TIMEOUT(result.size() >= 2, 60000);
    QCOMPARE(result.last().first().toBool(), true);
    QCOMPARE(result.count(QVariantList{false}), 1);
    QVERIFY(record().contains(QStringLiteral("listening %1").arg(port)));
    // The follow-up requests reach the service that came up.
    QTRY_VERIFY_WITH_TIMEOUT(record().contains(QStringLiteral("GET /yalo/sys/version 200")), 10000);
}

QTEST_MAIN(TstServicePortHeld)
#include "tst_serviceportheld.moc"
