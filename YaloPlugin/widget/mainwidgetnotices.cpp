// The side panel's notices and prompts: product count, received products,
// relearning progress, upgrade offer, pre-learning, import notices, pause,
// delisted products and the way into the settings window.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QDateTime>
#include <QTimer>

#include "candidatetilepool.h"
#include "fetching.h"
#include "hubinterface.h"
#include "ninekey.h"
#include "relearnprogress.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "settingspassword.h"
#include "softkey.h"
#include "sqlite.h"
#include "utils.h"
#include "versioncompare.h"
#include "waiting.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

// Progress of the automatic relearning, shared by every panel of the process.
int relearnProgress = 0;
const int relearnPollMs = 2000;   // between two questions for the relearning progress

HubInterface *hub()
{
    return HubInterface::instance();
}

SqLite *store()
{
    return hub() ? hub()->store() : nullptr;
}

YaloHttpThread *serviceClient()
{
    return hub() ? hub()->serviceClient() : nullptr;
}

QString settingValue(const QString &row, const QString &key)
{
    SqLite *db = store();
    if (!db)
        return QString();
    return db->selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row), QStringLiteral("db"))
        .value(0);
}

} // namespace

void MainWidget::setUpdater(std::function<bool(const QString &url)> updater)
{
    startUpdater = std::move(updater);
}

void MainWidget::notice(const QString &text, bool wordWrap, int msec, int yOffset)
{
    showNotice(this, text, wordWrap, msec, yOffset);
}

void MainWidget::fetchSyncDataSlot()
{
    const int count = store() ? store()->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()) : -1;
    ui->label_goods_number->setText(count < 0 ? tr("获取失败") : QString::number(count));
}

void MainWidget::getAreaSlot(int x, int y, int w, int h, int areaW, int areaH)
{
    const int values[6] = {x, y, w, h, areaW, areaH};
    std::copy(values, values + 6, cameraArea);
    const QRectF crop = readCropRect(QStringLiteral("crop_image_pos"));
    if (YaloHttpThread *client = serviceClient()) {
        const quint64 request = client->requestSetCropArea(int(areaW * crop.x()), int(areaH * crop.y()),
                                                           int(areaW * crop.width()), int(areaH * crop.height()));
        client->whenAnswered(request, this, [this](const ServiceAnswer &answer) {
            if (!answer.done())
                notice(tr("识别区域设置失败：") + YaloHttpThread::failureReason(answer), true, 1500);
        });
    }
}

void MainWidget::btProgressSlot(int progress)
{
    // One question at a time, however many answers the broadcast brings.
    if (!relearnPoller)
        relearnPoller = new RelearnPoller(this);
    auto askAgain = [this] { relearnPoller->askLater(serviceClient(), relearnPollMs); };
    if (relearnProgress == 0 && progress == 50) {
        askAgain();
        return;
    }
    if (relearnFinished)
        return;
    // Another window is over the panel: the box is left as it is, and the
    // polling goes on, so that the box follows the run once that window
    // has closed.
    if (hub() && hub()->isOtherWindowOpen()) {
        askAgain();
        return;
    }
    if (progress > 99) {
        relearnProgress = 0;
        if (YaloHttpThread *client = serviceClient())
            client->requestDeviceDetails();
        if (hub())
            hub()->filterAbsentProductCode();
        relearnFinished = true;
        relearnPoller->stop();
        if (relearnWaiting) {
            relearnWaiting->close();
            relearnWaiting = nullptr;
        }
        // Also when the box was closed from outside meanwhile.
        if (relearnDisabled) {
            relearnDisabled = false;
            setEnabled(true);
        }
        return;
    }
    relearnProgress = progress;
    if (!relearnWaiting) {
        relearnWaiting = new Waiting(this);
        setEnabled(false);
        relearnDisabled = true;
        relearnWaiting->show();
    }
    relearnWaiting->setText(tr("AI模型已更新，正在自动重新学习中，请稍后……\n%1%").arg(progress));
    const QPoint offset = centerOffset(geometry(), relearnWaiting->geometry());
    relearnWaiting->move(x() + offset.x(), y() + offset.y());
    askAgain();
}

void MainWidget::syncDataCountSlot(int count)
{
    notice(QStringLiteral("%1%2").arg(tr("已接收商品数量：")).arg(count), false, 1500);
}

void MainWidget::scaleTransferNotStoredSlot(int count)
{
    Q_UNUSED(count)
    notice(tr("传秤失败：商品未能保存"), false, 1500);
}

void MainWidget::reminderMsgSlot(const QString &text, quint64 operation)
{
    if (fetchWaiting && operation != 0 && operation == fetchOperation) {
        fetchOperation = 0;
        fetchWaiting->close();
        fetchWaiting = nullptr;
    }
    // The settings window, while it is up, tells what the import says; else
    // the panel does, also when another window (the position picker) has
    // hidden it: the rule then puts it on top.
    QWidget *settings = hub() ? hub()->settingWidget() : nullptr;
    if (panelReady && !(settings && settings->isVisible()))
        notice(text, false, 1500);
}

void MainWidget::pushButton_fetch_hand_clicked()
{
    if (!fetchWaiting || !fetchWaiting->isVisible()) {
        if (!fetchWaiting)
            fetchWaiting = new Waiting(this);
        fetchWaiting->setText(tr("取数中..."));
        fetchWaiting->show();
    }
    auto *fetching = qobject_cast<Fetching *>(hub() ? hub()->getFetching() : nullptr);
    if (const quint64 started = fetching ? fetching->startFetch(0) : 0) {
        fetchOperation = started;
        return;
    }
    // An import that does not start has told why already; one of ours
    // still under way keeps its box.
    if (fetchOperation == 0 && fetchWaiting) {
        fetchWaiting->close();
        fetchWaiting = nullptr;
    }
}

void MainWidget::delistedNoticeSlot()
{
    popupOpen = true;
    auto *box = new YaloMessageBox(tr("此商品已下架，如需销售，请在商品管理上架商品。"), 1, 0, tr("提示"));
    box->initStyle();
    connect(box, &YaloMessageBox::enterSig, this, [this] { popupOpen = false; });
    connect(box, &YaloMessageBox::cancelSig, this, [this] { popupOpen = false; });
}

void MainWidget::on_pushButton_pause_clicked(bool checked)
{
    popupOpen = true;
    const QString text = checked ? tr("当您首次点击【暂停识别】按钮后，本应用软件暂停AI图像自动识别功能。")
                                 : tr("当您再次点击【暂停识别】按钮后，本应用软件恢复AI图像自动识别功能。");
    auto *box = new YaloMessageBox(text, 0, 0, tr("提示"));
    box->initStyle();
    auto settle = [this](bool state) {
        ui->pushButton_pause->setChecked(state);
        softKey->setPauseChecked(state);
        popupOpen = false;
    };
    connect(box, &YaloMessageBox::enterSig, this, [settle, checked] { settle(checked); });
    connect(box, &YaloMessageBox::cancelSig, this, [settle, checked] { settle(!checked); });
}

void MainWidget::openSetting()
{
    const QString isPassword = settingValue(QStringLiteral("system_set"), QStringLiteral("isPassword"));
    if (isPassword.isEmpty() || isPassword.toInt() == 0) {
        openSettingWindow(false);
        return;
    }
    auto *keypad = new NineKey(tr("密码"), nullptr);
    keypad->initStyle();
    keypad->setPlaceholderText(tr("请输入密码"));
    popupOpen = true;
    connect(keypad, &NineKey::keyEndEventSig, this, &MainWidget::passwordEntered);
    connect(keypad, &NineKey::closeEventSig, this, [this] { popupOpen = false; });
    keypad->show();
}

void MainWidget::passwordEntered(QString &text)
{
    popupOpen = false;
    if (SettingsPassword::check(store(), text))
        openSettingWindow(true);
    else
        new ReminderLabel(tr("密码错误"), this, true, 1500);
}

void MainWidget::openSettingWindow(bool afterPassword)
{
    if (hub())
        hub()->newSettingWidget();
    softKey->clearInput();
    softKey->hide();
    clearTiles();
    hide();
    if (afterPassword && hub()) {
        QWidget *launcher = hub()->floatingWidget();
        if (launcher && launcher->isVisible())
            launcher->hide();
    }
}

void MainWidget::upgradeInfoSlot(QString &version, QString &url, QString &mode)
{
    if (!upgradeRetry.answered(version))
        return;
    const QString current = hub() ? hub()->version() : QString();
    if (!isNewerVersion(version, current))
        return;
    // The updater runs only once the clerk has agreed, whatever the offer's mode.
    if (mode != QLatin1String("1") && mode != QLatin1String("2"))
        return;
    const QString link = url;
    popupOpen = true;
    auto *box = new YaloMessageBox(tr("当前升级的版本为%1, 新版本为%2, 请问确定要升级吗？").arg(current, version), 0, 0,
                                   tr("提示"));
    box->initStyle();
    connect(box, &YaloMessageBox::enterSig, this, [this, link] {
        popupOpen = false;
        runUpdater(link);
    });
    connect(box, &YaloMessageBox::cancelSig, this, [this] { popupOpen = false; });
}

void MainWidget::runUpdater(const QString &url)
{
    const bool started = startUpdater ? startUpdater(url) : updatePro(url);
    if (!started)
        notice(tr("升级程序无法启动"), true, 1500);
}

void MainWidget::preLearnDone(int code, QString &result)
{
    notice(YaloHttpThread::preLearnReplyText(code, result), true, 1500, 80);
}

void MainWidget::updateSacleTimeSlot(QStringList &skuList, QStringList &nameList)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The time shown is the stored one: a time the store refused is not shown.
    if (setDbRowValue(store(), QStringLiteral("scale_time"), now))
        ui->label_edittime->setText(now);
    else
        notice(tr("保存失败"), true, 1500, 80);
    fetchSyncDataSlot();
    if ((hub() && hub()->isOtherWindowOpen()) || skuList.isEmpty())
        return;
    const int rule = settingValue(QStringLiteral("ai_set"), QStringLiteral("preLearn")).toInt();
    if (rule != 0) {
        if (YaloHttpThread *client = serviceClient()) {
            // Only the answer to the panel's own request is shown here: other
            // windows' pre-learning is theirs to tell.
            client->whenAnswered(client->requestPreLearn(skuList, nameList, rule), this,
                                 [this](const ServiceAnswer &answer) {
                                     if (answer.state == ServiceAnswer::Done
                                         || answer.state == ServiceAnswer::Refused) {
                                         QString message = answer.message;
                                         preLearnDone(answer.code, message);
                                         return;
                                     }
                                     notice(YaloHttpThread::preLearnAnswerText(answer), true, 1500, 80);
                                 });
        }
    }
    if (hub())
        hub()->filterAbsentProductCode();
}

void MainWidget::showNoCandidates()
{
    tilePool->clear();
    ui->stackedWidget_B->setCurrentIndex(1);
    ui->label_warn->setFitText(tr("未识别出来~ \n 请点击重新识别，或使用搜索进行学习~"));
}
