// The weighing display of the scale front end: the two weight slots, tare,
// zero, the display and tare-entry units and the capacity.

#include "scalewidget.h"
#include "ui_scalewidget.h"

#include <QScrollBar>
#include <QtMath>

#include "hubinterface.h"
#include "ninekey.h"
#include "presettare.h"
#include "scalecapacity.h"
#include "scaledivision.h"
#include "serialthread.h"
#include "sqlite.h"
#include "voicebroadcast.h"
#include "windowcover.h"

float ScaleWidget::unitFactorOf(int unitId)
{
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

int ScaleWidget::weightDecimals() const
{
    const SerialThread *scale = reader();
    return scale ? scale->decimalType() : 3;
}

// Converts a kilogram value to the display unit and formats it with the reader's decimal places.
// The multiplication is done in float. For example, 0.125 kg with factor 2 and 3 places gives
// "0.250".
QString ScaleWidget::weightText(double kg) const
{
    return QString::number(float(kg) * unitFactor, 'f', weightDecimals());
}

// Reads the weight_set values in the order requested, so index 0 is the unit caption, 1 the unit
// id, 2 speech, 3 the preset tare, 4 and 5 the tare-entry unit and its caption, 6 max_weight and 7
// decimal_type. Missing values come back empty and fall back to defaults.
void ScaleWidget::reloadWeighing()
{
    SqLite *db = store();
    if (!db)
        return;
    const QStringList values = db->selectKeyValues(
        {QStringLiteral("show_unit_text"), QStringLiteral("show_unit"), QStringLiteral("speech"),
         QStringLiteral("preset_tare"), QStringLiteral("tare_input_unit"), QStringLiteral("tare_input_unit_text"),
         QStringLiteral("max_weight"), QStringLiteral("decimal_type")},
        QStringLiteral("v"), QStringLiteral("k = 'weight_set'"), QStringLiteral("db"));
    const QString unitCaption = values.value(0).isEmpty() ? QStringLiteral("kg") : values.value(0);
    const int tareUnit = values.value(4).toInt();
    tareUnitText = values.value(5).isEmpty() ? QStringLiteral("kg") : values.value(5);

    // The preset tare is stored in grams, run by the one rule of the weighing page.
    const float preset = float(PresetTare::storedKilograms(values.value(3), values.value(6)));
    // A non-zero preset replaces the tare. A zero preset clears the tare only when a preset was
    // set before, so a tare taken by hand survives a reload.
    if (preset != 0.0f) {
        presetTare = preset;
        tareText = QString::number(preset, 'g', 6);
    } else if (presetTare != 0.0f) {
        presetTare = 0;
        tareText = QStringLiteral("0");
    }
    ui->label_title_weight->setText(tareText.toDouble() != 0 ? tr("净重") : tr("毛重"));
    ui->label_title_peel_unit->setText(QStringLiteral("(%1)").arg(unitCaption));
    ui->label_title_weight_unit->setText(QStringLiteral("(%1)").arg(unitCaption));

    const double shownKg = ui->label_weight->text().toDouble() / unitFactor;
    const int unitId = values.value(1).toInt();
    unitFactor = unitFactorOf(unitId);
    SerialThread *scale = reader();
    // Whole grams in 克 and g; leaving them, the division comes back.
    const int places = ScaleDivision::readerDecimals(unitId, values.value(7));
    // The reader's decimals are pushed only when they differ, so an unchanged setting sends
    // nothing to the scale.
    if (scale && scale->decimalType() != places)
        scale->setDecimalType(places);
    tareUnitFactor = unitFactorOf(tareUnit);
    ui->label_peel->setText(weightText(tareText.toDouble()));
    ui->label_weight->setText(weightText(shownKg));

    g_speechMode = values.value(2).toInt();

    // A capacity setting that is not a number, or lies outside 0 to 7, falls back to entry 0 of
    // ScaleCapacity.
    bool ok = false;
    int capacity = values.value(6).toInt(&ok);
    if (!ok || capacity < 0 || capacity > 7)
        capacity = 0;
    maxWeight = ScaleCapacity::at(capacity).kg();
    platterWatch.setCapacityKg(maxWeight);
    ui->label_max->setText(QStringLiteral("MAX:%1").arg(ScaleCapacity::at(capacity).label()));
}

// Shows one reading and resets weightInvalid. An unstable reading moves noticeState from 2 back to
// 0, so the under-weight toast can appear again for the next weighing.
void ScaleWidget::showReading(const SerialData &data)
{
    if (serialWatchdog.isActive())
        serialWatchdog.stop();
    stable = data.is_real;
    ui->label_stable->setText(stable ? tr("稳定") : QString());
    if (!stable && noticeState == 2)
        noticeState = 0;
    const QString weight = QString::fromStdString(data.weight);
    ui->label_zero->setText(weight.toFloat() == 0.0f ? tr("零位") : QString());
    ui->label_weight->setText(weightText(weight.toDouble()));
    currentWeight = weight.toDouble();
    weightInvalid = false;
}

// The shown tare is the given kilograms plus any preset tare. For example, "0.150" with a preset
// of 0.2 gives "0.35".
void ScaleWidget::setTareText(const QString &kg)
{
    tareText = QString::number(kg.toDouble() + presetTare, 'g', 6);
    ui->label_peel->setText(weightText(tareText.toDouble()));
}

// Applies the tare stored by on_pushButton_peel_clicked only after the weight has moved away from
// its value at the tare command. Until then the net title is not set.
void ScaleWidget::confirmTare()
{
    // The first reading that differs from the weight at the tare command
    // shows that the scale has taken the tare.
    if (tarePending && float(currentWeight) != pendingTare) {
        setTareText(QString::number(pendingTare, 'f', 3));
        ui->label_title_weight->setText(tr("净重"));
        tarePending = false;
    }
}

// stableCount is a static, so every ScaleWidget shares it. It counts stable readings up to 2. The
// toast fires on the second stable positive reading in a row while noticeState is 0. After 3 s
// noticeState becomes 2 and stays there until showReading sees an unstable reading.
void ScaleWidget::serialData1Slot(const SerialData &data)
{
    static int stableCount = 0;   // stable readings in a row below the recognition weight
    // A reading under the mask (a slow service start, an open dialog) still
    // shows that the scale talks: the no-reading watchdog stops.
    if (serialWatchdog.isActive())
        serialWatchdog.stop();
    readingKg = QString::fromStdString(data.weight).toDouble();
    lastReading = data;
    // Goods lifted or changed end the weighing, also under an open dialog (a
    // pick under way keeps the recognition of its touch).
    followGoods(data);
    // While a dialog's mask is up, the reading is recorded and followed, but nothing is drawn.
    if (!mask->isHidden())
        return;
    showReading(data);
    const float w = QString::fromStdString(data.weight).toFloat();
    confirmTare();

    HubInterface *hub = HubInterface::instance();
    if (stable) {
        if (stableCount <= 1)
            ++stableCount;
        if (stableCount > 1 && w > 0 && noticeState == 0 && !(hub && hub->isOtherWindowOpen())) {
            toast(tr("商品未达到AI识别重量"), false, 3000);
            noticeState = 1;
            QTimer::singleShot(3000, this, [this] { noticeState = 2; });
        }
        // Lifting labelled goods off a tared container shows the negative
        // tare: tare again once. Equal within half a display division.
        const SerialThread *scale = reader();
        // One display division expressed in kilograms. With 3 decimals and factor 1 it is 0.001
        // kg. The auto tare fires when the negative reading is within 0.0005 kg of minus the tare.
        const double division = qPow(10.0, -(scale ? scale->decimalType() : 3)) / unitFactor;
        if (autoTareArmed && presetTare == 0.0f && w < 0 && qAbs(tareText.toDouble() + w) < division / 2) {
            on_pushButton_peel_clicked();
            autoTareArmed = false;
        }
    } else {
        stableCount = 0;
    }

    if (hub && hub->isLocked() && !hub->isRecognitionArmed()) {
        ui->stackedWidget->setCurrentIndex(0);
        clearSearch();
    }
    // An empty or negative weight returns to page 0 if the search line is empty or page 2 is
    // showing. A positive weight leaves page 2 as well.
    if (w <= 0) {
        if (ui->lineEdit_search->text().isEmpty() || ui->stackedWidget->currentIndex() == 2)
            ui->stackedWidget->setCurrentIndex(0);
    } else if (ui->stackedWidget->currentIndex() == 2) {
        ui->stackedWidget->setCurrentIndex(0);
    }

    if (hub)
        hub->setRecognitionArmed(true);
    ui->label_warn->setFitText(tr("装载台面上空空如也~\n请放置您要称重的商品，AI智能将帮您快速识别~  "));
    emit updateWeight(QString::fromStdString(data.weight));
    refreshPriceBoxes(0);
    ui->label_amount->setText(QStringLiteral("0.00"));
    ui->label_unit_price->setText(QStringLiteral("0.00"));
    ui->label_title_unit_price_unit->setText(tr("(元/kg)"));
}

// Returns true up to and including maxWeight. Above it, the tiles and prices are cleared and the
// weight label shows the invalid text.
bool ScaleWidget::checkCapacity(double weight)
{
    if (weight <= maxWeight)
        return true;
    // Over the capacity the reading is not trusted; the scale still talks,
    // so the no-reading watchdog stops as for any reading.
    if (serialWatchdog.isActive())
        serialWatchdog.stop();
    clearTiles();
    ui->scrollArea_product->verticalScrollBar()->setValue(0);
    ui->scroll_widget_product->setFixedHeight(0);
    ui->label_weight->setText(tr("无效重量"));
    weightInvalid = true;
    ui->label_amount->setText(QStringLiteral("0.00"));
    ui->label_unit_price->setText(QStringLiteral("0.00"));
    ui->label_title_unit_price_unit->setText(tr("(元/kg)"));
    return false;
}

// Unlike serialData1Slot, this slot checks the capacity before drawing. It may arm recognition and
// start it.
void ScaleWidget::serialData2Slot(const SerialData &data)
{
    if (serialWatchdog.isActive())
        serialWatchdog.stop();
    readingKg = QString::fromStdString(data.weight).toDouble();
    lastReading = data;
    followGoods(data);
    if (!mask->isHidden())
        return;
    if (!checkCapacity(QString::fromStdString(data.weight).toDouble()))
        return;
    showReading(data);
    confirmTare();
    emit updateWeight(QString::fromStdString(data.weight));
    refreshPriceBoxes(0);

    HubInterface *hub = HubInterface::instance();
    if (!hub)
        return;
    // Goods moving on the result page, while no recognition is running, start a new weighing.
    if (!zeroRec && ui->stackedWidget->currentIndex() == 2 && !stable && !recognizing) {
        hub->setRecognitionArmed(true);
        weighingChanged();   // the goods moved: this is the next weighing
    }
    // clearSearch sets clearingSearch, so clearing the line does not run a product search on top
    // of the recognition.
    if (!ui->pushButton_pause->isChecked() && hub->isRecognitionArmed() && ready) {
        clearSearch();
        softKeyRecSlot(-1);
    }
}

// A displayed weight of 0 opens the keypad to enter a tare by hand. Otherwise the new tare is the
// old tare plus the displayed net weight in kilograms. For example, a tare of 0.1 and a display of
// 0.500 at factor 1 give 0.6, which confirmTare applies later.
void ScaleWidget::on_pushButton_peel_clicked()
{
    if (presetTare != 0.0f) {
        toast(tr("请先把皮重归零"));
        return;
    }
    if (!stable) {
        toast(tr("请稳重后去皮"), true);
        return;
    }
    SerialThread *scale = reader();
    const double d = ui->label_weight->text().toDouble();
    if (d == 0) {
        auto *keypad = new NineKey(0, 0, tr("去皮"), 0, this, true);
        keypad->initStyle();
        keypad->setPlaceholderText(tr("请输入去皮重量(%1)").arg(tareUnitText));
        const QPoint centre = mapToGlobal(QPoint(qRound((width() - keypad->width()) / 2.0),
                                                 qRound((height() - keypad->height()) / 2.0)));
        keypad->move(centre);
        connect(keypad, &NineKey::keyEndEventSig, this, &ScaleWidget::peelEnterSlot);
        return;
    }
    const double gross = tareText.toDouble() + d / unitFactor;
    auto reset = [this] {
        toast(tr("提示：当前重量为负数，去皮重量要求大于等于0，皮重和毛重均已归零。"), true, 3000);
        on_pushButton_zero_clicked();
        // The peel command is queued 200 ms after the zero, so the reader receives it second.
        QTimer::singleShot(200, this, [this] {
            if (SerialThread *s = reader())
                s->peel();
            ui->label_title_weight->setText(tr("毛重"));
        });
    };
    if (qAbs(gross) < 0.0001) {
        reset();
        return;
    }
    // A negative net weight resets everything only when no tare is set. With a tare set, the press
    // does nothing.
    if (d < 0) {
        if (tareText.toDouble() == 0)
            reset();
        return;
    }
    if (scale) {
        scale->peel();
        scale->setPresetTare(0);
    }
    autoTareArmed = false;
    tarePending = true;
    pendingTare = float(gross);
}

// The keypad value is in the tare-entry unit and is divided back to kilograms. For example, 500
// with factor 1000 gives 0.5 kg. An empty entry or zero becomes 0.000, which clears the tare.
void ScaleWidget::peelEnterSlot(QString &str)
{
    if (str.isEmpty() || str.toDouble() == 0)
        str = QStringLiteral("0.000");
    const double kg = str.toDouble() / tareUnitFactor;
    // A tare below nothing or above what the scale can carry is no tare.
    if (kg < 0 || kg > maxWeight) {
        toast(tr("去皮重量超出范围"));
        return;
    }
    setTareText(QString::number(kg, 'f', 3));
    ui->label_title_weight->setText(kg > 0 ? tr("净重") : tr("毛重"));
    // The preset is handed to the reader before the peel command.
    if (SerialThread *scale = reader()) {
        scale->setPresetTare(kg);
        scale->peel();
    }
    autoTareArmed = false;
}

// Because setTareText adds presetTare, zeroing leaves a preset tare showing. The reader's preset
// is cleared only when no preset is set.
void ScaleWidget::on_pushButton_zero_clicked()
{
    SerialThread *scale = reader();
    if (scale)
        scale->zero();
    setTareText(QStringLiteral("0.000"));
    ui->label_title_weight->setText(tr("毛重"));
    if (presetTare == 0.0f && scale)
        scale->setPresetTare(0);
}
