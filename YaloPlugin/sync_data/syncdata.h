#pragma once

#include <QByteArray>
#include <QString>

class QHostAddress;

// Device sync on the wire: the 20-byte header that begins every datagram but
// the file chunks, the item types, and the senders. Integers are big-endian.
//
//   0  "YALO"   4  four zero bytes   8  type   12  payload length   16  flag
//
// A file travels as an announcement (flag 1, payload "name:size") and then
// size / 1024 + 1 chunks: index and count as 32-bit integers, then at most
// 1024 bytes of the file.

enum SyncDataType {
    SyncSearch = 1,
    SyncSystemSet = 2,
    SyncWeightSet = 4,
    SyncAiSet = 8,
    SyncAiData = 16,
    SyncGoods = 32,
    SyncCropImagePos = 64,
    SyncLogo = 128,
    SyncCustomTitle = 256,
    SyncLogoPath = 512,
    SyncFilterSku = 1024,
    SyncNolearnKey = 2048,
    SyncFilterKey = 4096,
    SyncDefaultPriceChangeSku = 8192,
    SyncShowSetting = 16384,
    SyncSelectedScaleTypeIndex = 32768,
    SyncEnd = 0x100000
};

struct SyncHeader
{
    static const int size = 20;
    int type = 0;
    int length = 0;
    int flag = 0;
};

namespace SyncData {

const int chunkBytes = 1024;       // file bytes in one chunk, at most
const int chunkHeaderBytes = 8;    // index and count

// Port of every device's listener: 18789, or YALO_SYNC_PORT when set (tests).
quint16 port();

// A header is accepted when the datagram begins with "YALO" and a zero byte;
// fields beyond a short datagram's end read as 0.
bool readHeader(const QByteArray &datagram, SyncHeader *header);

// A sender's address as text: an IPv4-mapped IPv6 address as the dotted IPv4.
QString deviceAddress(const QHostAddress &address);

QByteArray chunk(int index, int count, const QByteArray &bytes);
// Chunks of a file of `size` bytes.
int chunkCount(qint64 size);

// The copy of a settings row that another device receives: this device's own
// keys renamed with "_other", so that the receiver never takes them over.
QString outgoingText(int type, const QString &text);

} // namespace SyncData

QByteArray makeSyncHeader(int type, int length, bool flag);

// Blocking senders to one device; failures are logged.
void sendSqlData(const QString &address, quint16 port, int type, const QString &text);
// Sends the file and deletes it afterwards.
void sendGoodsData(const QString &address, quint16 port, int type, const QString &filePath);
// Packs logoPath into "logo.zip" in the working folder, sends it, deletes it.
void sendLogoData(const QString &address, quint16 port, int type, const QString &logoPath);
