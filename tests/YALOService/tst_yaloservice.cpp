#include <QtTest>

#include "serviceprocess.h"
#ifdef YALO_TEST_XSERVER
#include "xserver.h"
#endif

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <memory>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

// YALOService as a real process with its stand-in core, over loopback HTTP.
class TstYaloService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answersOnPort_data();
    void answersOnPort();
    void replies_data();
    void replies();
    void badPortRefused_data();
    void badPortRefused();
    void secondInstanceExits();
    void signalGivesOrderedStop_data();
    void signalGivesOrderedStop();
    void sysExitStops();
    void portHeldAtStart_data();
    void portHeldAtStart();
    void portHeldThroughoutEndsWithError();
    void scaleTransferOpenRetried();
    void scaleTransferRefusesWebPages_data();
    void scaleTransferRefusesWebPages();
    void crashDumpHandedOverAtNextStart_data();
    void crashDumpHandedOverAtNextStart();
    void noApplicationWarning_data();
    void noApplicationWarning();

private:
    static void sendSignal(ServiceProcess &service, int sig);
    static bool endsWithOrderedStop(const QStringList &record);

    ServiceProcess shared;   // for the reply checks
    // With its scale transfer open, for the WebSocket checks.
    std::unique_ptr<ServiceProcess> transferService;
    quint16 transferPort = 0;
};

void TstYaloService::sendSignal(ServiceProcess &service, int sig)
{
    ::kill(pid_t(service.process().processId()), sig);
}

// Server stopped, then the core shut down, last.
bool TstYaloService::endsWithOrderedStop(const QStringList &record)
{
    const int listening = record.indexOf(QRegularExpression("^listening \\d+$"));
    return record.size() >= 2 && listening >= 0 && record.last() == "YaloUnInit"
        && record.at(record.size() - 2) == "stopped" && listening < record.size() - 2;
}

void TstYaloService::initTestCase()
{
    QVERIFY2(QFile::exists(ServiceProcess::programPath()), qPrintable(ServiceProcess::programPath()));
    QVERIFY(shared.start());
}

void TstYaloService::answersOnPort_data()
{
    QTest::addColumn<QString>("argumentPattern");   // %1 is the free port; empty: no argument
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<bool>("portFromEnvironment");

    QTest::newRow("port argument")              << "%1" << QStringList() << false;
    QTest::newRow("port argument then letter")  << "%1x" << QStringList() << false;
    QTest::newRow("later arguments ignored")    << "%1" << QStringList{"1", "2"} << false;
    QTest::newRow("no argument: default port")  << "" << QStringList() << true;
}

void TstYaloService::answersOnPort()
{
    QFETCH(QString, argumentPattern);
    QFETCH(QStringList, extraArguments);
    QFETCH(bool, portFromEnvironment);

    const quint16 port = ServiceProcess::freePort();
    QStringList arguments;
    if (!argumentPattern.isEmpty())
        arguments << argumentPattern.arg(port) << extraArguments;
    QProcessEnvironment extra;
    if (portFromEnvironment)
        extra.insert("YALO_SERVICE_PORT", QString::number(port));

    ServiceProcess service;
    QVERIFY(service.startProcess(arguments, port, extra));
    QVERIFY2(service.waitUntilAnswering(), qPrintable(service.record().join('\n')));
    const QStringList record = service.record();
    QCOMPARE(record.value(0), QString("InitHttpService %1").arg(port));
    QVERIFY(record.contains(QString("listening %1").arg(port)));
    QVERIFY(service.stop());
}

void TstYaloService::replies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("member");       // object that must be in the reply
    QTest::addColumn<QStringList>("keys");     // texts inside that object

    QTest::newRow("details: ready with store")  << "sys/details" << 200 << 1 << "deviceinfo"
                                                << QStringList{"storename", "storecontact", "storemobile"};
    QTest::newRow("version: sdk and model")     << "sys/version" << 200 << 1 << "version"
                                                << QStringList{"sdk_version", "model_version"};
    // The stand-in keeps its learned data: a device sync must not be told it went over.
    QTest::newRow("learned data not passed on") << "ai/gallery/syncall" << 200 << 0 << "" << QStringList();
    QTest::newRow("unknown route")              << "sys/nothing" << 404 << 0 << "" << QStringList();
}

void TstYaloService::replies()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, member);
    QFETCH(QStringList, keys);

    // Asked to keep the connection; the service closes it all the same, so
    // that no idle connection holds its stop back.
    const ServiceProcess::Reply reply = ServiceProcess::getUrl(shared.baseUrl() + path, 5000, true);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.header("Connection"), QByteArray("close"));
    if (status != 200)
        return;
    const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    QCOMPARE(object.value("code").toInt(-1), code);
    const QJsonObject inner = object.value(member).toObject();
    for (const QString &key : keys)
        QVERIFY2(inner.value(key).isString(), qPrintable(key));
    // The core records a request after its reply has gone out.
    QTRY_VERIFY_WITH_TIMEOUT(shared.record().contains("GET /yalo/" + path + " 200"), 20000);
}

void TstYaloService::badPortRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("portOverride");

    QTest::newRow("letters")            << QStringList{"port"} << QString();
    QTest::newRow("beyond TCP range")   << QStringList{"70000"} << QString();
    QTest::newRow("bad default port")   << QStringList() << "many";
}

void TstYaloService::badPortRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, portOverride);

    QProcessEnvironment extra;
    if (!portOverride.isEmpty())
        extra.insert("YALO_SERVICE_PORT", portOverride);
    ServiceProcess service;
    QVERIFY(service.startProcess(arguments, 0, extra));
    QVERIFY(service.process().waitForFinished(15000));
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 2);
    QCOMPARE(service.record(), QStringList{"YaloUnInit"});
}

void TstYaloService::secondInstanceExits()
{
    ServiceProcess first;
    QVERIFY(first.start());

    ServiceProcess second;
    second.setInstanceName(first.instanceName());
    const quint16 otherPort = ServiceProcess::freePort();
    QVERIFY(second.startProcess({QString::number(otherPort)}, otherPort));
    QVERIFY(second.process().waitForFinished(15000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(second.record(), QStringList{"YaloUnInit"});

    // The running one is unaffected.
    QCOMPARE(first.get("sys/details").status, 200);
    QVERIFY(!first.record().contains("YaloUnInit"));
    QVERIFY(first.stop());
    QVERIFY(endsWithOrderedStop(first.record()));
}

void TstYaloService::signalGivesOrderedStop_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT")  << int(SIGINT);
}

void TstYaloService::signalGivesOrderedStop()
{
    QFETCH(int, sig);

    ServiceProcess service;
    QVERIFY(service.start());
    sendSignal(service, sig);
    QVERIFY(service.process().waitForFinished(15000));
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
    QVERIFY2(endsWithOrderedStop(service.record()), qPrintable(service.record().join('\n')));
    QCOMPARE(service.get("sys/details").status, 0);
}

void TstYaloService::sysExitStops()
{
    ServiceProcess service;
    QVERIFY(service.start());
    const ServiceProcess::Reply reply = ServiceProcess::getUrl(service.baseUrl() + "sys/exit", 5000, true);
    QCOMPARE(reply.status, 200);
    QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("code").toInt(), 1);
    QCOMPARE(reply.header("Connection"), QByteArray("close"));

    QVERIFY(service.process().waitForFinished(15000));
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
    const QStringList record = service.record();
    QVERIFY2(endsWithOrderedStop(record), qPrintable(record.join('\n')));
    QVERIFY(record.indexOf("exit requested") < record.indexOf("stopped"));
    QCOMPARE(service.get("sys/details").status, 0);
}

// Another socket on the service's port when it starts: a listening one, or
// an outgoing connection that was given the port from the range the system
// hands out. The service waits for the port and serves once it is free.
void TstYaloService::portHeldAtStart_data()
{
    QTest::addColumn<bool>("outgoing");
    QTest::newRow("listening socket") << false;
    QTest::newRow("outgoing connection") << true;
}

void TstYaloService::portHeldAtStart()
{
    QFETCH(bool, outgoing);
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    QTcpSocket connection;
    QTcpSocket *peer = nullptr;
    quint16 port = occupant.serverPort();
    if (outgoing) {
        connection.connectToHost(QHostAddress::LocalHost, occupant.serverPort());
        QVERIFY(connection.waitForConnected(5000));
        QVERIFY(occupant.waitForNewConnection(5000));
        peer = occupant.nextPendingConnection();
        QVERIFY(peer);
        port = connection.localPort();
        occupant.close();
    }

    ServiceProcess service;
    QVERIFY(service.startProcess({QString::number(port)}, port));
    QTRY_VERIFY_WITH_TIMEOUT(service.record().contains("bind failed"), 20000);
    QCOMPARE(service.process().state(), QProcess::Running);

    if (outgoing) {
        // The far end closes first, so that nothing of the connection lingers
        // on the service's port.
        peer->close();
        QTRY_COMPARE(connection.state(), QAbstractSocket::UnconnectedState);
        connection.close();
    } else {
        occupant.close();
    }
    QVERIFY2(service.waitUntilAnswering(30000), qPrintable(service.record().join('\n')));
    QVERIFY(service.record().contains(QString("listening %1").arg(port)));
    QVERIFY(service.stop());
    QCOMPARE(service.process().exitCode(), 0);
    QVERIFY(endsWithOrderedStop(service.record()));
}

// A port that stays taken: the service does not run on without HTTP but ends
// with an error, so that the front end starts it again.
void TstYaloService::portHeldThroughoutEndsWithError()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    ServiceProcess service;
    QVERIFY(service.startProcess({QString::number(occupant.serverPort())}, occupant.serverPort()));
    QVERIFY(service.process().waitForFinished(60000));
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 1);
    const QStringList record = service.record();
    QVERIFY2(record.contains("bind failed") && record.contains("bind given up"), qPrintable(record.join('\n')));
    QCOMPARE(record.value(record.size() - 1), QString("YaloUnInit"));
    QVERIFY(!record.contains("stopped"));
}

// The scale transfer's WebSocket port taken at the first scale/open: the
// open fails, and a later one listens once the port is free.
void TstYaloService::scaleTransferOpenRetried()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    const quint16 webSocketPort = occupant.serverPort();
    QProcessEnvironment environment;
    environment.insert("YALO_SERVICE_WS_PORT", QString::number(webSocketPort));
    environment.insert("YALO_SCALE_TCP_PORTS", QString::number(ServiceProcess::freePort()));
    environment.insert("YALO_SCALE_UDP_PORTS", "0,0");
    environment.insert("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    ServiceProcess service;
    service.setExtraEnvironment(environment);
    QVERIFY(service.start());

    const auto open = [&service] {
        return QJsonDocument::fromJson(service.get("scale/open?unit_type=kg").body).object().value("code").toInt();
    };
    QCOMPARE(open(), 0);
    occupant.close();
    QCOMPARE(open(), 1);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, webSocketPort);
    QVERIFY(client.waitForConnected(5000));
    client.close();
    // Open already: asked again, it stays open.
    QCOMPARE(open(), 1);
    QVERIFY(service.stop());
    QCOMPARE(service.process().exitCode(), 0);
}

void TstYaloService::scaleTransferRefusesWebPages_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("served");
    QTest::newRow("front end (no Origin)") << QString() << true;
    QTest::newRow("foreign page") << "http://shop.example" << false;
    QTest::newRow("page on this machine") << "http://127.0.0.1:8080" << false;
    QTest::newRow("local file page") << "null" << false;
}

// A web page opened on the device must not read the transferred products:
// a handshake that names a page is refused, the front end's link is served.
void TstYaloService::scaleTransferRefusesWebPages()
{
    QFETCH(QString, origin);
    QFETCH(bool, served);
    if (!transferService) {
        transferPort = ServiceProcess::freePort();
        QProcessEnvironment environment;
        environment.insert("YALO_SERVICE_WS_PORT", QString::number(transferPort));
        environment.insert("YALO_SCALE_TCP_PORTS", QString::number(ServiceProcess::freePort()));
        environment.insert("YALO_SCALE_UDP_PORTS", "0,0");
        environment.insert("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
        transferService = std::make_unique<ServiceProcess>();
        transferService->setExtraEnvironment(environment);
        QVERIFY(transferService->start());
        const QJsonObject open =
            QJsonDocument::fromJson(transferService->get("scale/open?unit_type=kg").body).object();
        QCOMPARE(open.value("code").toInt(), 1);
    }

    QWebSocket client(origin, QWebSocketProtocol::VersionLatest);
    QSignalSpy connected(&client, &QWebSocket::connected);
    QSignalSpy disconnected(&client, &QWebSocket::disconnected);
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(transferPort)));
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() || !disconnected.isEmpty(), 10000);
    QCOMPARE(connected.size() == 1, served);
    QCOMPARE(client.state() == QAbstractSocket::ConnectedState, served);
    client.close();
}

void TstYaloService::crashDumpHandedOverAtNextStart_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGBUS")  << int(SIGBUS);
    QTest::newRow("SIGILL")  << int(SIGILL);
    QTest::newRow("SIGFPE")  << int(SIGFPE);
    QTest::newRow("SIGABRT") << int(SIGABRT);
}

void TstYaloService::crashDumpHandedOverAtNextStart()
{
    QFETCH(int, sig);

    ServiceProcess service;
    QVERIFY(service.start());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    sendSignal(service, sig);
    QVERIFY(service.process().waitForFinished(15000));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(service.process().exitStatus(), QProcess::CrashExit);

    // "error_<local time>_<build>.dmp" in the working folder.
    const QDir folder(service.workingDirectory());
    const QStringList dumps = folder.entryList({"error_*.dmp"}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    const QRegularExpressionMatch name = QRegularExpression("^error_(\\d{14})_3fe1991d\\.dmp$").match(dumps.first());
    QVERIFY2(name.hasMatch(), qPrintable(dumps.first()));
    const QDateTime stamp = QDateTime::fromString(name.captured(1), "yyyyMMddHHmmss");
    QVERIFY2(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after, qPrintable(name.captured(1)));
    QFile dump(folder.filePath(dumps.first()));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.readAll().startsWith("YALOService build 3fe1991d\nsignal " + QByteArray::number(sig) + ' '));
    // A dump holds what the service had in memory: its owner's alone.
    struct stat info;
    QVERIFY(::stat(QFile::encodeName(dump.fileName()).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);

    // The next start hands the dump to the core, once; the dump stays.
    QVERIFY(service.start());
    const QString upload = "UploadCrashFile " + dumps.first();
    QCOMPARE(service.record().count(upload), 1);
    QVERIFY(service.record().indexOf(upload) < service.record().lastIndexOf(QRegularExpression("InitHttpService \\d+")));
    QVERIFY(service.stop());
    QVERIFY(service.start());
    QCOMPARE(service.record().count(upload), 1);
    QVERIFY(folder.exists(dumps.first()));
    QVERIFY(service.stop());
}

void TstYaloService::noApplicationWarning_data()
{
    QTest::addColumn<bool>("display");
    QTest::newRow("without a display") << false;
    QTest::newRow("with a display") << true;
}

// The process's application object is made on the main thread, with or
// without a display, so that the core never makes one on a thread of its
// own: nothing warns about it at start, nor once the scale transfer (which
// runs on the core's thread) is open.
void TstYaloService::noApplicationWarning()
{
    QFETCH(bool, display);
    QProcessEnvironment environment;
#ifdef YALO_TEST_XSERVER
    XServer xserver;
    if (display) {
        if (!xserver.start())
            QSKIP(qPrintable(xserver.errorString()));
        environment.insert("DISPLAY", xserver.displayName());
        environment.insert("QT_QPA_PLATFORM", "xcb");
    }
#else
    if (display)
        QSKIP("built without X test libraries");
#endif
    environment.insert("YALO_SERVICE_WS_PORT", QString::number(ServiceProcess::freePort()));
    environment.insert("YALO_SCALE_TCP_PORTS", QString::number(ServiceProcess::freePort()));
    environment.insert("YALO_SCALE_UDP_PORTS", "0,0");
    environment.insert("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    ServiceProcess service;
    service.setExtraEnvironment(environment);
    service.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(service.start());
    const ServiceProcess::Reply open = service.get("scale/open?unit_type=kg");
    QCOMPARE(QJsonDocument::fromJson(open.body).object().value("code").toInt(), 1);   // the link is open
    QVERIFY(service.stop());
    const QByteArray errors = service.process().readAllStandardError();
    QVERIFY2(!errors.contains("was not created in the main() thread"), errors.constData());
}

QTEST_GUILESS_MAIN(TstYaloService)
#include "tst_yaloservice.moc"
