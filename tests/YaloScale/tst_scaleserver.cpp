/*
 * Drives a ScaleServer bound to loopback on free ports, with UDP and TCP clients in the same
 * thread, so each wait runs the event loop that lets the server read and answer. A reply comes
 * back as each frame is decoded, while the records go out later through responseData as batches,
 * which a QSignalSpy collects. The tests cover the per-address port rule and which UDP port
 * answers. They also cover how batches are cut by quiet time, by size, by disconnect and by a new
 * client. The rest cover dropping a TCP client that never reads, destruction with records pending,
 * and a busy TCP port.
 */
#include <QtTest>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <memory>

#include "scalefixtures.h"
#include "scaleserver.h"

using ScaleFixtures::dahuaStandard;

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);
// Given with an explicit length of 11 so that the trailing 0x03 byte is part of the reply.
const QByteArray kStandardReply = QByteArray("0v0001a0\r\n\x03", 11);

// A server on free loopback ports without the per-address ports.
std::unique_ptr<ScaleServer> startServer(const QList<int> &tcpPorts = {0, 0})
{
    ScalePorts ports;
    ports.tcpPorts = tcpPorts;
    ports.addressPorts = false;
    // Port 0 lets the system choose; the tests read the ports back through boundUdpPortA,
    // boundUdpPortB and listeningTcpPorts.
    ports.udpPortA = 0;
    ports.udpPortB = 0;
    ports.bindAddress = kLoopback;
    return std::make_unique<ScaleServer>(ports);
}

// frameFor(7) passes 0007 and 0000107. The tests expect records from frameFor(n) to carry plu
// 0000n, in send order.
QByteArray frameFor(int n)
{
    return dahuaStandard(QByteArray::number(n).rightJustified(4, '0'),
                         QByteArray::number(100 + n).rightJustified(7, '0'));
}

// Sends one datagram and waits for the server's answer.
QNetworkDatagram exchange(QUdpSocket &client, quint16 port, const QByteArray &data)
{
    client.writeDatagram(data, kLoopback, port);
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 5 seconds before reading.
    while (!client.hasPendingDatagrams() && timer.elapsed() < 5000)
        QTest::qWait(5);      // the server answers from this thread's event loop
    return client.receiveDatagram();
}

QByteArray readReply(QTcpSocket &client, int size)
{
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    // Collects until size bytes arrive or 5 seconds pass, so a short result means the reply did
    // not all arrive.
    while (reply.size() < size && timer.elapsed() < 5000) {
        if (client.bytesAvailable() == 0)
            QTest::qWait(5);
        reply += client.readAll();
    }
    return reply;
}

QList<ScaleData> batch(const QSignalSpy &spy, int i)
{
    // The batch is the first argument of the i-th responseData emission.
    return spy.at(i).at(0).value<QList<ScaleData>>();
}

} // namespace

class TstScaleServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addressPorts_data();
    void addressPorts();
    void udpRecordAndBatch_data();
    void udpRecordAndBatch();
    void unknownDatagramGetsEmptyReply_data();
    void unknownDatagramGetsEmptyReply();
    void udpBatchSpansDatagrams();
    void queuedDatagramsAllRead();
    void senderThatNeverPausesBounded();
    void tcpFlushOnDisconnect();
    void secondClientReplacesFirst();
    void tcpUnknownDataNotAnswered();
    void tcpClientThatNeverReadsDropped();
    void deleteDropsPendingBatch();
    void busyPortRetriedAndLogged();
};

void TstScaleServer::initTestCase()
{
    // QSignalSpy needs the list type registered to store the signal's argument.
    qRegisterMetaType<QList<ScaleData>>();
}

void TstScaleServer::addressPorts_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QList<int>>("ports");
    // The port is 2000 plus the last IPv4 component: 15 gives 2015, 200 gives 2200 and 255 gives
    // 2255. IPv6 addresses add nothing, and equal ports are kept.
    QTest::newRow("two addresses") << QStringList{"192.168.1.15", "10.0.0.7"} << QList<int>{2015, 2007};
    QTest::newRow("high component") << QStringList{"172.16.4.200"} << QList<int>{2200};
    QTest::newRow("duplicates kept") << QStringList{"192.168.1.15", "10.1.1.15"} << QList<int>{2015, 2015};
    QTest::newRow("ipv6 ignored") << QStringList{"fe80::1", "10.0.0.255"} << QList<int>{2255};
    QTest::newRow("none") << QStringList{} << QList<int>{};
}

void TstScaleServer::addressPorts()
{
    QFETCH(QStringList, addresses);
    QList<QHostAddress> list;
    for (const QString &text : addresses)
        list << QHostAddress(text);
    QTEST(ScaleServer::addressPorts(list), "ports");
}

void TstScaleServer::udpRecordAndBatch_data()
{
    QTest::addColumn<bool>("toSecondPort");
    QTest::newRow("port A") << false;
    QTest::newRow("port B answered from A") << true;
}

void TstScaleServer::udpRecordAndBatch()
{
    QFETCH(bool, toSecondPort);
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    QUdpSocket client;
    QVERIFY(client.bind(kLoopback, 0));
    const quint16 port = toSecondPort ? server->boundUdpPortB() : server->boundUdpPortA();
    const QNetworkDatagram reply = exchange(client, port, dahuaStandard());
    QCOMPARE(reply.data(), kStandardReply);
    // The reply leaves from port A in both rows, including a datagram sent to B.
    QCOMPARE(quint16(reply.senderPort()), server->boundUdpPortA());
    // The reply arrives before the batch: no emission yet, then one within 3 seconds holding the
    // single record.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(3000));
    const QList<ScaleData> records = batch(spy, 0);
    // The default dahuaStandard() frame decodes to plu 00001, id 00123, price 12.500, name 啊阿 and
    // ddl 7.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).plu, QStringLiteral("00001"));
    QCOMPARE(records.at(0).id, QStringLiteral("00123"));
    QCOMPARE(records.at(0).unitprice, QStringLiteral("12.500"));
    QCOMPARE(records.at(0).name, QStringLiteral("啊阿"));
    QCOMPARE(records.at(0).ddl, 7);
}

void TstScaleServer::unknownDatagramGetsEmptyReply_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("toSecondPort");
    QTest::newRow("text on A") << QByteArray("hello") << false;
    QTest::newRow("text on B") << QByteArray("hello") << true;
    QTest::newRow("empty datagram") << QByteArray() << false;
    QTest::newRow("header without end") << QByteArray("!0V0001A0000123") << true;
}

void TstScaleServer::unknownDatagramGetsEmptyReply()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, toSecondPort);
    auto server = startServer();
    QUdpSocket client;
    QVERIFY(client.bind(kLoopback, 0));
    const quint16 port = toSecondPort ? server->boundUdpPortB() : server->boundUdpPortA();
    const QNetworkDatagram reply = exchange(client, port, data);
    // Even an empty datagram, or a header with no end, gets a reply: an empty one, sent from port
    // A.
    QVERIFY(reply.isValid());
    QCOMPARE(reply.data().size(), 0);
    QCOMPARE(quint16(reply.senderPort()), server->boundUdpPortA());
}

void TstScaleServer::udpBatchSpansDatagrams()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    QUdpSocket client;
    QVERIFY(client.bind(kLoopback, 0));
    // Gaps of 100 ms are too short to cut a batch, so all three records arrive in one emission, in
    // send order.
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(exchange(client, server->boundUdpPortA(), frameFor(i)).data(), kStandardReply);
        QTest::qWait(100);
    }
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(3000));
    QCOMPARE(spy.count(), 1);
    const QList<ScaleData> records = batch(spy, 0);
    QCOMPARE(records.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(records.at(i).plu, QStringLiteral("0000%1").arg(i + 1));
}

// Datagrams that queue up before the server runs are all decoded.
void TstScaleServer::queuedDatagramsAllRead()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    QUdpSocket client;
    QVERIFY(client.bind(kLoopback, 0));
    // Sent to port B without waiting for replies, so they queue at the server. All five must be
    // decoded into one batch, and each must be answered.
    for (int i = 1; i <= 5; ++i)
        client.writeDatagram(frameFor(i), kLoopback, server->boundUdpPortB());
    QVERIFY(spy.wait(5000));
    QCOMPARE(batch(spy, 0).size(), 5);
    int replies = 0;
    while (client.hasPendingDatagrams()) {
        QCOMPARE(client.receiveDatagram().data(), kStandardReply);
        ++replies;
    }
    QCOMPARE(replies, 5);
}

// A sender whose datagrams never leave an 800 ms gap: the records go out in
// batches of at most maxBatchRecords while it sends, each record once and in
// order, instead of piling up until it stops.
void TstScaleServer::senderThatNeverPausesBounded()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    QUdpSocket client;
    QVERIFY(client.bind(kLoopback, 0));
    const int perDatagram = 500;
    // Two and a half times the batch limit forces at least three batches, which spy.size() >= 3
    // checks.
    const int sent = ScaleServer::maxBatchRecords * 5 / 2;
    for (int first = 0; first < sent; first += perDatagram) {
        QByteArray datagram;
        // plu cycles through 0001 to 9999, while id is 1000000 + n and unique per record, so the
        // ids drive the order check below.
        for (int n = first; n < first + perDatagram; ++n)
            datagram += dahuaStandard(QByteArray::number(1 + n % 9999).rightJustified(4, '0'),
                                      QByteArray::number(1000000 + n));
        // Each datagram waits for its reply before the next is sent.
        QVERIFY(exchange(client, server->boundUdpPortA(), datagram).isValid());
    }
    // The rest comes 800 ms after the last datagram.
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && [&] {
        int count = 0;
        for (int i = 0; i < spy.size(); ++i)
            count += batch(spy, i).size();
        return count == sent;
    }(), 10000);
    QVERIFY(spy.size() >= 3);
    int n = 0;
    // Counting n across all batches checks that no record is repeated, lost or reordered.
    for (int i = 0; i < spy.size(); ++i) {
        const QList<ScaleData> records = batch(spy, i);
        QVERIFY(records.size() <= ScaleServer::maxBatchRecords);
        for (const ScaleData &record : records)
            QCOMPARE(record.id, QString::number(1000000 + n++));
    }
}

void TstScaleServer::tcpFlushOnDisconnect()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    const QList<quint16> ports = server->listeningTcpPorts();
    // Two listening ports, from the default {0, 0}.
    QCOMPARE(ports.size(), 2);
    QTcpSocket client;
    client.connectToHost(kLoopback, ports.at(1));
    QVERIFY(client.waitForConnected(3000));
    client.write(frameFor(1));
    QCOMPARE(readReply(client, kStandardReply.size()), kStandardReply);
    client.write(frameFor(2));
    QCOMPARE(readReply(client, kStandardReply.size()), kStandardReply);
    // Over TCP, the batch waits while the client stays connected and goes out when it disconnects.
    QCOMPARE(spy.count(), 0);
    client.disconnectFromHost();
    QVERIFY(spy.wait(3000));
    QCOMPARE(batch(spy, 0).size(), 2);
}

void TstScaleServer::secondClientReplacesFirst()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    const QList<quint16> ports = server->listeningTcpPorts();
    QTcpSocket first;
    first.connectToHost(kLoopback, ports.at(0));
    QVERIFY(first.waitForConnected(3000));
    first.write(frameFor(1));
    QCOMPARE(readReply(first, kStandardReply.size()), kStandardReply);

    QSignalSpy firstGone(&first, &QTcpSocket::disconnected);
    QTcpSocket second;
    second.connectToHost(kLoopback, ports.at(1));
    QVERIFY(second.waitForConnected(3000));
    second.write(frameFor(2));
    QCOMPARE(readReply(second, kStandardReply.size()), kStandardReply);
    // Connecting a second client sends the first client's batch at once and disconnects the first
    // client. The second client's record waits until its own disconnect.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(batch(spy, 0).size(), 1);
    QCOMPARE(batch(spy, 0).at(0).plu, QStringLiteral("00001"));
    QTRY_COMPARE(firstGone.count(), 1);

    second.disconnectFromHost();
    QVERIFY(spy.wait(3000));
    QCOMPARE(batch(spy, 1).size(), 1);
    QCOMPARE(batch(spy, 1).at(0).plu, QStringLiteral("00002"));
}

void TstScaleServer::tcpUnknownDataNotAnswered()
{
    auto server = startServer();
    QTcpSocket client;
    client.connectToHost(kLoopback, server->listeningTcpPorts().at(0));
    QVERIFY(client.waitForConnected(3000));
    client.write("hello");
    // Waiting for the write sends "hello" on its own. The exact comparison below would fail if
    // "hello" drew any reply bytes.
    QVERIFY(client.waitForBytesWritten(3000));
    client.write(frameFor(1));
    // The only bytes that come back are the record's reply.
    QCOMPARE(readReply(client, kStandardReply.size()), kStandardReply);
}

// A client that sends records without end and never reads a reply: its
// replies wait at the server only up to a bound, then the client is dropped
// and the records it sent go out as a batch.
void TstScaleServer::tcpClientThatNeverReadsDropped()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    QTcpSocket client;
    // A 1024-byte read buffer keeps Qt from taking the replies off the socket.
    client.setReadBufferSize(1024);
    client.connectToHost(kLoopback, server->listeningTcpPorts().at(0));
    QVERIFY(client.waitForConnected(3000));
    // A small window: the replies pile up at the server, not in the kernel.
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    QSignalSpy gone(&client, &QTcpSocket::disconnected);
    QByteArray burst;
    for (int n = 1; n <= 100; ++n)
        burst += frameFor(n);
    // The server's warning about this client is expected and silenced.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not read its replies"));
    // Far more than the kernel's buffers on both sides hold.
    const qint64 most = qint64(64) << 20;
    qint64 sent = 0;
    while (gone.isEmpty() && client.state() == QAbstractSocket::ConnectedState && sent < most) {
        // Writes another burst only after the last one has drained, and processEvents lets the
        // server run between writes.
        if (client.bytesToWrite() == 0)
            sent += client.write(burst);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QVERIFY2(sent < most, "the client was never dropped");
    // The dropped client's records go out, starting with plu 00001, and the socket ends
    // unconnected.
    QTRY_VERIFY(!spy.isEmpty());
    QVERIFY(!batch(spy, 0).isEmpty());
    QCOMPARE(batch(spy, 0).first().plu, QStringLiteral("00001"));
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
}

void TstScaleServer::deleteDropsPendingBatch()
{
    auto server = startServer();
    QSignalSpy spy(server.get(), &ScaleServer::responseData);
    QTcpSocket client;
    client.connectToHost(kLoopback, server->listeningTcpPorts().at(0));
    QVERIFY(client.waitForConnected(3000));
    client.write(frameFor(1));
    QCOMPARE(readReply(client, kStandardReply.size()), kStandardReply);
    QUdpSocket udp;
    QVERIFY(udp.bind(kLoopback, 0));
    QCOMPARE(exchange(udp, server->boundUdpPortA(), frameFor(2)).data(), kStandardReply);
    // Destroying the server with one TCP record and one UDP record pending emits no batch and
    // closes the TCP connection.
    server.reset();
    QCOMPARE(spy.count(), 0);
    QVERIFY(client.state() != QAbstractSocket::ConnectedState || client.waitForDisconnected(3000));
}

void TstScaleServer::busyPortRetriedAndLogged()
{
    QTcpServer holder;
    QVERIFY(holder.listen(kLoopback, 0));
    const int busy = holder.serverPort();
    // The server logs the busy port at debug level.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^tcpserver_->listen error: .*port: %1$").arg(busy)));
    auto server = startServer({busy, 0});
    const QList<quint16> ports = server->listeningTcpPorts();
    // Only one TCP port is reported, and it is not the held one; a client can still exchange a
    // frame on it.
    QCOMPARE(ports.size(), 1);
    QVERIFY(ports.at(0) != busy);
    QTcpSocket client;
    client.connectToHost(kLoopback, ports.at(0));
    QVERIFY(client.waitForConnected(3000));
    client.write(frameFor(1));
    QCOMPARE(readReply(client, kStandardReply.size()), kStandardReply);
}

QTEST_GUILESS_MAIN(TstScaleServer)
#include "tst_scaleserver.moc"
