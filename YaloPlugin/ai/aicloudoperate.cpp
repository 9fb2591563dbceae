/*
 * Runs the cloud transfer window. The constructor fills in the texts for the chosen mode: 0
 * uploads, and any other value downloads. The action button starts one request through the hub's
 * service client. The answer comes back to a lambda tied to this window, which calls uploadReply
 * or downloadReply. Both end in replyArrived, which re-enables the button, starts the ten-second
 * lock and deletes the window if it was closed while waiting. The upload code and its date sit
 * under the settings row picked by aiSet: they are read when the window opens and written when an
 * upload answer brings a code.
 */
#include "aicloudoperate.h"
#include "ui_aicloudoperate.h"

#include <QDateTime>

#include "hubinterface.h"
#include "jsontext.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "servicereply.h"
#include "sqlite.h"
#include "yalohttpthread.h"

namespace {

// Row condition of the AI settings; `extracted_code` and `ai_data_last_upload_date` are keys
// inside this row.
const QString aiSet = QStringLiteral("k = 'ai_set'");
// Minimum gap in milliseconds between the last reply and the next request. It is counted from the
// answer, not from the click.
constexpr qint64 lockMs = 10000;

HubInterface *hub()
{
    return HubInterface::instance();
}

// One process-wide timer, started on first use. Every window's default clock therefore shares one
// origin and is not moved by changes to the wall clock.
QElapsedTimer &monotonic()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

} // namespace

AICloudOperate::AICloudOperate(QWidget *parent, quint8 mode)
    : QWidget(parent)
    , ui(new Ui::AICloudOperate)
    , mode(mode)
    , clock([] { return monotonic().elapsed(); })
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // Centres the window over the parent; without a parent, the window keeps the position from its
    // form.
    if (parent)
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
    initMode();
    show();
    ui->pushButton_cancel->setFocus();
}

AICloudOperate::~AICloudOperate()
{
    delete ui;
}

void AICloudOperate::setClock(std::function<qint64()> newClock)
{
    clock = std::move(newClock);
}

void AICloudOperate::initMode()
{
    // The replies are this window's own answers (whenAnswered), not every
    // transfer's of the same kind.
    if (mode == 0) {
        ui->label_title->setText(tr("上传到云端"));
        ui->label_title_code->setText(tr("系统随机生成提取码："));
        ui->pushButton_ai_cloud_operate->setText(tr("上传到云端并生成提取码"));
        ui->textEdit_detail->setText(tr("注意:上传到云端的AI识别数据有效期为7天，7天后系统将自动删除。另一台设备输入提取码即可从云端下载并同步本设备的AI识别数据。"));
        ui->lineEdit_code->setPlaceholderText(tr("未生成提取码"));
        ui->lineEdit_code->setReadOnly(true);
        // With no hub or no store, stored is empty. value(0) and value(1) then give empty strings,
        // so both lines fall back to their placeholders.
        SqLite *db = hub() ? hub()->store() : nullptr;
        const QStringList stored =
            db ? db->selectKeyValues({QStringLiteral("extracted_code"), QStringLiteral("ai_data_last_upload_date")},
                                     QStringLiteral("v"), aiSet, QStringLiteral("db"))
               : QStringList();
        const QString code = stored.value(0);
        if (!code.isEmpty()) {
            ui->lineEdit_code->setText(code);
        } else {
            ui->lineEdit_code->setText(tr("未生成提取码"));
            ui->lineEdit_code->setStyleSheet(QStringLiteral("color: gray; font-size:13px;"));
        }
        const QString date = stored.value(1);
        // Appends the date to the label's designed text, so initMode is meant to run once per
        // window; a second call would append the date again.
        ui->label_last_upload_date->setText(ui->label_last_upload_date->text()
                                            + (date.isEmpty() ? tr("暂无数据") : date));
    } else {
        ui->label_title->setText(tr("从云端下载"));
        ui->label_title_code->setText(tr("提取码："));
        ui->pushButton_ai_cloud_operate->setText(tr("从云端下载"));
        ui->textEdit_detail->setText(tr("注意:如果两台设备的商品代码、设备型号、摄像头和秤盘不一致，不建议使用该功能，否则会导致AI识别异常。"));
        ui->lineEdit_code->setPlaceholderText(tr("请输入提取码"));
        ui->lineEdit_code->setReadOnly(false);
        ui->lineEdit_code->clear();
        ui->label_last_upload_date->hide();
    }
}

void AICloudOperate::on_pushButton_ai_cloud_operate_clicked()
{
    const qint64 now = clock();
    // lastOperateTime of -1 means no reply yet, so there is no lock. Example: reply at 20000 ms
    // and click at 23500 gives 23500 < 30000, so left = 6500 / 1000 = 6 and "(6s)" is shown.
    // Integer division shows 0s during the last second.
    if (lastOperateTime >= 0 && now < lastOperateTime + lockMs) {
        const qint64 left = (lastOperateTime + lockMs - now) / 1000;
        new ReminderLabel(tr("操作太频繁，请稍后再试") + QStringLiteral("(%1s)").arg(left), this, true, 1500, 0);
        return;
    }
    YaloHttpThread *client = hub() ? hub()->serviceClient() : nullptr;
    // The service passes the data through the vendor cloud: without its
    // address the transfer cannot work, so it is not started.
    if (!client || client->cloudBase().isEmpty()) {
        new ReminderLabel(tr("未配置云端地址"), this, true, 1500, 0);
        return;
    }
    if (mode == 0) {
        ui->pushButton_ai_cloud_operate->setText(tr("上传中..."));
        ui->pushButton_ai_cloud_operate->setEnabled(false);
        // Set before the request goes out, so a cancel during the wait keeps the window alive for
        // the answer.
        transferring = true;
        client->whenAnswered(client->requestUploadGallery(), this, [this](const ServiceAnswer &answer) {
            if (answer.done()) {
                QString code = jsonTextMember(answer.reply, "excode");
                uploadReply(true, code);
                return;
            }
            // An empty code tells uploadReply that there is nothing to store.
            QString none;
            uploadReply(false, none, YaloHttpThread::failureText(answer));
        });
        return;
    }
    const QString code = ui->lineEdit_code->text();
    if (code.isEmpty()) {
        new ReminderLabel(tr("提取码不能为空"), this, false, 1500, 0);
        return;
    }
    ui->pushButton_ai_cloud_operate->setText(tr("下载中..."));
    ui->pushButton_ai_cloud_operate->setEnabled(false);
    transferring = true;
    client->whenAnswered(client->requestDownloadGallery(code), this, [this](const ServiceAnswer &answer) {
        // Read even when the request failed, because a refusal carries its cause in `result`.
        const int result = ServiceReply::intMember(answer.reply, QStringLiteral("result"));
        // A refusal that names no known cause by its result shows the service's reason.
        const bool known = answer.done() || (answer.state == ServiceAnswer::Refused && result <= -2 && result >= -5);
        downloadReply(answer.done(), result, known ? QString() : YaloHttpThread::failureText(answer));
    });
}

void AICloudOperate::uploadReply(bool success, QString &code, const QString &reason)
{
    const QString failed = reason.isEmpty() ? tr("上传失败") : QStringLiteral("%1, %2").arg(tr("上传失败"), reason);
    bool stored = true;
    // Only a non-empty code is stored. A successful answer without `excode` leaves stored true and
    // still reports success.
    if (!code.isEmpty()) {
        const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        SqLite *db = hub() ? hub()->store() : nullptr;
        // The window shows the code the next opening shows: the stored one.
        const bool codeStored = db && db->setKeyValue(aiSet, QStringLiteral("extracted_code"), code);
        if (codeStored) {
            ui->lineEdit_code->setText(code);
            ui->lineEdit_code->setStyleSheet(QStringLiteral("color: black; font-size:15px;"));
        }
        // The date is written only after the code was stored, so a failed code write leaves both
        // the old date and the old label.
        stored = codeStored && db->setKeyValue(aiSet, QStringLiteral("ai_data_last_upload_date"), date);
        if (stored)
            ui->label_last_upload_date->setText(tr("最近上传日期：") + date);
    }
    // A storage failure takes precedence over both the success and the failure text.
    showNotice(this, !stored ? tr("保存失败") : success ? tr("上传成功，已生成随机提取码") : failed);
    ui->pushButton_ai_cloud_operate->setText(tr("上传到云端并生成提取码"));
    replyArrived();
}

// Success is not read; the message comes from reason or, when reason is empty, from result.
void AICloudOperate::downloadReply(bool, int result, const QString &reason)
{
    QString text;
    // Examples: reason "timeout" gives "下载失败, timeout". Result 12 gives "下载成功, 已学习: 12", and
    // result -4 gives "下载失败, 版本不一致".
    if (!reason.isEmpty())
        text = QStringLiteral("%1, %2").arg(tr("下载失败"), reason);
    else
        text = (result < 0 ? tr("下载失败") : tr("下载成功")) + QStringLiteral(", %1").arg(downloadResultText(result));
    showNotice(this, text);
    ui->pushButton_ai_cloud_operate->setText(tr("从云端下载"));
    replyArrived();
}

void AICloudOperate::replyArrived()
{
    transferring = false;
    ui->pushButton_ai_cloud_operate->setEnabled(true);
    // The lock is counted from the reply, so a slow transfer does not use up the ten seconds.
    lastOperateTime = clock();
    if (closedWhileTransferring)
        deleteLater();
}

QString AICloudOperate::downloadResultText(qint64 result)
{
    // A non-negative result is shown as a count; -2 to -5 are the causes that downloadReply treats
    // as known.
    if (result >= 0)
        return tr("已学习") + QStringLiteral(": %1").arg(result);
    switch (result) {
    case -2: return tr("文件不存在");
    case -3: return tr("解压失败");
    case -4: return tr("版本不一致");
    case -5: return tr("下载失败");
    default: return tr("未知异常");
    }
}

void AICloudOperate::on_pushButton_cancel_clicked()
{
    // A transfer under way still gets its answer: the window goes out of
    // sight now and away once the service has answered, so that the outcome
    // is told (where the person is then) and an upload's code is stored.
    if (transferring) {
        closedWhileTransferring = true;
        // Without delete-on-close, close() only hides the window; replyArrived deletes it once the
        // answer arrives.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    close();
    // Emitted whether or not a transfer is still open.
    emit cancel();
}
