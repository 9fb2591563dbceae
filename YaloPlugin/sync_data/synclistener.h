#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <memory>

#include "pricegroup.h"
#include "syncdata.h"

class QTemporaryDir;
class QTimer;
class QUdpSocket;
class SqLite;

// The receiving end of device sync: answers other devices' searches and ends
// of sync, stores received settings rows, replaces the catalogue from a
// received CSV file and unpacks the logo and learned-data archives. Runs in
// the GUI thread.
//
// Every answer, the search's among them, is sealed under the shop's key for
// the asker; without the key this device answers nothing. Apart from the
// search, a datagram is taken only when it carries a fresh
// seal under the shop's sync key (the `system_set` key `sync_key`; empty: no
// sync is taken) that was made for this device. When this device's allow-list
// (the `system_set` key `sync_peers`, addresses separated by ",") is set, the
// datagram must also come from an address on it; empty (the default), the
// seal alone decides. A sender the list leaves out is told so: in the
// answer to its search, and in the answer to its end of sync. A datagram is taken once: a second copy
// of it, or one stamped outside the allowed clock skew or before this listener
// started, is refused.
//
// Files come only as an announced transfer of one of the known names; they are
// put together in a staging folder of the listener's own and never taken from
// a path on the wire.
class SyncListener : public QObject
{
    Q_OBJECT
public:
    static const qint64 maxFileSize = 64 * 1024 * 1024;      // bytes of one received file
    static const qint64 maxExtractedSize = 512 * 1024 * 1024; // bytes really inflated from one archive
    static const int silenceMs = 5000;                       // a transfer without chunks is dropped

    // port: the device sync port; root: the program folder received files go
    // to; address: the address listened on (all of this computer's).
    explicit SyncListener(QObject *parent = nullptr, quint16 port = SyncData::port(),
                          const QString &root = QStringLiteral("."),
                          const QHostAddress &address = QHostAddress(QHostAddress::AnyIPv4));
    ~SyncListener() override;

    bool isListening() const;
    quint16 localPort() const;
    bool isReceivingFile() const { return receivingFile; }
    // This computer's addresses (the self filter); by default its interfaces'.
    void setOwnAddresses(const QStringList &addresses) { ownAddresses = addresses; }
    void setSilenceTimeout(int ms);

    // Applies one text item (data = its bytes) received from address:port.
    // Items that are files are refused here: they come only as a transfer.
    // sync: the sync the item belongs to (0: a sender that names none).
    void receiveSyncData(const QString &address, quint16 port, int type, QByteArray &data, quint32 sync = 0);

    // Received settings text with this device's own keys put back (or left
    // out when this device has none) and the sender's "_other" copies removed.
    static QString mergedSettings(int type, const QString &received, const QString &local);
    // Unpacks a received archive of item `type` (logo or learned data) under
    // root, all or nothing: only the files that item is made of may be in
    // it (the logo: one picture in "plugins/logo"; learned data: the service's
    // "YALO_Service_gRPC/yalo.db" and its folders). reason, when given: the
    // SyncData::Reason of a failure (a write that failed here is not the
    // archive's fault).
    static bool extractArchive(const QString &zipPath, const QString &root, int type, QString *reason = nullptr);

    // The recognition service has ended: the learned data that waits for it
    // replaces the service's files (before the service starts again).
    void serviceStopped();

signals:
    void syncData(QStringList &skuList, QStringList &nameList);
    // Learned data arrived and was checked: the service must end and let go
    // of its files; serviceStopped() once it has ended puts the data in place.
    void serviceExitRequested();
    void logoReceived();
    // The sender's end of sync: the front end rebuilds its windows.
    void syncEnded();
    // Every item this listener took or refused, for whoever watches.
    void itemHandled(int type, bool applied);

private:
    void readyReadSlot();
    void btLearnSlot(bool result);
    void abandon();
    void dropTransfer(const QString &reason);
    // Notes the outcome of an item of sync `sync` from address for that
    // sync's end-of-sync answer.
    void record(const QString &address, quint32 sync, int type, bool applied, const QString &reason = QString());
    void readHeaderDatagram(const QByteArray &datagram, const QString &address, quint16 port);
    bool readChunk(const QByteArray &datagram);
    void announce(const SyncHeader &header, const QByteArray &payload, const QString &address, quint16 port);
    void finishFile();
    void applyFile(int type, const QString &file, const QString &address, quint32 sync);
    // Products and the price groups that came before them in one transaction.
    void applyProducts(const QString &file, const QString &address, quint32 sync);
    // Price groups of a sync whose products never came.
    void settleGroups(const QString &address, quint32 sync);
    // The logo path of a sync, once its picture came or the sync ended.
    void settleLogoPath(const QString &address, quint32 sync);
    // The products' filter key of a sync goes with its products: stored
    // once they are applied, refused when they are not.
    void holdFilterKey(const QString &address, quint32 sync, const QString &text);
    void settleFilterKey(const QString &address, quint32 sync, bool productsApplied);
    // Stores a received settings row (this device's own keys kept).
    void storeRow(const QString &address, quint32 sync, int type, const QString &text);
    // Takes a stored `ai_set` or `weight_set` into use where the running
    // program holds what it read at start-up: the scale reader's recognition
    // weight, decimal places and preset tare, the service's passing on of
    // learned data and its scale unit.
    void runSettings(int type, const QString &before, const QString &after);
    void refuse(const QByteArray &datagram, const QString &address, const char *why);
    bool isAllowed(const QString &address) const;
    // A datagram of a sender the allow-list leaves out: refused, and its end
    // of sync answered with the refusals.
    void refuseNotAllowed(const SyncHeader &header, const QByteArray &payload, const QString &address, quint16 port);
    bool answer(const QString &address, quint16 port, int type, const QString &text, quint32 sync = 0);
    // Answers an end of sync with the outcomes of that sync's items (and,
    // when it awaits it, of the learned data of the sender's service).
    struct EndRequest
    {
        QString address;
        quint16 port = 0;
        quint32 sync = 0;
        bool awaitsData = false;
    };
    void answerEnd(const EndRequest &end);
    static QString syncKey(const QString &address, quint32 sync);
    QString localRow(const QString &row) const;
    QString path(const QString &relative) const;
    void resetTransfer();

    QUdpSocket *listenSocket = nullptr;
    bool receivingFile = false;
    qint64 fileSize = 0;
    int fileType = 0;
    int receivedCount = 0;
    QString fileName;
    QHash<int, QByteArray> chunks;
    QString modelChecksum;
    QTimer *silenceTimer = nullptr;
    QString rootDir;
    QStringList ownAddresses;
    QHostAddress senderAddress;     // the announcer of the transfer under way
    quint16 senderPort = 0;
    quint32 fileSync = 0;           // and the sync it belongs to
    SyncData::ReplayGuard replayGuard;   // started with this listener
    // By sync (syncKey): what its items came to until its end of sync; the
    // oldest syncs first. A sync whose end never comes is dropped after a
    // while, never answered to another.
    QHash<QString, QList<SyncData::ItemOutcome>> outcomes;
    QStringList syncOrder;
    // By sync: price groups received, held until their products come (the
    // products name the groups' ids).
    QHash<QString, QList<PriceGroup>> pendingGroups;
    // By sync: a logo path that names a picture not here yet.
    QHash<QString, QString> pendingLogoPaths;
    // By sync: a filter key waiting for its products.
    QHash<QString, QString> pendingFilterKeys;
    // Learned data that waits for the service to end, and where it came from.
    std::unique_ptr<QTemporaryDir> heldData;
    QString heldArchive;
    QString heldFrom;
    quint32 heldSync = 0;
    // The ends of sync answered once the held data is in place.
    QList<EndRequest> endsWaiting;
};
