#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace Ui {
class SyncList;
}

class QTimer;
class QUdpSocket;
class Waiting;
struct ServiceAnswer;

// The device list of device sync: finds the other devices on the network,
// lists each with a switch, and sends the chosen items (configuration,
// catalogue, recognition data) to the switched-on ones. It also takes the
// shop's sync key, without which nothing is sent. A child of the settings
// window; deletes itself when closed.
class SyncList : public QWidget
{
    Q_OBJECT
public:
    // searchAddresses: where the search goes (the broadcast address).
    explicit SyncList(QWidget *parent = nullptr,
                      const QList<QHostAddress> &searchAddresses = {QHostAddress(QHostAddress::Broadcast)});
    ~SyncList() override;

    bool isSyncFinished();
    void sendSyncEnd(const QString &ip);
    void finishDevice(const QString &ip);
    // Marks the rows of a device still awaiting it as failed, and tells the
    // reason when there is one.
    void failDevice(const QString &ip, const QString &reason = QString());

    // How long a device may take to answer its end of sync (and the service
    // to pass the learned data on) before its row shows the failure: 60 s,
    // or YALO_SYNC_TIMEOUT_MS when set.
    static int deviceTimeoutMs();

signals:
    void closeSignal();

private slots:
    void on_pushButton_close_clicked();
    void on_pushButton_find_clicked();
    void on_pushButton_sync_clicked();
    void on_pushButton_setting_detail_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readAnswers();
    void endSearchPause();
    bool anyAnimating() const;
    void sendConfiguration(const QStringList &devices);
    void sendProducts(const QStringList &devices);
    void awaitDevice(const QString &ip);
    void deviceTimedOut(const QString &ip);
    void requestLearnedData(const QStringList &devices);
    void learnedDataAnswered(const QString &ip, const ServiceAnswer &answer);
    void makeKey();
    void saveKey();
    void showKeyState();

    Ui::SyncList *ui;
    QUdpSocket *udpSocket;
    QPointer<Waiting> waiting;
    QTimer *findTimer;
    bool aiDataRequested = false;
    QSet<QString> knownIps;
    bool syncStarted = false;
    bool closeAllowed = false;
    QList<QHostAddress> searchTargets;
    QStringList endsSent;       // one entry per end of sync not yet answered
    QHash<QString, QTimer *> deviceTimers;   // by address; children of the dialog
    QHash<QString, int> dataPending;   // by address: requests for the learned data not yet answered
};
