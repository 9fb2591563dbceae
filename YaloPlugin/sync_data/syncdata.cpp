#include "syncdata.h"

#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <QtGui/private/qzipwriter_p.h>

namespace {

const QByteArray kMagic("YALO");
const int kChunkPauseMs = 10;
const int kGoodsPauseMs = 1000;
const int kWrittenWaitMs = 30000;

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
              quint16 port, int type, int firstPauseMs, bool retry)
{
    const qint64 size = file.size();
    const QByteArray announcement = (name + QLatin1Char(':') + QString::number(size)).toUtf8();
    sendDatagram(socket, makeSyncHeader(type, announcement.size(), true) + announcement, address, port);
    qDebug().noquote() << "data head:" << QString::fromUtf8(announcement);
    qDebug() << "write data head.";
    if (firstPauseMs > 0)
        QThread::msleep(firstPauseMs);
    const int count = SyncData::chunkCount(size);
    for (int i = 0; i < count; ++i) {
        const QByteArray datagram = SyncData::chunk(i, count, file.read(SyncData::chunkBytes));
        if (!sendDatagram(socket, datagram, address, port) && retry) {
            qWarning() << "Failed to write data:" << socket.error() << socket.errorString();
            sendDatagram(socket, datagram, address, port);
        }
        if (retry)
            socket.waitForBytesWritten(kWrittenWaitMs);
        QThread::msleep(kChunkPauseMs);
    }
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

QString outgoingText(int type, const QString &text)
{
    QString copy = text;
    if (type == SyncSystemSet) {
        copy.replace(QLatin1String("cur_scale_no:"), QLatin1String("cur_scale_no_other:"));
    } else if (type == SyncWeightSet) {
        copy.replace(QLatin1String("isVirtualPort:"), QLatin1String("isVirtualPort_other:"));
    } else if (type == SyncAiSet) {
        copy.replace(QLatin1String("extracted_code:"), QLatin1String("extracted_code_other:"));
        copy.replace(QLatin1String("ai_data_last_upload_date:"), QLatin1String("ai_data_last_upload_date_other:"));
    }
    return copy;
}

} // namespace SyncData

QByteArray makeSyncHeader(int type, int length, bool flag)
{
    QByteArray header = kMagic;
    header.append(4, '\0');
    putInt(header, type);
    putInt(header, length);
    putInt(header, flag ? 1 : 0);
    return header;
}

void sendSqlData(const QString &address, quint16 port, int type, const QString &text)
{
    QUdpSocket socket;
    const QByteArray payload = text.toUtf8();
    const QByteArray datagram = makeSyncHeader(type, payload.size(), false) + payload;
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
    QUdpSocket socket;
    sendFile(socket, file, filePath, address, port, type, kGoodsPauseMs, false);
    file.close();
    file.remove();
    socket.close();
    qDebug() << "close socket.";
}

void sendLogoData(const QString &address, quint16 port, int type, const QString &logoPath)
{
    const QString zipName = QStringLiteral("logo.zip");
    {
        QZipWriter zip(zipName);
        QFile logo(logoPath);
        if (logo.open(QIODevice::ReadOnly)) {
            zip.addFile(logoPath, &logo);
            logo.close();
        }
        zip.close();
    }
    QFile file(zipName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file:" << zipName;
        return;
    }
    QUdpSocket socket;
    sendFile(socket, file, zipName, address, port, type, 0, true);
    file.close();
    file.remove();
    socket.close();
}
