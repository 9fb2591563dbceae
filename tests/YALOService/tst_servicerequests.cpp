#include <QtTest>

#include "serviceprocess.h"

#include <QTcpSocket>

#include <sys/stat.h>

// What the service takes from a request: its body, its Host and Origin, the
// folder it exports into, and how many connections it serves at once; and
// that it refuses the learning it does not do; on YALOService as a real
// process with its stand-in core.
class TstServiceRequests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileBodyRefused_data();
    void hostileBodyRefused();
    void browserRequestRefused_data();
    void browserRequestRefused();
    void exportWritesNewFileInFolder();
    void exportIntoWhatIsNoFolderRefused_data();
    void exportIntoWhatIsNoFolderRefused();
    void idleConnectionsDoNotHoldRequestsBack();
    void shopDetailsSurviveRestart();
    void learningNotDoneRefused_data();
    void learningNotDoneRefused();

private:
    struct RawReply
    {
        int status = 0;
        QByteArray body;
    };
    // One request written as given; the reply read until the service closes.
    RawReply raw(const QByteArray &request) const;
    static QByteArray post(const QByteArray &path, const QByteArray &body);
    static int mode(const QString &path);

    ServiceProcess service;
};

TstServiceRequests::RawReply TstServiceRequests::raw(const QByteArray &request) const
{
    RawReply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    if (!socket.waitForConnected(10000))
        return reply;
    socket.write(request);
    QByteArray received;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            received += socket.readAll();
    }
    received += socket.readAll();
    const QRegularExpressionMatch status = QRegularExpression("^HTTP/1\\.[01] (\\d{3})").match(QString::fromLatin1(received.left(16)));
    if (status.hasMatch())
        reply.status = status.captured(1).toInt();
    const int split = received.indexOf("\r\n\r\n");
    if (split >= 0)
        reply.body = received.mid(split + 4);
    return reply;
}

QByteArray TstServiceRequests::post(const QByteArray &path, const QByteArray &body)
{
    return "POST /yalo/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

int TstServiceRequests::mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

void TstServiceRequests::initTestCase()
{
    QVERIFY2(QFile::exists(ServiceProcess::programPath()), qPrintable(ServiceProcess::programPath()));
    QVERIFY(service.start());
}

void TstServiceRequests::hostileBodyRefused_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QByteArray open(1 << 20, '[');
    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    const QByteArray deepInside = "{\"keep_skus\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    QTest::newRow("filterskus: 1 MB of [")          << QByteArray("ai/gallery/filterskus") << open << 200;
    QTest::newRow("filterskus: closed deep nesting") << QByteArray("ai/gallery/filterskus") << deep << 200;
    QTest::newRow("filterskus: deep member")        << QByteArray("ai/gallery/filterskus") << deepInside << 200;
    QTest::newRow("prelearn: 1 MB of [")            << QByteArray("ai/gallery/prelearn") << open << 200;
    QTest::newRow("thmbymultiname: 1 MB of [")      << QByteArray("sys/thmbymultiname") << open << 200;
    QTest::newRow("thmbymultiname: 1 MB of {\"a\":") << QByteArray("sys/thmbymultiname")
                                                     << QByteArray("{\"a\":").repeated(200000) << 200;
    QTest::newRow("body beyond the limit")          << QByteArray("ai/gallery/filterskus")
                                                     << "{\"keep_skus\":[\"" + QByteArray(9 << 20, 'x') + "\"]}"
                                                     << 413;
}

void TstServiceRequests::hostileBodyRefused()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    const RawReply reply = raw(post(path, body));
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("code").toInt(-1), 0);
    // The service lives on and still takes a sound body.
    QCOMPARE(service.process().state(), QProcess::Running);
    const RawReply sound = raw(post(path, path.startsWith("sys/") ? "{\"name\":[\"a|b\"]}"
                                                                  : "{\"keep_skus\":[],\"productlist\":[]}"));
    QCOMPARE(sound.status, 200);
    QCOMPARE(QJsonDocument::fromJson(sound.body).object().value("code").toInt(-1), 1);
}

void TstServiceRequests::browserRequestRefused_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");

    QTest::newRow("loopback address")         << QByteArray("Host: 127.0.0.1:47000\r\n") << 200;
    QTest::newRow("localhost, any case")      << QByteArray("Host: LocalHost\r\n") << 200;
    QTest::newRow("IPv6 loopback")            << QByteArray("Host: [::1]:47000\r\n") << 200;
    QTest::newRow("another 127 address")      << QByteArray("Host: 127.1.2.3\r\n") << 200;
    QTest::newRow("foreign name")             << QByteArray("Host: evil.example:47000\r\n") << 403;
    QTest::newRow("name ending in localhost") << QByteArray("Host: localhost.evil.example\r\n") << 403;
    QTest::newRow("LAN address")              << QByteArray("Host: 192.168.1.20\r\n") << 403;
    QTest::newRow("port that is no number")   << QByteArray("Host: 127.0.0.1:x\r\n") << 403;
    QTest::newRow("no Host")                  << QByteArray() << 403;
    QTest::newRow("two Hosts")                << QByteArray("Host: 127.0.0.1\r\nHost: evil.example\r\n") << 403;
    QTest::newRow("Origin of a page")         << QByteArray("Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n") << 403;
    QTest::newRow("Origin null")              << QByteArray("Host: 127.0.0.1\r\nOrigin: null\r\n") << 403;
}

void TstServiceRequests::browserRequestRefused()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, status);

    // sys/setshopinfo stands for every route: a refused request changes nothing.
    const RawReply reply = raw("GET /yalo/sys/setshopinfo?name=gate HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n");
    QCOMPARE(reply.status, status);
    const RawReply details = raw("GET /yalo/sys/details HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const QString name = QJsonDocument::fromJson(details.body).object().value("deviceinfo").toObject().value("storename").toString();
    QCOMPARE(name == QLatin1String("gate"), status == 200);
    QCOMPARE(raw("GET /yalo/sys/setshopinfo?name= HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n").status, 200);
}

void TstServiceRequests::exportWritesNewFileInFolder()
{
    QTemporaryDir target;
    QVERIFY(target.isValid());
    QFile other(QDir(target.path()).filePath("keep.db"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not the gallery");
    other.close();

    const QString query = "ai/gallery/export?packpath=" + QString::fromLatin1(QUrl::toPercentEncoding(target.path()));
    QStringList seen;
    for (int round = 0; round < 2; ++round) {
        const ServiceProcess::Reply reply = service.get(query);
        QCOMPARE(reply.status, 200);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("code").toInt(-1), 1);
        // Each export adds one file of its own; nothing there is replaced.
        const QStringList now = QDir(target.path()).entryList({"yalo_gallery_*.db"}, QDir::Files, QDir::Name);
        QCOMPARE(now.size(), round + 1);
        for (const QString &name : seen)
            QVERIFY(now.contains(name));
        seen = now;
    }
    for (const QString &name : seen) {
        const QString path = QDir(target.path()).filePath(name);
        QCOMPARE(mode(path), 0600);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(16).startsWith("SQLite format 3"));
    }
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("not the gallery"));
}

void TstServiceRequests::exportIntoWhatIsNoFolderRefused_data()
{
    QTest::addColumn<QString>("name");   // inside a temporary folder holding the file "victim"; "" sends no path
    QTest::newRow("an existing file")   << "victim";
    QTest::newRow("a missing folder")   << "missing/inner";
    QTest::newRow("empty")              << "";
}

void TstServiceRequests::exportIntoWhatIsNoFolderRefused()
{
    QFETCH(QString, name);

    QTemporaryDir target;
    const QString victimPath = QDir(target.path()).filePath("victim");
    QFile file(victimPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("outside data");
    file.close();

    const QString packPath = name.isEmpty() ? QString() : QDir(target.path()).filePath(name);
    const ServiceProcess::Reply reply
        = service.get("ai/gallery/export?packpath=" + QString::fromLatin1(QUrl::toPercentEncoding(packPath)));
    QCOMPARE(reply.status, 200);
    QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("code").toInt(-1), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("outside data"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"victim"});
}

void TstServiceRequests::idleConnectionsDoNotHoldRequestsBack()
{
    // Connections that never send a request hold a worker each until the
    // service gives up on them; the front end's request must not wait for that.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 32; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, service.port());
    }
    for (const auto &socket : idle)
        QVERIFY(socket->waitForConnected(10000));
    int closedEarly = 0;
    for (const auto &socket : idle)
        connect(socket.get(), &QTcpSocket::disconnected, this, [&closedEarly] { ++closedEarly; });

    const ServiceProcess::Reply reply = service.get("sys/details");
    QCOMPARE(reply.status, 200);
    // Answered while every idle connection was still held open by the service.
    QCoreApplication::processEvents();
    QCOMPARE(closedEarly, 0);
    for (const auto &socket : idle)
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);

    // The service lets them go by itself in the end.
    for (const auto &socket : idle) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            QVERIFY(socket->waitForDisconnected(30000));
    }
}

void TstServiceRequests::shopDetailsSurviveRestart()
{
    ServiceProcess own;
    QVERIFY(own.start());
    const QString query = "sys/setshopinfo?name=%1&contact=%2&mobile=%3";
    const ServiceProcess::Reply set = own.get(query.arg(QString::fromLatin1(QUrl::toPercentEncoding("绿色果蔬 & Co")),
                                                        QStringLiteral("Li"), QStringLiteral("13800000000")));
    QCOMPARE(QJsonDocument::fromJson(set.body).object().value("code").toInt(-1), 1);

    for (int start = 0; start < 2; ++start) {
        const QJsonObject info
            = QJsonDocument::fromJson(own.get("sys/details").body).object().value("deviceinfo").toObject();
        QCOMPARE(info.value("storename").toString(), QStringLiteral("绿色果蔬 & Co"));
        QCOMPARE(info.value("storecontact").toString(), QStringLiteral("Li"));
        QCOMPARE(info.value("storemobile").toString(), QStringLiteral("13800000000"));
        QVERIFY(own.stop());
        QVERIFY(own.start());
    }
    // The core's database is the shop's data: its owner's alone.
    QCOMPARE(mode(QDir(own.workingDirectory()).filePath("yalo.db")), 0600);
    QVERIFY(own.stop());
}

void TstServiceRequests::learningNotDoneRefused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    auto get = [](const QByteArray &pathAndQuery) {
        return "GET /yalo/" + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    };
    const QByteArray folder = QUrl::toPercentEncoding(service.workingDirectory());
    // No batch learning ever runs here: there is no progress to report.
    QTest::newRow("batch progress, none running")
        << get("ai/gallery/batchlearn?path=&return_progress=1") << 0 << "no batch learning running";
    QTest::newRow("batch learning of a folder")
        << get("ai/gallery/batchlearn?path=" + folder) << 0 << "batch learning not available";
    QTest::newRow("batch learning of no folder")
        << get("ai/gallery/batchlearn?path=%2Fno%2Fsuch%2Ffolder") << 0 << "folder not found";
    QTest::newRow("pre-learning of products")
        << post("ai/gallery/prelearn", R"({"rule":0,"productlist":[{"name":"a","sku":"1"}]})") << 0
        << "pre-learning not available";
    QTest::newRow("passing learned data on at each learn")
        << get("ai/gallery/synconlearn?enable=1") << 0 << "passing learned data to another device is not available";
    QTest::newRow("passing learned data on at each learn, off") << get("ai/gallery/synconlearn?enable=0") << 1
                                                                 << "success";
    // An empty list is the service's "no parameters".
    QTest::newRow("pre-learning of nothing") << post("ai/gallery/prelearn", R"({"rule":0,"productlist":[]})") << 1
                                             << "-1";
}

void TstServiceRequests::learningNotDoneRefused()
{
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    QFETCH(QString, message);

    const RawReply reply = raw(request);
    QCOMPARE(reply.status, 200);
    const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    QCOMPARE(object.value("code").toInt(-1), code);
    QCOMPARE(object.value("msg").toString(), message);
    QVERIFY(!object.contains("process"));
}

QTEST_GUILESS_MAIN(TstServiceRequests)
#include "tst_servicerequests.moc"
