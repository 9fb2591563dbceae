#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include "scaledata.h"
#include "scaleports.h"
#include "yaloscale_global.h"

class DecoderChain;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

// The emulator's sockets: hands every received chunk to the decoder chain,
// answers the sender and emits the collected records when a transfer ends
// (800 ms after the last datagram, or when the TCP client goes away).
// Lives in the thread that creates it; no locks.
class YALOSCALE_EXPORT ScaleServer : public QObject
{
    Q_OBJECT
public:
    ScaleServer(QObject *parent, int tcpPort1, int tcpPort2, quint16 udpPortA, quint16 udpPortB);
    explicit ScaleServer(const ScalePorts &ports, QObject *parent = nullptr);
    ~ScaleServer() override;

    // 2000 + the last component of each IPv4 address, in order.
    static QList<int> addressPorts(const QList<QHostAddress> &addresses);
    // The machine's own IPv4 addresses (loopback excluded).
    static QList<QHostAddress> hostAddresses();

    // Ports actually opened (useful when 0 asked for a free one).
    QList<quint16> listeningTcpPorts() const;
    quint16 boundUdpPortA() const;
    quint16 boundUdpPortB() const;

    // The most records one batch holds: a transfer that reaches it without
    // ending is sent in batches of this size.
    static const int maxBatchRecords;
    // The most reply bytes a TCP client may leave unread: a client that
    // sends but never reads its replies is dropped there.
    static const int maxUnreadReplyBytes;

signals:
    void responseData(QList<SCDATA> datas);

private:
    void open(const ScalePorts &ports);
    void listenTcp(int port, const QHostAddress &address);
    void readDatagramA();
    void readDatagramB();
    void readDatagrams(QUdpSocket *socket);
    void acceptConnection();
    void readTcpData();
    void flushRecords();
    void emitRecords();
    void processData(const QByteArray &data, bool tcp);

    QUdpSocket *udpSocketA = nullptr;
    QUdpSocket *udpSocketB = nullptr;
    QList<QTcpServer *> tcpServers;       // one per listen attempt, failed ones included
    QPointer<QTcpSocket> tcpClient;       // the one TCP client served
    DecoderChain *decoderChain = nullptr;
    QHostAddress senderAddress;
    quint16 senderPort = 0;
    QList<ScaleData> records;             // batch collected since the last flush
    QTimer *batchTimer = nullptr;
};
