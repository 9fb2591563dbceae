#pragma once

#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "syncdata.h"

class QTimer;
class QUdpSocket;
class QWidget;
struct ServiceAnswer;

// One press of "同步": what went to each device, the answers still awaited
// and each device's outcome. It outlives the device list that started it, so
// that a person who closed the list still learns every outcome; it deletes
// itself once every device has one.
//
// A device's time-out starts once everything is sent (the queued sends have
// all gone out), and covers first the recognition service passing the
// learned data on, then the device's end-of-sync answer, which lists what the
// device applied. Every datagram of the run carries the run's sync id, and a
// device answers its end with what that sync's items came to, so that two
// runs to one device never take each other's outcomes.
//
// Learned data the service passes on only after its time-out is still told
// once the service has answered: the run asks the device once more what
// became of it.
class SyncRun : public QObject
{
    Q_OBJECT
public:
    enum Part { Configuration = 1, Products = 2, LearnedData = 4 };

    // parts: the Part values chosen.
    explicit SyncRun(int parts, QObject *parent = nullptr);
    ~SyncRun() override;

    quint32 syncId() const { return id; }
    void addDevice(const QString &ip);
    // One item of type went out to ip.
    void noteSent(const QString &ip, int type);
    // One item of type could not go out to ip: this device failed to make
    // it (reason: what failed here); told as this device's failure.
    void noteUnsent(const QString &ip, int type, const QString &reason);
    // Everything is sent (the last queued datagram is out): the time-outs
    // start, the service is asked for the learned data, the devices are told
    // to end their sync.
    void start();
    // The window that shows the outcomes; once it is gone, each outcome is a
    // notice in the window where the person is.
    void setViewer(QWidget *widget) { viewer = widget; }

    // What a person is told of a device's outcome.
    static QString noticeText(const QString &ip, bool done, const QString &detail);
    // What a device's answer says of one item not applied.
    static QString reasonText(const QString &reason);
    // An item this device could not make: the file could not be exported.
    static QString exportFailedText();
    // A datagram this device could not send (error: the socket's).
    static QString sendFailedText(QAbstractSocket::SocketError error);

signals:
    // done: every chosen part was applied; detail: what was applied and
    // what not, and why (empty when done).
    void deviceFinished(const QString &ip, bool done, const QString &detail);

private:
    struct Device
    {
        QList<int> sent;
        QList<QPair<int, QString>> unsent;   // type, and what failed on this device
        QTimer *timer = nullptr;
        int dataPending = 0;
        bool dataDone = false;
        QString dataFailure;
        bool endSent = false;
        bool finished = false;
        bool dataLate = false;      // the service's answer came after the time-out
        bool askingLate = false;    // the device is asked what became of that data
    };

    void readAnswers();
    void requestLearnedData(const QString &ip);
    void learnedDataAnswered(const QString &ip, const ServiceAnswer &answer);
    void afterLearnedData(const QString &ip);
    void sendEnd(const QString &ip);
    void timedOut(const QString &ip);
    void endAnswered(const QString &ip, const QList<SyncData::ItemOutcome> &outcomes);
    void finish(const QString &ip, bool done, const QString &detail);
    void lateDataAnswered(const QString &ip, const QList<SyncData::ItemOutcome> &outcomes);
    void tell(const QString &text);
    void deleteWhenDone();

    int chosen;
    quint32 id;
    QUdpSocket *socket;
    QHash<QString, Device> devices;
    QStringList order;
    QPointer<QWidget> viewer;
};
