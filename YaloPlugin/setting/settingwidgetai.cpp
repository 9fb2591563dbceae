// The AI page of the settings window: the recognition keys of `ai_set`, the
// camera choice, and the page's actions (pre-learning, batch learning, model
// update, export, import and clearing of the learned data).

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QDebug>
#include <QFileDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

#include "aicloudoperate.h"
#include "ainolearn.h"
#include "cropimage.h"
#include "hubinterface.h"
#include "jsontext.h"
#include "ninekey.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "serialthread.h"
#include "servicereply.h"
#include "sqlite.h"
#include "synclist.h"
#include "utils.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const QString aiSet = QStringLiteral("k = 'ai_set'");

HubInterface *hub()
{
    return HubInterface::instance();
}

YaloHttpThread *client()
{
    return hub() ? hub()->serviceClient() : nullptr;
}

SqLite *db()
{
    return hub() ? hub()->store() : nullptr;
}

// A refusal of what the person just typed: over the page.
void toast(QWidget *over, const QString &text, bool wordWrap, int offset = 0)
{
    new ReminderLabel(text, over, wordWrap, 1500, offset);
}

// The service's answer to an action of the page: it may come after the
// person left the settings window, and is told where the person is then.
void tell(QWidget *window, const QString &text, bool wordWrap, int offset = 0)
{
    showNotice(window, text, wordWrap, 1500, offset);
}

// The answer to one request of the page; without a client (request 0) it is
// answered as not connected.
void whenAnswered(quint64 request, QObject *context, YaloHttpThread::AnswerHandler handler)
{
    if (YaloHttpThread *service = client())
        service->whenAnswered(request, context, std::move(handler));
    else
        QTimer::singleShot(0, context, [handler] { handler(ServiceAnswer()); });
}

int resultOf(const ServiceAnswer &answer)
{
    return ServiceReply::intMember(answer.reply, QStringLiteral("result"));
}

} // namespace

bool SettingWidget::writeAi(const QString &key, const QString &value)
{
    return writeChoice(aiSet, key, value);
}

QString SettingWidget::storedAi(const QString &key, const QString &fallback) const
{
    SqLite *store = db();
    const QString stored =
        store ? store->selectKeyValues({key}, QStringLiteral("v"), aiSet, QStringLiteral("db")).value(0) : QString();
    return stored.isEmpty() ? fallback : stored;
}

void SettingWidget::showStoredAi(QComboBox *box, const QString &key, const QString &fallback, bool byText)
{
    const QString stored = storedAi(key, fallback);
    const QSignalBlocker quiet(box);
    if (byText)
        box->setCurrentText(stored);
    else
        box->setCurrentIndex(stored.toInt());
}

int SettingWidget::storedPreLearnRule() const
{
    SqLite *store = db();
    if (!store)
        return 0;
    return store->selectKeyValues({QStringLiteral("preLearn")}, QStringLiteral("v"), aiSet, QStringLiteral("db"))
        .value(0)
        .toInt();
}

// ---- filling the page ----

void SettingWidget::initAiSetting()
{
    if (HubInterface *h = hub())
        ui->page_ai->setStyleSheet(h->styleSheet(QStringLiteral("SettingAi")));
    qRegisterMetaType<QList<CameraInfo>>("QList<CameraInfo>");
    QStringList values;
    if (SqLite *store = db())
        values = store->selectKeyValues({QStringLiteral("ip"), QStringLiteral("port"), QStringLiteral("rec_weight"),
                                         QStringLiteral("batch_path"), QStringLiteral("rec_model"),
                                         QStringLiteral("rec_sleep"), QStringLiteral("rec_learn"),
                                         QStringLiteral("preLearn"), QStringLiteral("lan_sycn"),
                                         QStringLiteral("zero_rec")},
                                        QStringLiteral("v"), aiSet, QStringLiteral("db"));
    const auto value = [&values](int i) { return values.value(i); };
    const QVector<QString> addresses = getLocalIpList();
    ui->lineEdit_nokey_ip->setText(addresses.isEmpty() ? QString() : addresses.last());
    ui->lineEdit_port->setText(value(1).isEmpty() ? QStringLiteral("47000") : value(1));
    // The grams the scale reader runs at, by the reader's own rule.
    ui->lineEdit_aweigh->setText(QString::number(SerialThread::recWeightGrams(value(2))));
    ui->lineEdit_nokey_batch->setText(value(3));
    ui->comboBox_model->setCurrentIndex(value(4).toInt());
    ui->comboBox_sleep->setCurrentText(value(5).isEmpty() ? QStringLiteral("80") : value(5));
    ui->comboBox_learn->setCurrentIndex(value(6).toInt());
    ui->comboBox_prelearn->setCurrentIndex(value(7).toInt());
    if (ui->comboBox_prelearn->currentIndex() == 0) {
        ui->pushButton_prelearn->setEnabled(false);
        ui->pushButton_prelearn->hide();
    }
    if (ui->lineEdit_nokey_batch->text().isEmpty())
        ui->pushButton_start_batch->hide();
    ui->comboBox_LAN_sync->setCurrentIndex(value(8).toInt());
    ui->comboBox_zero_rec->setCurrentIndex(value(9).isEmpty() ? 1 : value(9).toInt());
}

// ---- text fields ----

void SettingWidget::on_lineEdit_nokey_ip_textChanged(const QString &text)
{
    if (pageReady)
        writeAi(QStringLiteral("ip"), text);
}

void SettingWidget::on_lineEdit_nokey_batch_textChanged(const QString &text)
{
    // Batch learning starts on the folder shown: a refused one is not shown.
    if (pageReady && !writeAi(QStringLiteral("batch_path"), text)) {
        showKeptText(ui->lineEdit_nokey_batch, storedAi(QStringLiteral("batch_path"), QString()));
        ui->pushButton_start_batch->setVisible(!ui->lineEdit_nokey_batch->text().isEmpty());
    }
}

void SettingWidget::on_lineEdit_port_textChanged(const QString &text)
{
    if (!pageReady)
        return;
    const int port = text.toInt();
    if (port >= 0 && port <= 65535) {
        const QString shown = QString::number(port);
        ui->lineEdit_port->setText(shown);
        if (nineKey)
            nineKey->setText(shown);
        if (!writeAi(QStringLiteral("port"), shown))
            showKeptText(ui->lineEdit_port, storedAi(QStringLiteral("port"), QStringLiteral("47000")));
        return;
    }
    toast(this, tr("端口号范围0~65535"), false);
    if (nineKey)
        nineKey->setText(QStringLiteral("47000"));
    ui->lineEdit_port->setText(QStringLiteral("47000"));
}

void SettingWidget::on_lineEdit_aweigh_textChanged(const QString &text)
{
    if (!pageReady)
        return;
    bool isNumber = false;
    const int grams = text.toInt(&isNumber);
    if (grams >= 0 && grams <= maxWeightGrams) {
        const QString shown = QString::number(grams);
        ui->lineEdit_aweigh->setText(shown);
        if (nineKey)
            nineKey->setText(shown);
        // A cleared field (or one without a number) means the 0 g it shows:
        // stored as "0", since an empty key reads as 20 g at the next start.
        // The reader follows the store: a refused threshold is not used.
        if (!writeAi(QStringLiteral("rec_weight"), isNumber ? text : shown)) {
            showKeptText(ui->lineEdit_aweigh,
                         QString::number(SerialThread::recWeightGrams(storedAi(QStringLiteral("rec_weight"), QString()))));
            return;
        }
        if (SerialThread *reader = hub() ? hub()->scaleReader() : nullptr)
            reader->setRecWeight(grams);
        return;
    }
    toast(this, tr("最小识别重量范围0~%1g").arg(maxWeightGrams), false);
    if (nineKey)
        nineKey->setText(QStringLiteral("20"));
    ui->lineEdit_aweigh->setText(QStringLiteral("20"));
}

// ---- lists ----

void SettingWidget::on_comboBox_model_currentIndexChanged(int index)
{
    if (!writeAi(QStringLiteral("rec_model"), QString::number(index)))
        showStoredAi(ui->comboBox_model, QStringLiteral("rec_model"), QStringLiteral("0"));
}

void SettingWidget::on_comboBox_sleep_currentIndexChanged(const QString &text)
{
    if (!writeAi(QStringLiteral("rec_sleep"), text))
        showStoredAi(ui->comboBox_sleep, QStringLiteral("rec_sleep"), QStringLiteral("80"), true);
}

void SettingWidget::on_comboBox_learn_currentIndexChanged(int index)
{
    if (!writeAi(QStringLiteral("rec_learn"), QString::number(index)))
        showStoredAi(ui->comboBox_learn, QStringLiteral("rec_learn"), QStringLiteral("0"));
}

void SettingWidget::on_comboBox_prelearn_currentIndexChanged(int index)
{
    if (!writeAi(QStringLiteral("preLearn"), QString::number(index))) {
        showStoredAi(ui->comboBox_prelearn, QStringLiteral("preLearn"), QStringLiteral("0"));
        index = ui->comboBox_prelearn->currentIndex();
    }
    ui->pushButton_prelearn->setEnabled(index != 0);
    ui->pushButton_prelearn->setVisible(index != 0);
}

void SettingWidget::on_comboBox_LAN_sync_currentIndexChanged(int index)
{
    // What was shown before: the service's state when known, else the store.
    const int before = lanSyncInService >= 0
        ? lanSyncInService
        : (db() ? db()->selectKeyValues({QStringLiteral("lan_sycn")}, QStringLiteral("v"), aiSet,
                                        QStringLiteral("db"))
                       .value(0)
                       .toInt()
                : 0);
    // A switch the store refused is not asked of the service either.
    if (!writeAi(QStringLiteral("lan_sycn"), QString::number(index))) {
        const QSignalBlocker quiet(ui->comboBox_LAN_sync);
        ui->comboBox_LAN_sync->setCurrentIndex(before);
        return;
    }
    YaloHttpThread *service = client();
    const quint64 request = service ? service->requestSyncOnLearn(index) : 0;
    lanSyncRequest = request;
    whenAnswered(request, this, [this, request, index, before](const ServiceAnswer &answer) {
        if (request != lanSyncRequest)
            return;   // a later switch decides
        lanSyncRequest = 0;
        if (answer.done()) {
            lanSyncInService = index;
            return;
        }
        // Not switched: the page and the store say what the service does.
        const int kept = answer.state == ServiceAnswer::Refused && index != 0 ? 0 : before;
        lanSyncInService = answer.state == ServiceAnswer::Refused ? kept : lanSyncInService;
        if (!writeAi(QStringLiteral("lan_sycn"), QString::number(kept)))
            qWarning() << "LAN sync setting left as the refused switch";
        {
            const QSignalBlocker quiet(ui->comboBox_LAN_sync);
            ui->comboBox_LAN_sync->setCurrentIndex(kept);
        }
        tell(this, tr("局域网AI数据自动同步设置失败：") + YaloHttpThread::failureReason(answer), true);
    });
}

void SettingWidget::on_comboBox_zero_rec_currentIndexChanged(int index)
{
    if (!writeAi(QStringLiteral("zero_rec"), QString::number(index)))
        showStoredAi(ui->comboBox_zero_rec, QStringLiteral("zero_rec"), QStringLiteral("1"));
}

// ---- camera ----

void SettingWidget::getCameraSlot(QList<CameraInfo> cameras)
{
    qDebug() << "Camera num:" << cameras.size();
    cameraList = cameras;
    SqLite *store = db();
    const QString stored =
        store ? store->selectKeyValues({QStringLiteral("rec_video")}, QStringLiteral("v"), aiSet, QStringLiteral("db"))
                    .value(0)
              : QString();
    // A refill only shows the shop's camera and neither opens nor stores one:
    // choosing is a person's (on_comboBox_video_activated). With none chosen
    // yet, the camera the service uses (it lists that one first) shows.
    const int current = stored.isEmpty() ? 0 : cameraIndex(cameraList, stored);
    const QList<QComboBox *> lists{ui->comboBox_video, ui->comboBox_guide_camera};
    for (QComboBox *combo : lists) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const CameraInfo &camera : qAsConst(cameraList))
            combo->addItem(camera.name);
        if (current < 0) {
            // The stored camera is not connected now: it stays the shop's
            // choice and is shown as missing, not chosen again.
            combo->addItem(tr("%1（未连接）").arg(stored));
            combo->setItemData(combo->count() - 1, 0, Qt::UserRole - 1);
        }
        combo->setCurrentIndex(current < 0 ? combo->count() - 1 : current);
    }
}

void SettingWidget::on_comboBox_video_activated(int index)
{
    if (index < 0 || index >= cameraList.size())
        return;   // the entry of a camera that is not connected
    const CameraInfo camera = cameraList.at(index);
    SqLite *store = db();
    const QString stored =
        store ? store->selectKeyValues({QStringLiteral("rec_video")}, QStringLiteral("v"), aiSet, QStringLiteral("db"))
                    .value(0)
              : QString();
    YaloHttpThread *service = client();
    if (!service) {
        tell(this, tr("摄像头打开失败：") + YaloHttpThread::failureReason(ServiceAnswer()), true);
        keepStoredCamera(stored);
        return;
    }
    // The shop's camera changes only once the service has opened the new one.
    // Only the latest choice decides: the answer of an earlier one that comes
    // later neither stores nor reselects anything.
    const quint64 request = service->requestOpenCamera(camera.id);
    latestCameraChoice = request;
    latestCameraChoiceAnswered = false;
    service->whenAnswered(request, this, [this, camera, request](const ServiceAnswer &answer) {
        if (request != latestCameraChoice) {
            // An older choice that the service opened after the newer one:
            // the newer (stored) camera is opened again.
            if (answer.done() && latestCameraChoiceAnswered)
                keepStoredCamera(storedCamera());
            return;
        }
        latestCameraChoiceAnswered = true;
        if (answer.done()) {
            // Refused by the store: the page shows the shop's camera as stored.
            if (!writeAi(QStringLiteral("rec_video"), camera.name))
                keepStoredCamera(storedCamera());
            return;
        }
        tell(this, tr("摄像头打开失败：") + YaloHttpThread::failureReason(answer), true);
        keepStoredCamera(storedCamera());
    });
}

QString SettingWidget::storedCamera() const
{
    return storedAi(QStringLiteral("rec_video"), QString());
}

void SettingWidget::keepStoredCamera(const QString &stored)
{
    // As the refill shows it: the stored camera, else the service's own.
    const int current = stored.isEmpty() ? 0 : cameraIndex(cameraList, stored);
    const QList<QComboBox *> lists{ui->comboBox_video, ui->comboBox_guide_camera};
    for (QComboBox *combo : lists) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(current < 0 ? combo->count() - 1 : current);
    }
    // A service that closed its camera for the refused one opens it again.
    YaloHttpThread *service = client();
    if (service && current >= 0 && current < cameraList.size())
        service->requestOpenCamera(cameraList.at(current).id);
}

// ---- service wiring ----

void SettingWidget::connectAiReplies()
{
    YaloHttpThread *service = client();
    if (!service)
        return;
    connect(service, &YaloHttpThread::cameraReply, this, &SettingWidget::getCameraSlot, Qt::UniqueConnection);
    connect(service, &YaloHttpThread::syncPrelearnProductList, this, &SettingWidget::slot_pre_learn,
            Qt::UniqueConnection);
    // The page's own requests are followed by their own answers (whenAnswered):
    // another window's request of the same kind is not the page's business.
}

void SettingWidget::disconnectAiReplies()
{
    // Nothing beyond what disconnectReplies drops: an answer awaited for a
    // request of the page still comes to it after the window was left.
}

// ---- pre-learning ----

void SettingWidget::on_pushButton_prelearn_clicked()
{
    const int index = ui->comboBox_prelearn->currentIndex();
    if (index == 0)
        return;
    SqLite *store = db();
    if (!store)
        return;
    QStringList skuList, nameList;
    for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("bh,mc"), QString(), QStringLiteral("pr"))) {
        // An empty table reads as one empty row.
        if (row.value(0).toString().isEmpty())
            continue;
        skuList << row.value(0).toString();
        nameList << row.value(1).toString();
    }
    sendPreLearn(skuList, nameList, index);
}

void SettingWidget::slot_pre_learn(QStringList &skuList, QStringList &nameList)
{
    if (skuList.isEmpty())
        return;
    const int rule = storedPreLearnRule();
    if (rule != 0)
        sendPreLearn(skuList, nameList, rule);
    if (HubInterface *h = hub())
        h->filterAbsentProductCode();
}

void SettingWidget::pre_learn_new_goods(QString productName, QString sku)
{
    const int rule = storedPreLearnRule();
    if (rule != 0)
        sendPreLearn({sku}, {productName}, rule);
    // A product added or changed makes no other product absent: the service
    // is not asked to filter here, so that a catalogue not yet imported in
    // full never costs the learned data of the products still to come.
}

void SettingWidget::sendPreLearn(const QStringList &skuList, const QStringList &nameList, int rule)
{
    YaloHttpThread *service = client();
    // One hold per request, given back by that request's own answer: a
    // pre-learn that arrives while another runs keeps the box up until both
    // have been answered.
    holdWaiting(tr("预学习中"), Busy::PreLearn);
    const quint64 request = service ? service->requestPreLearn(skuList, nameList, rule) : 0;
    whenAnswered(request, this, [this](const ServiceAnswer &answer) {
        releaseWaiting(Busy::PreLearn);
        tell(this, YaloHttpThread::preLearnAnswerText(answer), false, 80);
    });
}

// ---- batch learning ----

void SettingWidget::on_pushButton_folder_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Select folder"), QStringLiteral(" "), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;
    ui->lineEdit_nokey_batch->setText(folder);
    ui->pushButton_start_batch->setVisible(!ui->lineEdit_nokey_batch->text().isEmpty());
}

void SettingWidget::on_pushButton_start_batch_clicked()
{
    if (!waiting) {
        showWaiting(QString(), Busy::BatchLearning);
        batchLearning = true;
        YaloHttpThread *service = client();
        const quint64 request = service ? service->requestBatchLearn(ui->lineEdit_nokey_batch->text()) : 0;
        batchRequest = request;
        // The service answers the folder when it has learned it, or refuses it.
        whenAnswered(request, this, [this, request](const ServiceAnswer &answer) {
            if (request != batchRequest)
                return;
            batchRequest = 0;
            if (!batchLearning)
                return;
            endBatchLearning(answer.done() ? tr("成功") : tr("批量学习失败：") + YaloHttpThread::failureReason(answer));
        });
        askBatchProgress(++batchRun);
    }
    modelUpdating = 0;
}

void SettingWidget::askBatchProgress(quint64 run)
{
    YaloHttpThread *service = client();
    // A run that ended (and maybe another began) keeps no question going:
    // one chain of questions per run.
    if (!service || !batchLearning || run != batchRun)
        return;
    whenAnswered(service->requestBatchLearnProgress(), this, [this, run](const ServiceAnswer &answer) {
        if (!batchLearning || modelUpdating != 0 || run != batchRun)
            return;
        if (answer.done()) {
            btProgressSlot(ServiceReply::intMember(answer.reply, QStringLiteral("process")),
                           jsonTextMember(answer.reply, "estimate"));
            return;
        }
        // No progress yet while the folder's own answer is still to come:
        // that answer decides.
        if (answer.state == ServiceAnswer::Refused && batchRequest != 0) {
            QTimer::singleShot(1000, this, [this, run] { askBatchProgress(run); });
            return;
        }
        endBatchLearning(tr("批量学习失败：") + YaloHttpThread::failureReason(answer));
    });
}

void SettingWidget::endBatchLearning(const QString &text)
{
    batchLearning = false;
    batchRequest = 0;
    hideWaiting(Busy::BatchLearning);
    setEnabled(true);
    tell(this, text, true);
}

void SettingWidget::btProgressSlot(int progress, QString estimate)
{
    Q_UNUSED(estimate)
    if (modelUpdating != 0 || !batchLearning)
        return;
    if (progress > 99) {
        endBatchLearning(progress == 100 ? tr("成功") : tr("失败"));
        return;
    }
    setWaitingText(Busy::BatchLearning, QStringLiteral("%1: %2%").arg(tr("正在学习")).arg(progress));
    const quint64 run = batchRun;
    QTimer::singleShot(1000, this, [this, run] { askBatchProgress(run); });
}

// ---- model update ----

void SettingWidget::on_pushButton_modelu_clicked()
{
    askUpgradeInfo(true);
}

void SettingWidget::on_pushButton_model_local_update_clicked()
{
    ui->widget_image->stopPreview();
    YaloHttpThread *service = client();
    whenAnswered(service ? service->requestModelInfo() : 0, this, [this](const ServiceAnswer &answer) {
        if (answer.done()) {
            checkNewModelUpdateSlot(resultOf(answer));
            return;
        }
        tell(this, YaloHttpThread::failureReason(answer), true);
        endModelCheck();
    });
}

void SettingWidget::checkNewModelUpdateSlot(int result)
{
    if (result == 1) {
        setEnabled(false);
        YaloHttpThread *service = client();
        whenAnswered(service ? service->requestUpgradeModel() : 0, this, [this](const ServiceAnswer &answer) {
            if (answer.done()) {
                modelUpdateSlot(resultOf(answer));
                return;
            }
            setEnabled(true);
            tell(this, tr("更新失败：") + YaloHttpThread::failureReason(answer), true);
            ui->widget_image->startPreview(100);
        });
        return;
    }
    switch (result) {
    case 0: tell(this, tr("AI模型不需要升级"), true); break;
    case -1: tell(this, tr("算法未完成初始化"), true); break;
    case -2: tell(this, tr("异常"), true); break;
    default: tell(this, tr("未知异常"), true); break;
    }
    endModelCheck();
}

void SettingWidget::endModelCheck()
{
    setEnabled(true);
    if (YaloHttpThread *service = client(); service && service->isCameraOpened())
        ui->widget_image->startPreview(100);
}

void SettingWidget::modelUpdateSlot(int result)
{
    if (result == 1) {
        showWaiting(tr("模型升级"), Busy::ModelUpdate);
        modelUpdating = 1;
        askModelUpdateProgress(++modelUpdateRun);
        return;
    }
    setEnabled(true);
    switch (result) {
    case 0: tell(this, tr("更新失败"), true); break;
    case 2: tell(this, tr("更新成功"), true); break;
    case -1: tell(this, tr("异常"), true); break;
    default: tell(this, tr("未知异常"), true); break;
    }
    ui->widget_image->startPreview(100);
}

void SettingWidget::askModelUpdateProgress(quint64 run)
{
    YaloHttpThread *service = client();
    // As for batch learning: one chain of questions per update.
    if (!service || modelUpdating != 1 || run != modelUpdateRun)
        return;
    whenAnswered(service->requestBatchLearnProgress(), this, [this, run](const ServiceAnswer &answer) {
        if (modelUpdating != 1 || run != modelUpdateRun)
            return;
        if (answer.done()) {
            modelUpdateProgressSlot(ServiceReply::intMember(answer.reply, QStringLiteral("process")),
                                    jsonTextMember(answer.reply, "estimate"));
            return;
        }
        endModelUpdate();
        tell(this, tr("更新失败：") + YaloHttpThread::failureReason(answer), true);
    });
}

void SettingWidget::endModelUpdate()
{
    modelUpdating = 0;
    hideWaiting(Busy::ModelUpdate);
    setEnabled(true);
    ui->widget_image->startPreview(100);
}

void SettingWidget::modelUpdateProgressSlot(int progress, QString estimate)
{
    if (modelUpdating != 1)
        return;
    if (progress != -1)
        setWaitingText(Busy::ModelUpdate, QStringLiteral("%1 %2% %3").arg(tr("模型升级")).arg(progress).arg(estimate));
    if (progress > 99) {
        endModelUpdate();
        tell(this, tr("更新成功"), true);
        return;
    }
    const quint64 run = modelUpdateRun;
    QTimer::singleShot(5000, this, [this, run] { askModelUpdateProgress(run); });
}

// ---- export, import, clearing ----

void SettingWidget::setAiDataMoving(bool moving)
{
    aiDataMoving = moving;
    ui->pushButton_output_ai_data->setEnabled(!moving);
    ui->pushButton_input_ai_data->setEnabled(!moving);
}

void SettingWidget::on_pushButton_output_ai_data_clicked()
{
    // One export or import at a time.
    if (aiDataMoving)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("选择导出目录"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty() || aiDataMoving)
        return;
    setAiDataMoving(true);
    YaloHttpThread *service = client();
    whenAnswered(service ? service->requestExportGallery(folder) : 0, this, [this](const ServiceAnswer &answer) {
        setAiDataMoving(false);
        if (answer.done())
            exportAiDataSlot(true);
        else
            tell(this, QStringLiteral("%1, %2").arg(tr("导出失败"), YaloHttpThread::failureReason(answer)), false);
    });
}

void SettingWidget::exportAiDataSlot(bool success)
{
    tell(this, success ? tr("导出成功") : tr("导出失败"), false);
}

void SettingWidget::on_pushButton_input_ai_data_clicked()
{
    if (aiDataMoving)
        return;
    // What the export writes: the service's learned data as one database file.
    const QString file =
        QFileDialog::getOpenFileName(this, tr("选择导入文件"), QString(), QStringLiteral("*.db"));
    if (file.isEmpty() || aiDataMoving)
        return;
    setAiDataMoving(true);
    YaloHttpThread *service = client();
    whenAnswered(service ? service->requestRestoreGallery(file) : 0, this, [this](const ServiceAnswer &answer) {
        setAiDataMoving(false);
        if (answer.done()) {
            restoreAiDataSlot(true, resultOf(answer));
            return;
        }
        // A refusal that names a known cause by its result shows that cause.
        const int result = resultOf(answer);
        const bool known = answer.state == ServiceAnswer::Refused && result <= -2 && result >= -5;
        tell(this,
              QStringLiteral("%1, %2").arg(tr("导入失败"),
                                           known ? ai_sync_result(result) : YaloHttpThread::failureReason(answer)),
              false);
    });
}

void SettingWidget::restoreAiDataSlot(bool success, int result)
{
    Q_UNUSED(success)
    tell(this, QStringLiteral("%1, %2").arg(result >= 0 ? tr("导入成功") : tr("导入失败"), ai_sync_result(result)),
          false);
}

QString SettingWidget::ai_sync_result(qint64 result)
{
    if (result >= 0)
        return QStringLiteral("%1: %2").arg(tr("已学习")).arg(result);
    switch (result) {
    case -2: return tr("文件不存在");
    case -3: return tr("解压失败");
    case -4: return tr("版本不一致");
    case -5: return tr("导入失败");
    default: return tr("未知异常");
    }
}

void SettingWidget::on_pushButton_clean_clicked()
{
    auto *box = new YaloMessageBox(tr("确定要删除吗？是否继续？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        YaloHttpThread *service = client();
        whenAnswered(service ? service->requestDeleteSku(QStringLiteral("*"), 0) : 0, this,
                     [this](const ServiceAnswer &answer) {
                         tell(this,
                               answer.done() ? tr("删除成功") : tr("删除失败：") + YaloHttpThread::failureReason(answer),
                               true);
                     });
    });
}

// ---- other windows ----

void SettingWidget::on_pushButton_reset_clicked()
{
    if (!ui->widget_image->resetCropArea())
        showNotice(this, tr("保存失败"), true);
}

void SettingWidget::on_pushButton_fast_clicked()
{
    if (HubInterface *h = hub())
        h->newFastLearning(false);
}

void SettingWidget::on_pushButton_sync_data_clicked()
{
    closeSubWindows();
    if (syncList) {
        // The list still sending stays the only one.
        syncList->raise();
        return;
    }
    syncList = new SyncList(this);
    mask->coverFor(syncList);
    connect(syncList, &SyncList::closeSignal, this, &SettingWidget::closeSubWindows);
}

void SettingWidget::on_pushButton_nlearn_clicked()
{
    new AiNoLearn(nullptr);
}

void SettingWidget::on_pushButton_upload_ai_data_clicked()
{
    mask->coverFor(new AICloudOperate(this, 0));
}

void SettingWidget::on_pushButton_download_ai_data_clicked()
{
    mask->coverFor(new AICloudOperate(this, 1));
}
