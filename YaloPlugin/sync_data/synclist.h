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
class SyncRun;
class Waiting;

// The device list of device sync: finds the other devices on the network,
// lists each with a switch, and sends the chosen items (configuration,
// catalogue, recognition data) to the switched-on ones. It also takes the
// shop's sync key, without which nothing is sent. A child of the settings
// window; deletes itself when closed. What a press of "同步" awaits lives on
// in a SyncRun, which tells the outcomes after the list is closed.
class SyncList : public QWidget
{
    Q_OBJECT
public:
    // searchAddresses: where the search goes (the broadcast address).
    explicit SyncList(QWidget *parent = nullptr,
                      const QList<QHostAddress> &searchAddresses = {QHostAddress(QHostAddress::Broadcast)});
    ~SyncList() override;

    bool isSyncFinished();
    void finishDevice(const QString &ip, quint32 run);
    // Marks the rows of a device still awaiting run's answer as failed, and
    // tells the reason.
    void failDevice(const QString &ip, const QString &reason, quint32 run);

    // How long a device may take to answer its end of sync (and the service
    // to pass the learned data on) before its row shows the failure: 60 s,
    // or YALO_SYNC_TIMEOUT_MS when set.
    static int deviceTimeoutMs();
    // How long a search keeps the list waiting for the devices' answers:
    // 2 s, or YALO_SYNC_SEARCH_MS when set.
    static int searchPauseMs();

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
    // A device answered but cannot be listed: the list says why, so that
    // the shop can mend it. refusedText() is the text shown.
    void noteRefused(const QString &address, const QByteArray &answer, const QString &reason);
    void forgetRefused(const QString &address);
    void showRefused();
    static QString clockText(qint64 aheadMs);
    void endSearchPause();
    bool anyAnimating() const;
    void sendConfiguration(const QStringList &devices, SyncRun *run);
    void sendProducts(const QStringList &devices, SyncRun *run);
    void makeKey();
    void saveKey();
    void showKeyState();

    Ui::SyncList *ui;
    QUdpSocket *udpSocket;
    QPointer<Waiting> waiting;
    QTimer *findTimer;
    QSet<QString> knownIps;
    QList<QPair<QString, QString>> refused;   // address, what is shown for it; since the last search
    bool closeAllowed = false;
    QList<QHostAddress> searchTargets;
};
