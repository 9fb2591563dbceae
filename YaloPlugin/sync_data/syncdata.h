#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

class QAbstractSocket;
class QHostAddress;
class QNetworkDatagram;

// Device sync on the wire: the 20-byte header that begins every datagram but
// the file chunks, the item types, and the senders. Integers are big-endian.
//
//   0  "YALO"   4  a zero byte   5  sync id   8  type   12  payload length   16  flag
//
// The sync id (24 bits, 0 from senders that know none) names the press of
// "同步" a request belongs to; the end-of-sync answer carries the id of the end
// it answers, and lists only what that sync's datagrams came to.
//
// A file travels as an announcement (flag 1, payload "name:size") and then
// size / 1024 + 1 chunks: index and count as 32-bit integers, then at most
// 1024 bytes of the file.
//
// Every datagram but the search request ends in a 48-byte seal under the
// shop's sync key (the `system_set` key `sync_key`, the same on all the shop's
// devices; empty: this device neither sends nor takes a sync):
//
//   stamp (sender's clock, ms since the epoch, 64-bit)   nonce (64-bit)
//   HMAC-SHA256 over a direction label, the address the datagram is sent
//   to, the datagram itself, the stamp and the nonce
//
// so that a forged datagram is refused and a recorded one cannot be sent
// again, to the same device or to another.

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
    SyncPriceGroups = 65536,   // file transfer of "priceGroup.csv", sent before the products
    SyncEnd = 0x100000
};

struct SyncHeader
{
    static const int size = 20;
    quint32 sync = 0;   // the sync id of bytes 5-7
    int type = 0;
    int length = 0;
    int flag = 0;
};

namespace SyncData {

const int chunkBytes = 1024;       // file bytes in one chunk, at most
const int chunkPauseMs = 10;       // after every chunk
const int goodsPauseMs = 1000;     // after the products' announcement
const int chunkHeaderBytes = 8;    // index and count

// Port of every device's listener: 18789, or YALO_SYNC_PORT when set (tests).
quint16 port();

// A header is accepted when the datagram begins with "YALO" and a zero byte;
// fields beyond a short datagram's end read as 0.
bool readHeader(const QByteArray &datagram, SyncHeader *header);

// A sender's address as text: an IPv4-mapped IPv6 address as the dotted IPv4.
QString deviceAddress(const QHostAddress &address);

// A new sync id: random, never 0.
quint32 newSyncId();
const quint32 maxSyncId = 0xffffff;

// The payload of an end-of-sync request whose sync asked the recognition
// service to pass the learned data on: the learned data the device took
// from the sender's service (which names no sync) belongs to this end.
const QByteArray endAwaitsLearnedData("ai");

QByteArray chunk(int index, int count, const QByteArray &bytes);
// Chunks of a file of `size` bytes.
int chunkCount(qint64 size);
// The zip the logo travels in: the picture at logoPath (a path relative to
// the program folder, kept as the entry's name), packed in memory. Empty
// when the picture cannot be read: an empty zip is never sent in its place.
QByteArray logoZip(const QString &logoPath);

// Removes every pair of `key` from settings text, however often it stands
// there (a plain SqLite::removeValue takes the first only).
void dropKey(QString &text, const QString &key);

// The `system_set` keys that never leave this device: the sync key, the
// update key, the allow-list and the device id, and what belongs to the
// device itself: its mode, its settings password and whether it asks for
// it, the key of its presets file, its scale's type, port and speed, and
// whether its POS link listens beyond loopback.
QStringList unsentSystemKeys();
// Those keys of the settings row of item `type` (for `weight_set` the name
// of its virtual port and its scale's capacity and division, for `ai_set`
// its camera and its network address).
QStringList unsentKeys(int type);

// The copy of a settings row that another device receives: the keys that
// never leave this device, and this device's own keys that the receiver
// keeps of its own, left out.
QString outgoingText(int type, const QString &text);

// ---- the receiver's outcome of a sync ----
// The end-of-sync answer lists every item the device received from the
// asking device since its last end of sync, one line each: the type, ":",
// 1 (applied) or 0, and for an item not applied ":" and one of the reasons
// below. An item the sender sent and the answer does not list never arrived.
namespace Reason {
const QString incomplete = QStringLiteral("incomplete");   // a chunk or the whole transfer was lost
const QString badFile = QStringLiteral("file");            // the file was refused (columns, cut, not UTF-8)
const QString write = QStringLiteral("write");             // the staging file could not be written
const QString archive = QStringLiteral("archive");         // the archive holds what it may not
const QString busy = QStringLiteral("busy");               // another device's transfer was under way
const QString store = QStringLiteral("store");             // the store did not take it
const QString refused = QStringLiteral("refused");         // not a file this device takes
const QString withoutProducts = QStringLiteral("products");  // price groups wait for products that were not applied
const QString missingLabel = QStringLiteral("labels");       // price groups stored, but with the default label: their templates are missing
const QString withoutGroups = QStringLiteral("groups");      // products name price groups that did not come with them
const QString dataWaiting = QStringLiteral("waiting");       // learned data that came earlier still waits for the service
const QString withoutLogo = QStringLiteral("logo");          // the logo path names a picture that did not come
const QString notAllowed = QStringLiteral("peers");         // the device's allow-list leaves the sender out
const QString groupPrice = QStringLiteral("price");         // a price group's price is no selling price: no number, or below zero (the sender's group needs one)
} // namespace Reason

// The search answer: the scale number, ":" and the model checksum; a device
// that takes nothing from the asker adds ":" and the reason (a list reads
// the scale number before the first ":", so an older one still lists it).
QString searchAnswer(const QString &scaleNo, const QString &checksum, const QString &refusal = QString());
// The reason in a search answer; empty when the device takes a sync.
QString searchRefusal(const QString &answer);

struct ItemOutcome
{
    int type = 0;
    bool applied = false;
    QString reason;   // empty when applied
};

QString outcomeText(const QList<ItemOutcome> &outcomes);
QList<ItemOutcome> parseOutcomes(const QString &text);

// ---- the seal ----
const int stampBytes = 8;
const int nonceBytes = 8;
const int macBytes = 32;
const int sealBytes = stampBytes + nonceBytes + macBytes;
const qint64 maxClockSkewMs = 120 * 1000;   // a stamp further from the receiver's clock is refused

// Requests go to a device's listener; answers come back from it.
enum class Direction { Request, Answer };

struct Sealed
{
    QByteArray body;    // the datagram without its seal
    qint64 stamp = 0;
    quint64 nonce = 0;
};

// The shop's sync key as stored in this device's settings; empty: sync is off.
QString shopKey();
// The HMAC key made from the shop's key (PBKDF2-HMAC-SHA256); computed once
// per key text.
QByteArray macKey(const QString &shopKey);
// datagram followed by its seal; `to` is the device address it goes to.
QByteArray seal(const QByteArray &datagram, const QByteArray &key, Direction direction, const QString &to,
                qint64 stamp, quint64 nonce);
// The HMAC key of this device's sync key; empty (and logged) when none is set.
QByteArray sendingKey();
// With this device's clock and a random nonce.
QByteArray seal(const QByteArray &datagram, const QByteArray &key, Direction direction, const QString &to);
// A request under this device's sync key; empty when no key is set (the
// caller then sends nothing).
QByteArray sealedRequest(const QByteArray &datagram, const QString &to);
// True when the datagram ends in a seal that key made for address `to`.
bool unseal(const QByteArray &datagram, const QByteArray &key, Direction direction, const QString &to,
            Sealed *sealed);

// Takes each sealed datagram once, and only while it is fresh: one stamped
// further than maxClockSkewMs from this device's clock or before the guard's
// start (what was stamped then may have been taken by an earlier run), or one
// whose nonce was taken already, is refused.
class ReplayGuard
{
public:
    ReplayGuard();                          // starts now
    explicit ReplayGuard(qint64 startMs);   // ms since the epoch
    bool take(const Sealed &sealed);

private:
    qint64 startedMs;
    QHash<quint64, qint64> seenNonces;   // nonce -> stamp of the datagrams taken within the skew
    int pruneAt = 1024;
};

enum class Opened {
    Taken,     // sealed for this device under the shop's key, fresh, first seen
    NoKey,     // this device has no sync key: it takes nothing
    BadSeal,   // no seal, another key's, or made for another address
    Stale      // a good seal, but stale or seen before (`sealed` holds it)
};

// The check of every sealed datagram a device receives on `socket`: the
// seal under this device's sync key, made for the address the datagram was
// sent to, in `direction`, and taken once through `guard`.
Opened openReceived(const QNetworkDatagram &datagram, const QAbstractSocket &socket, Direction direction,
                    ReplayGuard &guard, Sealed *sealed);

// The guard of the answers this program's sync dialogs take: one for the
// program's whole run, so that an answer one dialog took is not taken by the
// next, and nothing stamped before the program started is taken.
ReplayGuard &answerGuard();

} // namespace SyncData

// sync: the sync id of bytes 5-7 (0: none).
QByteArray makeSyncHeader(int type, int length, bool flag, quint32 sync = 0);

// Blocking senders to one device; failures are logged. They hold the calling
// thread for the pauses: the device list sends through SyncSendQueue instead.
// sync: the id of the sync the datagram belongs to.
void sendSqlData(const QString &address, quint16 port, int type, const QString &text, quint32 sync = 0);
// Sends the file, naming no sync, and deletes it afterwards.
void sendGoodsData(const QString &address, quint16 port, int type, const QString &filePath);
// Packs logoPath into "logo.zip" in the working folder, sends it, deletes it.
void sendLogoData(const QString &address, quint16 port, int type, const QString &logoPath);

