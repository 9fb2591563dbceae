#include "syncdata.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QNetworkDatagram>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include "hubinterface.h"
#include "sqlite.h"
#include "wholefile.h"

#include <QtGui/private/qzipwriter_p.h>

namespace {

const QByteArray kMagic("YALO");
const int kChunkPauseMs = SyncData::chunkPauseMs;
const int kGoodsPauseMs = SyncData::goodsPauseMs;
const int kWrittenWaitMs = 30000;
const QByteArray kKeySalt("YALO device sync");
const int kKeyRounds = 100000;
// When this program started, for the guard of the answers its dialogs take.
const qint64 kProgramStartMs = QDateTime::currentMSecsSinceEpoch();

void putInt(QByteArray &bytes, qint32 value)
{
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

qint32 intAt(const QByteArray &bytes, int at)
{
    char buffer[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (at + i < bytes.size())
            buffer[i] = bytes.at(at + i);
    }
    return qFromBigEndian<qint32>(buffer);
}

bool sendDatagram(QUdpSocket &socket, const QByteArray &datagram, const QString &address, quint16 port)
{
    return socket.writeDatagram(datagram, QHostAddress(address), port) == datagram.size();
}

// The announcement and the chunks of an open file; `retry` sends a chunk
// once more when the send fails, and waits until it is written.
void sendFile(QUdpSocket &socket, QFile &file, const QString &name, const QString &address,
              quint16 port, int type, int firstPauseMs, bool retry, const QByteArray &key)
{
    const qint64 size = file.size();
    const QByteArray announcement = (name + QLatin1Char(':') + QString::number(size)).toUtf8();
    sendDatagram(socket,
                 SyncData::seal(makeSyncHeader(type, announcement.size(), true) + announcement, key,
                                SyncData::Direction::Request, address),
                 address, port);
    qDebug().noquote() << "data head:" << QString::fromUtf8(announcement);
    qDebug() << "write data head.";
    if (firstPauseMs > 0)
        QThread::msleep(firstPauseMs);
    const int count = SyncData::chunkCount(size);
    for (int i = 0; i < count; ++i) {
        const QByteArray datagram = SyncData::seal(SyncData::chunk(i, count, file.read(SyncData::chunkBytes)), key,
                                                   SyncData::Direction::Request, address);
        if (!sendDatagram(socket, datagram, address, port) && retry) {
            qWarning() << "Failed to write data:" << socket.error() << socket.errorString();
            sendDatagram(socket, datagram, address, port);
        }
        if (retry)
            socket.waitForBytesWritten(kWrittenWaitMs);
        QThread::msleep(kChunkPauseMs);
    }
}

QByteArray sealInput(SyncData::Direction direction, const QString &to, const QByteArray &datagram,
                     const QByteArray &stampAndNonce)
{
    QByteArray input(direction == SyncData::Direction::Request ? "YALO sync request" : "YALO sync answer");
    input.append('\0');
    input.append(to.toUtf8());
    input.append('\0');
    input.append(datagram);
    input.append(stampAndNonce);
    return input;
}

} // namespace

namespace SyncData {

quint16 port()
{
    static const quint16 value = [] {
        const int fromEnvironment = qEnvironmentVariableIntValue("YALO_SYNC_PORT");
        return quint16(fromEnvironment > 0 && fromEnvironment < 65536 ? fromEnvironment : 18789);
    }();
    return value;
}

bool readHeader(const QByteArray &datagram, SyncHeader *header)
{
    if (datagram.size() < 8 || !datagram.startsWith(kMagic) || datagram.at(4) != '\0')
        return false;
    header->sync = (quint32(quint8(datagram.at(5))) << 16) | (quint32(quint8(datagram.at(6))) << 8)
                   | quint32(quint8(datagram.at(7)));
    header->type = intAt(datagram, 8);
    header->length = intAt(datagram, 12);
    header->flag = intAt(datagram, 16);
    return true;
}

QString deviceAddress(const QHostAddress &address)
{
    bool ipv4 = false;
    const quint32 value = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(value).toString() : address.toString();
}

quint32 newSyncId()
{
    return QRandomGenerator::global()->bounded(quint32(1), maxSyncId + 1);
}

QByteArray chunk(int index, int count, const QByteArray &bytes)
{
    QByteArray datagram;
    datagram.reserve(chunkHeaderBytes + bytes.size());
    putInt(datagram, index);
    putInt(datagram, count);
    return datagram + bytes;
}

int chunkCount(qint64 size)
{
    return int(size / chunkBytes + 1);
}

void dropKey(QString &text, const QString &key)
{
    const QString pattern = key + QLatin1Char(':');
    for (;;) {
        int at = -1;
        for (int found = text.indexOf(pattern); found >= 0; found = text.indexOf(pattern, found + 1)) {
            if (found == 0 || text.at(found - 1) == QLatin1Char('{') || text.at(found - 1) == QLatin1Char(';')) {
                at = found;
                break;
            }
        }
        if (at < 0)
            return;
        int end = text.indexOf(QLatin1Char(';'), at);
        if (end < 0) {
            // The last pair without its ";": up to the closing brace.
            const int brace = text.lastIndexOf(QLatin1Char('}'));
            end = brace > at ? brace - 1 : text.size() - 1;
        }
        text.remove(at, end - at + 1);
    }
}

QStringList unsentSystemKeys()
{
    return {QStringLiteral("deviceId"),        QStringLiteral("sync_peers"),      QStringLiteral("sync_key"),
            QStringLiteral("updatePublicKey"), QStringLiteral("pluginMode"),      QStringLiteral("isPassword"),
            QStringLiteral("settingPassword"), QStringLiteral("presetsKey"),      QStringLiteral("cur_scale_type"),
            QStringLiteral("cur_scale_port"),  QStringLiteral("cur_scale_baud"),  QStringLiteral("posLinkLan")};
}

QStringList unsentKeys(int type)
{
    switch (type) {
    case SyncSystemSet: return unsentSystemKeys();
    // The scale on this device's port: its capacity and its division.
    case SyncWeightSet:
        return {QStringLiteral("virtualPort"), QStringLiteral("max_weight"), QStringLiteral("decimal_type")};
    case SyncAiSet: return {QStringLiteral("rec_video"), QStringLiteral("ip")};
    default: return {};
    }
}

QString outgoingText(int type, const QString &text)
{
    QString copy = text;
    // Never on the wire: the key itself, and what is this device's alone.
    for (const QString &key : unsentKeys(type))
        dropKey(copy, key);
    // This device's scale number, virtual-port switch and learned-data marks
    // are of no use to another device, which keeps its own: not sent either.
    QStringList own;
    if (type == SyncSystemSet)
        own = QStringList{QStringLiteral("cur_scale_no")};
    else if (type == SyncWeightSet)
        own = QStringList{QStringLiteral("isVirtualPort")};
    else if (type == SyncAiSet)
        own = QStringList{QStringLiteral("extracted_code"), QStringLiteral("ai_data_last_upload_date")};
    for (const QString &key : qAsConst(own))
        dropKey(copy, key);
    return copy;
}

QString searchAnswer(const QString &scaleNo, const QString &checksum, const QString &refusal)
{
    const QString answer = scaleNo + QLatin1Char(':') + checksum;
    return refusal.isEmpty() ? answer : answer + QLatin1Char(':') + refusal;
}

QString searchRefusal(const QString &answer)
{
    const QString reason = answer.section(QLatin1Char(':'), 2, 2);
    return reason == Reason::notAllowed ? reason : QString();
}

QString outcomeText(const QList<ItemOutcome> &outcomes)
{
    QStringList lines;
    for (const ItemOutcome &outcome : outcomes) {
        QString line = QString::number(outcome.type) + (outcome.applied ? QLatin1String(":1") : QLatin1String(":0"));
        if (!outcome.applied)
            line += QLatin1Char(':') + outcome.reason;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QList<ItemOutcome> parseOutcomes(const QString &text)
{
    QList<ItemOutcome> outcomes;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        ItemOutcome outcome;
        outcome.type = line.section(QLatin1Char(':'), 0, 0).toInt(&ok);
        if (!ok)
            continue;
        outcome.applied = line.section(QLatin1Char(':'), 1, 1) == QLatin1String("1");
        if (!outcome.applied)
            outcome.reason = line.section(QLatin1Char(':'), 2);
        outcomes << outcome;
    }
    return outcomes;
}

QString shopKey()
{
    return SqLite::getValue(dbRowValue(hubStore(), QStringLiteral("system_set")), QStringLiteral("sync_key"));
}

QByteArray macKey(const QString &shopKey)
{
    static QHash<QString, QByteArray> made;
    auto it = made.constFind(shopKey);
    if (it != made.constEnd())
        return *it;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, shopKey.toUtf8(), kKeySalt,
                                                              kKeyRounds, macBytes);
    made.insert(shopKey, key);
    return key;
}

QByteArray seal(const QByteArray &datagram, const QByteArray &key, Direction direction, const QString &to,
                qint64 stamp, quint64 nonce)
{
    QByteArray stampAndNonce(stampBytes + nonceBytes, '\0');
    qToBigEndian<qint64>(stamp, stampAndNonce.data());
    qToBigEndian<quint64>(nonce, stampAndNonce.data() + stampBytes);
    const QByteArray mac = QMessageAuthenticationCode::hash(sealInput(direction, to, datagram, stampAndNonce), key,
                                                            QCryptographicHash::Sha256);
    return datagram + stampAndNonce + mac;
}

QByteArray seal(const QByteArray &datagram, const QByteArray &key, Direction direction, const QString &to)
{
    return seal(datagram, key, direction, to, QDateTime::currentMSecsSinceEpoch(),
                QRandomGenerator::system()->generate64());
}

QByteArray logoZip(const QString &logoPath)
{
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    QZipWriter zip(&packed);
    QFile logo(logoPath);
    if (!logo.open(QIODevice::ReadOnly)) {
        qWarning() << "logo cannot be read:" << logoPath << logo.errorString();
        return QByteArray();
    }
    const QByteArray picture = logo.readAll();
    if (logo.error() != QFileDevice::NoError) {
        qWarning() << "logo cannot be read:" << logoPath << logo.errorString();
        return QByteArray();
    }
    zip.addFile(logoPath, picture);
    zip.close();
    return zip.status() == QZipWriter::NoError ? packed.data() : QByteArray();
}

QByteArray sendingKey()
{
    const QString shop = shopKey();
    if (shop.isEmpty()) {
        qWarning() << "device sync is off: no sync key is set, nothing sent";
        return QByteArray();
    }
    return macKey(shop);
}

QByteArray sealedRequest(const QByteArray &datagram, const QString &to)
{
    const QByteArray key = SyncData::sendingKey();
    return key.isEmpty() ? QByteArray() : seal(datagram, key, Direction::Request, to);
}

bool unseal(const QByteArray &datagram, const QByteArray &key, Direction direction, const QString &to,
            Sealed *sealed)
{
    if (key.isEmpty() || datagram.size() < sealBytes)
        return false;
    const int bodySize = datagram.size() - sealBytes;
    const QByteArray body = datagram.left(bodySize);
    const QByteArray stampAndNonce = datagram.mid(bodySize, stampBytes + nonceBytes);
    const QByteArray mac = datagram.right(macBytes);
    const QByteArray expected = QMessageAuthenticationCode::hash(sealInput(direction, to, body, stampAndNonce), key,
                                                                 QCryptographicHash::Sha256);
    // Compared in constant time: how far a guess matches must not show.
    unsigned char diff = 0;
    for (int i = 0; i < macBytes; ++i)
        diff |= static_cast<unsigned char>(mac.at(i) ^ expected.at(i));
    if (diff != 0)
        return false;
    sealed->body = body;
    sealed->stamp = qFromBigEndian<qint64>(stampAndNonce.constData());
    sealed->nonce = qFromBigEndian<quint64>(stampAndNonce.constData() + stampBytes);
    return true;
}

ReplayGuard::ReplayGuard()
    : ReplayGuard(QDateTime::currentMSecsSinceEpoch())
{
}

ReplayGuard::ReplayGuard(qint64 startMs)
    : startedMs(startMs)
{
}

bool ReplayGuard::take(const Sealed &sealed)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (sealed.stamp < startedMs || qAbs(now - sealed.stamp) > maxClockSkewMs || seenNonces.contains(sealed.nonce))
        return false;
    seenNonces.insert(sealed.nonce, sealed.stamp);
    if (seenNonces.size() >= pruneAt) {
        // What is stamped outside the skew is refused by its stamp anyway.
        for (auto it = seenNonces.begin(); it != seenNonces.end();) {
            if (it.value() < now - maxClockSkewMs)
                it = seenNonces.erase(it);
            else
                ++it;
        }
        pruneAt = qMax(1024, seenNonces.size() * 2);
    }
    return true;
}

Opened openReceived(const QNetworkDatagram &datagram, const QAbstractSocket &socket, Direction direction,
                    ReplayGuard &guard, Sealed *sealed)
{
    const QString shop = shopKey();
    if (shop.isEmpty())
        return Opened::NoKey;
    // The seal names the address the sender sent to: a datagram recorded on
    // its way to another device does not count here.
    const QHostAddress destination =
        datagram.destinationAddress().isNull() ? socket.localAddress() : datagram.destinationAddress();
    if (!unseal(datagram.data(), macKey(shop), direction, deviceAddress(destination), sealed))
        return Opened::BadSeal;
    return guard.take(*sealed) ? Opened::Taken : Opened::Stale;
}

ReplayGuard &answerGuard()
{
    static ReplayGuard guard(kProgramStartMs);
    return guard;
}

} // namespace SyncData

QByteArray makeSyncHeader(int type, int length, bool flag, quint32 sync)
{
    QByteArray header = kMagic;
    header.append('\0');
    header.append(char((sync >> 16) & 0xff));
    header.append(char((sync >> 8) & 0xff));
    header.append(char(sync & 0xff));
    putInt(header, type);
    putInt(header, length);
    putInt(header, flag ? 1 : 0);
    return header;
}

void sendSqlData(const QString &address, quint16 port, int type, const QString &text, quint32 sync)
{
    const QByteArray key = SyncData::sendingKey();
    if (key.isEmpty())
        return;
    QUdpSocket socket;
    const QByteArray payload = SyncData::outgoingText(type, text).toUtf8();
    const QByteArray datagram =
        SyncData::seal(makeSyncHeader(type, payload.size(), false, sync) + payload, key, SyncData::Direction::Request,
                       address);
    if (!sendDatagram(socket, datagram, address, port))
        qDebug() << "Failed to send datagram!";
    else
        qDebug() << "Send" << datagram.size() << "bytes to" << address + QLatin1Char(':') + QString::number(port)
                 << "datagram:" << datagram;
    socket.close();
}

void sendGoodsData(const QString &address, quint16 port, int type, const QString &filePath)
{
    QFile file(filePath);
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << "open csv file fail.";
        return;
    }
    const QByteArray key = SyncData::sendingKey();
    if (key.isEmpty()) {
        file.close();
        file.remove();
        return;
    }
    QUdpSocket socket;
    sendFile(socket, file, filePath, address, port, type, kGoodsPauseMs, false, key);
    file.close();
    file.remove();
    socket.close();
    qDebug() << "close socket.";
}

void sendLogoData(const QString &address, quint16 port, int type, const QString &logoPath)
{
    const QByteArray key = SyncData::sendingKey();
    if (key.isEmpty())
        return;
    const QString zipName = QStringLiteral("logo.zip");
    // Packed in memory and written whole: a zip cut by a full disk is never sent.
    const QByteArray zip = SyncData::logoZip(logoPath);
    if (zip.isEmpty()) {
        qWarning() << "logo not sent: the picture cannot be read";
        return;
    }
    QString error;
    if (!writeWholeFile(zipName, zip, &error)) {
        qWarning() << "logo not sent:" << zipName << "could not be written:" << error;
        return;
    }
    QFile file(zipName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file:" << zipName;
        return;
    }
    QUdpSocket socket;
    sendFile(socket, file, zipName, address, port, type, 0, true, key);
    file.close();
    file.remove();
    socket.close();
}

