// The POS network link of YaloSendInput: TCP and UDP listeners, the
// "AiRecognition" and "Weight" messages and the replies with the picked code.

#include "sendinput.h"

#include "loghandler.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <cmath>

#include "barcodeoutput.h"
#include "jsonframereader.h"
#include "jsontext.h"
#include "sqlite.h"
#include "utils.h"

namespace {

// A datagram or message larger than this is not a POS message.
constexpr int maxMessageBytes = 64 * 1024;
// Weights from the POS are kilograms on a retail scale.
constexpr double maxNetworkWeightKg = 1000.0;
// Message types remembered for their "sjc"; the POS sends two.
constexpr int maxRememberedTypes = 32;
constexpr int maxTypeLength = 64;

quint16 portFromEnvironment(const char *name, quint16 fallback)
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue(name, &ok);
    return ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : fallback;
}

// The POS is on another machine of the LAN (else on this one).
bool posOnLan()
{
    return readSetting(QStringLiteral("system_set"), QStringLiteral("posLinkLan")).toInt() == 1;
}

// Loopback unless the settings open the link to the LAN.
QHostAddress listenAddress()
{
    return posOnLan() ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
}


// An integer from a JSON string element; 0 for anything else.
int integerElement(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed().toInt() : 0;
}

} // namespace

quint16 YaloSendInput::listenPort()
{
    static const quint16 port = portFromEnvironment("YALO_POS_PORT", 63036);
    return port;
}

quint16 YaloSendInput::replyPort()
{
    static const quint16 port = portFromEnvironment("YALO_POS_REPLY_PORT", 36063);
    return port;
}

QByteArray YaloSendInput::replyBytes(const QString &code, qint64 sjc)
{
    return QStringLiteral("{\"type\":\"AiRecognition\",\"data\":[\"%1\"],\"sjc\":%2}")
        .arg(jsonStringContent(code))
        .arg(sjc)
        .toUtf8();   // as the messages that come in; Latin-1 would turn a Chinese code into "?"
}

void YaloSendInput::applyListeners(int mode)
{
    bool wantTcp = false;
    bool wantUdp = false;
    if (mode >= WeightTrigger && mode <= UdpTrigger) {
        // Replies need the listener of their output type whatever the trigger.
        wantTcp = mode == TcpTrigger || g_outputType == TcpOutput;
        wantUdp = mode == UdpTrigger || g_outputType == UdpOutput;
    }
    // A listener on the other address (the LAN switch changed since it
    // opened) is opened anew on the stored one.
    const QHostAddress address = listenAddress();
    if (tcpServer.isListening() && (!wantTcp || tcpAddress != address))
        ReleaseTcpServer();
    if (udpSocket.state() == QAbstractSocket::BoundState && (!wantUdp || udpAddress != address))
        ReleaseUdpSocket();
    if (wantTcp)
        CreateTcpServer();
    if (wantUdp)
        CreateUdpSocket();
}

void YaloSendInput::CreateTcpServer()
{
    if (tcpServer.isListening())
        return;
    const QHostAddress address = listenAddress();
    if (!tcpServer.listen(address, listenPort())) {
        qDebug() << "Unable to start server:" << tcpServer.errorString();
        return;
    }
    tcpAddress = address;
    qDebug().noquote() << QStringLiteral("Server listening on port %1...").arg(tcpServer.serverPort());
    connect(&tcpServer, &QTcpServer::newConnection, this, &YaloSendInput::takeTcpConnection);
}

void YaloSendInput::takeTcpConnection()
{
    while (QTcpSocket *socket = tcpServer.nextPendingConnection()) {
        // One POS client at a time: the newest one replaces an earlier one.
        if (tcpClient) {
            tcpClient->disconnect(this);
            tcpClient->abort();
            tcpClient->deleteLater();
        }
        tcpClient = socket;
        tcpFrames->clear();
        qDebug() << "New connection from:" << socket->peerAddress().toString();
        heardFrom(socket->peerAddress());
        connect(socket, &QTcpSocket::readyRead, this, &YaloSendInput::readTcpClient);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            if (tcpClient == socket)
                tcpClient = nullptr;
        });
    }
}

void YaloSendInput::readTcpClient()
{
    if (!tcpClient)
        return;
    while (tcpClient && tcpClient->bytesAvailable() > 0) {
        const QHostAddress from = tcpClient->peerAddress();
        const QByteArray chunk = tcpClient->readAll();
        for (const QByteArray &frame : tcpFrames->feed(chunk))
            takeMessage(frame, from);
    }
}

void YaloSendInput::CreateUdpSocket()
{
    if (udpSocket.state() == QAbstractSocket::BoundState)
        return;
    const QHostAddress address = listenAddress();
    if (!udpSocket.bind(address, listenPort())) {
        qDebug().noquote() << QStringLiteral("udp listening on port %1 failed").arg(listenPort());
        return;
    }
    udpAddress = address;
    qDebug().noquote() << QStringLiteral("udp listening on port %1...").arg(udpSocket.localPort());
    connect(&udpSocket, &QUdpSocket::readyRead, this, &YaloSendInput::readDatagrams);
}

void YaloSendInput::readDatagrams()
{
    while (udpSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udpSocket.receiveDatagram(maxMessageBytes);
        if (!datagram.data().isEmpty())
            takeMessage(datagram.data(), datagram.senderAddress());
    }
}

void YaloSendInput::ReleaseTcpServer()
{
    qDebug() << "release tcp output mode";
    if (tcpClient) {
        tcpClient->disconnect(this);
        tcpClient->close();
        tcpClient->deleteLater();
        tcpClient = nullptr;
    }
    tcpServer.close();
    tcpServer.disconnect(this);
    posAddress.clear();
}

void YaloSendInput::ReleaseUdpSocket()
{
    qDebug() << "release udp output mode";
    udpSocket.close();
    udpSocket.disconnect(this);
    posAddress.clear();
}

void YaloSendInput::ChangeTriggerMode()
{
    qDebug() << "plugin trigger mode changed:" << triggerMode << " -> " << g_triggerMode;
    // Also with the trigger unchanged: the output type or the LAN switch may
    // be another since the listeners opened (a device sync stores all three).
    triggerMode = g_triggerMode;
    applyListeners(triggerMode);
}

void YaloSendInput::heardFrom(const QHostAddress &address)
{
    if (address.isNull())
        return;
    // A POS on IPv4 reached through the dual-stack listener is written back to as IPv4.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    posAddress = isV4 ? QHostAddress(v4) : address;
}

void YaloSendInput::ReciveNetworkData(const QByteArray &bytes)
{
    takeMessage(bytes, QHostAddress());
}

void YaloSendInput::takeMessage(const QByteArray &bytes, const QHostAddress &from)
{
    QByteArray text = bytes;
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    if (text.size() > maxMessageBytes)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject message = document.object();
    if (!message.contains(QLatin1String("type"))) {
        qDebug().noquote() << "unknow json:" << logExcerpt(QString::fromUtf8(text));
        return;
    }

    const QString type = message.value(QLatin1String("type")).toString();
    // Only a POS message (one of the two types the POS sends) says where the
    // POS is: a stray datagram, of any other type too, does not.
    const bool posMessage = type == QLatin1String("AiRecognition") || type == QLatin1String("Weight");
    if (posMessage)
        heardFrom(from);
    const QJsonArray data = message.value(QLatin1String("data")).toArray();
    const double sjcNumber = message.value(QLatin1String("sjc")).toDouble();
    // Cut to an integer; a number outside the 64-bit range counts as 0.
    const qint64 sjc = std::isfinite(sjcNumber) && std::fabs(sjcNumber) < 9.2e18 ? static_cast<qint64>(sjcNumber) : 0;

    if (type == QLatin1String("AiRecognition")) {
        emit RecSig(data.isEmpty() ? -1 : integerElement(data.at(0)));
    } else if (type == QLatin1String("Weight") && data.size() == 2) {
        const bool stable = integerElement(data.at(1)) != 0;
        bool isNumber = false;
        const double weight = data.at(0).isString() ? data.at(0).toString().trimmed().toDouble(&isNumber) : 0.0;
        if (isNumber && (!std::isfinite(weight) || std::fabs(weight) > maxNetworkWeightKg))
            qDebug() << "POS weight out of range ignored:" << data.at(0).toString();
        else
            networkWeight(isNumber ? weight : 0.0, stable);
    }

    if (type.size() <= maxTypeLength && (sjcHash.contains(type) || sjcHash.size() < maxRememberedTypes))
        sjcHash.insert(type, sjc);
}

void YaloSendInput::networkWeight(double weight, bool stable)
{
    SerialData data;
    data.is_real = stable;
    data.weight = QString::number(weight, 'g', 6).toStdString();
    data.status = 0;

    // Without a scale reader the configured default of 20 g holds.
    const double threshold = recognitionWeight ? recognitionWeight() : defaultRecognitionWeight;
    if (threshold > weight)
        emit serialData1(data);
    else
        emit serialData2(data);
}

bool YaloSendInput::sendTcpCode(const QString &code, QString *reason)
{
    if (!tcpClient || tcpClient->state() != QAbstractSocket::ConnectedState) {
        qWarning().noquote() << "no POS client connected, code not sent:" << code;
        if (reason)
            *reason = tr("收银机未连接，商品未发送");
        return false;
    }
    const QByteArray reply = replyBytes(code, sjcHash[QStringLiteral("AiRecognition")]);
    if (tcpClient->write(reply) == reply.size())
        return true;
    qWarning().noquote() << "code not sent to the POS over TCP:" << code << tcpClient->errorString();
    if (reason)
        *reason = tr("发送到收银机失败，商品未发送");
    return false;
}

bool YaloSendInput::sendUdpCode(const QString &code, QString *reason)
{
    QHostAddress pos(QHostAddress::LocalHost);
    if (posOnLan()) {
        if (posAddress.isNull()) {
            qWarning().noquote() << "POS on the LAN not heard from yet, code not sent over UDP:" << code;
            if (reason)
                *reason = tr("收银机未连接，商品未发送");
            return false;
        }
        pos = posAddress;
    }
    const QByteArray reply = replyBytes(code, sjcHash[QStringLiteral("AiRecognition")]);
    qint64 sent = -1;
    if (udpSocket.state() == QAbstractSocket::BoundState) {
        sent = udpSocket.writeDatagram(reply, pos, replyPort());
    } else {
        // No listener: a socket of its own, so the listener is not bound by the way.
        QUdpSocket once;
        sent = once.writeDatagram(reply, pos, replyPort());
    }
    if (sent == reply.size())
        return true;
    qWarning().noquote() << "code not sent to the POS over UDP:" << code;
    if (reason)
        *reason = tr("发送到收银机失败，商品未发送");
    return false;
}
