// The side panel's weighing: the weight display, tare and zero, the tare
// keypad, the range check, the under-weight notice and the scale watchdog.

#include "mainwidget.h"

#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "barcodeoutput.h"
#include "candidatetilepool.h"
#include "freshinimg.h"
#include "freshnoimg.h"
#include "hubinterface.h"
#include "ninekey.h"
#include "presettare.h"
#include "scaledivision.h"
#include "reminderlabel.h"
#include "sendinput.h"
#include "scalecapacity.h"
#include "serialthread.h"
#include "softkey.h"
#include "sqlite.h"
#include "ui_mainwidget.h"
#include "voicebroadcast.h"

namespace {

// Consecutive stable readings below the recognition weight, shared by every
// panel of the process.
int stableReadings = 0;

// Units per kilogram of a unit radio button of the weighing settings.
float unitFactor(int unitId)
{
    // Ids not listed, 0 and 1 among them, give 1, so the kilograms are shown as read; id 4 turns a
    // 0.25 kg reading into 250.
    switch (unitId) {
    case 2:
    case 3:
        return 2.0f;
    case 4:
    case 5:
        return 1000.0f;
    case 6:
        return 2.2046225f;
    case 7:
        return 10.0f;
    default:
        return 1.0f;
    }
}

SerialThread *scaleReader()
{
    HubInterface *hub = HubInterface::instance();
    // Null without a hub; every caller checks before using it.
    return hub ? hub->scaleReader() : nullptr;
}

bool otherWindowOpen()
{
    HubInterface *hub = HubInterface::instance();
    return hub && hub->isOtherWindowOpen();
}

// Tare texts: shortest general notation, 6 significant digits.
QString tareNumber(double value)
{
    // E.g. 0.5 gives "0.5" and 1.2345678 gives "1.23457".
    return QString::number(value, 'g', 6);
}

// The unit of a "(kg)" label without its parentheses.
QString unitOf(const QString &labelText)
{
    // "(kg)" gives "kg": exactly one character is cut from each end.
    return labelText.mid(1, labelText.size() - 2);
}

} // namespace

int MainWidget::weightDecimals()
{
    SerialThread *reader = scaleReader();
    // Three places when no reader runs.
    return reader ? reader->decimalType() : 3;
}

// A weight in the display unit, with the scale thread's decimal places.
static QString displayWeight(double kgTimesFactor)
{
    // E.g. 0.25 kg times 1000 with 0 places from the reader gives "250".
    return QString::number(kgTimesFactor, 'f', MainWidget::weightDecimals());
}

void MainWidget::updateWeightDisplay(const SerialData &data)
{
    if (scaleWatchdog && scaleWatchdog->isActive())
        scaleWatchdog->stop();
    isStable = data.is_real;
    ui->label_stable->setText(isStable ? tr("稳定") : QString());
    // State 2 means the under-weight notice was shown and its 3 s are over; a moving weight sets
    // it back to 0, so the next stable weighing may show it again.
    if (!isStable && weightToastState == 2) {
        weightToastState = 0;
        stableConfirmed = false;
    }
    const QString weight = QString::fromStdString(data.weight);
    bool ok = false;
    const double kg = weight.toDouble(&ok);
    // Shown only for a reading that parses and is exactly zero; a text that does not parse also
    // shows as 0 in label_gweight.
    ui->label_zero->setText(ok && kg == 0 ? tr("零位") : QString());
    ui->label_gweight->setText(displayWeight(kg * displayFactor));
    lastWeight = kg;
    // Clears the flag isInvalidWeight sets for a reading over the capacity.
    weightInvalid = false;
}

void MainWidget::serialData1Slot(const SerialData &data)
{
    followGoods(data);
    updateWeightDisplay(data);
    // Cleared on each reading through this slot, so a later reading through serialData2Slot may
    // trigger a recognition again.
    recognitionDone = false;
    const QString weight = QString::fromStdString(data.weight);
    const float w = weight.toFloat();

    // The tare noted by pushButton_peel_clicked is shown on the first reading that differs from
    // it, i.e. once the scale has tared.
    if (pendingTare && pendingTareValue != w) {
        showTare(QString::number(pendingTareValue, 'f', 3));
        ui->label_gross->setText(tr("净重"));
        pendingTare = false;
    }

    if (isStable) {
        // The shared count climbs to 2 and stays there: the first stable reading gives 1, not yet
        // confirmed, and the second gives 2, confirmed.
        if (stableReadings < 2) {
            ++stableReadings;
            stableConfirmed = stableReadings > 1;
        } else {
            stableConfirmed = true;
        }
        // Shown at most once per cycle: 0 to 1 when shown, 2 after 3000 ms, and back to 0 on a
        // moving weight.
        if (stableConfirmed && w > 0 && weightToastState == 0 && !otherWindowOpen()) {
            new ReminderLabel(tr("商品未达到AI识别重量"), nullptr, false, 3000, 0);
            weightToastState = 1;
            QTimer::singleShot(3000, this, [this] { weightToastState = 2; });
        }
        // Clears a manual tare when the container leaves the platform: tare "0.2" and a reading of
        // -0.2 sum to exactly 0 and tare again.
        if (clearTareAfterPick && presetTare == 0 && w < 0 && tareText.toFloat() + w == 0) {
            pushButton_peel_clicked();
            clearTareAfterPick = false;
        }
    } else {
        stableReadings = 0;
        stableConfirmed = false;
    }

    if (isHidden())
        softKey->clearInput();
    HubInterface *hub = HubInterface::instance();
    if (hub && hub->isLocked() && !hub->isRecognitionArmed()) {
        ui->stackedWidget_B->setCurrentIndex(1);
        softKey->clearInput();
    }
    // A weight of zero or less with no search text, or page 2, brings the stack back to page 1.
    if ((w <= 0 && softKey->text().isEmpty()) || ui->stackedWidget_B->currentIndex() == 2)
        ui->stackedWidget_B->setCurrentIndex(1);
    if (hub)
        hub->setRecognitionArmed(true);
    ui->label_warn->setFitText(tr("装载台面上空空如也~\n请放置您要称重的商品，AI智能将帮您快速识别~  "));
    emit updateWeight(weight);
    showFirstTileAmount(0);
    if (totalPriceMode)
        ui->label_tweight->setText(QStringLiteral("0.00"));
}

void MainWidget::showFirstTileAmount(int index)
{
    // Only in total-price mode and after a recognition reply has set hasCandidates.
    if (!totalPriceMode || !hasCandidates)
        return;
    SqLite *store = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
    const QString isimage = store ? store->selectKeyValues({QStringLiteral("isimage")}, QStringLiteral("v"),
                                                           QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                                        .value(0)
                                  : QString();
    QWidget *tile = ui->widget_image->widgetAt(index);
    QString amount = QStringLiteral("0.00");
    if (tile) {
        // The isimage setting decides which tile class is expected; a tile of the other class, or
        // no tile, leaves "0.00".
        if (isimage.toInt() != 0) {
            if (auto *withPicture = qobject_cast<FreshInImg *>(tile))
                amount = withPicture->getData()->amountText;
        } else if (auto *plain = qobject_cast<FreshNoImg *>(tile)) {
            amount = plain->getData()->amountText;
        }
    }
    ui->label_tweight->setText(amount);
}

bool MainWidget::isInvalidWeight(double kg)
{
    // E.g. with a 15 kg capacity 15.0 is valid and 15.001 is not; a NaN compares false and is
    // taken as valid.
    if (!(kg > maxWeight))
        return false;
    // Over the capacity the reading is not shown, but the scale still talks:
    // the no-reading watchdog stops as for any reading.
    if (scaleWatchdog && scaleWatchdog->isActive())
        scaleWatchdog->stop();
    tilePool->clear();
    ui->scrollArea->verticalScrollBar()->setValue(0);
    ui->scroll_widget->setFixedHeight(0);
    ui->label_gweight->setText(tr("无效重量"));
    weightInvalid = true;
    if (totalPriceMode)
        ui->label_tweight->setText(QStringLiteral("0.00"));
    return true;
}

void MainWidget::pushButton_peel_clicked()
{
    // A preset tare from the settings must be zeroed there first.
    if (presetTare != 0) {
        new ReminderLabel(tr("请先把皮重归零"), this, false, 1500);
        return;
    }
    if (!isStable) {
        new ReminderLabel(tr("请稳重后去皮"), this, true, 1500);
        return;
    }
    // The gross as shown, in the display unit; the text "无效重量" parses as 0 and so opens the
    // keypad.
    const double g = ui->label_gweight->text().toDouble();
    // An empty platform: the tare is typed in on the keypad instead.
    if (g == 0) {
        auto *keypad = new NineKey(0, 0, tr("去皮"), 0, this, true);
        keypad->setPlaceholderText(tr("请输入去皮重量(%1)").arg(tareInputUnitText));
        const QRect panel = frameGeometry();
        keypad->move(panel.x() + int(std::lround((panel.width() - keypad->width()) / 2.0)),
                     panel.y() + int(std::lround((panel.height() - keypad->height()) / 2.0)));
        connect(keypad, &NineKey::keyEndEventSig, this, &MainWidget::tareEnteredSlot);
        keypad->show();
        return;
    }
    // In kilograms: the current tare plus the gross converted back, e.g. tare "0.1" and 200 shown
    // in grams (factor 1000) give 0.3.
    const double total = tareText.toDouble() + g / displayFactor;
    auto reset = [this] {
        new ReminderLabel(tr("提示：当前重量为负数，去皮重量要求大于等于0，皮重和毛重均已归零。"), this, true, 3000);
        pushButton_zero_clicked();
        // The tare follows the zero after a pause the scale needs; the
        // screen goes on meanwhile.
        QTimer::singleShot(200, this, [this] {
            if (SerialThread *reader = scaleReader())
                reader->peel();
            ui->label_gross->setText(tr("毛重"));
        });
    };
    // The gross cancels the tare, e.g. tare 0.3 and -300 g shown: zero the scale, then tare again
    // after 200 ms.
    if (std::fabs(total) < 0.0001) {
        reset();
        return;
    }
    // The reader tares; the new tare shows once a reading differs from it.
    if (g >= 0) {
        if (SerialThread *reader = scaleReader()) {
            reader->peel();
            reader->setPresetTare(0);
        }
        clearTareAfterPick = false;
        pendingTare = true;
        pendingTareValue = float(total);
        return;
    }
    // A negative gross with no tare resets; with a tare and a nonzero total, nothing happens.
    if (tareText.toDouble() == 0)
        reset();
}

void MainWidget::tareEnteredSlot(QString &value)
{
    QString text = value;
    // An empty or zero entry clears the tare.
    if (text.isEmpty() || text.toDouble() == 0)
        text = QStringLiteral("0.000");
    // The entry is in the tare input unit, e.g. 500 with grams (factor 1000) gives 0.5 kg.
    const double kg = text.toDouble() / tareInputFactor;
    showTare(QString::number(kg, 'f', 3));
    ui->label_gross->setText(kg > 0 ? tr("净重") : tr("毛重"));
    if (SerialThread *reader = scaleReader()) {
        // The preset goes to the reader rounded to three places, before it tares.
        reader->setPresetTare(QString::number(kg, 'f', 3).toDouble());
        reader->peel();
    }
    clearTareAfterPick = false;
}

void MainWidget::pushButton_zero_clicked()
{
    SerialThread *reader = scaleReader();
    if (reader)
        reader->zero();
    showTare(QStringLiteral("0.000"));
    ui->label_gross->setText(tr("毛重"));
    // A preset tare from the settings stays set in the reader after a zero.
    if (presetTare == 0 && reader)
        reader->setPresetTare(0);
}

void MainWidget::showTare(QString kgText)
{
    // The preset tare is added, so "0.000" with a 0.2 kg preset shows 0.2.
    const double t = kgText.toFloat() + presetTare;
    const QString s = tareNumber(t);
    ui->label_tare_weight->setText(QStringLiteral("(%1)(%2)")
                                       .arg(tareNumber(s.toDouble() * displayFactor), unitOf(ui->label_gkg->text())));
    // tareText stays in kilograms; only the labels use the display unit.
    tareText = s;
    if (!totalPriceMode)
        ui->label_tweight->setText(displayWeight(s.toDouble() * displayFactor));
}

void MainWidget::loadWeightSettings()
{
    SqLite *store = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
    QStringList values;
    if (store) {
        values = store->selectKeyValues({QStringLiteral("show_unit_text"), QStringLiteral("show_unit"),
                                         QStringLiteral("speech"), QStringLiteral("preset_tare"),
                                         QStringLiteral("tare_input_unit"), QStringLiteral("tare_input_unit_text"),
                                         QStringLiteral("max_weight"), QStringLiteral("decimal_type")},
                                        QStringLiteral("v"), QStringLiteral("k = 'weight_set'"), QStringLiteral("db"));
    }
    const QString unitText = values.value(0);
    ui->label_gkg->setText(QStringLiteral("(%1)").arg(unitText.isEmpty() ? QStringLiteral("kg") : unitText));
    ui->label_gkg->adjustSize();

    const int unitId = values.value(1).toInt();
    const int tareUnit = values.value(4).toInt();
    tareInputUnitText = values.value(5).isEmpty() ? QStringLiteral("kg") : values.value(5);

    // Grams in the settings, run by the one rule of the weighing page.
    const float p = float(PresetTare::storedKilograms(values.value(3), values.value(6)));
    // A nonzero preset replaces the tare; a zero one clears it only when a preset was in force, so
    // a manual tare survives a reload.
    if (p != 0) {
        presetTare = p;
        tareText = tareNumber(p);
    } else if (presetTare != 0) {
        presetTare = 0;
        tareText = QStringLiteral("0");
    }
    ui->label_gross->setText(tareText.toDouble() != 0 ? tr("净重") : tr("毛重"));

    // Taken back to kilograms with the old factor before setWeightUnit changes it, then shown
    // again in the new unit.
    const double g = ui->label_gweight->text().toDouble() / displayFactor;
    setWeightUnit(unitId, values.value(7));
    tareInputFactor = unitFactor(tareUnit);

    const QString unit = unitOf(ui->label_gkg->text());
    ui->label_tare_weight->setText(
        QStringLiteral("(%1)(%2)").arg(tareNumber(tareText.toDouble() * displayFactor), unit));
    ui->label_gweight->setText(displayWeight(g * displayFactor));

    ui->label_tkg->setText(QStringLiteral("(%1)").arg(totalPriceMode ? tr("元") : unit));
    ui->label_amount->setText(totalPriceMode ? tr("总价") : tr("皮重"));
    if (totalPriceMode) {
        ui->label_tweight->setText(QStringLiteral("0.00"));
    } else {
        ui->label_tkg->adjustSize();
        ui->label_tweight->setText(displayWeight(tareText.toDouble() * displayFactor));
    }
    g_speechMode = values.value(2).toInt();
    // The max_weight value picks the capacity entry by index.
    setScaleRange(values.value(6).toInt());
}

void MainWidget::setWeightUnit(int unitId, const QString &decimalType)
{
    displayFactor = unitFactor(unitId);
    // Whole grams in 克 and g; leaving them, the division comes back.
    const int places = ScaleDivision::readerDecimals(unitId, decimalType);
    SerialThread *reader = scaleReader();
    // Set only when it differs, so an unchanged unit leaves the reader alone.
    if (reader && reader->decimalType() != places)
        reader->setDecimalType(places);
}

void MainWidget::setTareInputUnit(int unitId)
{
    tareInputFactor = unitFactor(unitId);
}

double MainWidget::currentTare() const
{
    return tareText.toDouble();
}

void MainWidget::setScaleRange(int index)
{
    const ScaleCapacity &capacity = ScaleCapacity::at(index);
    maxWeight = capacity.kg();
    // The platter watch and the over-capacity check use the same limit.
    platterWatch.setCapacityKg(maxWeight);
    ui->label_max->setText(QStringLiteral("MAX:%1").arg(capacity.label()));
}

void MainWidget::scaleWatchdogSlot()
{
    // With the POS as trigger the weight comes over the network and no
    // reader runs: its port ("cur_scale_port") may be the POS's own, which
    // the reader must not take from it.
    if (g_triggerMode != WeightTrigger)
        return;
    // watchScaleReader resets the count to 0; after eleven restarts each further timeout returns
    // without one.
    if (watchdogRetries > 10)
        return;
    ui->label_warn->setFitText(tr("连接秤失败，请检查秤类型、端口、波特率等，\n请进入设置进行修改并重启插件"));
    if (SerialThread *reader = scaleReader())
        reader->restart();
    // A reading stops the watchdog in updateWeightDisplay or isInvalidWeight, so a scale that
    // answers ends the retries.
    scaleWatchdog->start(watchdogRetryMs);
    ++watchdogRetries;
}

void MainWidget::watchScaleReader()
{
    watchdogRetries = 0;
    if (scaleWatchdog)
        scaleWatchdog->start(watchdogFirstMs);
}

void MainWidget::setWatchdogIntervals(int firstMs, int retryMs)
{
    watchdogFirstMs = firstMs;
    watchdogRetryMs = retryMs;
    // A running watchdog starts over with the new first interval; a stopped one stays stopped.
    if (scaleWatchdog && scaleWatchdog->isActive())
        scaleWatchdog->start(firstMs);
}

void MainWidget::scaleErrorSlot()
{
    // No parent, shown for 1500 ms.
    new ReminderLabel(tr("电子秤重量读取异常"), nullptr, true, 1500);
}
