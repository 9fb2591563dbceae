#pragma once

#include <QWidget>

namespace Ui {
class SyncDevice;
}

class QTimer;

// One device of the sync list: "address-scale number" and a switch that says
// whether the device receives the next sync; while the sync runs the switch
// shows a percentage, then "完成" or "失败" with what was not applied.
class SyncDevice : public QWidget
{
    Q_OBJECT
public:
    explicit SyncDevice(const QString &text, QWidget *parent = nullptr);
    ~SyncDevice() override;

    // run: the sync the row now follows; outcomes of another are not its own.
    void startProgress(quint32 run = 0);
    bool isIdle() const;
    // Started by a sync whose outcome has not come yet.
    bool isAwaiting() const { return awaiting; }
    // The device's address while the switch is on, else empty.
    QString selectedIp() const;
    // Marks the row done when it is a row of ip still awaiting run's device.
    bool finishIfIp(const QString &ip, quint32 run = 0);
    // Marks the row failed when it is a row of ip still awaiting run's
    // device; the row shows why.
    bool failIfIp(const QString &ip, const QString &reason, quint32 run = 0);
    QString outcomeText() const;

private:
    void step();
    void showOutcome(const QString &text);
    QString address() const;

    Ui::SyncDevice *ui;
    QTimer *timer;      // child; 30 ms while the row animates
    int progress = 0;   // 0 to 100
    bool awaiting = false;   // started by a sync, neither done nor failed yet
    quint32 awaitedRun = 0;  // the sync that started it last
};
