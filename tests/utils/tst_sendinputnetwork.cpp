/*
 * Tests the POS network link of YaloSendInput on loopback. makeLink sets the global trigger mode
 * and output type before building each link, and these decide when the link is built, and again in
 * ChangeTriggerMode, whether a TCP listener and a UDP socket are open. Messages reach the link
 * over TCP, over UDP or by a direct ReciveNetworkData call and come back as RecSig, serialData1
 * and serialData2 signals. Picks go back as JSON replies carrying the last sjc heard, read by a
 * TCP client or by the pos socket. initTestCase fixes the ports once through the environment, and
 * init drains pos between tests.
 */
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include "barcodeoutput.h"
#include "sendinput.h"
#include "stubhub.h"
#include "tempstore.h"

namespace {

// Sends once the server side has taken the client's connection.
bool sendWhenConnected(YaloSendInput &link, const QString &code)
{
    // Five seconds at most; each turn runs the event loop so the link can accept the pending
    // connection.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (link.isTcpClientConnected())
            return link.sendTcpCode(code);
        QTest::qWait(5);
    }
    // Timing out without a client counts as a failed send.
    return false;
}

} // namespace

// The POS network link on loopback, on free ports handed over through the
// environment (YALO_POS_PORT, YALO_POS_REPLY_PORT).
namespace {

// Every message the handler sees while it is installed, of any type; tests clear it before
// installing the handler.
QStringList g_logged;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged << message;
}

} // namespace

class TstSendInputNetwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listeners_data();
    void listeners();
    void triggerChangeKeepsReplyListener();
    void replyText_data();
    void replyText();
    void tcpRecognitionAndReply();
    void tcpMessageSplitAndMerged();
    void tcpNewestClientGetsReplies();
    void tcpWithoutClientReportsFailure();
    void messages_data();
    void messages();
    void udpTriggerAndReply();
    void udpReplyGoesWhereThePosIs_data();
    void udpReplyGoesWhereThePosIs();
    void udpReplyFollowsOnlyThePos_data();
    void udpReplyFollowsOnlyThePos();
    void largeMessageLoggedShort();

private:
    // Sets the globals first, because the new link reads them to decide which listeners to open.
    std::unique_ptr<YaloSendInput> makeLink(int trigger, int output);
    // The client is a child of the link, so it is deleted with it; null when no connection is made
    // within five seconds.
    QTcpSocket *connectClient(YaloSendInput &link);

    // One port number free for TCP and for UDP alike, since the link's TCP listener and its UDP
    // socket both take YALO_POS_PORT.
    quint16 port = 0;
    QUdpSocket pos;   // the POS's reply listener
};

void TstSendInputNetwork::initTestCase()
{
    // A keyboard-input block of this test's own (the child programs inherit it).
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    // A port free for TCP and for UDP alike.
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        // The TCP probe gets a free port from the system, and the attempt only counts when UDP can
        // bind that number too; both probes close at the end of the turn, so the port is free
        // again for the links.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        QUdpSocket udpProbe;
        if (udpProbe.bind(QHostAddress::LocalHost, probe.serverPort()))
            port = probe.serverPort();
    }
    QVERIFY(port != 0);
    // pos takes any free port, and that number becomes the reply port below.
    QVERIFY(pos.bind(QHostAddress(QHostAddress::LocalHost), 0));
    qputenv("YALO_POS_PORT", QByteArray::number(port));
    qputenv("YALO_POS_REPLY_PORT", QByteArray::number(pos.localPort()));
    // The link reads both ports from the environment just set.
    QCOMPARE(YaloSendInput::listenPort(), port);
    QCOMPARE(YaloSendInput::replyPort(), pos.localPort());
}

void TstSendInputNetwork::init()
{
    // Drops datagrams left by an earlier test, so each test reads only its own.
    while (pos.hasPendingDatagrams())
        pos.receiveDatagram();
}

std::unique_ptr<YaloSendInput> TstSendInputNetwork::makeLink(int trigger, int output)
{
    g_triggerMode = trigger;
    g_outputType = output;
    return std::make_unique<YaloSendInput>();
}

QTcpSocket *TstSendInputNetwork::connectClient(YaloSendInput &link)
{
    auto *client = new QTcpSocket(&link);
    client->connectToHost(QHostAddress::LocalHost, port);
    if (!client->waitForConnected(5000))
        return nullptr;
    // waitForConnected sees only the client's side; running the event loop lets the link accept
    // the connection.
    QTest::qWait(0);
    // The server side takes the connection in its event loop.
    QCoreApplication::processEvents();
    return client;
}

// Trigger 0, 1 and 2 are weight, TCP and UDP; output 1, 2 and 3 are keyboard, TCP and UDP, as the
// row names say. A TCP listener opens for a TCP trigger or a TCP output, a UDP socket for a UDP
// trigger or a UDP output.
void TstSendInputNetwork::listeners_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("udp");
    QTest::newRow("weight trigger, keyboard output: none") << 0 << 1 << false << false;
    QTest::newRow("weight trigger, TCP output") << 0 << 2 << true << false;
    QTest::newRow("weight trigger, UDP output") << 0 << 3 << false << true;
    QTest::newRow("TCP trigger") << 1 << 1 << true << false;
    QTest::newRow("TCP trigger, UDP output") << 1 << 3 << true << true;
    QTest::newRow("UDP trigger") << 2 << 0 << false << true;
    QTest::newRow("UDP trigger, TCP output") << 2 << 2 << true << true;
    // With trigger 5 neither opens, even though the output is TCP.
    QTest::newRow("unknown trigger") << 5 << 2 << false << false;
}

void TstSendInputNetwork::listeners()
{
    QFETCH(int, trigger);
    QFETCH(int, output);
    QFETCH(bool, tcp);
    QFETCH(bool, udp);
    auto link = makeLink(trigger, output);
    QCOMPARE(link->isTcpListening(), tcp);
    QCOMPARE(link->isUdpBound(), udp);
    if (tcp)
        QCOMPARE(link->tcpPort(), port);
}

void TstSendInputNetwork::triggerChangeKeepsReplyListener()
{
    auto link = makeLink(1, 2);
    QVERIFY(link->isTcpListening());
    g_triggerMode = 0;
    // ChangeTriggerMode reads both globals again, and the TCP output alone keeps the listener
    // open.
    link->ChangeTriggerMode();
    QVERIFY(link->isTcpListening());   // the TCP output still needs it

    g_outputType = 1;
    g_triggerMode = 2;
    link->ChangeTriggerMode();
    // With keyboard output and the UDP trigger, the TCP listener closes and UDP opens.
    QVERIFY(!link->isTcpListening());
    QVERIFY(link->isUdpBound());
    g_triggerMode = 0;
    link->ChangeTriggerMode();
    // Back to trigger 0 with keyboard output, nothing needs UDP, so it is unbound.
    QVERIFY(!link->isUdpBound());
}

void TstSendInputNetwork::replyText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("sjc");
    QTest::addColumn<QByteArray>("reply");
    // replyBytes puts the code as the only element of data and the sjc as a number.
    QTest::newRow("plain") << "2012345001508" << qint64(123)
                           << QByteArray(R"({"type":"AiRecognition","data":["2012345001508"],"sjc":123})");
    QTest::newRow("no sjc yet") << "7" << qint64(0) << QByteArray(R"({"type":"AiRecognition","data":["7"],"sjc":0})");
    // Quote, backslash and carriage return are escaped as JSON requires.
    QTest::newRow("quote, backslash and line end escaped")
        << "a\"b\\c\r" << qint64(-5) << QByteArray(R"({"type":"AiRecognition","data":["a\"b\\c\r"],"sjc":-5})");
    // Non-ASCII text is written as UTF-8, not escaped, and the sjc is 2^53 + 1, which a double
    // cannot hold, so it stays exact only as a 64-bit integer.
    QTest::newRow("Chinese kept in UTF-8") << "苹1" << qint64(9007199254740993)
                                           << QByteArray(R"({"type":"AiRecognition","data":["苹1"],"sjc":9007199254740993})");
}

void TstSendInputNetwork::replyText()
{
    QFETCH(QString, code);
    QFETCH(qint64, sjc);
    QFETCH(QByteArray, reply);
    QCOMPARE(YaloSendInput::replyBytes(code, sjc), reply);
}

void TstSendInputNetwork::tcpRecognitionAndReply()
{
    auto link = makeLink(1, 2);
    // RecSig carries the top mode read from a recognition message.
    QSignalSpy recognitions(link.get(), &YaloSendInput::RecSig);
    QTcpSocket *client = connectClient(*link);
    QVERIFY(client);

    // A pick before any recognition message carries 0.
    QVERIFY(sendWhenConnected(*link, QStringLiteral("11")));
    QTRY_VERIFY(client->bytesAvailable() > 0);   // the server writes from the event loop
    QCOMPARE(client->readAll(), QByteArray(R"({"type":"AiRecognition","data":["11"],"sjc":0})"));

    // An empty data list gives top mode -1, and the sjc 123 is kept for the next reply.
    client->write(R"({"type":"AiRecognition","data":[],"sjc":123})");
    QTRY_COMPARE(recognitions.size(), 1);
    QCOMPARE(recognitions.at(0).at(0).toInt(), -1);

    PriceInfo pick;
    StubHub hub;   // the side panel: a pick goes to the POS only
    // outputProduct reports 1, and the reply it sends carries the sjc 123 heard above.
    QCOMPARE(link->outputProduct(pick, QStringLiteral("2012345001508"), 0), 1);
    QTRY_VERIFY(client->bytesAvailable() > 0);   // the server writes from the event loop
    QCOMPARE(client->readAll(), QByteArray(R"({"type":"AiRecognition","data":["2012345001508"],"sjc":123})"));
}

void TstSendInputNetwork::tcpMessageSplitAndMerged()
{
    // Keyboard output, so only the TCP trigger holds the listener.
    auto link = makeLink(1, 1);
    QSignalSpy recognitions(link.get(), &YaloSendInput::RecSig);
    QTcpSocket *client = connectClient(*link);
    QVERIFY(client);

    const QByteArray message = R"({"type":"AiRecognition","data":["3"],"sjc":1})";
    // The first 17 bytes are not a whole JSON object; the link must keep them and wait for the
    // rest.
    client->write(message.left(17));
    QVERIFY(client->waitForBytesWritten(5000));
    // On loopback the half is readable once written: the server reads it alone.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Three turns of the event loop and no signal: half a message is not parsed.
    QCOMPARE(recognitions.size(), 0);
    client->write(message.mid(17));
    QTRY_COMPARE(recognitions.size(), 1);
    QCOMPARE(recognitions.at(0).at(0).toInt(), 3);

    // Two objects in one write give two signals, in order.
    client->write(R"({"type":"AiRecognition","data":["5"],"sjc":2}{"type":"AiRecognition","data":["6"],"sjc":3})");
    QTRY_COMPARE(recognitions.size(), 3);
    QCOMPARE(recognitions.at(1).at(0).toInt(), 5);
    QCOMPARE(recognitions.at(2).at(0).toInt(), 6);
}

void TstSendInputNetwork::tcpNewestClientGetsReplies()
{
    auto link = makeLink(1, 2);
    // Two clients in turn; the second replaces the first.
    QTcpSocket *first = connectClient(*link);
    QTcpSocket *second = connectClient(*link);
    QVERIFY(first && second);
    QVERIFY(sendWhenConnected(*link, QStringLiteral("42")));
    // The earlier client is let go.
    QTRY_VERIFY(first->state() == QAbstractSocket::UnconnectedState);
    QTRY_VERIFY(second->bytesAvailable() > 0);
    QVERIFY(second->readAll().contains("\"42\""));
}

void TstSendInputNetwork::tcpWithoutClientReportsFailure()
{
    auto link = makeLink(1, 2);
    // With no client the send fails and warns.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no POS client connected")));
    QVERIFY(!link->sendTcpCode(QStringLiteral("42")));
}

void TstSendInputNetwork::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QVariantList>("recognitions");
    QTest::addColumn<QString>("below");       // weight text of serialData1, "-" none
    QTest::addColumn<QString>("atOrAbove");   // weight text of serialData2, "-" none
    // Whether the first weight signal marked the weight as stable.
    QTest::addColumn<bool>("stable");
    QTest::newRow("recognition with a string top mode")
        << QByteArray(R"({"type":"AiRecognition","data":["3"],"sjc":1})") << QVariantList{3} << "-" << "-" << false;
    QTest::newRow("recognition with a number top mode counts as 0")
        << QByteArray(R"({"type":"AiRecognition","data":[3],"sjc":1})") << QVariantList{0} << "-" << "-" << false;
    // Weights below 0.02 go out on serialData1, those at or above it on serialData2, as the next
    // rows show; a second element "1" marks stable and "0" unstable.
    QTest::newRow("light weight, stable")
        << QByteArray(R"({"type":"Weight","data":["0.015","1"],"sjc":1})") << QVariantList{} << "0.015" << "-" << true;
    QTest::newRow("heavy weight, unstable")
        << QByteArray(R"({"type":"Weight","data":["0.5","0"],"sjc":1})") << QVariantList{} << "-" << "0.5" << false;
    QTest::newRow("weight at the recognition weight goes up")
        << QByteArray(R"({"type":"Weight","data":["0.02","1"],"sjc":1})") << QVariantList{} << "-" << "0.02" << true;
    // A weight that does not parse counts as 0, which is below 0.02.
    QTest::newRow("weight that is no number counts as 0")
        << QByteArray(R"({"type":"Weight","data":["abc","1"]})") << QVariantList{} << "0" << "-" << true;
    // 5000 is outside the range the link accepts, so no signal at all.
    QTest::newRow("weight out of range ignored")
        << QByteArray(R"({"type":"Weight","data":["5000","1"]})") << QVariantList{} << "-" << "-" << false;
    // Weight data is read only when it has exactly two elements.
    QTest::newRow("weight with three elements ignored")
        << QByteArray(R"({"type":"Weight","data":["0.5","1","x"]})") << QVariantList{} << "-" << "-" << false;
    // The message holds a zero byte with more text after it; the link parses only what comes
    // before it.
    QTest::newRow("text after a zero byte ignored")
        << QByteArray(R"({"type":"AiRecognition","data":["4"]})" "\0garbage", 48) << QVariantList{4} << "-" << "-"
        << false;
    // Text that is not JSON, a JSON array, an object without a type, or one of an unknown type
    // emits nothing.
    QTest::newRow("invalid JSON") << QByteArray("{\"type\":") << QVariantList{} << "-" << "-" << false;
    QTest::newRow("not an object") << QByteArray("[1,2]") << QVariantList{} << "-" << "-" << false;
    QTest::newRow("no type") << QByteArray(R"({"data":["1"]})") << QVariantList{} << "-" << "-" << false;
    QTest::newRow("other type") << QByteArray(R"({"type":"Hello","data":["1"]})") << QVariantList{} << "-" << "-"
                                << false;
}

void TstSendInputNetwork::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(QVariantList, recognitions);
    QFETCH(QString, below);
    QFETCH(QString, atOrAbove);
    QFETCH(bool, stable);
    // Weight trigger and keyboard output need no listener; the message is fed in directly.
    auto link = makeLink(0, 1);
    QStringList light, heavy;
    QList<bool> stability;
    QVariantList topModes;
    // The link lives in this thread, so these lambdas run before ReciveNetworkData returns and the
    // checks below see every signal.
    connect(link.get(), &YaloSendInput::RecSig, this, [&](int mode) { topModes << mode; });
    connect(link.get(), &YaloSendInput::serialData1, this, [&](const SerialData &data) {
        light << QString::fromStdString(data.weight);
        stability << data.is_real;
    });
    connect(link.get(), &YaloSendInput::serialData2, this, [&](const SerialData &data) {
        heavy << QString::fromStdString(data.weight);
        stability << data.is_real;
    });
    link->ReciveNetworkData(message);
    QCOMPARE(topModes, recognitions);
    QCOMPARE(light, below == "-" ? QStringList() : QStringList{below});
    QCOMPARE(heavy, atOrAbove == "-" ? QStringList() : QStringList{atOrAbove});
    // Stability is only checked when a weight signal came.
    if (!stability.isEmpty())
        QCOMPARE(stability.first(), stable);
}

void TstSendInputNetwork::udpTriggerAndReply()
{
    auto link = makeLink(2, 3);
    QSignalSpy recognitions(link.get(), &YaloSendInput::RecSig);
    QUdpSocket sender;
    // The trigger datagram goes to the link's UDP port, and its sjc 77 is kept for the replies.
    sender.writeDatagram(QByteArray(R"({"type":"AiRecognition","data":["2"],"sjc":77})"), QHostAddress::LocalHost,
                         port);
    QTRY_COMPARE(recognitions.size(), 1);
    QCOMPARE(recognitions.at(0).at(0).toInt(), 2);

    PriceInfo pick;
    StubHub hub;   // the side panel: a pick goes to the POS only
    QCOMPARE(link->outputProduct(pick, QStringLiteral("2012345"), 0), 1);
    QTRY_VERIFY(pos.hasPendingDatagrams());
    // The reply goes to the pos socket at YALO_POS_REPLY_PORT.
    QCOMPARE(pos.receiveDatagram().data(), QByteArray(R"({"type":"AiRecognition","data":["2012345"],"sjc":77})"));

    // Without a bound listener the reply still leaves.
    g_triggerMode = 0;
    g_outputType = 1;
    link->ChangeTriggerMode();
    QVERIFY(!link->isUdpBound());
    // The send works without a bound socket and still carries the sjc 77 heard earlier.
    QVERIFY(link->sendUdpCode(QStringLiteral("9")));
    QTRY_VERIFY(pos.hasPendingDatagrams());
    QCOMPARE(pos.receiveDatagram().data(), QByteArray(R"({"type":"AiRecognition","data":["9"],"sjc":77})"));
    QVERIFY(!link->isUdpBound());
}

void TstSendInputNetwork::udpReplyGoesWhereThePosIs_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QString>("lan");     // `posLinkLan`
    QTest::addColumn<QString>("heard");   // how the POS spoke first: "udp", "tcp", or not at all
    QTest::addColumn<bool>("sent");
    QTest::newRow("POS on this machine") << 0 << "" << "" << true;
    QTest::newRow("POS on the LAN, not heard from") << 0 << "1" << "" << false;
    QTest::newRow("POS on the LAN, its trigger heard") << 2 << "1" << "udp" << true;
    QTest::newRow("POS on the LAN, its TCP client") << 1 << "1" << "tcp" << true;
}

// With the POS on another machine the pick's datagram goes to the POS the
// link heard from; with none heard from it is not sent, and not reported
// as handed over: nothing at 127.0.0.1 would take it.
void TstSendInputNetwork::udpReplyGoesWhereThePosIs()
{
    QFETCH(int, trigger);
    QFETCH(QString, lan);
    QFETCH(QString, heard);
    QFETCH(bool, sent);
    TempStore store;
    // An empty posLinkLan means the POS is on this machine, "1" that it is on the LAN.
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("posLinkLan"), lan));
    auto link = makeLink(trigger, UdpOutput);
    QVERIFY(link->isUdpBound());
    // The POS, on loopback, speaks from its reply port.
    QTcpSocket tcpPos;
    // The datagram leaves from pos, so the link learns that address and its reply port.
    if (heard == QLatin1String("udp")) {
        QSignalSpy triggers(link.get(), &YaloSendInput::RecSig);
        pos.writeDatagram(QByteArray(R"({"type":"AiRecognition","data":[],"sjc":5})"), QHostAddress::LocalHost, port);
        QTRY_COMPARE(triggers.size(), 1);
    } else if (heard == QLatin1String("tcp")) {
        // A TCP client connecting also counts as hearing from the POS.
        tcpPos.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(tcpPos.waitForConnected(5000));
        QTRY_VERIFY(link->isTcpClientConnected());
    }

    QString reason;
    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not heard from yet")));
    QCOMPARE(link->sendUdpCode(QStringLiteral("42"), &reason), sent);
    if (sent) {
        QTRY_VERIFY(pos.hasPendingDatagrams());
        QVERIFY(pos.receiveDatagram().data().contains("\"42\""));
    } else {
        // The reason text the caller gets when the POS was not heard from.
        QCOMPARE(reason, QStringLiteral("收银机未连接，商品未发送"));
        // A datagram on loopback is queued at the receiver before the send returns.
        QVERIFY(!pos.hasPendingDatagrams());
    }
}

void TstSendInputNetwork::udpReplyFollowsOnlyThePos_data()
{
    QTest::addColumn<QByteArray>("datagram");   // from another host of the LAN after the POS spoke
    QTest::addColumn<bool>("followed");         // the picks go to that host since
    QTest::newRow("not JSON") << QByteArray("hello") << false;
    QTest::newRow("JSON without a type") << QByteArray(R"({"sjc":9})") << false;
    QTest::newRow("a message of another type") << QByteArray(R"({"type":"Discover","sjc":9})") << false;
    QTest::newRow("the POS's trigger from its new address")
        << QByteArray(R"({"type":"AiRecognition","data":[],"sjc":9})") << true;
    QTest::newRow("the POS's weight from its new address") << QByteArray(R"({"type":"Weight","data":["0.5","1"]})")
                                                           << true;
}

// With the POS on the LAN, a datagram from another host that is no POS
// message does not take the picks away from the POS; the POS itself,
// speaking from a new address, is followed there.
void TstSendInputNetwork::udpReplyFollowsOnlyThePos()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, followed);
    TempStore store;
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("posLinkLan"), QStringLiteral("1")));
    auto link = makeLink(2, UdpOutput);
    QVERIFY(link->isUdpBound());
    // The other host: 127.0.0.2, with a listener on the reply port of its own.
    const QHostAddress other(QStringLiteral("127.0.0.2"));
    QUdpSocket otherHost;
    QVERIFY(otherHost.bind(other, 0));
    QUdpSocket otherReplies;
    // The same port number as pos on another address, so a reply that follows the other host
    // arrives here and not at pos.
    QVERIFY(otherReplies.bind(other, pos.localPort()));

    QSignalSpy triggers(link.get(), &YaloSendInput::RecSig);
    // The POS speaks first from loopback, so the replies go there until the link follows another
    // sender.
    pos.writeDatagram(QByteArray(R"({"type":"AiRecognition","data":[],"sjc":5})"), QHostAddress::LocalHost, port);
    QTRY_COMPARE(triggers.size(), 1);
    // A datagram without a type behind it, from a third host: once it is
    // logged, the other host's datagram has been taken.
    QUdpSocket thirdHost;
    QVERIFY(thirdHost.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    // The guard restores the previous handler even when a check below fails and returns early.
    const auto restoreLog = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    otherHost.writeDatagram(datagram, QHostAddress::LocalHost, port);
    thirdHost.writeDatagram(QByteArray(R"({"marker":1})"), QHostAddress::LocalHost, port);
    const auto markerTaken = [] {
        return std::any_of(g_logged.cbegin(), g_logged.cend(),
                           [](const QString &line) { return line.contains(QLatin1String("marker")); });
    };
    // Up to 10 seconds, since datagrams from three senders are read through the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(markerTaken(), 10000);

    QVERIFY(link->sendUdpCode(QStringLiteral("42")));
    // When the link follows the other host the pick lands in otherReplies and pos must stay empty;
    // otherwise the roles swap.
    QUdpSocket &receiver = followed ? otherReplies : pos;
    QUdpSocket &bystander = followed ? pos : otherReplies;
    QTRY_VERIFY(receiver.hasPendingDatagrams());
    QVERIFY(receiver.receiveDatagram().data().contains("\"42\""));
    QVERIFY(!bystander.hasPendingDatagrams());
}

void TstSendInputNetwork::largeMessageLoggedShort()
{
    // A message the link cannot take is logged, but never more than 1 KiB of it.
    auto link = makeLink(0, 1);
    // A JSON object without a type and about 60 000 bytes of data.
    const QByteArray message = R"({"data":[")" + QByteArray(60000, 'x') + R"("]})";
    g_logged.clear();
    // The link logs inside ReciveNetworkData, so the handler can be restored right after the call.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    link->ReciveNetworkData(message);
    qInstallMessageHandler(previous);
    // Exactly one log line for the whole message.
    QCOMPARE(g_logged.size(), 1);
    QVERIFY(g_logged.first().startsWith("unknow json:"));
    // Under 1100 bytes: at most 1 KiB of the message plus the prefix and the byte count.
    QVERIFY2(g_logged.first().toUtf8().size() < 1100, qPrintable(g_logged.first().left(100)));
    // The line ends with the full size of the message, so the shortened log still says how large
    // it was.
    QVERIFY(g_logged.first().endsWith(QStringLiteral("(%1 bytes)").arg(message.size())));
}

QTEST_MAIN(TstSendInputNetwork)
#include "tst_sendinputnetwork.moc"
