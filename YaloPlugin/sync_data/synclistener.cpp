#include "synclistener.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include "hubinterface.h"
#include "presettare.h"
#include "scaledivision.h"
#include "pricegroups.h"
#include "sqlite.h"
#include "stagedextraction.h"
#include "utils.h"
#include "serialthread.h"
#include "servicereadiness.h"
#include "yalohttpthread.h"

namespace {

const int kReceiveBuffer = 1048576;
const QString kPeersKey = QStringLiteral("sync_peers");
const QString kLogoFolder = QStringLiteral("plugins/logo/");
const QString kServiceFolder = QStringLiteral("YALO_Service_gRPC/");
// Syncs whose end has not come yet, kept at most (the oldest go first).
const int kMaxOpenSyncs = 64;
// Outcomes of one sync, at most (a sync has about twenty items).
const int kMaxOutcomes = 256;

// The learned data's database after unpacking: what the service's own
// import takes (a whole SQLite database with its samples table).
bool isWholeGallery(const QString &path)
{
    if (!QFile::exists(path))
        return true;   // an archive of the folders alone
    bool whole = false;
    const QString connection = QStringLiteral("sync-gallery-check-%1").arg(quintptr(&path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            whole = check.exec(QStringLiteral("pragma integrity_check")) && check.next()
                    && check.value(0).toString() == QLatin1String("ok") && !check.next();
            QSqlQuery samples(db);
            whole = whole && samples.exec(QStringLiteral("select count(*) from sample")) && samples.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return whole;
}

// The settings row each text item is stored in.
QString rowOf(int type)
{
    switch (type) {
    case SyncSystemSet: return QStringLiteral("system_set");
    case SyncWeightSet: return QStringLiteral("weight_set");
    case SyncAiSet: return QStringLiteral("ai_set");
    case SyncCropImagePos: return QStringLiteral("crop_image_pos");
    case SyncCustomTitle: return QStringLiteral("custom_title");
    case SyncLogoPath: return QStringLiteral("logo_path");
    case SyncFilterSku: return QStringLiteral("filter_sku");
    case SyncNolearnKey: return QStringLiteral("nolearn_key");
    case SyncFilterKey: return QStringLiteral("filter_key");
    case SyncDefaultPriceChangeSku: return QStringLiteral("default_price_change_sku");
    case SyncShowSetting: return QStringLiteral("show_setting");
    case SyncSelectedScaleTypeIndex: return QStringLiteral("selected_scale_type_index");
    default: return QString();
    }
}

// Keys of a settings row that belong to this device and are never taken over.
QStringList ownKeys(int type)
{
    switch (type) {
    // Those never sent (an older sender sends some renamed with "_other").
    case SyncSystemSet: return QStringList{QStringLiteral("cur_scale_no")} + SyncData::unsentKeys(type);
    case SyncWeightSet: return QStringList{QStringLiteral("isVirtualPort")} + SyncData::unsentKeys(type);
    case SyncAiSet:
        return QStringList{QStringLiteral("extracted_code"), QStringLiteral("ai_data_last_upload_date")}
               + SyncData::unsentKeys(type);
    default: return {};
    }
}

// The only files a transfer may carry, by item type.
bool isKnownFile(int type, const QString &name)
{
    switch (type) {
    case SyncGoods: return name == QLatin1String("pr.csv");
    case SyncPriceGroups: return name == QLatin1String("priceGroup.csv");
    case SyncLogo: return name == QLatin1String("logo.zip");
    case SyncAiData: return name == QLatin1String("ai0.zip") || name == QLatin1String("ai1.zip");
    default: return false;
    }
}

bool isFileItem(int type)
{
    return type == SyncGoods || type == SyncLogo || type == SyncAiData || type == SyncPriceGroups;
}

// What a received archive may hold: exactly the files its item is made of.
bool isArchiveEntryOf(int type, const QString &name)
{
    if (type == SyncLogo) {
        if (name == QLatin1String("plugins/") || name == kLogoFolder)
            return true;
        const QString picture = name.mid(kLogoFolder.size());
        return name.startsWith(kLogoFolder) && !picture.isEmpty() && !picture.startsWith(QLatin1Char('.'))
               && !picture.contains(QLatin1Char('/')) && !picture.contains(QLatin1Char('\\'));
    }
    if (type == SyncAiData) {
        // What the service's learned-data export is made of: its database; the
        // pictures folder travels empty.
        return name == kServiceFolder || name == kServiceFolder + QLatin1String("AI_Pic_Backup/")
               || name == kServiceFolder + QLatin1String("yalo.db");
    }
    return false;
}

// The reason an end-of-sync answer gives for an archive that was not put in
// place: what the archive held is the sender's to mend, a write that failed
// here is this device's.
QString extractionReason(StagedExtraction::Failure failure)
{
    switch (failure) {
    case StagedExtraction::Failure::WriteFailed: return SyncData::Reason::write;
    case StagedExtraction::Failure::SwapFailed:
    case StagedExtraction::Failure::PutBackFailed: return SyncData::Reason::store;
    default: return SyncData::Reason::archive;
    }
}

QString textOf(const QByteArray &data)
{
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? data : data.left(zero));
}

QStringList interfaceAddresses()
{
    QStringList addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses << address.toString();
    }
    return addresses;
}

} // namespace

SyncListener::SyncListener(QObject *parent, quint16 port, const QString &root, const QHostAddress &address)
    : QObject(parent)
    , rootDir(root)
    , ownAddresses(interfaceAddresses())
{
    modelChecksum = getMnnMd5();
    listenSocket = new QUdpSocket(this);
    if (!listenSocket->bind(address, port,
                            QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        qWarning() << "sync listener: cannot bind port" << port << listenSocket->errorString();
    listenSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBuffer);
    connect(listenSocket, &QUdpSocket::readyRead, this, &SyncListener::readyReadSlot);
    if (HubInterface *hub = HubInterface::instance()) {
        if (YaloHttpThread *client = hub->serviceClient())
            connect(client, &YaloHttpThread::btlearnReply, this, &SyncListener::btLearnSlot);
    }
    // Staging folders of a run that ended in the middle of a transfer.
    const QDir rootFolder(rootDir);
    for (const QString &stale : rootFolder.entryList({QStringLiteral(".sync-??????"), QStringLiteral(".sync-unpack-??????")},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(rootFolder.filePath(stale)).removeRecursively();
    silenceTimer = new QTimer(this);
    silenceTimer->setSingleShot(true);
    silenceTimer->setInterval(silenceMs);
    connect(silenceTimer, &QTimer::timeout, this, &SyncListener::abandon);
}

SyncListener::~SyncListener() = default;

bool SyncListener::isListening() const
{
    return listenSocket->state() == QAbstractSocket::BoundState;
}

quint16 SyncListener::localPort() const
{
    return listenSocket->localPort();
}

void SyncListener::setSilenceTimeout(int ms)
{
    silenceTimer->setInterval(ms);
}

QString SyncListener::path(const QString &relative) const
{
    return QDir(rootDir).filePath(relative);
}

void SyncListener::btLearnSlot(bool result)
{
    qDebug() << "result: " << (result ? "true" : "false");
}

void SyncListener::readyReadSlot()
{
    while (listenSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = listenSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QString address = SyncData::deviceAddress(datagram.senderAddress());
        const quint16 port = quint16(datagram.senderPort());
        if (ownAddresses.contains(address)) {
            qDebug() << "It's yourself,ignore the ip:" << address;
            continue;
        }
        SyncData::Sealed sealed;
        const SyncData::Opened opened = SyncData::openReceived(datagram, *listenSocket, SyncData::Direction::Request,
                                                               replayGuard, &sealed);
        if (opened == SyncData::Opened::NoKey || opened == SyncData::Opened::BadSeal) {
            // The search stays open to every device.
            SyncHeader header;
            if (SyncData::readHeader(datagram.data(), &header) && header.type == SyncSearch && header.flag == 0)
                readHeaderDatagram(datagram.data(), address, port);
            else
                refuse(datagram.data(), address,
                       opened == SyncData::Opened::NoKey ? "sync is off (no sync key)" : "bad seal");
            continue;
        }
        if (opened == SyncData::Opened::Stale) {
            refuse(sealed.body, address, "stale or repeated");
            continue;
        }
        // Chunks count only from the device that announced the file; what
        // is not a valid chunk of it is read as a datagram of its own.
        if (receivingFile && QHostAddress(address) == senderAddress && port == senderPort
            && readChunk(sealed.body))
            continue;
        readHeaderDatagram(sealed.body, address, port);
    }
}

void SyncListener::runSettings(int type, const QString &before, const QString &after)
{
    HubInterface *hub = HubInterface::instance();
    if (!hub)
        return;
    SerialThread *reader = hub->scaleReader();
    YaloHttpThread *client = hub->serviceClient();
    if (type == SyncCropImagePos) {
        // The crop goes to the service with its area's answer, as at start-up.
        if (client && after != before)
            client->requestCropArea();
        return;
    }
    if (type != SyncAiSet && type != SyncWeightSet)
        return;
    auto changed = [&before, &after](const char *key) {
        return SqLite::getValue(after, QLatin1String(key)) != SqLite::getValue(before, QLatin1String(key));
    };
    if (type == SyncWeightSet) {
        // What the reader was given at start-up from this row.
        if (reader) {
            reader->setDecimalType(ScaleDivision::readerDecimals(SqLite::getValue(after, QStringLiteral("show_unit")),
                                                                 SqLite::getValue(after, QStringLiteral("decimal_type"))));
            reader->setPresetTare(PresetTare::storedKilograms(SqLite::getValue(after, QStringLiteral("preset_tare")),
                                                              SqLite::getValue(after, QStringLiteral("max_weight"))));
        }
        // And the service its scale's unit.
        if (client && (changed("scale_type") || changed("scale_unit"))) {
            const ServiceReadiness::FollowUp followUp =
                ServiceReadiness::followUp(QString(), SqLite::getValue(after, QStringLiteral("scale_type")),
                                           SqLite::getValue(after, QStringLiteral("scale_unit")));
            client->requestScaleOpen(followUp.scaleOpenUnit);
        }
        return;
    }
    const QString weight = SqLite::getValue(after, QStringLiteral("rec_weight"));
    if (reader)
        reader->setRecWeight(SerialThread::recWeightGrams(weight));   // as at start-up
    const QString lanSync = SqLite::getValue(after, QStringLiteral("lan_sycn"));
    if (!client || lanSync.isEmpty() || !changed("lan_sycn"))
        return;
    // The service passes learned data on as the row now says; one that
    // refuses it leaves the row saying what it does, as at start-up.
    client->whenAnswered(client->requestSyncOnLearn(lanSync.toInt()), this, [](const ServiceAnswer &answer) {
        if (answer.state != ServiceAnswer::Refused)
            return;
        qWarning() << "sync: LAN sync of learned data refused by the service:" << YaloHttpThread::failureText(answer);
        if (SqLite *store = hubStore())
            store->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("lan_sycn"), QStringLiteral("0"));
    });
}

void SyncListener::refuse(const QByteArray &datagram, const QString &address, const char *why)
{
    SyncHeader header;
    const int type = SyncData::readHeader(datagram, &header) ? header.type : 0;
    qWarning() << "sync datagram refused from" << address << "type" << type << ":" << why;
    emit itemHandled(type, false);
}

bool SyncListener::readChunk(const QByteArray &datagram)
{
    if (datagram.size() < SyncData::chunkHeaderBytes)
        return false;
    const QByteArray head = datagram.left(SyncData::chunkHeaderBytes);
    const int index = qFromBigEndian<qint32>(head.constData());
    const int count = qFromBigEndian<qint32>(head.constData() + 4);
    const int expectedCount = SyncData::chunkCount(fileSize);
    if (count != expectedCount || index < 0 || index >= count)
        return false;
    const qint64 expectedBytes = qMin<qint64>(SyncData::chunkBytes, fileSize - qint64(index) * SyncData::chunkBytes);
    const QByteArray bytes = datagram.mid(SyncData::chunkHeaderBytes);
    if (bytes.size() != expectedBytes)
        return false;
    silenceTimer->start();
    if (!chunks.contains(index)) {
        chunks.insert(index, bytes);
        ++receivedCount;
    }
    if (receivedCount == count)
        finishFile();
    return true;
}

void SyncListener::finishFile()
{
    silenceTimer->stop();
    const int count = SyncData::chunkCount(fileSize);
    // The file is put together in a staging folder of our own under its
    // known name, applied from there and removed with the folder.
    QTemporaryDir staging(path(QStringLiteral(".sync-XXXXXX")));
    const QString staged = staging.isValid() ? staging.filePath(fileName) : QString();
    QSaveFile file(staged);
    // Unbuffered: a write cut by a full disk is seen before the commit renames.
    bool written = staging.isValid() && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (int i = 0; written && i < count; ++i)
        written = file.write(chunks.value(i)) == chunks.value(i).size();
    written = written && file.commit();
    const int type = fileType;
    const quint32 sync = fileSync;
    const QString address = SyncData::deviceAddress(senderAddress);
    resetTransfer();
    if (!written) {
        qDebug() << "open file fail." << staged;
        record(address, sync, type, false, SyncData::Reason::write);
        return;
    }
    applyFile(type, staged, address, sync);
}

void SyncListener::applyFile(int type, const QString &file, const QString &address, quint32 sync)
{
    qDebug() << "sync file received, type:" << type << QFileInfo(file).fileName();
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    bool applied = false;
    QString reason;
    switch (type) {
    case SyncAiData:
        if (QFileInfo(file).fileName().contains(QLatin1Char('1'))) {
            qDebug() << "relearn!";
        } else if (heldData) {
            // Learned data that came first still waits for the service: it
            // stays, and this sender is told why its data was not taken.
            qWarning() << "sync: learned data refused, earlier learned data waits for the service";
            reason = SyncData::Reason::dataWaiting;
            break;
        } else {
            qDebug() << "not relearn!";
            // Checked whole now (the database as the service's own import
            // checks it); put in place only once the service has ended, so
            // that nothing it learns until then is lost.
            QTemporaryDir probe(path(QStringLiteral(".sync-XXXXXX")));
            auto held = std::make_unique<QTemporaryDir>(path(QStringLiteral(".sync-XXXXXX")));
            const QString keep = held->isValid() ? held->filePath(QStringLiteral("ai0.zip")) : QString();
            if (!probe.isValid() || keep.isEmpty()) {
                qWarning() << "sync: learned data not taken, no staging folder can be made in" << rootDir;
                reason = SyncData::Reason::write;
            } else if (!extractArchive(file, probe.path(), SyncAiData, &reason)
                       || !isWholeGallery(QDir(probe.path()).filePath(kServiceFolder + QLatin1String("yalo.db")))) {
                // A broken database is the sender's to mend; a write that failed here is ours.
                if (reason.isEmpty())
                    reason = SyncData::Reason::archive;
            } else if (!QFile::rename(file, keep)) {
                qWarning() << "sync: learned data not taken, it cannot be kept in" << held->path();
                reason = SyncData::Reason::write;
            } else {
                heldData = std::move(held);
                heldArchive = keep;
                heldFrom = address;
                heldSync = sync;
                emit serviceExitRequested();
                return;
            }
            break;
        }
        // An archive without the database is not taken here.
        reason = SyncData::Reason::archive;
        break;
    case SyncGoods:
        applyProducts(file, address, sync);
        return;
    case SyncPriceGroups: {
        QList<PriceGroup> groups;
        bool unpriced = false;
        if (readPriceGroupsCsv(file, groups, &unpriced)) {
            // Taken into use together with the products that name them.
            pendingGroups.insert(syncKey(address, sync), groups);
            QFile::remove(file);
            return;
        }
        reason = unpriced ? SyncData::Reason::groupPrice : SyncData::Reason::badFile;
        break;
    }
    case SyncLogo:
        applied = extractArchive(file, rootDir, SyncLogo, &reason);
        if (applied)
            emit logoReceived();
        QFile::remove(file);
        record(address, sync, type, applied, reason);
        settleLogoPath(address, sync);
        return;
    default:
        reason = SyncData::Reason::refused;
        break;
    }
    QFile::remove(file);
    record(address, sync, type, applied, reason);
}

void SyncListener::applyProducts(const QString &file, const QString &address, quint32 sync)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    const QString key = syncKey(address, sync);
    const bool withGroups = pendingGroups.contains(key);
    QList<PriceGroup> groups = pendingGroups.take(key);
    QSet<int> groupIds;
    for (const PriceGroup &group : qAsConst(groups))
        groupIds.insert(group.id);
    // A template named by the sender but missing here is not printed in
    // its place by another of the same id: the group takes the default one,
    // and the sender is told.
    const QStringList missingLabels = withGroups ? useLocalLabelTemplates(groups) : QStringList();
    const QList<QPair<QString, QVariantList>> alongside =
        withGroups ? priceGroupReplaceStatements(groups) : QList<QPair<QString, QVariantList>>();
    // Products that name a price group which did not come would take this
    // device's own group of that id (another code, another price): the
    // catalogue then stays as it was. Products in no group need none.
    bool groupsMissing = false;
    auto everyGroupCame = [&groupIds, &groupsMissing](const QStringList &header, const QList<QStringList> &records) {
        const int at = header.indexOf(QStringLiteral("groupId"));
        if (at < 0)
            return true;
        for (const QStringList &record : records) {
            const QString named = record.value(at).trimmed();
            if (named.isEmpty())
                continue;
            bool ok = false;
            const int id = named.toInt(&ok);
            if (!ok || !groupIds.contains(id)) {
                groupsMissing = true;
                return false;
            }
        }
        return true;
    };
    QStringList codes;
    QStringList names;
    bool fileFine = false;
    // The products and their groups: one transaction, both or neither.
    const bool applied = store
                         && store->importCsv(QStringLiteral("pr"), file, codes, names, everyGroupCame, alongside,
                                             &fileFine);
    QString reason;
    if (!store)
        reason = SyncData::Reason::store;
    else if (groupsMissing)
        reason = SyncData::Reason::withoutGroups;
    else if (!fileFine)
        reason = SyncData::Reason::badFile;
    else if (!applied)
        reason = SyncData::Reason::store;
    QFile::remove(file);
    record(address, sync, SyncGoods, applied, reason);
    settleFilterKey(address, sync, applied);
    if (withGroups) {
        if (applied && !missingLabels.isEmpty()) {
            qWarning() << "sync: price groups stored with the default label, templates missing here:" << missingLabels;
            record(address, sync, SyncPriceGroups, false, SyncData::Reason::missingLabel);
        } else if (applied) {
            record(address, sync, SyncPriceGroups, true);
        } else {
            record(address, sync, SyncPriceGroups, false,
                   reason == SyncData::Reason::store ? SyncData::Reason::store : SyncData::Reason::withoutProducts);
        }
    }
    if (applied)
        emit syncData(codes, names);
}

void SyncListener::serviceStopped()
{
    if (!heldData)
        return;
    QString reason;
    const bool applied = extractArchive(heldArchive, rootDir, SyncAiData, &reason);
    const QString from = heldFrom;
    const quint32 sync = heldSync;
    heldData.reset();
    heldArchive.clear();
    heldFrom.clear();
    heldSync = 0;
    record(from, sync, SyncAiData, applied, reason);
    // Their ends of sync came while the data waited: they are answered now,
    // with what became of the data.
    const QList<EndRequest> waiting = endsWaiting;
    endsWaiting.clear();
    for (const EndRequest &end : waiting)
        answerEnd(end);
}

QString SyncListener::syncKey(const QString &address, quint32 sync)
{
    return address + QLatin1Char('#') + QString::number(sync);
}

void SyncListener::answerEnd(const EndRequest &end)
{
    const QString key = syncKey(end.address, end.sync);
    QList<SyncData::ItemOutcome> taken = outcomes.take(key);
    syncOrder.removeAll(key);
    if (end.sync != 0 && end.awaitsData) {
        // The sender's service passes the learned data on without a sync of
        // its own: it belongs to the sync that asked the service for it.
        const QString unnamed = syncKey(end.address, 0);
        auto it = outcomes.find(unnamed);
        if (it != outcomes.end()) {
            for (int i = 0; i < it->size();) {
                if (it->at(i).type == SyncAiData)
                    taken << it->takeAt(i);
                else
                    ++i;
            }
            if (it->isEmpty()) {
                outcomes.erase(it);
                syncOrder.removeAll(unnamed);
            }
        }
    }
    answer(end.address, end.port, SyncEnd, SyncData::outcomeText(taken), end.sync);
}

void SyncListener::settleLogoPath(const QString &address, quint32 sync)
{
    const QString key = syncKey(address, sync);
    if (!pendingLogoPaths.contains(key))
        return;
    const QString logoPath = pendingLogoPaths.take(key);
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!QFileInfo::exists(path(logoPath))) {
        record(address, sync, SyncLogoPath, false, SyncData::Reason::withoutLogo);
        return;
    }
    record(address, sync, SyncLogoPath, store && setDbRowValue(store, QStringLiteral("logo_path"), logoPath),
           SyncData::Reason::store);
}

void SyncListener::settleGroups(const QString &address, quint32 sync)
{
    if (pendingGroups.remove(syncKey(address, sync)) > 0)
        record(address, sync, SyncPriceGroups, false, SyncData::Reason::withoutProducts);
}

void SyncListener::record(const QString &address, quint32 sync, int type, bool applied, const QString &reason)
{
    const QString key = syncKey(address, sync);
    if (!outcomes.contains(key)) {
        // Bounded: syncs whose end never came cannot grow the lists.
        syncOrder << key;
        while (syncOrder.size() > kMaxOpenSyncs) {
            const QString oldest = syncOrder.takeFirst();
            qWarning() << "sync: outcomes of a sync whose end never came dropped:" << oldest;
            outcomes.remove(oldest);
            pendingGroups.remove(oldest);
            pendingLogoPaths.remove(oldest);
            pendingFilterKeys.remove(oldest);
        }
    }
    QList<SyncData::ItemOutcome> &list = outcomes[key];
    if (sync == 0 && type == SyncAiData) {
        // Learned data a service passes on after each learn names no sync
        // and no end follows it: only the latest is kept, for the sync that
        // asked the service for it; older ones are not that sync's.
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).type == SyncAiData)
                list.removeAt(i);
        }
    }
    if (list.size() < kMaxOutcomes)
        list << SyncData::ItemOutcome{type, applied, applied ? QString() : reason};
    else
        qWarning() << "sync: outcome not kept, too many in one sync from" << address << "type" << type;
    emit itemHandled(type, applied);
}

void SyncListener::resetTransfer()
{
    silenceTimer->stop();
    receivingFile = false;
    receivedCount = 0;
    chunks.clear();
    senderAddress.clear();
    senderPort = 0;
    fileSync = 0;
}

void SyncListener::abandon()
{
    dropTransfer(SyncData::Reason::incomplete);
}

void SyncListener::dropTransfer(const QString &reason)
{
    qDebug() << "sync transfer abandoned:" << fileName;
    const int type = fileType;
    const quint32 sync = fileSync;
    const QString address = SyncData::deviceAddress(senderAddress);
    resetTransfer();
    record(address, sync, type, false, reason);
}

void SyncListener::readHeaderDatagram(const QByteArray &datagram, const QString &address, quint16 port)
{
    SyncHeader header;
    if (!SyncData::readHeader(datagram, &header)) {
        qDebug() << "pending datagrams without a sync header from" << address << "size" << datagram.size();
        return;
    }
    qDebug() << "pending datagrams" << header.type << header.length << header.flag << datagram.size();
    QByteArray payload = datagram.mid(SyncHeader::size);
    if (header.type != SyncSearch && !isAllowed(address)) {
        qWarning() << "sync refused from" << address << "(not in" << kPeersKey << ")";
        refuseNotAllowed(header, payload, address, port);
        return;
    }
    if (header.flag != 0)
        announce(header, payload, address, port);
    else
        receiveSyncData(address, port, header.type, payload, header.sync);
}

void SyncListener::refuseNotAllowed(const SyncHeader &header, const QByteArray &payload, const QString &address,
                                    quint16 port)
{
    if (header.type != SyncEnd || header.flag != 0) {
        // Its chunks, without a transfer under way, fail the header test.
        record(address, header.sync, header.type, false, SyncData::Reason::notAllowed);
        return;
    }
    // The sender learns why nothing was taken; nothing of the sync runs here.
    EndRequest end;
    end.address = address;
    end.port = port;
    end.sync = header.sync;
    end.awaitsData = header.sync != 0 && payload.startsWith(SyncData::endAwaitsLearnedData);
    answerEnd(end);
    emit itemHandled(header.type, false);
}

void SyncListener::announce(const SyncHeader &header, const QByteArray &payload, const QString &address,
                            quint16 port)
{
    const QString text = textOf(payload);
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    bool ok = false;
    const qint64 size = text.section(QLatin1Char(':'), 1).toLongLong(&ok);
    if (receivingFile && SyncData::deviceAddress(senderAddress) == address
        && (port == senderPort || (header.sync != 0 && header.sync == fileSync))) {
        // The sender sends one file after the other from its socket: its
        // transfer still open here lost chunks on the way, and it has moved
        // on to the next file. (Its recognition service sends from a socket
        // of its own and names no sync: its transfer is another's.)
        dropTransfer(SyncData::Reason::incomplete);
    }
    if (receivingFile || !isKnownFile(header.type, name) || !ok || size < 0 || size > maxFileSize) {
        qWarning() << "sync file refused:" << text.left(80) << "type" << header.type
                   << (receivingFile ? "(a transfer is under way)" : "");
        record(address, header.sync, header.type, false,
               receivingFile ? SyncData::Reason::busy : SyncData::Reason::refused);
        return;
    }
    fileType = header.type;
    fileName = name;
    fileSize = size;
    receivedCount = 0;
    chunks.clear();
    receivingFile = true;
    senderAddress = QHostAddress(address);
    senderPort = port;
    fileSync = header.sync;
    // Unlike the chunks' own silence, an announcement without chunks must
    // not hold the listener either.
    silenceTimer->start();
    qDebug() << "file_name: " << fileName << ", file_size: " << fileSize;
}

// Answers leave from the listening socket, so that they come from the address
// the request went to.
bool SyncListener::answer(const QString &address, quint16 port, int type, const QString &text, quint32 sync)
{
    // Every answer carries a seal: without the shop's key this device does
    // not answer at all, so that only the shop's devices are listed.
    const QString shopKey = SyncData::shopKey();
    if (shopKey.isEmpty()) {
        qDebug() << "sync: not answered, no sync key:" << address << "type" << type;
        return false;
    }
    const QByteArray payload = text.toUtf8();
    const QByteArray datagram = SyncData::seal(makeSyncHeader(type, payload.size(), false, sync) + payload,
                                               SyncData::macKey(shopKey), SyncData::Direction::Answer, address);
    if (listenSocket->writeDatagram(datagram, QHostAddress(address), port) != datagram.size()) {
        qDebug() << "Failed to send datagram!";
        return false;
    }
    return true;
}

bool SyncListener::isAllowed(const QString &address) const
{
    // The seal already proved the shop's key; a list, when set, narrows the
    // devices further.
    const QString peers = SqLite::getValue(localRow(QStringLiteral("system_set")), kPeersKey);
    bool listed = false;
    for (const QString &peer : peers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (peer.trimmed().isEmpty())
            continue;
        if (peer.trimmed() == address)
            return true;
        listed = true;
    }
    return !listed;
}

QString SyncListener::localRow(const QString &row) const
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return QString();
    const SqlRows rows = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"),
                                               {row});
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().toString();
}

QString SyncListener::mergedSettings(int type, const QString &received, const QString &local)
{
    const QStringList own = ownKeys(type);
    if (own.isEmpty())
        return received;
    // Parsed into pairs and written back whole, so that no shape of the
    // received text (an unclosed last pair, a key twice) can hide, drop or
    // change a key of this device: none of the peer's is taken, ours go back.
    const QLatin1String other("_other");
    SqLite::SettingsPairs merged;
    QSet<QString> taken;
    for (const auto &pair : SqLite::settingsPairs(received)) {
        const QString base = pair.first.endsWith(other) ? pair.first.chopped(other.size()) : pair.first;
        if (own.contains(pair.first) || own.contains(base) || taken.contains(pair.first))
            continue;
        taken.insert(pair.first);
        merged << pair;
    }
    const SqLite::SettingsPairs mine = SqLite::settingsPairs(local);
    for (const QString &key : own) {
        for (const auto &pair : mine) {
            if (pair.first == key) {
                merged << pair;
                break;
            }
        }
    }
    if (merged.isEmpty())
        return received.isEmpty() ? QString() : QStringLiteral("{}");
    return SqLite::settingsText(merged);
}

void SyncListener::receiveSyncData(const QString &address, quint16 port, int type, QByteArray &data, quint32 sync)
{
    qDebug() << "from ip: " << address << "type:" << type << "data:" << data.left(200);
    const QString text = textOf(data);
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;

    const QString row = rowOf(type);
    if (!row.isEmpty()) {
        if (!store) {
            record(address, sync, type, false, SyncData::Reason::store);
            return;
        }
        if (type == SyncLogoPath && !text.isEmpty() && !QFileInfo::exists(path(text))) {
            // The path names the picture that comes after it: stored once
            // the picture is here, so the row never names a missing file.
            pendingLogoPaths.insert(syncKey(address, sync), text);
            return;
        }
        if (type == SyncFilterKey) {
            holdFilterKey(address, sync, text);
            return;
        }
        storeRow(address, sync, type, text);
        return;
    }

    switch (type) {
    case SyncSearch: {
        const QString scaleNo = SqLite::getValue(localRow(QStringLiteral("system_set")), QStringLiteral("cur_scale_no"));
        // A device that would take nothing from the asker says so, so that the
        // asker does not list it only to wait for answers that never come.
        const QString refusal = isAllowed(address) ? QString() : SyncData::Reason::notAllowed;
        emit itemHandled(type, answer(address, port, SyncSearch, SyncData::searchAnswer(scaleNo, modelChecksum, refusal)));
        break;
    }
    case SyncAiData:
    case SyncGoods:
    case SyncLogo:
        // Never a path from the wire: files come only as a transfer.
        qWarning() << "sync file item without a transfer refused, type" << type;
        record(address, sync, type, false, SyncData::Reason::refused);
        break;
    case SyncEnd: {
        // The sender's chunks of this sync all went out before its end: a
        // transfer of it still open now lost some on the way.
        if (receivingFile && SyncData::deviceAddress(senderAddress) == address && fileSync == sync)
            dropTransfer(SyncData::Reason::incomplete);
        settleGroups(address, sync);
        settleLogoPath(address, sync);
        settleFilterKey(address, sync, false);
        EndRequest end;
        end.address = address;
        end.port = port;
        end.sync = sync;
        end.awaitsData = sync != 0 && data.startsWith(SyncData::endAwaitsLearnedData);
        // Learned data of this sync still waits for the service to end: the
        // answer must say whether it was put in place, so it waits too.
        if (heldData && heldFrom == address
            && (heldSync == sync || (heldSync == 0 && end.awaitsData)))
            endsWaiting << end;
        else
            answerEnd(end);
        emit itemHandled(type, true);
        emit syncEnded();
        break;
    }
    default:
        record(address, sync, type, false, SyncData::Reason::refused);
        break;
    }
}

void SyncListener::storeRow(const QString &address, quint32 sync, int type, const QString &text)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    const QString row = rowOf(type);
    if (!store || row.isEmpty()) {
        record(address, sync, type, false, SyncData::Reason::store);
        return;
    }
    const QString before = localRow(row);
    const QString merged = mergedSettings(type, text, before);
    // A row that is gone is made again: an update alone would store
    // nothing and still count as applied.
    const bool stored = setDbRowValue(store, row, merged);
    // What is stored is what runs from now on.
    if (stored)
        runSettings(type, before, merged);
    record(address, sync, type, stored, SyncData::Reason::store);
}

void SyncListener::holdFilterKey(const QString &address, quint32 sync, const QString &text)
{
    // Products of this sync that came before their key decide at once.
    const QList<SyncData::ItemOutcome> sofar = outcomes.value(syncKey(address, sync));
    for (const SyncData::ItemOutcome &outcome : sofar) {
        if (outcome.type != SyncGoods)
            continue;
        if (outcome.applied)
            storeRow(address, sync, SyncFilterKey, text);
        else
            record(address, sync, SyncFilterKey, false, SyncData::Reason::withoutProducts);
        return;
    }
    pendingFilterKeys.insert(syncKey(address, sync), text);
}

void SyncListener::settleFilterKey(const QString &address, quint32 sync, bool productsApplied)
{
    const QString key = syncKey(address, sync);
    if (!pendingFilterKeys.contains(key))
        return;
    const QString text = pendingFilterKeys.take(key);
    if (productsApplied)
        storeRow(address, sync, SyncFilterKey, text);
    else
        record(address, sync, SyncFilterKey, false, SyncData::Reason::withoutProducts);
}

bool SyncListener::extractArchive(const QString &zipPath, const QString &root, int type, QString *reason)
{
    StagedExtraction extraction;
    extraction.allowed = [type](const QString &name) { return isArchiveEntryOf(type, name); };
    extraction.maxBytes = maxExtractedSize;
    extraction.stagingPattern = QStringLiteral(".sync-unpack-XXXXXX");
    extraction.asidePattern = QStringLiteral(".sync-old-XXXXXX");
    // A journal the ended service left beside its old database would be
    // played into the new one when it opens it: it goes with the database it
    // belongs to. When the old database stays, so does its journal, which
    // rolls back what the service left half written.
    extraction.companions = [](const QString &relative) {
        return relative == kServiceFolder + QLatin1String("yalo.db") ? StagedExtraction::journalsOf(relative)
                                                                      : QStringList();
    };
    StagedExtraction::Failure failure = StagedExtraction::Failure::None;
    const bool extracted = extraction.extract(zipPath, root, &failure);
    if (!extracted)
        qWarning() << "sync archive not put in place:" << QFileInfo(zipPath).fileName() << int(failure);
    if (reason)
        *reason = extracted ? QString() : extractionReason(failure);
    return extracted;
}
