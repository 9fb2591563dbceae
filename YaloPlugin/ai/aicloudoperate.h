#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

namespace Ui {
class AICloudOperate;
}

// Passes this device's learned data to another device through the vendor's
// cloud by an extraction code: mode 0 uploads (and shows the code), mode 1
// downloads by a typed code. A child laid over the settings window; deletes
// itself when closed.
class AICloudOperate : public QWidget
{
    Q_OBJECT
public:
    AICloudOperate(QWidget *parent, quint8 mode);
    ~AICloudOperate() override;

    void initMode();
    QString downloadResultText(qint64 result);
    // Milliseconds on a monotonic clock; tests replace it.
    void setClock(std::function<qint64()> clock);

signals:
    void cancel();

public slots:
    void on_pushButton_cancel_clicked();
    void on_pushButton_ai_cloud_operate_clicked();

private:
    // The answer to this window's transfer; `reason` says why it did not
    // happen when the service refused without a known result or did not answer.
    void uploadReply(bool success, QString &code, const QString &reason = QString());
    void downloadReply(bool success, int result, const QString &reason = QString());
    void replyArrived();

    Ui::AICloudOperate *ui;
    quint8 mode;
    qint64 lastOperateTime = -1;            // monotonic ms of the last reply; -1: none yet
    bool transferring = false;              // a transfer of this window awaits the service's answer
    bool closedWhileTransferring = false;   // closed meanwhile: kept, hidden, for that answer
    std::function<qint64()> clock;
};
