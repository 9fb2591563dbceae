// The rest of the scale front end: the product search with the on-screen
// keys, the learned-data dialog, the product count and transfer time, and the
// notices of the service, the POS import, the scale and program updates.

#include "scalewidget.h"
#include "ui_scalewidget.h"

#include <QDateTime>
#include <QDebug>
#include <QPushButton>

#include "barcodeoutput.h"
#include "deleterecord.h"
#include "hubinterface.h"
#include "pagekeys.h"
#include "relearnprogress.h"
#include "serialthread.h"
#include "searchsort.h"
#include "sqlite.h"
#include "utils.h"
#include "versioncompare.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"

// ---- search ---------------------------------------------------------------------------

void ScaleWidget::softKeyEditSlot(QString text)
{
    SqLite *db = store();
    if (!db)
        return;
    const QString exact = db->selectKeyValues({QStringLiteral("isProductSearchAly")}, QStringLiteral("v"),
                                              QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                              .value(0);
    const int sort = searchSortMode(db->selectKeyValues({QStringLiteral("sort")}, QStringLiteral("v"),
                                             QStringLiteral("k = 'show_setting'"), QStringLiteral("db"))
                             .value(0));
    // One rule with the panel's search; the clerk's text is bound.
    QVariantList binds;
    const QString where = productSearchCondition(text, exact.toInt() != 0, sort, binds);
    showCandidates(where, binds, 1);
}

void ScaleWidget::on_lineEdit_search_textChanged(const QString &arg1)
{
    ui->lineEdit_search->setStyleSheet(arg1.isEmpty() ? QStringLiteral("QLineEdit {font-size: 20px;}")
                                                      : QStringLiteral("QLineEdit {font-size: 30px;}"));
    if (clearingSearch) {
        clearingSearch = false;
        return;
    }
    softKeyEditSlot(arg1);
}

void ScaleWidget::clearSearch()
{
    clearingSearch = true;
    ui->lineEdit_search->clear();
    PageKeys::update(ui->pushButton_previous, ui->pushButton_next, true, true);
    clearingSearch = false;
}

void ScaleWidget::on_pushButton_clear_clicked()
{
    if (ui->lineEdit_search->text().isEmpty())
        softKeyEditSlot(QString());   // clearing an empty line lists all products as well
    else
        ui->lineEdit_search->clear();
}

void ScaleWidget::keyboard_pushButton_clicked()
{
    auto *key = qobject_cast<QPushButton *>(sender());
    if (!key)
        return;
    if (key == ui->pushButton_previous)
        scrollRows(-1);
    else if (key == ui->pushButton_next)
        scrollRows(1);
    else if (key == ui->pushButton_back_space)
        ui->lineEdit_search->backspace();
    else if (key != ui->pushButton_print)
        ui->lineEdit_search->insert(key->text());
}

void ScaleWidget::on_pushButton_hide_keyboard_clicked()
{
    if (ui->pushButton_hide_keyboard->isChecked()) {
        ui->widget_keyboard->hide();
        ui->widget_bottom->setFixedHeight(ui->widget_search->height());
    } else {
        ui->widget_keyboard->show();
        ui->widget_bottom->setFixedHeight(bottomHeight);
    }
}

QStringList ScaleWidget::filteredCodes() const
{
    SqLite *db = store();
    if (!db)
        return {};
    const SqlRows rows =
        db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'filter_sku'"), QStringLiteral("db"));
    const QString text = rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().toString();
    return text.split(QLatin1Char(';'));
}

QStringList ScaleWidget::noLearnKeywords() const
{
    SqLite *db = store();
    if (!db)
        return {};
    QStringList keywords;
    const QStringList items = db->selectKeyValues({}, QStringLiteral("v"), QStringLiteral("k = 'nolearn_key'"),
                                                  QStringLiteral("db"));
    for (const QString &item : items) {
        const int colon = item.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && item.mid(colon + 1).toInt() == 1)
            keywords << item.left(colon);
    }
    return keywords;
}

// ---- learned data and product count ---------------------------------------------------

void ScaleWidget::fruitRightClickSlot(QString id, QString name)
{
    deleteRecordDialog = new DeleteRecord(id, name, this);
    showMask(deleteRecordDialog);
    connect(deleteRecordDialog, &DeleteRecord::deleteRecordClosed, this, &ScaleWidget::deleteRecordClosed);
    deleteRecordDialog->show();
    deleteRecordDialog->raise();
}

void ScaleWidget::deleteRecordClosed(QString bh)
{
    updateProductCount();
    deleteRecordDialog = nullptr;
    if (!bh.isEmpty())
        softKeyEditSlot(bh);
}

void ScaleWidget::updateProductCount()
{
    SqLite *db = store();
    const int count = db ? db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()) : -1;
    ui->label_goods_number->setText(count < 0 ? tr("获取失败") : QString::number(count));
}

void ScaleWidget::updateSacleTimeSlot(QStringList &skuList, QStringList &nameList)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The time shown is the stored one: a time the store refused is not shown.
    if (setDbRowValue(store(), QStringLiteral("scale_time"), now))
        ui->label_edittime->setText(now);
    else
        notice(tr("保存失败"), true, 1500, 80);
    updateProductCount();

    HubInterface *hub = HubInterface::instance();
    if ((hub && hub->isOtherWindowOpen()) || skuList.isEmpty())
        return;
    const int preLearn =
        store() ? store()->selectKeyValues({QStringLiteral("preLearn")}, QStringLiteral("v"),
                                           QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                      .value(0)
                      .toInt()
                : 0;
    if (preLearn != 0) {
        if (YaloHttpThread *client = service()) {
            // Only the answer to this window's own request is shown here:
            // other windows' pre-learning is theirs to tell.
            client->whenAnswered(client->requestPreLearn(skuList, nameList, preLearn), this,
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
    if (hub)
        hub->filterAbsentProductCode();
}

// ---- notices ---------------------------------------------------------------------------

void ScaleWidget::syncDataCountSlot(int count)
{
    notice(QStringLiteral("%1%2").arg(tr("已接收商品数量："), QString::number(count)));
}

void ScaleWidget::scaleTransferNotStoredSlot(int count)
{
    Q_UNUSED(count)
    notice(tr("传秤失败：商品未能保存"));
}

void ScaleWidget::reminderMsgSlot(QString msg)
{
    HubInterface *hub = HubInterface::instance();
    if (ready && !(hub && hub->isOtherWindowOpen()))
        notice(msg);
}

void ScaleWidget::preLearnDone(int code, QString &result)
{
    notice(YaloHttpThread::preLearnReplyText(code, result), true, 1500, 80);
}

void ScaleWidget::serialErrorSlot()
{
    toast(tr("电子秤重量读取异常"), true);
}

void ScaleWidget::watchScaleReader()
{
    serialRetries = 0;
    serialWatchdog.start(intervals().watchdogFirstMs);
}

void ScaleWidget::serialOpenFailSlot()
{
    // With the POS as trigger the weight comes over the network and no
    // reader runs: its port ("cur_scale_port") may be the POS's own, which
    // the reader must not take from it.
    if (g_triggerMode != 0)
        return;
    if (serialRetries > 10)
        return;
    ui->label_warn->setFitText(tr("连接秤失败，请检查秤类型、端口、波特率等，\n请进入设置进行修改并重启插件"));
    if (SerialThread *scale = reader())
        scale->restart();
    serialWatchdog.start(intervals().watchdogRetryMs);
    ++serialRetries;
}

void ScaleWidget::btProgressSlot(int progress)
{
    static int lastProgress = 0;   // of the re-learning run, for the whole program
    // One question at a time, however many answers the broadcast brings.
    if (!relearnPoller)
        relearnPoller = new RelearnPoller(this);
    auto askAgain = [this] { relearnPoller->askLater(service(), intervals().progressPollMs); };
    if (lastProgress == 0 && progress == 50) {
        askAgain();
        return;
    }
    HubInterface *hub = HubInterface::instance();
    if (relearnDone)
        return;
    // Another window is open: the overlay is left as it is, and the polling
    // goes on, so that the overlay (and its mask, which keeps every reading
    // off the window) goes once the run ends and that window has closed.
    if (hub && hub->isOtherWindowOpen()) {
        askAgain();
        return;
    }
    if (progress > 99) {
        lastProgress = 0;
        if (YaloHttpThread *client = service())
            client->requestDeviceDetails();
        if (hub)
            hub->filterAbsentProductCode();
        relearnDone = true;
        relearnPoller->stop();
        if (relearnWaiting) {
            relearnWaiting->close();
            relearnWaiting->deleteLater();
            relearnWaiting = nullptr;
        }
        return;
    }
    lastProgress = progress;
    if (!relearnWaiting)
        relearnWaiting = new Waiting(this);
    showMask(relearnWaiting);
    relearnWaiting->show();
    relearnWaiting->raise();
    relearnWaiting->setText(tr("AI模型已更新，正在自动重新学习中，请稍后……\n%1%").arg(progress));
    relearnWaiting->move((width() - relearnWaiting->width()) / 2, (height() - relearnWaiting->height()) / 2);
    askAgain();
}

void ScaleWidget::upgradeInfoSlot(QString &ver, QString &url, QString &mode)
{
    const Intervals &times = intervals();
    upgradeRetry.setIntervals({times.upgradeShortMs, times.upgradeMediumMs, times.upgradeLongMs});
    if (!upgradeRetry.answered(ver))
        return;
    HubInterface *hub = HubInterface::instance();
    const QString current = hub ? hub->version() : QString();
    if (!isNewerVersion(ver, current))
        return;
    // The updater runs only once the clerk has agreed, whatever the offer's mode.
    if (mode != QLatin1String("1") && mode != QLatin1String("2"))
        return;
    const QString links = url;
    messageBox(tr("当前升级的版本为%1, 新版本为%2, 请问确定要升级吗？").arg(current, ver), 3, 0, this, [this, links] {
        if (!updatePro(links))
            notice(tr("升级程序无法启动"));
    });
}

void ScaleWidget::rebootSlot()
{
    ready = true;
    showAddress();
}
