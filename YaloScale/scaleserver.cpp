/*
 * Opens two UDP sockets and one TCP server per port, then passes every received chunk through
 * processData to the decoder chain. The chain appends records to the batch and fills in a reply.
 * The reply goes back on the TCP client, or from UDP socket A to the latest datagram's sender.
 * flushRecords runs from the single-shot timer or when the TCP client disconnects: it releases the
 * chain and emits the batch. At the size cap, emitRecords runs alone so the chain stays locked on
 * the transfer.
 */
#include "scaleserver.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtDebug>

#include "decoderchain.h"

namespace {
const int kBatchMs = 800;
const int kListenAttempts = 11;
// Eleven attempts 100 ms apart can block the thread for about 1.1 s per failing port.
const int kListenRetryMs = 100;
}

// A sender that never pauses 800 ms would grow one batch for ever: at this
// many records the batch collected so far goes out, and the transfer goes on
// into the next one.
const int ScaleServer::maxBatchRecords = 10000;

// A scale takes each reply before it sends on, so only a few replies ever
// wait; a client that never reads them would grow them for ever.
const int ScaleServer::maxUnreadReplyBytes = 64 * 1024;

ScaleServer::ScaleServer(QObject *parent, int tcpPort1, int tcpPort2, quint16 udpPortA,
                         quint16 udpPortB)
    : QObject(parent)
{
    // The other ScalePorts defaults apply: address-derived ports on, every interface.
    ScalePorts ports;
    ports.tcpPorts = {tcpPort1, tcpPort2};
    ports.udpPortA = udpPortA;
    ports.udpPortB = udpPortB;
    open(ports);
}

ScaleServer::ScaleServer(const ScalePorts &ports, QObject *parent)
    : QObject(parent)
{
    open(ports);
}

ScaleServer::~ScaleServer()
{
    // A batch still being collected is dropped; closing sockets must not flush.
    records.clear();
    // Stopping the timer and detaching the client keeps their signals from reaching flushRecords
    // while the chain is being deleted.
    batchTimer->stop();
    if (tcpClient)
        tcpClient->disconnect(this);
    delete decoderChain;
    decoderChain = nullptr;
}

void ScaleServer::open(const ScalePorts &ports)
{
    // Hosts that take the batches through a queued connection need these.
    qRegisterMetaType<ScaleData>("ScaleData");
    qRegisterMetaType<QList<ScaleData>>("QList<ScaleData>");
    qRegisterMetaType<QList<SCDATA>>("QList<SCDATA>");

    decoderChain = new DecoderChain;

    // An unset bind address means any IPv4 address for UDP but any address, IPv6 included, for
    // TCP.
    const QHostAddress udpAddress = ports.bindAddress.isNull()
        ? QHostAddress(QHostAddress::AnyIPv4) : ports.bindAddress;
    udpSocketA = new QUdpSocket(this);
    // A failed bind only warns; the socket stays, and boundUdpPortA then reports 0.
    if (!udpSocketA->bind(udpAddress, ports.udpPortA))
        qWarning().noquote() << "udp bind error:" << udpSocketA->errorString() << "port:" << ports.udpPortA;
    connect(udpSocketA, &QUdpSocket::readyRead, this, &ScaleServer::readDatagramA);
    udpSocketB = new QUdpSocket(this);
    if (!udpSocketB->bind(udpAddress, ports.udpPortB))
        qWarning().noquote() << "udp bind error:" << udpSocketB->errorString() << "port:" << ports.udpPortB;
    connect(udpSocketB, &QUdpSocket::readyRead, this, &ScaleServer::readDatagramB);

    QList<int> tcpPorts = ports.tcpPorts;
    // A host address ending in .37 adds port 2037.
    if (ports.addressPorts)
        tcpPorts += addressPorts(hostAddresses());
    const QHostAddress tcpAddress = ports.bindAddress.isNull()
        ? QHostAddress(QHostAddress::Any) : ports.bindAddress;
    for (int port : qAsConst(tcpPorts))
        listenTcp(port, tcpAddress);

    batchTimer = new QTimer(this);
    batchTimer->setSingleShot(true);
    connect(batchTimer, &QTimer::timeout, this, &ScaleServer::flushRecords);
}

void ScaleServer::listenTcp(int port, const QHostAddress &address)
{
    if (port < 0 || port > 65535) {
        qWarning() << "tcp port out of range:" << port;
        return;
    }
    QTcpServer *server = nullptr;
    for (int attempt = 0; attempt < kListenAttempts; ++attempt) {
        server = new QTcpServer(this);
        // Failed servers are kept too, which is why listeningTcpPorts checks isListening.
        tcpServers.append(server);
        if (server->listen(address, quint16(port))) {
            connect(server, &QTcpServer::newConnection, this, &ScaleServer::acceptConnection);
            return;
        }
        QThread::msleep(kListenRetryMs);
    }
    qDebug().noquote() << QStringLiteral("tcpserver_->listen error: ") + server->errorString()
                              + QStringLiteral("port: ") + QString::number(port);
}

QList<int> ScaleServer::addressPorts(const QList<QHostAddress> &addresses)
{
    QList<int> ports;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        // The low byte of the IPv4 value is the address's last component.
        ports << 2000 + int(address.toIPv4Address() & 0xff);
    }
    return ports;
}

QList<QHostAddress> ScaleServer::hostAddresses()
{
    QList<QHostAddress> addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses << address;
    }
    return addresses;
}

QList<quint16> ScaleServer::listeningTcpPorts() const
{
    QList<quint16> ports;
    for (const QTcpServer *server : tcpServers) {
        if (server->isListening())
            ports << server->serverPort();
    }
    return ports;
}

quint16 ScaleServer::boundUdpPortA() const
{
    return udpSocketA->localPort();
}

quint16 ScaleServer::boundUdpPortB() const
{
    return udpSocketB->localPort();
}

void ScaleServer::readDatagramA()
{
    readDatagrams(udpSocketA);
}

void ScaleServer::readDatagramB()
{
    readDatagrams(udpSocketB);
}

// Every pending datagram is read: readyRead is not raised again for the
// ones already queued.
void ScaleServer::readDatagrams(QUdpSocket *socket)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        // The sender is recorded per datagram, so each reply goes to whoever sent that datagram,
        // whichever socket received it.
        senderAddress = datagram.senderAddress();
        senderPort = quint16(datagram.senderPort());
        processData(datagram.data(), false);
        // The timer restarts with every datagram, so the batch goes out 800 ms after the last one;
        // TCP traffic never starts it.
        batchTimer->start(kBatchMs);
    }
}

void ScaleServer::acceptConnection()
{
    QTcpSocket *previous = tcpClient;
    if (previous && previous->state() == QAbstractSocket::ConnectedState)
        previous->abort();      // its disconnected signal flushes the batch
    QTcpSocket *next = nullptr;
    // Only one connection is taken per call: the first pending one on any server.
    for (QTcpServer *server : qAsConst(tcpServers)) {
        if (server->hasPendingConnections()) {
            next = server->nextPendingConnection();
            break;
        }
    }
    if (!next)
        return;
    if (previous) {
        // Detached before deleteLater so none of its pending signals reach this object.
        previous->disconnect(this);
        previous->deleteLater();
    }
    tcpClient = next;
    connect(next, &QTcpSocket::readyRead, this, &ScaleServer::readTcpData);
    connect(next, &QTcpSocket::disconnected, this, &ScaleServer::flushRecords);
}

void ScaleServer::readTcpData()
{
    if (!tcpClient)
        return;
    processData(tcpClient->readAll(), true);
}

void ScaleServer::processData(const QByteArray &data, bool tcp)
{
    QString reply;
    // An exception costs only this chunk's reply; the batch collected so far stays.
    try {
        decoderChain->dispatch(data, &records, &reply);
    } catch (const std::exception &e) {
        qWarning() << "scale frame dropped:" << e.what();
        reply.clear();
    } catch (...) {
        qWarning() << "scale frame dropped";
        reply.clear();
    }
    // At 10,000 records the batch is emitted without releasing the chain.
    if (records.size() >= maxBatchRecords) {
        qWarning() << "scale transfer: batch of" << records.size() << "records sent before the transfer ended";
        emitRecords();   // the decoder stays locked: the same transfer goes on
    }
    // The reply holds one character per byte, so Latin-1 gives the bytes back.
    const QByteArray bytes = reply.toLatin1();
    if (tcp) {
        if (!bytes.isEmpty() && tcpClient) {
            tcpClient->write(bytes);
            if (tcpClient->bytesToWrite() > maxUnreadReplyBytes) {
                qWarning() << "scale transfer: a TCP client that does not read its replies is dropped";
                tcpClient->abort();     // its disconnected signal flushes the batch
            }
        }
    } else {
        // UDP replies always leave through socket A.
        udpSocketA->writeDatagram(bytes, senderAddress, senderPort);
    }
}

void ScaleServer::flushRecords()
{
    // Releasing first lets the next transfer start fresh; both the timer and a TCP disconnect
    // arrive here.
    decoderChain->release();
    emitRecords();
}

void ScaleServer::emitRecords()
{
    if (records.isEmpty())
        return;
    QList<ScaleData> batch;
    // The swap empties records before the signal, so records added by a directly connected slot go
    // into the next batch.
    batch.swap(records);
    emit responseData(batch);
}
