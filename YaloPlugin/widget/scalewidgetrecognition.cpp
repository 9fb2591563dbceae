// Recognition on the scale front end: when a request starts, the reply, the
// candidates read from `pr` in the service's order, and the tiles with their
// lazy paging. Also the service's start-up result, cameras and crop area.

#include "scalewidget.h"
#include "ui_scalewidget.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>

#include "candidatetilepool.h"
#include "catalogue.h"
#include "hubinterface.h"
#include "pagekeys.h"
#include "picklearning.h"
#include "productrows.h"
#include "sqlite.h"
#include "utils.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const int topByModel[] = {0, 3, 5, 10};
const int tileRowGap = 10;   // the table's vertical gap
const int defaultRecSleepMs = 80;   // `rec_sleep` not set
const int maxRecSleepMs = 200;      // the longest settle delay the AI page offers

} // namespace

void ScaleWidget::softKeyRecSlot(int topMode)
{
    if (recognizing)
        return;
    // Without readings of its own goods, each request is of the goods
    // weighed now: what was shown before is not theirs.
    if (PickLearning::weighingFollowsRequests())
        weighingChanged();
    ui->scrollArea_product->verticalScrollBar()->setValue(0);
    ui->scroll_widget_product->setFixedHeight(0);
    HubInterface *hub = HubInterface::instance();
    if (hub)
        hub->setRecognitionArmed(false);
    if (ui->pushButton_pause->isChecked())
        return;
    // Its reply is of the goods on the platter only while they stay there.
    recognitionWeighing = weighingSerial;

    const QStringList values =
        store() ? store()->selectKeyValues({QStringLiteral("rec_model"), QStringLiteral("rec_sleep")},
                                           QStringLiteral("v"), QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                : QStringList();
    const int model = values.value(0).toInt();
    const int top = topByModel[model >= 0 && model < 4 ? model : 0];
    requestTime = QDateTime::currentMSecsSinceEpoch();
    qDebug() << "start send data: " << requestTime << ", " << top;

    // The settle delay of the AI page runs on a timer, never on the screen,
    // and is at most the longest the page offers.
    bool isNumber = false;
    int delay = values.value(1).toInt(&isNumber);
    if (!isNumber)
        delay = defaultRecSleepMs;
    delay = qBound(0, delay, maxRecSleepMs);

    recognizing = true;
    const int generation = ++recognitionGeneration;
    // No earlier request's reply is shown once this one is on its way.
    recognitionSerial = 0;
    const int wanted = topMode >= 0 ? topMode : top;
    auto send = [this, generation, wanted] {
        if (generation != recognitionGeneration)
            return;   // a newer request took its place
        if (ui->pushButton_pause->isChecked()) {
            recognizing = false;
            return;
        }
        QTimer::singleShot(intervals().recognitionGuardMs, this, [this, generation] {
            if (generation == recognitionGeneration)
                recognizing = false;
        });
        if (YaloHttpThread *client = service()) {
            client->requestRecognition(wanted, takePhoto ? 1 : 0, QString(), QString());
            recognitionSerial = client->lastRecognitionRequest();
        }
    };
    if (delay > 0)
        QTimer::singleShot(delay, this, send);
    else
        send();
}

void ScaleWidget::on_pushButton_rec_clicked()
{
    clearSearch();
    softKeyRecSlot(-1);
}

void ScaleWidget::on_pushButton_pause_clicked(bool checked)
{
    const QString text = checked
        ? tr("当您首次点击【暂停识别】按钮后，本应用软件暂停AI图像自动识别功能。")
        : tr("当您再次点击【暂停识别】按钮后，本应用软件恢复AI图像自动识别功能。");
    messageBox(text, 3, 0, this, {}, [this, checked] { ui->pushButton_pause->setChecked(!checked); });
}

void ScaleWidget::searchHttpSlot(QString &response)
{
    // Only the reply of this window's latest request counts; one that comes
    // after a newer request went out would show goods no longer there.
    // Goods lifted while the request was out: its tiles may still be
    // picked, but it is not the recognition of what a pick sells.
    bool ofThisWeighing = true;
    if (YaloHttpThread *client = service()) {
        const quint64 replying = client->recognitionReplying();
        if (replying != 0 && replying != recognitionSerial) {
            qDebug() << "recognition reply of an earlier request ignored";
            return;
        }
        ofThisWeighing = replying == 0 || recognitionWeighing == weighingSerial;
    }
    recognizing = false;
    ++recognitionGeneration;
    // Under the mask a dialog of the pick (or a busy box) holds the window:
    // as a reading there, an answer changes nothing under it.
    if (!mask->isHidden()) {
        qDebug() << "recognition reply under an open dialog not shown";
        return;
    }
    lastPrintedCode.clear();
    // Whatever it answers, the recognition shown before is not of the goods
    // it looked at: only a recognition (code 1) puts one in its place, and
    // nothing recognised, or a refusal, leaves nothing to learn.
    shownRecognition = 0;
    recognitionPicture.clear();
    if (ui->pushButton_pause->isChecked())
        return;

    replyTime = QDateTime::currentMSecsSinceEpoch();
    qDebug() << "recv data->start___________interval of time: " << replyTime - requestTime;
    const QJsonObject reply = QJsonDocument::fromJson(response.toUtf8()).object();
    const int code = reply.value(QStringLiteral("code")).toInt();
    switch (code) {
    case 1:
        break;
    case 1002:
        toast(tr("算法未完成初始化"), true);
        return;
    case 3006:
        searchTimeoutSlot();
        return;
    case 4001:
        messageBox(tr("摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。"), 1, 0);
        return;
    default:
        qDebug() << "get error: " << QString::number(code);
        return;
    }

    if (reply.contains(QStringLiteral("filename")) && ofThisWeighing)
        recognitionPicture = reply.value(QStringLiteral("filename")).toString();
    shownRecognition = ofThisWeighing ? YaloHttpThread::recognitionIdOf(response) : 0;
    ui->stackedWidget->setCurrentIndex(1);

    // The service's order, without the test code and the filtered codes;
    // codes and keywords are bound, never spliced into the statement.
    const QStringList filtered = filteredCodes();
    QStringList marks;
    QString order;
    QVariantList codes;
    const QJsonArray ids = reply.value(QStringLiteral("sku_ids")).toArray();
    for (const QJsonValue &value : ids) {
        const QString id = value.toString();
        if (id == QLatin1String("test") || filtered.contains(id))
            continue;
        order += QStringLiteral("when ? then %1 ").arg(codes.size());
        marks << QStringLiteral("?");
        codes << id;
    }
    if (codes.isEmpty()) {
        searchTimeoutSlot();
        return;
    }
    QString where = QStringLiteral("bh in (%1) and (zt is NULL or zt != '0') ").arg(marks.join(QLatin1Char(',')));
    QVariantList binds = codes;
    for (const QString &keyword : noLearnKeywords()) {
        where += QStringLiteral(" and mc not like ? ");
        binds << QStringLiteral("%") + keyword + QStringLiteral("%");
    }
    where += QStringLiteral("order by case bh ") + order + QStringLiteral("end");
    binds += codes;
    showCandidates(where, binds, 1);
    if (ui->widget_product_table->count() == 0) {
        searchTimeoutSlot();
        return;
    }
    resultShown = true;
    refreshPriceBoxes(0);
    qDebug() << "show data->start___________interval of time: " << QDateTime::currentMSecsSinceEpoch() - requestTime;
}

void ScaleWidget::weighingChanged()
{
    ++weighingSerial;
    shownRecognition = 0;
    recognitionPicture.clear();
}

void ScaleWidget::followGoods(const SerialData &data)
{
    if (platterWatch.reading(QString::fromStdString(data.weight).toDouble(), data.is_real) != PlatterWatch::Same)
        weighingChanged();
}

void ScaleWidget::searchTimeoutSlot()
{
    clearTiles();
    ui->stackedWidget->setCurrentIndex(0);
    ui->label_warn->setFitText(tr("未识别出来~ \n 请点击重新识别，或使用搜索进行学习~"));
}

void ScaleWidget::clearTiles()
{
    tilePool->clear();
    pendingCandidates.clear();
}

int ScaleWidget::rowPitch() const
{
    QWidget *first = ui->widget_product_table->widgetAt(0);
    return first ? first->height() + tileRowGap : 0;
}

void ScaleWidget::showCandidates(const QString &where, const QVariantList &binds, int page)
{
    ui->scrollArea_product->verticalScrollBar()->setValue(0);
    ui->scroll_widget_product->setFixedHeight(0);
    clearTiles();
    ui->widget_product_table->setMinimumHeight(ui->stackedWidget->height());
    loadedBatches = 1;
    if (columns > 0)
        ui->widget_product_table->setColumnCount(columns);

    pendingCandidates = loadCandidates(where, binds);
    if (pendingCandidates.isEmpty())
        return;
    const int perRow = qMax(1, ui->widget_product_table->columnCount());
    rowCount = (pendingCandidates.size() + perRow - 1) / perRow;
    PageKeys::update(ui->pushButton_previous, ui->pushButton_next, true, rowCount <= 1);
    ui->stackedWidget->setCurrentIndex(page);

    while (!pendingCandidates.isEmpty()
           && (ui->widget_product_table->count() == 0
               || ui->widget_product_table->height() < ui->stackedWidget->height()))
        buildTiles(2 * perRow);

    if (ui->widget_product_table->count() > 0) {
        auto fitRows = [this] {
            if (ui->widget_product_table->count() > 0)
                ui->scroll_widget_product->setFixedHeight(rowCount * rowPitch());
        };
        fitRows();
        // Once more when the layout has settled.
        QTimer::singleShot(10, this, fitRows);
    }
}

void ScaleWidget::buildTiles(int n)
{
    int built = 0;
    for (const FLDATA &record : qAsConst(pendingCandidates)) {
        if (n >= 0 && built >= n)
            break;
        const bool withPicture =
            showImage && !record.image.startsWith(QLatin1String(":/image/setting/product_default"));
        ui->widget_product_table->addWidget(
            tilePool->tile(record, withPicture, false, nameFontSize, priceFontSize, numberFontSize), 1.35);
        ++built;
    }
    emit updateWeight(QString::number(currentWeight, 'g', 6));
    pendingCandidates.erase(pendingCandidates.begin(), pendingCandidates.begin() + built);
}

void ScaleWidget::lazyLoad(int value)
{
    QScrollBar *bar = ui->scrollArea_product->verticalScrollBar();
    if (ui->widget_product_table->count() > 0) {
        PageKeys::update(ui->pushButton_previous, ui->pushButton_next, value <= 0, value >= bar->maximum());
    }
    // No candidate list yet, or nothing left to build: nothing to load.
    if (rowCount <= 0)
        return;
    const int perRow = qMax(1, ui->widget_product_table->columnCount());
    while (!pendingCandidates.isEmpty() && value >= bar->maximum() / rowCount * (loadedBatches + 1)) {
        ++loadedBatches;
        buildTiles(2 * perRow);
    }
}

void ScaleWidget::scrollRows(int rows)
{
    const int pitch = rowPitch();
    if (pitch <= 0)
        return;
    QScrollBar *bar = ui->scrollArea_product->verticalScrollBar();
    const int value = bar->value();
    // The keys follow the new position (lazyLoad).
    if (rows < 0)
        bar->setValue(value - pitch);
    else
        bar->setValue(pitch * (value / pitch) + pitch);
}

void ScaleWidget::refreshPriceBoxes(int index)
{
    if (!resultShown)
        return;
    // Tiles with and without a picture share their record.
    auto *tile = qobject_cast<CandidateTile *>(ui->widget_product_table->widgetAt(index));
    if (!tile) {
        ui->label_amount->setText(QStringLiteral("0.00"));
        ui->label_unit_price->setText(QStringLiteral("0.00"));
        ui->label_title_unit_price_unit->setText(tr("(元/kg)"));
        return;
    }
    const FLDATA *record = tile->getData();
    ui->label_amount->setText(record->amountText);
    ui->label_unit_price->setText(QString::number(record->price, 'f', 2));
    ui->label_title_unit_price_unit->setText(priceUnitText(record->unit));
}

QString ScaleWidget::priceUnitText(const QString &unit) const
{
    return QStringLiteral("(%1/%2)").arg(tr("元"), displayUnitName(unit));
}

void ScaleWidget::initSlot(bool success)
{
    if (startupWaiting) {
        startupWaiting->close();
        startupWaiting->deleteLater();
        startupWaiting = nullptr;
    }
    if (!success)
        notice(tr("算法初始化失败"));
    else
        ready = true;
    showAddress();
}

void ScaleWidget::getCameraSlot(QList<CameraInfo> info)
{
    if (info.isEmpty())
        return;
    const QString wanted =
        store() ? store()->selectKeyValues({QStringLiteral("rec_video")}, QStringLiteral("v"),
                                           QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                      .value(0)
                : QString();
    YaloHttpThread *client = service();
    // A list the settings page asked for to show is not the start-up's.
    if (!client || client->cameraListToShow())
        return;
    if (const int stored = cameraIndex(info, wanted); stored >= 0) {
        // A refused camera is told; a picture request then looks for one.
        client->whenAnswered(client->requestOpenCamera(info.at(stored).id), this, [this](const ServiceAnswer &answer) {
            if (!answer.done())
                notice(tr("摄像头打开失败：") + YaloHttpThread::failureReason(answer), true);
        });
    } else
        client->setCameraOpened(true);   // none chosen or not connected: the camera the service uses stays in use
}

void ScaleWidget::getAreaSlot(int, int, int, int, int area_w, int area_h)
{
    const QRectF crop = readCropRect();
    if (YaloHttpThread *client = service()) {
        const quint64 request = client->requestSetCropArea(int(area_w * crop.left()), int(area_h * crop.top()),
                                                           int(area_w * crop.width()), int(area_h * crop.height()));
        client->whenAnswered(request, this, [this](const ServiceAnswer &answer) {
            if (!answer.done())
                notice(tr("识别区域设置失败：") + YaloHttpThread::failureReason(answer), true);
        });
    }
}
