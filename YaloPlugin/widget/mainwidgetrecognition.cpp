// The side panel's recognition cycle: triggers, the request to the
// recognition service, the reply turned into candidate tiles, and the camera
// list.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "candidatetilepool.h"
#include "catalogue.h"
#include "focuspoint.h"
#include "hubinterface.h"
#include "picklearning.h"
#include "recognitionfilter.h"
#include "reminderlabel.h"
#include "softkey.h"
#include "sqlite.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

qint64 g_recRequestTime = 0;
qint64 g_recReplyTime = 0;

namespace {

const QString defaultPicture = QStringLiteral(":/image/setting/product_default");

SqLite *store()
{
    return HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
}

QStringList aiSettings(const QStringList &keys)
{
    SqLite *db = store();
    if (!db)
        return QStringList();
    return db->selectKeyValues(keys, QStringLiteral("v"), QStringLiteral("k = 'ai_set'"), QStringLiteral("db"));
}

// The candidate counts `rec_model` chooses from; a stored index outside
// them asks for the first.
int candidateCount(const QString &recModel)
{
    static const int counts[] = {0, 3, 5, 10};
    const int index = recModel.toInt();
    return index >= 0 && index < 4 ? counts[index] : counts[0];
}

} // namespace

void MainWidget::serialData2Slot(const SerialData &data)
{
    HubInterface *hub = HubInterface::instance();
    followGoods(data);
    const QString weightText = QString::fromStdString(data.weight);
    const double weight = weightText.toDouble();
    // A pick goes out with the last reading, one over the capacity too.
    lastWeight = weight;
    if (isInvalidWeight(weight))
        return;
    updateWeightDisplay(data);
    if (pendingTare && pendingTareValue != float(weight)) {
        showTare(QString::number(pendingTareValue, 'f', 3));
        ui->label_gross->setText(tr("净重"));
        pendingTare = false;
    }
    emit updateWeight(weightText);
    showFirstTileAmount(0);

    // With zero recognition off a moving weight after a pick allows the next
    // recognition without emptying the platform.
    if (!zeroRecognition && ui->stackedWidget_B->currentIndex() == 2 && !isStable && !recognitionBusy) {
        recognitionDone = false;
        if (hub)
            hub->setRecognitionArmed(true);
        nextWeighingStarts();   // the goods moved: this is the next weighing
    }
    if (recognitionDone || ui->pushButton_pause->isChecked())
        return;
    if (hub && hub->isRecognitionArmed() && panelReady) {
        softKey->clearInput();
        softKeyRecSlot(-1);
    }
    if (!popupOpen && hub)
        hub->showMainWidget();
}

void MainWidget::recSigSlot(int topMode)
{
    softKey->clearInput();
    softKeyRecSlot(topMode);
    if (HubInterface::instance())
        HubInterface::instance()->showMainWidget();
}

void MainWidget::on_pushButton_rec_clicked()
{
    softKey->clearInput();
    softKeyRecSlot(-1);
}

void MainWidget::softKeyRecSlot(int topMode)
{
    // A second trigger while a request is out (or waiting to go) is ignored.
    if (recognitionBusy)
        return;
    // Without readings of its own goods, each request is of the goods the
    // POS weighs now: what was shown before is not theirs.
    if (PickLearning::weighingFollowsRequests())
        nextWeighingStarts();
    ui->scrollArea->verticalScrollBar()->setValue(0);
    ui->scroll_widget->setFixedHeight(0);
    if (HubInterface::instance())
        HubInterface::instance()->setRecognitionArmed(false);
    if (ui->pushButton_pause->isChecked())
        return;
    // Its reply is of the goods on the platter only while they stay there.
    recognitionWeighing = weighingSerial;

    const QStringList settings = aiSettings({QStringLiteral("rec_model"), QStringLiteral("rec_sleep")});
    const int top = candidateCount(settings.value(0));
    g_recRequestTime = QDateTime::currentMSecsSinceEpoch();
    qDebug() << "start send data: " << g_recRequestTime << ", " << top;

    // The item settles for `rec_sleep` ms before the camera looks at it; the
    // panel keeps running meanwhile and counts as busy. The wait is at most
    // the longest the AI page offers, as on the scale front end: a stored
    // value beyond it never holds the recognition back.
    bool isNumber = false;
    int sleep = settings.value(1).toInt(&isNumber);
    if (!isNumber)
        sleep = 80;
    delayedTop = topMode >= 0 ? topMode : top;
    recognitionBusy = true;
    requestDelay->start(qBound(0, sleep, 200));
}

void MainWidget::recognitionReplySlot(quint64 request, const QString &reply)
{
    // Only the reply of the panel's latest request is shown: a late reply of
    // an earlier placement must not show that placement's goods.
    if (request != recognitionRequest) {
        qDebug() << "reply of an earlier recognition dropped:" << request;
        return;
    }
    searchHttpSlot(reply);
    // Goods lifted while the request was out: its tiles may still be
    // picked, but it is not the recognition of what a pick sells.
    if (recognitionWeighing != weighingSerial) {
        shownRecognition = 0;
        recognitionPicture.clear();
    }
}

void MainWidget::weighingChanged()
{
    ++weighingSerial;
    shownRecognition = 0;
    recognitionPicture.clear();
}

void MainWidget::nextWeighingStarts()
{
    weighingChanged();
    dropHeldPick();
}

void MainWidget::followGoods(const SerialData &data)
{
    switch (platterWatch.reading(QString::fromStdString(data.weight).toDouble(), data.is_real)) {
    case PlatterWatch::Laid:
        nextWeighingStarts();   // the next customer's goods, or other goods
        break;
    case PlatterWatch::Emptied:
        weighingChanged();
        break;
    case PlatterWatch::Same:
        break;
    }
}

void MainWidget::searchHttpSlot(const QString &reply)
{
    recognitionBusy = false;
    busyTimer->stop();
    lastPickedCode.clear();
    // Whatever it answers, the recognition shown before is not of the goods
    // it looked at: only a recognition (code 1) puts one in its place, and
    // nothing recognised, or a refusal, leaves nothing to learn.
    shownRecognition = 0;
    recognitionPicture.clear();
    if (ui->pushButton_pause->isChecked())
        return;

    g_recReplyTime = QDateTime::currentMSecsSinceEpoch();
    qDebug() << "recv data->start___________interval of time: " << g_recReplyTime - g_recRequestTime;
    if (!popupOpen)
        raise();
    if (recordsDialog) {
        recordsDialog->close();
        recordsDialog = nullptr;
    }

    // UTF-8, so that a picture name outside Latin-1 stays intact.
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    const int code = object.value(QStringLiteral("code")).toVariant().toInt();
    switch (code) {
    case 1: {
        if (object.contains(QStringLiteral("filename")))
            recognitionPicture = object.value(QStringLiteral("filename")).toString();
        shownRecognition = YaloHttpThread::recognitionIdOf(reply);
        ui->stackedWidget_B->setCurrentIndex(0);

        // The service's codes in its order, without the excluded ones and
        // without repeats (a repeated code keeps its first place).
        const QStringList excluded = excludedCodes();
        QStringList codes;
        for (const QJsonValue &value : object.value(QStringLiteral("sku_ids")).toArray()) {
            const QString sku = value.isString() ? value.toString() : value.toVariant().toString();
            if (sku.isEmpty() || sku == QLatin1String("test") || excluded.contains(sku) || codes.contains(sku))
                continue;
            codes << sku;
        }

        if (codes.isEmpty()) {
            showNoCandidates();
        } else {
            // Codes are compared as text (the column holds text), all values bound.
            QVariantList binds;
            for (const QString &sku : codes)
                binds << sku;
            QString where = QStringLiteral("bh in (") + SqLite::placeholders(codes.size())
                            + QStringLiteral(") and (zt is NULL or zt != '0')");
            for (const QString &keyword : activeKeywords()) {
                where += QStringLiteral(" and mc not like ?");
                binds << QString(QLatin1Char('%') + keyword + QLatin1Char('%'));
            }
            showCandidates(where, 0, binds, codes);
        }
        if (ui->widget_image->count() == 0)
            showNoCandidates();
        hasCandidates = true;
        showFirstTileAmount(0);
        qDebug() << "show data->start___________interval of time: "
                 << QDateTime::currentMSecsSinceEpoch() - g_recRequestTime;
        break;
    }
    case 1002:
        new ReminderLabel(tr("算法未完成初始化"), this, true, 1500);
        break;
    case 3006:
        showNoCandidates();
        break;
    case 4001: {
        popupOpen = true;
        auto *box = new YaloMessageBox(tr("摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。"), 1, 0,
                                       tr("提示"));
        box->initStyle();
        connect(box, &YaloMessageBox::enterSig, this, [this] { popupOpen = false; });
        connect(box, &YaloMessageBox::cancelSig, this, [this] { popupOpen = false; });
        break;
    }
    default:
        qDebug() << "get error: " << object.value(QStringLiteral("code")).toVariant();
        break;
    }
}

void MainWidget::showCandidates(const QString &where, int page, const QVariantList &binds, const QStringList &order)
{
    // New tiles are a new choice: a pick the POS did not get is not sent by
    // a touch of them.
    dropHeldPick();
    ui->scrollArea->verticalScrollBar()->setValue(0);
    ui->scroll_widget->setFixedHeight(0);
    tilePool->clear();
    ui->widget_image->setMinimumHeight(ui->stackedWidget_B->height());

    candidates = loadCandidates(where, binds);
    if (!order.isEmpty()) {
        QHash<QString, int> rank;
        for (int i = 0; i < order.size(); ++i)
            rank.insert(order.at(i), i);
        std::stable_sort(candidates.begin(), candidates.end(), [&rank](const FLDATA &a, const FLDATA &b) {
            return rank.value(a.code, rank.size()) < rank.value(b.code, rank.size());
        });
    }
    if (candidates.isEmpty()) {
        ui->ScrollBar_goods->hide();
        ui->label_spacer->show();
        softKey->setPageCount(0);
        return;
    }

    if (tileColumns > 0)
        ui->widget_image->setColumnCount(tileColumns);
    const int columns = qMax(1, ui->widget_image->columnCount());
    const int rows = (columns + candidates.size() - 1) / columns;
    tilePage = 1;
    tileRowCount = rows;
    softKey->setPageCount(rows);
    ui->ScrollBar_goods->setVisible(rows >= 2);
    ui->label_spacer->setVisible(rows < 2);
    ui->stackedWidget_B->setCurrentIndex(page);

    // Only the tiles that fill the visible page are made now; scrolling adds the rest.
    int lastHeight = -1;
    do {
        lastHeight = ui->widget_image->height();
        showMoreTiles(2 * columns);
    } while (ui->widget_image->height() < ui->stackedWidget_B->height() && !candidates.isEmpty()
             && ui->widget_image->height() > lastHeight);

    if (ui->widget_image->count() > 0) {
        const auto fitHeight = [this] {
            QWidget *first = ui->widget_image->widgetAt(0);
            if (first)
                ui->scroll_widget->setFixedHeight(tileRowCount * (first->height() + 10));
        };
        fitHeight();
        QTimer::singleShot(10, this, [this, fitHeight] {
            if (ui->widget_image->count() == 0)
                return;
            fitHeight();
            ui->ScrollBar_goods->setMaximum(ui->scrollArea->verticalScrollBar()->maximum());
            showPagePosition();
        });
    }
}

void MainWidget::showMoreTiles(int count)
{
    if (tileColumns > 0)
        ui->widget_image->setColumnCount(tileColumns);
    const int n = count < 0 ? candidates.size() : qMin(count, candidates.size());
    for (int i = 0; i < n; ++i) {
        const FLDATA &record = candidates.at(i);
        const bool withPicture = isImage && !record.image.startsWith(defaultPicture);
        ui->widget_image->addWidget(
            tilePool->tile(record, withPicture, true, nameFontSize, priceFontSize, numberFontSize), 1.35);
    }
    emit updateWeight(QString::number(lastWeight, 'g', 6));
    candidates.erase(candidates.begin(), candidates.begin() + n);
}

void MainWidget::getCameraSlot(QList<CameraInfo> list)
{
    YaloHttpThread *client = HubInterface::instance() ? HubInterface::instance()->serviceClient() : nullptr;
    // A list the settings page asked for to show is not the start-up's.
    if (list.isEmpty() || !client || client->cameraListToShow())
        return;
    const int stored = cameraIndex(list, aiSettings({QStringLiteral("rec_video")}).value(0));
    if (stored >= 0) {
        // A refused camera is told; a picture request then looks for one.
        client->whenAnswered(client->requestOpenCamera(list.at(stored).id), this, [this](const ServiceAnswer &answer) {
            if (!answer.done())
                notice(tr("摄像头打开失败：") + YaloHttpThread::failureReason(answer), true, 1500);
        });
    } else
        client->setCameraOpened(true);   // none chosen or not connected: the camera the service uses stays in use
}

void MainWidget::loadRecognitionSettings()
{
    const QString zero = aiSettings({QStringLiteral("zero_rec")}).value(0);
    zeroRecognition = zero.isEmpty() || zero.toInt() != 0;
    g_focusX = dbRowValue(store(), QStringLiteral("postionx")).toInt();
    g_focusY = dbRowValue(store(), QStringLiteral("postiony")).toInt();
}
