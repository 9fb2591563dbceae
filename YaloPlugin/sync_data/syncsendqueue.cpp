#include "syncsendqueue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

#include "syncdata.h"

namespace {

bool sendDatagram(QUdpSocket &socket, const QByteArray &datagram, const QString &address, quint16 port)
{
    return socket.writeDatagram(datagram, QHostAddress(address), port) == datagram.size();
}

} // namespace

SyncSendQueue *SyncSendQueue::instance()
{
    static QPointer<SyncSendQueue> queue;
    if (!queue)
        queue = new SyncSendQueue(QCoreApplication::instance());
    return queue;
}

SyncSendQueue::SyncSendQueue(QObject *parent)
    : QObject(parent)
    , socket(new QUdpSocket(this))
    , timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &SyncSendQueue::next);
}

SyncSendQueue::~SyncSendQueue()
{
    if (!steps.isEmpty())
        qWarning() << "device sync: program ends with" << steps.size() << "datagrams unsent";
}

int SyncSendQueue::pending() const
{
    int count = 0;
    for (const Step &step : steps) {
        if (!step.done)
            ++count;
    }
    return count;
}

void SyncSendQueue::queueText(const QString &address, quint16 port, int type, const QString &text, quint32 sync)
{
    const QByteArray key = SyncData::sendingKey();
    if (key.isEmpty())
        return;
    const QByteArray payload = SyncData::outgoingText(type, text).toUtf8();
    Step step;
    step.address = address;
    step.port = port;
    step.datagram = makeSyncHeader(type, payload.size(), false, sync) + payload;
    step.type = type;
    step.sync = sync;
    step.key = key;
    steps.enqueue(step);
    if (!timer->isActive())
        timer->start(0);
}

bool SyncSendQueue::queueGoods(const QString &address, quint16 port, int type, const QString &filePath, quint32 sync)
{
    return queueGoods(QStringList{address}, port, type, filePath, sync);
}

bool SyncSendQueue::queueGoods(const QStringList &addresses, quint16 port, int type, const QString &filePath,
                               quint32 sync)
{
    QFile file(filePath);
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << "open csv file fail.";
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    bool queued = true;
    for (const QString &address : addresses)
        queued = queueFile(address, port, type, filePath, bytes, sync, SyncData::goodsPauseMs, false) && queued;
    return queued;
}

bool SyncSendQueue::queueLogo(const QString &address, quint16 port, int type, const QString &logoPath, quint32 sync)
{
    // Packed in memory and queued as it is: no zip on the disk, none cut by
    // a full one.
    return queueLogoZip(address, port, type, SyncData::logoZip(logoPath), sync);
}

bool SyncSendQueue::queueLogoZip(const QString &address, quint16 port, int type, const QByteArray &zip, quint32 sync)
{
    // An unreadable picture is not sent as an empty zip.
    return !zip.isEmpty() && queueFile(address, port, type, QStringLiteral("logo.zip"), zip, sync, 0, true);
}

bool SyncSendQueue::queueFile(const QString &address, quint16 port, int type, const QString &name,
                              const QByteArray &bytes, quint32 sync, int firstPauseMs, bool retry)
{
    const QByteArray key = SyncData::sendingKey();
    if (key.isEmpty())
        return false;
    const QByteArray announcement = (name + QLatin1Char(':') + QString::number(bytes.size())).toUtf8();
    Step head;
    head.address = address;
    head.port = port;
    head.datagram = makeSyncHeader(type, announcement.size(), true, sync) + announcement;
    head.type = type;
    head.sync = sync;
    head.key = key;
    head.pauseMs = firstPauseMs;
    steps.enqueue(head);
    const int count = SyncData::chunkCount(bytes.size());
    for (int i = 0; i < count; ++i) {
        Step chunk;
        chunk.address = address;
        chunk.port = port;
        chunk.datagram = SyncData::chunk(i, count, bytes.mid(i * SyncData::chunkBytes, SyncData::chunkBytes));
        chunk.type = type;
        chunk.sync = sync;
        chunk.key = key;
        chunk.pauseMs = SyncData::chunkPauseMs;
        chunk.retry = retry;
        steps.enqueue(chunk);
    }
    if (!timer->isActive())
        timer->start(0);
    return true;
}

void SyncSendQueue::whenSent(QObject *context, std::function<void()> done)
{
    Step mark;
    mark.context = context;
    mark.done = std::move(done);
    steps.enqueue(mark);
    if (!timer->isActive())
        timer->start(0);
}

void SyncSendQueue::next()
{
    while (!steps.isEmpty()) {
        const Step step = steps.dequeue();
        if (step.done) {
            if (step.context)
                step.done();
            continue;
        }
        // Sealed now: a stamp made when it was queued could be stale by the
        // time a long queue reaches it.
        const QByteArray datagram =
            SyncData::seal(step.datagram, step.key, SyncData::Direction::Request, step.address);
        bool out = sendDatagram(*socket, datagram, step.address, step.port);
        if (!out && step.retry) {
            qWarning() << "Failed to write data:" << socket->error() << socket->errorString();
            out = sendDatagram(*socket, datagram, step.address, step.port);
        }
        if (!out) {
            qWarning() << "Failed to send datagram!" << step.address << "type" << step.type << socket->errorString();
            // The device never gets this item: the sync tells it as this device's failure.
            emit notSent(step.address, step.sync, step.type, socket->error());
        }
        emit sent();
        // The screen gets its turn between any two datagrams.
        timer->start(step.pauseMs);
        return;
    }
}
