#include "synclistener.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <QtGui/private/qzipreader_p.h>

#include "backuparchive.h"
#include "hubinterface.h"
#include "sqlite.h"
#include "utils.h"
#include "yalohttpthread.h"
#include "zipentrynames.h"

namespace {

const int kReceiveBuffer = 1048576;
const QString kPeersKey = QStringLiteral("sync_peers");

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
    case SyncSystemSet: return {QStringLiteral("cur_scale_no"), kPeersKey};
    case SyncWeightSet: return {QStringLiteral("isVirtualPort")};
    case SyncAiSet: return {QStringLiteral("extracted_code"), QStringLiteral("ai_data_last_upload_date")};
    default: return {};
    }
}

// The only files a transfer may carry, by item type.
bool isKnownFile(int type, const QString &name)
{
    switch (type) {
    case SyncGoods: return name == QLatin1String("pr.csv");
    case SyncLogo: return name == QLatin1String("logo.zip");
    case SyncAiData: return name == QLatin1String("ai0.zip") || name == QLatin1String("ai1.zip");
    default: return false;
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
        // Chunks count only from the device that announced the file; what
        // is not a valid chunk of it is read as a datagram of its own.
        if (receivingFile && QHostAddress(address) == senderAddress && port == senderPort
            && readChunk(datagram.data(), address, port))
            continue;
        readHeaderDatagram(datagram.data(), address, port);
    }
}

bool SyncListener::readChunk(const QByteArray &datagram, const QString &address, quint16 port)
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
        finishFile(address, port);
    return true;
}

void SyncListener::finishFile(const QString &address, quint16 port)
{
    silenceTimer->stop();
    const int count = SyncData::chunkCount(fileSize);
    QSaveFile file(path(fileName));
    bool written = file.open(QIODevice::WriteOnly);
    for (int i = 0; written && i < count; ++i)
        written = file.write(chunks.value(i)) == chunks.value(i).size();
    written = written && file.commit();
    const int type = fileType;
    QByteArray name = fileName.toUtf8();
    resetTransfer();
    if (!written) {
        qDebug() << "open file fail." << path(QString::fromUtf8(name));
        emit itemHandled(type, false);
        return;
    }
    receiveSyncData(address, port, type, name);
}

void SyncListener::resetTransfer()
{
    silenceTimer->stop();
    receivingFile = false;
    receivedCount = 0;
    chunks.clear();
    senderAddress.clear();
    senderPort = 0;
}

void SyncListener::abandon()
{
    qDebug() << "sync transfer abandoned:" << fileName;
    const int type = fileType;
    resetTransfer();
    emit itemHandled(type, false);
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
        emit itemHandled(header.type, false);
        return;
    }
    if (header.flag != 0)
        announce(header, payload, address, port);
    else
        receiveSyncData(address, port, header.type, payload);
}

void SyncListener::announce(const SyncHeader &header, const QByteArray &payload, const QString &address,
                            quint16 port)
{
    const QString text = textOf(payload);
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    bool ok = false;
    const qint64 size = text.section(QLatin1Char(':'), 1).toLongLong(&ok);
    if (receivingFile || !isKnownFile(header.type, name) || !ok || size < 0 || size > maxFileSize) {
        qWarning() << "sync file refused:" << text.left(80) << "type" << header.type
                   << (receivingFile ? "(a transfer is under way)" : "");
        emit itemHandled(header.type, false);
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
    // Unlike the chunks' own silence, an announcement without chunks must
    // not hold the listener either.
    silenceTimer->start();
    qDebug() << "file_name: " << fileName << ", file_size: " << fileSize;
}

// Answers leave from the listening socket, so that they come from the address
// the request went to.
void SyncListener::answer(const QString &address, quint16 port, int type, const QString &text)
{
    const QByteArray payload = text.toUtf8();
    const QByteArray datagram = makeSyncHeader(type, payload.size(), false) + payload;
    if (listenSocket->writeDatagram(datagram, QHostAddress(address), port) != datagram.size())
        qDebug() << "Failed to send datagram!";
}

bool SyncListener::isAllowed(const QString &address) const
{
    const QString peers = SqLite::getValue(localRow(QStringLiteral("system_set")), kPeersKey);
    for (const QString &peer : peers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (peer.trimmed() == address)
            return true;
    }
    return false;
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
    QString text = received;
    if (text.isEmpty())
        return text;
    for (const QString &key : ownKeys(type)) {
        SqLite::removeValue(text, key + QLatin1String("_other"));
        const QString value = SqLite::getValue(local, key);
        if (value.isEmpty())
            SqLite::removeValue(text, key);
        else
            SqLite::setValue(text, key, value);
    }
    return text;
}

void SyncListener::receiveSyncData(const QString &address, quint16 port, int type, QByteArray &data)
{
    qDebug() << "from ip: " << address << "type:" << type << "data:" << data.left(200);
    const QString text = textOf(data);
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;

    const QString row = rowOf(type);
    if (!row.isEmpty()) {
        if (!store) {
            emit itemHandled(type, false);
            return;
        }
        const QString merged = mergedSettings(type, text, localRow(row));
        store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"), {merged, row});
        emit itemHandled(type, true);
        return;
    }

    switch (type) {
    case SyncSearch: {
        const QString scaleNo = SqLite::getValue(localRow(QStringLiteral("system_set")), QStringLiteral("cur_scale_no"));
        answer(address, port, SyncSearch, scaleNo + QLatin1Char(':') + modelChecksum);
        emit itemHandled(type, true);
        break;
    }
    case SyncAiData: {
        const QString archive = path(text);
        bool applied = false;
        if (text.contains(QLatin1Char('1'))) {
            qDebug() << "relearn!";
        } else {
            qDebug() << "not relearn!";
            emit serviceExitRequested();
            applied = extractArchive(archive, rootDir, QStringLiteral("YALO_Service_gRPC/"));
        }
        QFile::remove(archive);
        emit itemHandled(type, applied);
        break;
    }
    case SyncGoods: {
        QStringList codes;
        QStringList names;
        const bool imported = store && store->importCsv(QStringLiteral("pr"), path(text), codes, names);
        QFile::remove(path(text));
        if (imported)
            emit syncData(codes, names);
        emit itemHandled(type, imported);
        break;
    }
    case SyncLogo: {
        QDir(rootDir).mkpath(QStringLiteral("plugins/logo"));
        const bool extracted = extractArchive(path(text), rootDir, QStringLiteral("plugins/logo/"));
        if (extracted)
            emit logoReceived();
        emit itemHandled(type, extracted);
        break;
    }
    case SyncEnd:
        answer(address, port, SyncEnd, QString());
        emit itemHandled(type, true);
        emit syncEnded();
        break;
    default:
        emit itemHandled(type, false);
        break;
    }
}

bool SyncListener::extractArchive(const QString &zipPath, const QString &root, const QString &folder)
{
    QZipReader reader(zipPath);
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    QStringList names;
    if (!reader.isReadable() || reader.status() != QZipReader::NoError
        || !rawZipEntryNames(zipPath, &names) || names.size() != entries.size()) {
        qWarning() << "sync archive unreadable:" << zipPath;
        return false;
    }
    qint64 total = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const QZipReader::FileInfo &entry = entries.at(i);
        const QString name = names.at(i);
        const QString cleaned = QDir::cleanPath(entry.filePath) + (entry.isDir ? QStringLiteral("/") : QString());
        total += entry.size;
        if (entry.isSymLink || !BackupArchive::isSafeEntryName(name) || !BackupArchive::isSafeEntryName(entry.filePath)
            || !(cleaned.startsWith(folder) || cleaned == folder) || total > maxExtractedSize) {
            qWarning() << "sync archive refused:" << zipPath << "entry" << name;
            return false;
        }
    }
    for (const QZipReader::FileInfo &entry : entries) {
        const QString target = QDir(root).filePath(QDir::cleanPath(entry.filePath));
        if (entry.isDir) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).path());
        QSaveFile out(target);
        const QByteArray data = reader.fileData(entry.filePath);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
            qWarning() << "sync archive: cannot write" << target;
            return false;
        }
    }
    return true;
}
