#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

class QTimer;
class QUdpSocket;

// The device-sync senders (syncdata.h) for the device list, without holding
// the screen: what is queued goes out one datagram at a time from the GUI
// thread, paced by a timer instead of sleeps (the same datagrams in the same order, the same
// pauses: 1000 ms before the products' first chunk, 10 ms after every chunk),
// so that the program keeps answering while a catalogue goes out. One queue
// for the whole program: the datagrams of two syncs never interleave, and each
// transfer's announcement and chunks leave one after the other from one
// socket. A file is read when it is queued and deleted at once; every
// datagram is sealed when it leaves.
class SyncSendQueue : public QObject
{
    Q_OBJECT
public:
    // The program's queue, a child of the application.
    static SyncSendQueue *instance();
    ~SyncSendQueue() override;

    void queueText(const QString &address, quint16 port, int type, const QString &text, quint32 sync);
    // False when the file could not be read or no key is set: nothing is queued.
    bool queueGoods(const QString &address, quint16 port, int type, const QString &filePath, quint32 sync);
    // The same for several devices: the file is read once (and removed).
    bool queueGoods(const QStringList &addresses, quint16 port, int type, const QString &filePath, quint32 sync);
    // False when the picture could not be read or no key is set: nothing is queued.
    bool queueLogo(const QString &address, quint16 port, int type, const QString &logoPath, quint32 sync);
    // The logo already packed (SyncData::logoZip); false when it is empty.
    bool queueLogoZip(const QString &address, quint16 port, int type, const QByteArray &zip, quint32 sync);
    // Calls done once everything queued before it has gone out; never when
    // context is gone by then.
    void whenSent(QObject *context, std::function<void()> done);
    // Datagrams still to go out.
    int pending() const;

signals:
    // One datagram went out.
    void sent();
    // A datagram of item `type` of sync `sync` could not be sent to address
    // (error: the socket's): that item never left this device.
    void notSent(const QString &address, quint32 sync, int type, QAbstractSocket::SocketError error);

private:
    explicit SyncSendQueue(QObject *parent);
    struct Step
    {
        QString address;
        quint16 port = 0;
        QByteArray datagram;   // unsealed
        int type = 0;          // the item it belongs to
        quint32 sync = 0;
        QByteArray key;
        int pauseMs = 0;       // after it
        bool retry = false;    // sent once more when the send fails
        QPointer<QObject> context;
        std::function<void()> done;   // a mark, no datagram
    };
    bool queueFile(const QString &address, quint16 port, int type, const QString &name, const QByteArray &bytes,
                   quint32 sync, int firstPauseMs, bool retry);
    void next();

    QUdpSocket *socket;
    QTimer *timer;
    QQueue<Step> steps;
};
