// The pick on the scale front end: the mode keys, the price change and
// pre-pack dialogs a pick passes through, the label of the pick with its
// barcode text, picture, voice and learning, and the print, feed and undo keys.

#include "scalewidget.h"
#include "ui_scalewidget.h"

#include <QDebug>
#include <QDir>
#include <QScrollBar>

#include "barcodeoutput.h"
#include "catalogue.h"
#include "changeprice2.h"
#include "clickgoods.h"
#include "hubinterface.h"
#include "picklearning.h"
#include "prepackwidget.h"
#include "productrows.h"
#include "reminderlabel.h"
#include "sendinput.h"
#include "sqlite.h"
#include "voicebroadcast.h"
#include "yalohttpthread.h"
#include "yalolabelprinter.h"
#include "yalomessagebox.h"

namespace {

const QString pieceWord = QStringLiteral("计件");
const QString selectedBoxStyle = QStringLiteral("color: white; background: rgba(0, 108, 76, 1);border:none;");

} // namespace

// ---- mode keys ------------------------------------------------------------------------

void ScaleWidget::on_pushButton_unit_change_clicked(bool checked)
{
    if (checked) {
        on_pushButton_unit_change_perment_clicked(false);
        on_pushButton_amount_change_clicked(false);
        on_pushButton_discount_clicked(false);
        on_pushButton_pre_pack_clicked(false);
        toast(tr("请选择改价商品"));
    }
    ui->widget_unit_price->setStyleSheet(checked ? selectedBoxStyle : QString());
    ui->pushButton_unit_change->setChecked(checked);
}

void ScaleWidget::on_pushButton_unit_change_perment_clicked(bool checked)
{
    if (checked) {
        on_pushButton_unit_change_clicked(false);
        on_pushButton_amount_change_clicked(false);
        on_pushButton_discount_clicked(false);
        on_pushButton_pre_pack_clicked(false);
        toast(tr("请选择改价商品"));
    }
    ui->pushButton_unit_change_perment->setChecked(checked);
}

void ScaleWidget::on_pushButton_amount_change_clicked(bool checked)
{
    if (checked) {
        on_pushButton_unit_change_clicked(false);
        on_pushButton_unit_change_perment_clicked(false);
        on_pushButton_discount_clicked(false);
        on_pushButton_pre_pack_clicked(false);
        toast(tr("请选择改价商品"));
    }
    ui->widget_amount->setStyleSheet(checked ? selectedBoxStyle : QString());
    ui->pushButton_amount_change->setChecked(checked);
}

void ScaleWidget::on_pushButton_discount_clicked(bool checked)
{
    if (checked) {
        on_pushButton_unit_change_clicked(false);
        on_pushButton_unit_change_perment_clicked(false);
        on_pushButton_amount_change_clicked(false);
        on_pushButton_pre_pack_clicked(false);
        toast(tr("请选择折扣商品"));
    }
    ui->pushButton_discount->setChecked(checked);
}

void ScaleWidget::on_pushButton_pre_pack_clicked(bool checked)
{
    if (checked) {
        on_pushButton_unit_change_clicked(false);
        on_pushButton_unit_change_perment_clicked(false);
        on_pushButton_amount_change_clicked(false);
        on_pushButton_discount_clicked(false);
        toast(tr("请选择预包装商品"));
    }
    ui->pushButton_pre_pack->setChecked(checked);
}

// ---- the pick --------------------------------------------------------------------------

void ScaleWidget::fruitClickSlot(QString id, FLDATA data, double unitpri, double ratio, bool isBaned)
{
    SqLite *db = store();
    // Over the capacity there is no weight to sell by (the tiles of a
    // search are still there): the last good reading is not sold either.
    if (weightInvalid) {
        toast(tr("无效重量"), true);
        return;
    }
    if (const QString refusal = unsteadyWeightRefusal(stable); !refusal.isEmpty()) {
        toast(refusal, true);
        return;
    }

    // A price changed since the tiles were made (a scale transfer, an
    // import, a permanent change) is the price now, a price group's too; a
    // product deleted or delisted meanwhile is not sold at all. Nothing of
    // an older pick is undone after it.
    QString refusal;
    if (!storedUnitPrice(id, data, unitpri, ratio, refusal)) {
        refuseProductSale(id, refusal);
        return;
    }
    priceInfo = PriceInfo::fromCandidate(id, data, unitpri, ratio, isBaned);
    priceInfo.weightText = tareText;   // the tare at the pick, for the label
    // What the window shows at the touch is what the pick learns from; a
    // recognition answered while the pick's dialogs are open is not.
    pickRecognition = shownRecognition;
    pickPicture = recognitionPicture;
    pickWeighing = weighingSerial;
    if (data.groupId != -1)
        priceInfo.isPiece = data.group.type == pieceWord;

    const SqlRows rows =
        db ? db->selectSqlValue(QStringLiteral("jzfs"), SqLite::productCodeCondition(), QStringLiteral("pr"),
                                SqLite::productCodeBinds(id))
           : SqlRows();
    const QString jzfs = rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().toString();

    if (priceInfo.isPiece || (jzfs == pieceWord && priceInfo.groupId == -1)) {
        if (ui->pushButton_amount_change->isChecked())
            openChangeDialog(false, false);
        else
            openChangePriceFor(4, false);
        return;
    }
    if (unitpri != 0) {
        if (!openChangeDialog(false, false))
            doPressAct();
        return;
    }
    if (ui->pushButton_discount->isChecked()) {
        toast(tr("此商品禁止打折"), true);
        return;
    }
    if (!zeroPriceChange) {
        if (!openChangeDialog(false, false))
            doPressAct();
        return;
    }
    if (zeroPriceTip) {
        // The question holds the window as the pick's other dialogs do:
        // readings under it start no recognition, and a sync rebuild waits
        // for its answer (see openPickDialog).
        zeroPriceQuestion = messageBox(
            tr("该商品为0元商品是否改价，请选择【确定】或【取消】；点击【确定】后弹出临时改价对话框。"), 3, 5, this,
            [this] { openChangePriceFor(0, true); },
            [this] {
                if (!openChangeDialog(false, false))
                    doPressAct();
            });
        showMask(zeroPriceQuestion);
        return;
    }
    openChangePriceFor(0, true);
}

void ScaleWidget::openChangePriceFor(int type, bool isZero)
{
    auto *dialog = new ChangePrice2(type, priceInfo, this);
    if (isZero)
        dialog->setIsZero();
    // The answer of a permanent price sends the pick: the price is stored
    // only when the pick may go out with it, as on the panel.
    if (type == ChangePrice2::PermanentPrice)
        dialog->setPermanentPriceCheck([this] { return unsteadyWeightRefusal(lastReading.is_real); });
    connect(dialog, &ChangePrice2::enterSig, this, &ScaleWidget::changePriceEnterSlot);
    showMask(dialog);
    dialog->show();
    dialog->raise();
}

bool ScaleWidget::openChangeDialog(bool piece, bool withPrice)
{
    if (ui->pushButton_pre_pack->isChecked()) {
        auto *window = new PrePackWidget(priceInfo.code, this);
        if (piece)
            window->setPieceCount(priceInfo.count);
        if (withPrice)
            window->setPrice(priceInfo.price);
        connect(window, &PrePackWidget::closeSig, this, &ScaleWidget::prePackClosed);
        showMask(window);
        window->show();
        window->raise();
        return true;
    }
    int type = -1;
    if (ui->pushButton_unit_change->isChecked())
        type = 0;
    else if (ui->pushButton_unit_change_perment->isChecked())
        type = 1;
    else if (ui->pushButton_amount_change->isChecked())
        type = 2;
    else if (ui->pushButton_discount->isChecked())
        type = 3;
    if (type < 0)
        return false;
    openChangePriceFor(type, false);
    return true;
}

void ScaleWidget::prePackClosed()
{
    on_pushButton_pre_pack_clicked(false);
}

void ScaleWidget::changePriceEnterSlot(PriceInfo info, bool isPiece, bool isZero)
{
    priceInfo = info;
    if (isPiece && openChangeDialog(true, false))
        return;
    if (isZero && openChangeDialog(isPiece, true))
        return;
    // The pick goes out with this answer: at a moving weight the dialog
    // stays with it for another 确定.
    if (const QString refusal = unsteadyWeightRefusal(lastReading.is_real); !refusal.isEmpty()) {
        auto *dialog = qobject_cast<ChangePrice2 *>(sender());
        if (dialog)
            dialog->holdEntry();
        new ReminderLabel(refusal, dialog ? static_cast<QWidget *>(dialog) : this, true, 1500, 0);
        return;
    }
    on_pushButton_unit_change_clicked(false);
    on_pushButton_unit_change_perment_clicked(false);
    on_pushButton_amount_change_clicked(false);
    on_pushButton_discount_clicked(false);
    doPressAct();
}

void ScaleWidget::refuseProductSale(const QString &code, const QString &refusal)
{
    qWarning() << "pick of" << code << "refused:" << refusal;
    lastPrintedCode.clear();
    pickLearning->pickNotLearned();
    toast(refusal, true);
}

void ScaleWidget::doPressAct()
{
    // A product deleted or delisted while the pick's dialogs were open is not sold either.
    if (const QString refusal = productSaleRefusal(priceInfo.code); !refusal.isEmpty()) {
        refuseProductSale(priceInfo.code, refusal);
        return;
    }
    // Weighed goods go out with the weight on the scale now, after any
    // dialog of the pick: an empty platter or one over the capacity is no
    // sale, nor is a moving weight where a steady one is required; refused
    // whole as a pick the barcode cannot carry is (below).
    QString refusal = unsteadyWeightRefusal(lastReading.is_real);
    if (refusal.isEmpty())
        refusal = saleWeightRefusal(priceInfo, readingKg, maxWeight, unitFactor, weightDecimals());
    if (!refusal.isEmpty()) {
        qWarning() << "pick of" << priceInfo.code << "refused at" << readingKg << "kg";
        toast(refusal, true);
        return;
    }
    // A pick that cannot be written into the barcode (a field too short, a
    // negative or non-finite number) is refused whole, as on the panel:
    // nothing is labelled, shown as picked or learned; the tiles stay.
    QString error;
    const QString text = getInputStr(priceInfo, readingKg, unitFactor, &error);
    if (text.isEmpty()) {
        qWarning() << "pick of" << priceInfo.code << "refused:" << error;
        toast(isPriceGroupMissing(priceInfo) ? priceGroupMissingText() : tr("输入无效"), true);
        return;
    }
    clearSearch();
    // Readings under the pick's dialogs were not shown: the window shows
    // the one the pick goes out with, which 打印 labels again.
    if (readingKg <= maxWeight)
        showReading(lastReading);
    // Goods lifted and others laid (or moved) while the pick's dialogs were
    // open are another weighing: it learns nothing and keeps no picture of
    // the goods at its touch.
    if (pickWeighing != weighingSerial) {
        pickRecognition = 0;
        pickPicture.clear();
    }

    HubInterface *hub = HubInterface::instance();
    YaloSendInput *posLink = hub ? hub->sendInput() : nullptr;
    const bool groupLabel = priceInfo.groupId != -1 && priceInfo.group.label_id != -1;
    if (posLink && (posLink->hasLabelTemplateType0() || groupLabel)) {
        if (!posLink->outputProduct(priceInfo, text, 0))
            toast(tr("标签打印失败"));
    } else {
        toast(tr("未选择标签"));
    }

    resultShown = false;
    ui->label_amount->setText(priceInfo.isFixedTotal ? priceInfo.fixedTotalText : priceInfo.totalText);
    ui->label_unit_price->setText(QString::number(priceInfo.price, 'f', 2));
    ui->label_title_unit_price_unit->setText(priceUnitText(priceInfo.unit));
    // Under the POS's triggers other goods may be weighed now: the
    // recognition serves only the correction after this pick's undo.
    if (pickLearning->setAsideForCorrection(pickRecognition, weighingSerial)) {
        shownRecognition = 0;
        recognitionPicture.clear();
    }

    FLDATA record;
    if (!loadCandidate(priceInfo.code, record)) {
        qDebug() << "not find bh : " << priceInfo.code;
        return;
    }
    copyRecognitionPicture(record);
    // A recognition picture serves one pick at most; one answered after the
    // touch is the next pick's.
    if (recognitionPicture == pickPicture)
        recognitionPicture.clear();
    pickPicture.clear();

    auto *card = new ClickGoods(nameFontSize, priceFontSize, numberFontSize);
    ui->widget_hit->setWidget(card, 0.5);
    card->setGoods(record, showImage);
    ui->stackedWidget->setCurrentIndex(2);

    lastPrintedCode = record.code;
    autoTareArmed = true;

    const QString yuan = tr("元");
    QString unitWord = displayUnitName(priceInfo.unit);
    if (yuan == QStringLiteral("元")) {
        if (unitWord == QLatin1String("kg"))
            unitWord = QStringLiteral("千克");
        else if (unitWord == QLatin1String("g"))
            unitWord = QStringLiteral("克");
    }
    voiceBroadcast(priceInfo.name, record.priceText, priceInfo.totalText, yuan, priceInfo.quantityText, unitWord);

    if (!priceInfo.isBaned)
        recLearn();
    else
        pickLearning->pickNotLearned();
}

void ScaleWidget::copyRecognitionPicture(FLDATA &record)
{
    if (!record.image.startsWith(QLatin1String(":/image/setting/product_default")) || !takePhoto
        || pickPicture.isEmpty())
        return;
    // The pick's undo takes the kept picture back. The card shows the
    // picture only when the product row names it.
    const QString path = pickLearning->keepPicture(this, pickPicture, record.code);
    if (!path.isEmpty())
        record.image = path;
}

void ScaleWidget::recLearn()
{
    YaloHttpThread *client = service();
    // Until a learn is sent, this pick teaches nothing and its undo only
    // clears the card.
    pickLearning->pickNotLearned();
    if (!client)
        return;
    SqLite *db = store();
    const QString learnMode = db ? db->selectKeyValues({QStringLiteral("rec_learn")}, QStringLiteral("v"),
                                                       QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                                       .value(0)
                                 : QString();
    if (learnMode.toInt() != 0) {
        // Nothing is learned in this mode, so the clerk has nothing to be told.
        const quint64 request = client->requestNoLearn(priceInfo.code);
        client->whenAnswered(request, this, [](const ServiceAnswer &answer) {
            if (!answer.done())
                qDebug() << "pick not reported to the service:" << YaloHttpThread::failureText(answer);
        });
        return;
    }
    if (filteredCodes().contains(priceInfo.code))
        return;
    for (const QString &keyword : noLearnKeywords()) {
        if (priceInfo.name.contains(keyword))
            return;
    }
    // Paused, the screen shows no recognition: the service client learns the
    // pair with the reply of a recognition of its own. Either way the
    // learn's answer is this pick's.
    // Not paused, the learn names the recognition the window showed at the
    // touch, so that its undo can name it too.
    const bool paused = ui->pushButton_pause->isChecked();
    const qint64 recognition = paused ? 0 : pickRecognition;
    if (!PickLearning::hasRecognitionToLearn(recognition, paused))
        return;
    const quint64 request = paused
        ? client->requestLearnByRecognition(takePhoto ? 1 : 0, priceInfo.code, priceInfo.name)
        : client->requestLearn(priceInfo.code, priceInfo.name, recognition);
    // The label is printed; a learn that did not happen is told on its own.
    pickLearning->pickLearning(client, priceInfo.code, request, recognition, [this](const ServiceAnswer &answer) {
        qDebug() << "pick not learned:" << answer.state << answer.message;
        notice(tr("学习失败：") + YaloHttpThread::failureReason(answer), true);
    });
}

// ---- print, feed and undo keys -------------------------------------------------------------

void ScaleWidget::on_pushButton_print_clicked()
{
    if (ui->stackedWidget->currentIndex() != 2) {
        toast(tr("请点选商品"));
        return;
    }
    // A product deleted or delisted since it was picked gets no more labels.
    if (const QString refusal = productSaleRefusal(priceInfo.code); !refusal.isEmpty()) {
        toast(refusal, true);
        return;
    }
    // "无效重量" is no weight: nothing is printed for it.
    bool isWeight = false;
    const double shown = ui->label_weight->text().toDouble(&isWeight);
    if (weightInvalid || !isWeight) {
        toast(tr("无效重量"), true);
        return;
    }
    // Labelled again only at a steady weight where one is required, as the pick was.
    if (const QString refusal = unsteadyWeightRefusal(stable); !refusal.isEmpty()) {
        toast(refusal, true);
        return;
    }
    // The label is made again for the weight shown: goods taken off are no sale.
    if (const QString refusal = saleWeightRefusal(priceInfo, shown / unitFactor, maxWeight, unitFactor, weightDecimals());
        !refusal.isEmpty()) {
        toast(refusal, true);
        return;
    }
    HubInterface *hub = HubInterface::instance();
    YaloSendInput *posLink = hub ? hub->sendInput() : nullptr;
    if (!posLink || !posLink->hasLabelTemplateType0()) {
        toast(tr("未选择标签"));
        return;
    }
    const QString text = getInputStr(priceInfo, shown / unitFactor, unitFactor);
    if (isPriceGroupMissing(priceInfo))
        toast(priceGroupMissingText());
    else if (text.isEmpty() || !posLink->outputProduct(priceInfo, text, 0))
        toast(tr("标签打印失败"));
}

void ScaleWidget::on_pushButton_feed_clicked()
{
    HubInterface *hub = HubInterface::instance();
    YaloLabelPrinter *printer = hub ? hub->labelPrinter() : nullptr;
    // No printer open, or the queue refused the job: the paper did not move.
    if (!printer || !printer->feed())
        toast(tr("走纸失败：打印机未连接或拒绝了打印任务"));
}

void ScaleWidget::on_pushButton_repeal_clicked()
{
    const QString code = lastPrintedCode;
    const auto clearPick = [this] {
        clearTiles();
        ui->stackedWidget->setCurrentIndex(0);
        ui->scrollArea_product->verticalScrollBar()->setValue(0);
        ui->scroll_widget_product->setFixedHeight(0);
        ui->label_amount->setText(QStringLiteral("0.00"));
        ui->label_unit_price->setText(QStringLiteral("0.00"));
        clearSearch();
    };
    // Nothing picked since the last recognition: no learning to undo.
    if (code.isEmpty()) {
        clearPick();
        return;
    }
    // The pick stays on screen until the service has forgotten what it
    // taught (a learn not yet answered is waited for), so that an undo that
    // did not happen can be tried again. A pick that taught nothing is
    // simply cleared.
    ui->pushButton_repeal->setEnabled(false);
    const quint64 undone = pickLearning->latestPick();
    pickLearning->undo(service(), [this, code, undone, clearPick](const ServiceAnswer &answer) {
        ui->pushButton_repeal->setEnabled(true);
        if (!answer.done()) {
            notice(tr("撤销失败：") + PickLearning::undoFailureReason(answer), true);
            return;
        }
        // A newer pick made while this undo waited (of the same code, too)
        // is not this undo's: its card and its own undo stay.
        if (pickLearning->latestPick() != undone)
            return;
        // Only the pick still shown is cleared.
        const bool stillShown = lastPrintedCode == code && ui->stackedWidget->currentIndex() == 2;
        if (lastPrintedCode == code)
            lastPrintedCode.clear();
        if (stillShown)
            clearPick();
        // The correction of the pick learns from its recognition, unless
        // another was asked for since.
        shownRecognition = pickLearning->correctionAfterUndo(shownRecognition, weighingSerial);
    });
}

void ScaleWidget::goodIsBanedSlot()
{
    messageBox(tr("此商品已下架，如需销售，请在商品管理上架商品。"), 1, 0);
}
