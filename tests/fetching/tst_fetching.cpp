// The import engine against a private MariaDB server and SQLite POS files,
// writing into a real product table, with the service's picture request
// going to a loopback server.

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <thread>

#include "dbtestthread.h"
#include "fetching.h"
#include "fetchingpresets.h"
#include "loopbackhttpserver.h"
#include "mariadbfixture.h"
#include "sqlitepos.h"
#include "tempstore.h"
#include "yalohttpthread.h"

namespace {

// A TCP relay on 127.0.0.1 in front of the POS server that makes one kind of
// trouble on every connection.
class PosRelay : public QTcpServer
{
public:
    enum Trouble {
        CutResult,        // both sides are cut once the server has sent `cutAfter` bytes
        AnswerLate,       // the server's answers to commands (after the login) wait for release()
        StallOnExecute,   // nothing from the first statement execution on reaches the server
    };

    PosRelay(quint16 targetPort, Trouble trouble, qint64 cutAfter = 0)
        : targetPort(targetPort), trouble(trouble), cutAfter(cutAfter)
    {
        listen(QHostAddress::LocalHost, 0);
    }

    bool troubled = false;   // the trouble has begun on some connection
    int connections() const { return int(links.size()); }

    // AnswerLate: what was held goes out, and from now on everything at once.
    void release()
    {
        released = true;
        for (const std::unique_ptr<Link> &link : links) {
            if (link->client)
                link->client->write(link->fromServer);
            link->fromServer.clear();
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        links.push_back(std::make_unique<Link>());
        Link *link = links.back().get();
        auto *client = new QTcpSocket(this);
        client->setSocketDescriptor(descriptor);
        auto *server = new QTcpSocket(this);
        link->client = client;
        connect(client, &QTcpSocket::readyRead, server, [this, link, client, server] {
            if (trouble == CutResult) {
                server->write(client->readAll());
                return;
            }
            link->fromClient += client->readAll();
            for (const QByteArray &packet : takePackets(link->fromClient)) {
                // A command starts its sequence at 0; 0x17 is COM_STMT_EXECUTE.
                const bool command = packet.size() > 4 && packet.at(3) == 0;
                link->commanded = link->commanded || command;
                if (trouble == StallOnExecute && command && packet.at(4) == 0x17)
                    link->stalled = troubled = true;
                if (!link->stalled)
                    server->write(packet);
            }
        });
        connect(server, &QTcpSocket::readyRead, client, [this, link, client, server] {
            const QByteArray data = server->readAll();
            if (trouble == CutResult) {
                link->sent += data.size();
                if (link->sent > cutAfter) {
                    troubled = true;
                    client->write(data.left(int(data.size() - (link->sent - cutAfter))));
                    client->flush();
                    client->abort();
                    server->abort();
                    return;
                }
                client->write(data);
            } else if (trouble == AnswerLate && !released && link->commanded) {
                link->fromServer += data;
                troubled = true;
            } else {
                client->write(data);
            }
        });
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        server->connectToHost(QHostAddress::LocalHost, targetPort);
    }

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        qint64 sent = 0;          // bytes of the server passed on
        QByteArray fromClient;    // the start of a client packet not yet whole
        QByteArray fromServer;    // held for the client
        bool commanded = false;   // the client has logged in and sent a command
        bool stalled = false;
    };

    // MySQL protocol packets: a 3-byte payload length, a sequence number, the payload.
    static int packetLength(const QByteArray &packet)
    {
        return quint8(packet.at(0)) | quint8(packet.at(1)) << 8 | quint8(packet.at(2)) << 16;
    }

    // The whole packets at the front of `buffer`, taken out of it.
    static QList<QByteArray> takePackets(QByteArray &buffer)
    {
        QList<QByteArray> packets;
        while (buffer.size() >= 4 && buffer.size() >= 4 + packetLength(buffer)) {
            const int whole = 4 + packetLength(buffer);
            packets << buffer.left(whole);
            buffer.remove(0, whole);
        }
        return packets;
    }

    quint16 targetPort;
    Trouble trouble;
    qint64 cutAfter;
    bool released = false;
    std::vector<std::unique_ptr<Link>> links;
};

const QString goodsStatement = QStringLiteral("select bh, mc, lsj, bzq, jzfs, dw, zjf from goods order by bh");

struct Spies
{
    explicit Spies(Fetching &fetching)
        : sync(&fetching, &Fetching::syncData)
        , reminders(&fetching, &Fetching::reminderMsg)
        , tests(&fetching, &Fetching::testRes)
    {
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : reminders)
            texts << args.first().toString();
        return texts;
    }
    QSignalSpy sync;
    QSignalSpy reminders;
    QSignalSpy tests;
};

} // namespace

class TstFetching : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importFromMariaDb();
    void importFromSqlitePreset();
    void importLeavesOutUnpriced_data();
    void importLeavesOutUnpriced();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void failedWriteRollsBack();
    void charactersOutsideTheBmpKept();
    void connectionCutMidResultFails();
    void plainTestResults();
    void secondResultStartsNoSecondWorker();
    void destructionWaitsForWorkerAndTests();
    void lateTestResultStartsNothing();
    void stalledServerFailsTheImport();
    void shutDownWhileServerStalls();
    void importConnectionIsReadOnly_data();
    void importConnectionIsReadOnly();
    void refreshInterval_data();
    void refreshInterval();

private:
    void useMariaDb(const QString &statement, const QString &password = QString());
    void usePort(quint16 port);
    void importFailsThrough(PosRelay &relay, int readTimeoutSeconds);
    QString makeSqlitePos(const QStringList &statements);
    SqlRows product(const QString &code);

    MariaDbFixture mariadb;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<LoopbackHttpServer> service;
    std::unique_ptr<YaloHttpThread> client;
};

void TstFetching::initTestCase()
{
    qRegisterMetaType<QStringList>("QStringList&");
    if (MariaDbFixture::isInstalled())
        QVERIFY2(mariadb.start(), qPrintable(mariadb.errorText()));
}

void TstFetching::init()
{
    store = std::make_unique<TempStore>();
    service = std::make_unique<LoopbackHttpServer>();
    service->setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{}})");
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress("127.0.0.1", service->port());
    store->hub()->client = client.get();
    g_presetsText.clear();
    g_presetList.clear();

    if (!MariaDbFixture::isInstalled())
        return;
    QString failure;
    QVERIFY2(mariadb.exec({"DROP TABLE IF EXISTS goods",
                           "CREATE TABLE goods (bh VARCHAR(20), mc VARCHAR(100), lsj DECIMAL(10,2) NULL, bzq INT NULL,"
                           " jzfs VARCHAR(10), dw VARCHAR(10), zjf VARCHAR(10)) CHARACTER SET utf8mb4",
                           "INSERT INTO goods VALUES ('1001', 'Melon', NULL, 3, '称重', 'kg', 'XG'),"
                           " ('1002', 'Apple, red \"Fuji\"', 12.50, NULL, '称重', '', ''),"
                           " (' 1003 ', 'O''Neil''s pears', NULL, NULL, '计件', '', ''),"
                           " ('1004', '富士苹果', 8, 7, '称重', 'kg', '')",
                           "DROP PROCEDURE IF EXISTS wipe",
                           "CREATE PROCEDURE wipe() BEGIN DELETE FROM goods; SELECT bh, mc FROM goods; END"},
                          &failure),
             qPrintable(failure));
}

void TstFetching::cleanup()
{
    store.reset();
    client.reset();
    service.reset();
    QThreadPool::globalInstance()->waitForDone();
}

void TstFetching::useMariaDb(const QString &statement, const QString &password)
{
    const QString where = QStringLiteral("k = 'db_set'");
    (*store)->setKeyValue(where, "sqtype", "Mysql");
    (*store)->setKeyValue(where, "sqip", mariadb.host());
    (*store)->setKeyValue(where, "sqport", QString::number(mariadb.port()));
    (*store)->setKeyValue(where, "sqid", mariadb.user());
    (*store)->setKeyValue(where, "sqps", password.isEmpty() ? mariadb.password() : password);
    (*store)->setKeyValue(where, "sqname", mariadb.database());
    (*store)->setKeyValue(where, "sqorder", statement);
}

void TstFetching::usePort(quint16 port)
{
    (*store)->setKeyValue("k = 'db_set'", "sqport", QString::number(port));
}

QString TstFetching::makeSqlitePos(const QStringList &statements)
{
    const QString path = store->path() + "/pos.db";
    QString failure;
    [&] { QVERIFY2(::makeSqlitePos(path, statements, &failure), qPrintable(failure)); }();
    return path;
}

SqlRows TstFetching::product(const QString &code)
{
    return (*store)->selectSqlValue("mc,lsj,bzq,jzfs,dw,zjf,tp,groupId", "bh = ?", "pr", {code});
}

void TstFetching::importFromMariaDb()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    // Already known: with a price group and a picture; and one the POS no longer has.
    QVERIFY((*store)->insertSqlValue("bh,mc,lsj,tp,groupId", QVariantList{"1001", "old melon", 4.5, "img/melon.png", 7},
                                     "pr") >= 0);
    QVERIFY((*store)->insertSqlValue("bh,mc", QVariantList{"9999", "gone"}, "pr") >= 0);
    useMariaDb(goodsStatement);

    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    fetching.startFetch(0);
    QVERIFY(spies.sync.wait(20000));

    // New products in POS order, with their names as the POS has them.
    QCOMPARE(spies.sync.first().at(0).toStringList(), QStringList({"1003", "1002", "1004"}));
    QCOMPARE(spies.sync.first().at(1).toStringList(),
             QStringList({"O'Neil's pears", "Apple, red \"Fuji\"", QString::fromUtf8("富士苹果")}));
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("已接收商品数量：4")}));

    // The known product: returned columns updated, its price kept where the
    // POS has none, its price group and picture kept.
    SqlRows melon = product("1001");
    QCOMPARE(melon.first().at(0).toString(), QString("Melon"));
    QCOMPARE(melon.first().at(1).toDouble(), 4.5);
    QCOMPARE(melon.first().at(2).toInt(), 3);
    QCOMPARE(melon.first().at(6).toString(), QString("img/melon.png"));
    QCOMPARE(melon.first().at(7).toInt(), 7);
    // New products: commas and quotes kept, null numbers as the defaults,
    // empty mnemonic and unit filled in.
    SqlRows apple = product("1002");
    QCOMPARE(apple.first().at(0).toString(), QString("Apple, red \"Fuji\""));
    QCOMPARE(apple.first().at(1).toDouble(), 12.5);
    QCOMPARE(apple.first().at(2).isNull(), false);
    QCOMPARE(apple.first().at(2).toInt(), 0);
    QVERIFY(!apple.first().at(5).toString().isEmpty());
    SqlRows pears = product("1003");   // the code trimmed
    QCOMPARE(pears.first().at(0).toString(), QString("O'Neil's pears"));
    QCOMPARE(pears.first().at(1).toDouble(), 0.0);
    QCOMPARE(pears.first().at(4).toString(), QString::fromUtf8("个"));
    QCOMPARE(product("9999").first().at(0).toString(), QString("gone"));
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 5);

    // The service is asked for the pictures of every product without one.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("/yalo/sys/thmbymultiname"), 1, 10000);
    const LoopbackHttpRequest request = service->requests().first();
    QCOMPARE(request.query, QByteArray("lang=zh"));
    const QStringList names = QJsonDocument::fromJson(request.body).object().value("name").toArray().first()
                                  .toString().split('|');
    QCOMPARE(QSet<QString>(names.begin(), names.end()),
             QSet<QString>({"Apple, red \"Fuji\"", "O'Neil's pears", QString::fromUtf8("富士苹果"), "gone"}));

    // Imported again by the timer: nothing new, nothing announced.
    fetching.startFetch(1);
    QVERIFY(spies.sync.wait(20000));
    QCOMPARE(spies.sync.at(1).at(0).toStringList(), QStringList());
    QCOMPARE(spies.reminders.count(), 1);
}

void TstFetching::importFromSqlitePreset()
{
    const QString pos = makeSqlitePos({"create table plu(code text, name text, price real, unit text)",
                                       "insert into plu values ('A''1', 'Pear, Nashi', 3.5, '')",
                                       "insert into plu values ('B2', ' Kiwi ', null, 'kg')"});
    applyPresetsText(QStringLiteral(R"({"ok":true,"data":[{"rid":"P1","mc":"shop","lx":"Sqlite","database":"%1",)"
                                    R"("sqls":"WITH g AS (SELECT code AS bh, name AS mc, price AS lsj FROM plu) )"
                                    R"(SELECT bh, mc, lsj FROM g -- the goods\n;","frequ":0}]})")
                         .arg(pos),
                     true);
    (*store)->updateSqlValue("k = 'select_temp'", "v = ?", "db", {QString("P1")});

    Fetching fetching;   // reads the presets file
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    fetching.startFetch(1);
    QVERIFY(spies.sync.wait(20000));
    QCOMPARE(spies.sync.first().at(0).toStringList(), QStringList({"A'1", "B2"}));
    QCOMPARE(spies.sync.first().at(1).toStringList(), QStringList({"Pear, Nashi", "Kiwi"}));
    QVERIFY(spies.messages().isEmpty());   // quiet: two new products only
    QCOMPARE(product("A'1").first().at(0).toString(), QString("Pear, Nashi"));
    QCOMPARE(product("A'1").first().at(1).toDouble(), 3.5);
    QCOMPARE(product("B2").first().at(1).toDouble(), 0.0);
}

void TstFetching::importLeavesOutUnpriced_data()
{
    QTest::addColumn<QString>("price");   // as the POS statement gives it
    QTest::newRow("nan") << "'nan'";
    QTest::newRow("inf") << "'inf'";
    QTest::newRow("a price with its currency") << "'12元'";
    QTest::newRow("empty text") << "''";
}

// A product whose price the POS gives as no number would sell at 0.00: it
// is neither written nor new (no pre-learning); the others are imported.
void TstFetching::importLeavesOutUnpriced()
{
    QFETCH(QString, price);
    const QString pos = makeSqlitePos({"create table plu(code text, name text, price)",
                                       "insert into plu values ('C1', 'Melon', '4.5')",
                                       QStringLiteral("insert into plu values ('C2', 'Fig', %1)").arg(price)});
    applyPresetsText(QStringLiteral(R"({"ok":true,"data":[{"rid":"P1","mc":"shop","lx":"Sqlite","database":"%1",)"
                                    R"("sqls":"SELECT code AS bh, name AS mc, price AS lsj FROM plu","frequ":0}]})")
                         .arg(pos),
                     true);
    (*store)->updateSqlValue("k = 'select_temp'", "v = ?", "db", {QString("P1")});

    Fetching fetching;
    fetching.setTestTimeout(30000);
    Spies spies(fetching);
    fetching.startFetch(1);
    QVERIFY(spies.sync.wait(20000));
    QCOMPARE(spies.sync.first().at(0).toStringList(), QStringList({"C1"}));
    QCOMPARE(spies.sync.first().at(1).toStringList(), QStringList({"Melon"}));
    QCOMPARE(product("C1").first().at(1).toDouble(), 4.5);
    QCOMPARE((*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = 'C2'")), 0);
}

void TstFetching::failuresWriteNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << "Mysql" << goodsStatement << "wrong" << QString::fromUtf8("取数失败");
    QTest::newRow("Oracle") << "Oracle" << goodsStatement << "" << QString::fromUtf8("取数失败");
    QTest::newRow("a delete") << "Mysql" << "delete from goods" << "" << QString::fromUtf8("取数失败");
    QTest::newRow("a batch of two") << "Mysql" << "select bh, mc from goods delete from goods" << ""
                                    << QString::fromUtf8("取数失败");
    QTest::newRow("select into") << "Mysql" << "select bh, mc into @a, @b from goods limit 1" << ""
                                 << QString::fromUtf8("取数失败");
    QTest::newRow("failing statement") << "Mysql" << "select bh, mc from nothere" << ""
                                       << QString::fromUtf8("取数失败");
    // What the server reads differently from a simple scan of the text.
    QTest::newRow("writes behind a dash that is no comment")
        << "Mysql"
        << "select bh, mc from goods where zjf > 1 --1; SET SESSION TRANSACTION READ WRITE; UPDATE goods SET mc = 'x'"
        << "" << QString::fromUtf8("取数失败");
    QTest::newRow("drop behind a hash comment") << "Mysql" << "select bh, mc from goods # '\n; DROP TABLE goods; -- '"
                                                << "" << QString::fromUtf8("取数失败");
    QTest::newRow("a procedure call") << "Mysql" << "call wipe()" << "" << QString::fromUtf8("取数失败");
    QTest::newRow("column pr lacks") << "Mysql" << "select bh, mc, jzfs as `mc) select 1 --` from goods" << ""
                                     << QString::fromUtf8("取数失败");
}

void TstFetching::failuresWriteNothing()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    QFETCH(QString, type);
    QFETCH(QString, statement);
    QFETCH(QString, password);
    QFETCH(QString, message);
    useMariaDb(statement, password);
    (*store)->setKeyValue("k = 'db_set'", "sqtype", type);

    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    fetching.startFetch(0);
    QVERIFY(spies.reminders.wait(20000));
    QCOMPARE(spies.messages(), QStringList({message}));
    QCOMPARE(spies.sync.count(), 0);
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 0);
    QVERIFY(mariadb.exec({"select 1 from goods"}));   // the POS table is still there
    QSqlDatabase db = mariadb.rootConnection("count");
    QSqlQuery query("select count(*) from goods", db);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 4);
    QVERIFY(query.exec("select count(*) from goods where mc = 'x'"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
    query.clear();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("count");
    // The cycle is over: the next import starts.
    useMariaDb(goodsStatement);
    fetching.startFetch(0);
    QVERIFY(spies.sync.wait(20000));
}

void TstFetching::failedWriteRollsBack()
{
    const QString pos = makeSqlitePos({"create table goods(bh text, mc text)",
                                       "insert into goods values ('1', 'one'), ('BAD', 'refused'), ('3', 'three')"});
    QVERIFY((*store)->execSqlValues({{"create trigger refuse before insert on pr when new.bh = 'BAD'"
                                      " begin select raise(abort, 'refused'); end",
                                      {}}}));
    (*store)->setKeyValue("k = 'db_set'", "sqtype", "Sqlite");
    (*store)->setKeyValue("k = 'db_set'", "sqname", pos);
    (*store)->setKeyValue("k = 'db_set'", "sqorder", "select bh, mc from goods order by bh");

    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    fetching.startFetch(0);
    QVERIFY(spies.reminders.wait(20000));
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("取数失败")}));
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 0);
    QCOMPARE(spies.sync.count(), 0);
}

void TstFetching::charactersOutsideTheBmpKept()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    const QString name = QString::fromUtf8("🍎 苹果 𠀀");
    // Written as bytes, whatever the fixture's own connection speaks.
    QString failure;
    QVERIFY2(mariadb.exec({"DELETE FROM goods",
                           QString("INSERT INTO goods VALUES ('2001', CONVERT(X'%1' USING utf8mb4), 5, 1, 'kg', 'kg', '')")
                               .arg(QString::fromLatin1(name.toUtf8().toHex()))},
                          &failure),
             qPrintable(failure));
    useMariaDb(goodsStatement);

    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    fetching.startFetch(0);
    QVERIFY(spies.sync.wait(20000));
    QCOMPARE(spies.sync.first().at(1).toStringList(), QStringList({name}));
    QCOMPARE(product("2001").first().at(0).toString(), name);
}

void TstFetching::connectionCutMidResultFails()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    // About 3 MB of rows; the relay cuts after 300 kB.
    QString failure;
    QVERIFY2(mariadb.exec({"DELETE FROM goods", "SET SESSION max_recursive_iterations = 100000",
                           "INSERT INTO goods (bh, mc, jzfs, dw, zjf) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL"
                           " SELECT n + 1 FROM s WHERE n < 30000) SELECT n, CONCAT('name ', n, REPEAT('x', 80)),"
                           " 'kg', 'kg', '' FROM s"},
                          &failure),
             qPrintable(failure));
    PosRelay relay(mariadb.port(), PosRelay::CutResult, 300 * 1024);
    QVERIFY(relay.isListening());
    useMariaDb("select bh, mc from goods order by bh");
    importFailsThrough(relay, 0);
}

void TstFetching::plainTestResults()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    FetchingData source;
    source.lx = "Mysql";
    source.ip = mariadb.host();
    source.port = QString::number(mariadb.port());
    source.account = mariadb.user();
    source.database = mariadb.database();
    source.pwd = "wrong";
    fetching.testConnection(source);
    QVERIFY(spies.tests.wait(20000));
    QCOMPARE(spies.tests.first().first().toBool(), false);
    source.pwd = mariadb.password();
    fetching.testConnection(source);
    QVERIFY(spies.tests.wait(20000));
    QCOMPARE(spies.tests.at(1).first().toBool(), true);
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("测试失败"), QString::fromUtf8("测试成功")}));
    QCOMPARE(spies.sync.count(), 0);   // timed fetching is off: no import
}

// A test that ends while an import is querying is a plain test: it starts
// no second worker.
void TstFetching::secondResultStartsNoSecondWorker()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    useMariaDb(goodsStatement);
    MariaDbTableLock lock(mariadb, "goods");
    QVERIFY(lock.isHeld());

    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    Spies spies(fetching);
    fetching.startFetch(0);
    QTRY_COMPARE_WITH_TIMEOUT(mariadb.waitingForTableLock(), 1, 20000);   // the worker waits for the lock

    FetchingData source;
    QVERIFY(readDataSource(source));
    fetching.testConnection(source);
    fetching.startFetch(0);   // under way: refused with the reason
    QVERIFY(spies.tests.wait(20000));
    QCOMPARE(spies.tests.first().first().toBool(), true);

    lock.release();
    QVERIFY(spies.sync.wait(20000));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(spies.sync.count(), 1);
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("正在取数，请稍后再试"), QString::fromUtf8("测试成功"),
                                            QString::fromUtf8("已接收商品数量：4")}));
}

void TstFetching::destructionWaitsForWorkerAndTests()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    useMariaDb(goodsStatement);
    QSqlDatabase locker = mariadb.rootConnection("locker");
    QSqlQuery id("select connection_id()", locker);
    QVERIFY(id.next());
    const QString lockerId = id.value(0).toString();
    QVERIFY(QSqlQuery(locker).exec("LOCK TABLES goods WRITE"));

    auto *fetching = new Fetching;
    fetching->setTestTimeout(30000);
    QSignalSpy reminders(fetching, &Fetching::reminderMsg);
    fetching->startFetch(0);
    QTRY_COMPARE_WITH_TIMEOUT(mariadb.waitingForTableLock(), 1, 20000);
    // A test still running against a server that never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    FetchingData source;
    source.lx = "Mysql";
    source.ip = "127.0.0.1";
    source.port = QString::number(silent.serverPort());
    fetching->testConnection(source);

    // The lock goes away while the engine is being destroyed.
    QString released;
    std::thread release([this, lockerId, &released] {
        if (!mariadb.exec({"KILL " + lockerId}, &released) && released.isEmpty())
            released = QStringLiteral("KILL failed");
    });
    delete fetching;
    release.join();
    QVERIFY2(released.isEmpty(), qPrintable(released));
    QCOMPARE(mariadb.waitingForTableLock(), 0);
    QCoreApplication::processEvents();   // nothing queued reaches the dead engine
    id.clear();
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase("locker");
}

// The import's connection test answers just after its watchdog has given up
// on it: the late result is stale and starts nothing, so timed fetching
// imports once instead of again and again.
void TstFetching::lateTestResultStartsNothing()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    useMariaDb(goodsStatement);
    PosRelay relay(mariadb.port(), PosRelay::AnswerLate);
    QVERIFY(relay.isListening());
    usePort(relay.serverPort());
    // Timed fetching of the hand-made connection, at start only: the engine
    // imports as it is made.
    (*store)->setKeyValue("k = 'db_set'", "sqpostype", "1");
    (*store)->setKeyValue("k = 'db_set'", "sqmodel", "1");
    (*store)->setKeyValue("k = 'db_set'", "sqfrequ", "0");

    Fetching fetching;   // the watchdog keeps its 1000 ms
    Spies spies(fetching);
    QVERIFY(spies.reminders.wait(20000));
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("取数失败")}));

    relay.release();   // the database answers the test now
    // The test thread deletes itself once its result has been delivered.
    QTRY_VERIFY_WITH_TIMEOUT(fetching.findChildren<DbTestThread *>().isEmpty(), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("取数失败")}));
    QCOMPARE(spies.tests.count(), 0);
    QCOMPARE(spies.sync.count(), 0);
    QCOMPARE(relay.connections(), 1);
}

// The server stops answering once the import's statement is sent: the
// import fails when its read time-out has passed.
void TstFetching::stalledServerFailsTheImport()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    useMariaDb(goodsStatement);
    PosRelay relay(mariadb.port(), PosRelay::StallOnExecute);
    QVERIFY(relay.isListening());
    importFailsThrough(relay, 1);
}

// An import through the troubled relay says "取数失败" once and stores nothing.
// A read time-out of 0 keeps the default.
void TstFetching::importFailsThrough(PosRelay &relay, int readTimeoutSeconds)
{
    usePort(relay.serverPort());
    Fetching fetching;
    fetching.setTestTimeout(30000);   // no watchdog answers on a loaded machine
    if (readTimeoutSeconds > 0)
        fetching.setReadTimeout(readTimeoutSeconds);
    Spies spies(fetching);
    fetching.startFetch(0);
    QVERIFY(spies.reminders.wait(60000));
    QVERIFY(relay.troubled);
    QCOMPARE(spies.messages(), QStringList({QString::fromUtf8("取数失败")}));
    QCOMPARE(spies.sync.count(), 0);
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 0);
}

// Shut-down while the server has stopped answering the import's statement:
// the engine cuts the worker's connection, so neither its destruction nor
// the worker waits for the answer.
void TstFetching::shutDownWhileServerStalls()
{
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    useMariaDb(goodsStatement);
    PosRelay relay(mariadb.port(), PosRelay::StallOnExecute);
    QVERIFY(relay.isListening());
    usePort(relay.serverPort());

    auto *fetching = new Fetching;
    fetching->setTestTimeout(30000);
    fetching->setReadTimeout(3600);   // only the cut ends the read
    QSignalSpy reminders(fetching, &Fetching::reminderMsg);
    fetching->startFetch(0);
    QTRY_VERIFY_WITH_TIMEOUT(relay.troubled, 20000);
    delete fetching;
    // The worker has ended, not only been left: nothing holds the exit.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();   // nothing queued reaches the dead engine
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 0);
    QVERIFY((*store)->insertSqlValue("bh,mc", QVariantList{"1", "one"}, "pr") >= 0);
}

void TstFetching::importConnectionIsReadOnly_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Sqlite") << "Sqlite";
    QTest::newRow("Mysql") << "Mysql";
}

void TstFetching::importConnectionIsReadOnly()
{
    QFETCH(QString, type);
    FetchingData source;
    source.lx = type;
    if (type == "Sqlite") {
        source.database = makeSqlitePos({"create table goods(bh text, mc text)"});
    } else {
        if (!MariaDbFixture::isInstalled())
            QSKIP("mariadbd is not installed");
        source.ip = mariadb.host();
        source.port = QString::number(mariadb.port());
        source.account = mariadb.user();
        source.pwd = mariadb.password();
        source.database = mariadb.database();
    }
    {
        QSqlDatabase db;
        QVERIFY(openFetchDatabase(db, source));
        QSqlQuery query(db);
        QVERIFY(query.exec("select count(*) from goods"));
        QVERIFY(!query.exec("insert into goods (bh, mc) values ('x', 'y')"));
        QVERIFY(!query.exec("delete from goods"));
        db.close();
    }
    QSqlDatabase::removeDatabase("FetchDb");

    // A wrong SQLite path is not created.
    source.lx = "Sqlite";
    source.database = store->path() + "/missing.db";
    {
        QSqlDatabase db;
        QVERIFY(!openFetchDatabase(db, source));
    }
    QSqlDatabase::removeDatabase("FetchDb");
    QVERIFY(!QFile::exists(source.database));
}

void TstFetching::refreshInterval_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("interval");
    QTest::newRow("at start only") << "0" << 0;
    QTest::newRow("1 minute") << "1" << 60000;
    QTest::newRow("5 minutes") << "5" << 300000;
    QTest::newRow("10 minutes") << "6" << 600000;
    QTest::newRow("30 minutes") << "7" << 1800000;
    QTest::newRow("1 hour") << "8" << 3600000;
    QTest::newRow("3 hours") << "10" << 10800000;
    QTest::newRow("6 hours") << "11" << 21600000;
    QTest::newRow("beyond the list") << "12" << -1;
    QTest::newRow("absent") << "" << 0;
}

void TstFetching::refreshInterval()
{
    QFETCH(QString, code);
    QFETCH(int, interval);
    (*store)->setKeyValue("k = 'db_set'", "sqfrequ", code);
    QCOMPARE(::refreshInterval(), interval);
}

QTEST_MAIN(TstFetching)
#include "tst_fetching.moc"
