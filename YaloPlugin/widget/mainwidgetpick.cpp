// The pick on the side panel: a touched candidate tile becomes a pick, goes
// through the piece count, the zero-price question and the price change,
// and is handed to the POS (and the label printer in the double-print mode);
// then the panel shows the product, keeps the recognition picture, announces
// the pick and has it learned.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "barcodeoutput.h"
#include "catalogue.h"
#include "changeprice.h"
#include "clickgoods.h"
#include "hubinterface.h"
#include "ninekey.h"
#include "picklearning.h"
#include "productpicture.h"
#include "productrows.h"
#include "recognitionfilter.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sendinput.h"
#include "softkey.h"
#include "sqlite.h"
#include "voicebroadcast.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const QString defaultPicture = QStringLiteral(":/image/setting/product_default");
const QString pieceType = QStringLiteral("计件");

SqLite *store()
{
    return HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
}

QString keyValue(const QString &row, const QString &key)
{
    SqLite *db = store();
    if (!db)
        return QString();
    return db->selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row), QStringLiteral("db"))
        .value(0);
}

// Sends what a pick teaches the service by the settings: a not-learn report
// in the recognise-only mode, nothing for an excluded code or a name with a
// no-learn keyword, else a learn that names `recognition` (or, paused, a
// recognition of the service client's own). The learn's request; 0 when no
// learn was sent.
quint64 requestPickLearn(YaloHttpThread *client, QObject *context, const PriceInfo &pick, qint64 recognition,
                         bool paused, bool withPicture)
{
    if (keyValue(QStringLiteral("ai_set"), QStringLiteral("rec_learn")).toInt() != 0) {
        // Nothing is learned in this mode, so the clerk has nothing to be told.
        const quint64 request = client->requestNoLearn(pick.code);
        client->whenAnswered(request, context, [](const ServiceAnswer &answer) {
            if (!answer.done())
                qDebug() << "pick not reported to the service:" << YaloHttpThread::failureText(answer);
        });
        return 0;
    }
    if (!PickLearning::hasRecognitionToLearn(recognition, paused))
        return 0;
    if (excludedCodes().contains(pick.code))
        return 0;
    const QStringList keywords = activeKeywords();
    if (!keywords.isEmpty()) {
        QStringList terms;
        QVariantList binds = SqLite::productCodeBinds(pick.code);
        for (const QString &keyword : keywords) {
            terms << QStringLiteral("mc like ?");
            binds << QString(QLatin1Char('%') + keyword + QLatin1Char('%'));
        }
        SqLite *db = store();
        const QString where = QLatin1Char('(') + SqLite::productCodeCondition() + QStringLiteral(") and (")
                              + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
        if (db && db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), where, binds) > 0)
            return 0;
    }
    return paused ? client->requestLearnByRecognition(withPicture ? 1 : 0, pick.code, pick.name)
                  : client->requestLearn(pick.code, pick.name, recognition);
}

// The product's pricing mode ("计件" for pieces) as stored, the product found
// as everywhere else.
QString storedPricingMode(const QString &code)
{
    SqLite *db = store();
    return db ? db->selectSqlValue(QStringLiteral("jzfs"), SqLite::productCodeCondition(), QStringLiteral("pr"),
                                   SqLite::productCodeBinds(code))
                    .value(0)
                    .value(0)
                    .toString()
              : QString();
}

} // namespace

void MainWidget::tileClicked(QString code, FLDATA data, double unitPrice, double ratio, bool isBaned)
{
    // The pick before is still being handed over: it stays the pick.
    if (handOffUnderWay) {
        new ReminderLabel(tr("上一件商品正在输出，请稍候"), this, true, 1500);
        return;
    }
    // Over the capacity there is no weight to sell by (the tiles of a
    // search are still there): the last good reading is not sold either.
    if (weightInvalid) {
        new ReminderLabel(tr("无效重量"), this, true, 1500);
        return;
    }
    if (const QString refusal = unsteadyWeightRefusal(isStable); !refusal.isEmpty()) {
        new ReminderLabel(refusal, this, true, 1500);
        return;
    }

    // A price changed since the tiles were made (a scale transfer, an
    // import, a permanent change) is the price now, a price group's too; a
    // product deleted or delisted meanwhile is not sold at all. Nothing of
    // an older pick is undone after it.
    QString refusal;
    if (!storedUnitPrice(code, data, unitPrice, ratio, refusal)) {
        refuseProductSale(code, refusal);
        return;
    }

    // A pick the POS did not get goes again as the clerk made it (the price
    // typed, the discount, the pieces), with the recognition of its touch;
    // a price the clerk did not type is the one stored now.
    if (retryHeld && code == pick.code) {
        if (!pickPriceTyped) {
            const PriceInfo stored = PriceInfo::fromCandidate(code, data, unitPrice, ratio, pick.isBaned);
            pick.price = stored.price;
            pick.ratio = stored.ratio;
            pick.unit = stored.unit;
            pick.groupId = stored.groupId;
            pick.group = stored.group;
        }
        pick.weightText = tareText;
        doPressAct();
        return;
    }
    retryHeld = false;

    pick = PriceInfo::fromCandidate(code, data, unitPrice, ratio, isBaned);
    pickPriceTyped = false;
    pick.weightText = tareText;   // the tare at the pick, for the label
    // What the panel shows at the touch is what the pick learns from; a
    // recognition answered later belongs to the next pick.
    pickRecognition = shownRecognition;
    pickPicture = recognitionPicture;
    pickWeighing = weighingSerial;

    // A price group of its own decides over the product's pricing mode.
    if (pick.groupId != -1 && pick.group.type == pieceType) {
        pick.isPiece = true;
        openPieceCountKeypad();
        return;
    }
    if (pick.groupId == -1) {
        if (storedPricingMode(code) == pieceType) {
            openPieceCountKeypad();
            return;
        }
    }

    if (pick.price == 0) {
        if (discountArmed) {
            new ReminderLabel(tr("此商品禁止打折"), this, true, 1500);
            return;
        }
        if (isZeroPriceChange) {
            if (!isZeroPriceTip) {
                openPriceChange(1);
                return;
            }
            popupOpen = true;
            auto *box = new YaloMessageBox(
                tr("该商品为0元商品是否改价，请选择【确定】或【取消】；点击【确定】后弹出临时改价对话框。"), 0, 5,
                tr("提示"));
            box->initStyle();
            // A sync rebuild waits for the answer (see openPickDialog).
            zeroPriceQuestion = box;
            connect(box, &YaloMessageBox::enterSig, this, [this] {
                popupOpen = false;
                openPriceChange(1);
            }, Qt::QueuedConnection);
            connect(box, &YaloMessageBox::cancelSig, this, [this] {
                popupOpen = false;
                if (!openPriceChange(0))
                    doPressAct();
            }, Qt::QueuedConnection);
            // However the box closes (the countdown closes it without an
            // answer), the panel is no longer waiting for it.
            connect(box, &QObject::destroyed, this, [this] { popupOpen = false; });
            return;
        }
    }

    if (!openPriceChange(0))
        doPressAct();
}

void MainWidget::dropHeldPick()
{
    retryHeld = false;
    ++holdSerial;
}

void MainWidget::openPieceCountKeypad()
{
    auto *keypad = new NineKey(x(), y(), tr("计件"), 0, this, true);
    keypad->initStyle();
    keypad->move(x() + (width() - keypad->width()) / 2, y() + (height() - keypad->height()) / 2);
    keypad->setPlaceholderText(tr("请输入计件数量"));
    keypad->setText(QStringLiteral("1"));
    keypad->selectAll();
    // The keypad closes when the count is taken: one the weight keeps
    // waiting stays for another 确定.
    keypad->setAutoClose(false);
    connect(keypad, &NineKey::closeEventSig, keypad, &QWidget::close);
    connect(keypad, &NineKey::keyEndEventSig, this, &MainWidget::pieceCountEntered);
    pieceKeypad = keypad;
}

void MainWidget::pieceCountEntered(QString &text)
{
    auto *keypad = qobject_cast<QWidget *>(sender());
    bool isInteger = false;
    const int count = text.toInt(&isInteger);
    // No sale has 0 pieces or fewer (the scale front end refuses them too).
    if (!text.isEmpty() && isInteger && count > 0 && text.toDouble() == count) {
        // Without a price change to follow the pick goes out now: at a
        // moving weight the count stays on the keypad for another 确定.
        if (priceChangeFlags(0) == 0) {
            if (const QString refusal = unsteadyWeightRefusal(isStable); !refusal.isEmpty()) {
                new ReminderLabel(refusal, keypad ? keypad : this, false, 1500);
                return;
            }
        }
        if (keypad)
            keypad->close();
        pick.count = count;
        pick.isPiece = true;
        if (!openPriceChange(0))
            doPressAct();
        return;
    }
    if (keypad)
        keypad->close();
    new ReminderLabel(tr("输入无效"), this, true, 1500);
}

void MainWidget::priceEntered(QString &price, int flag)
{
    auto *dialog = qobject_cast<QWidget *>(sender());
    // Only a number goes into the product row and the pick.
    bool isNumber = false;
    const double value = price.toDouble(&isNumber);
    if (!isNumber || !qIsFinite(value) || value < 0) {
        if (dialog)
            dialog->close();
        pushButton_price_clicked(false);
        pushButtton_discount_clicked(false);
        new ReminderLabel(tr("输入无效"), this, true, 1500);
        return;
    }
    // The pick goes out with this answer: at a moving weight the dialog
    // stays with it for another 确定, and nothing is stored yet.
    if (const QString refusal = unsteadyWeightRefusal(isStable); !refusal.isEmpty()) {
        new ReminderLabel(refusal, dialog ? dialog : this, false, 1500);
        return;
    }
    // A permanent change is written to the product row first; one the store
    // did not take is told, and the dialog stays for another choice.
    if (flag == 0 && !storePermanentPrice(value)) {
        qWarning() << "price of" << pick.code << "not stored";
        new ReminderLabel(tr("价格保存失败"), dialog ? dialog : this, false, 1500);
        return;
    }
    if (dialog)
        dialog->close();
    pushButton_price_clicked(false);
    pushButtton_discount_clicked(false);
    if (flag == 2) {
        pick.discount = value;
    } else {
        pick.price = value;
        pickPriceTyped = true;
    }
    doPressAct();
}

bool MainWidget::storePermanentPrice(double price)
{
    SqLite *db = store();
    if (!db)
        return false;
    // The product is found as everywhere else: its code as text, or as the
    // number a numeric column holds.
    const QString condition = SqLite::productCodeCondition();
    const QVariantList binds = SqLite::productCodeBinds(pick.code);
    if (db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), condition, binds) <= 0)
        return false;
    return db->updateSqlValue(condition, QStringLiteral("lsj = ?"), QStringLiteral("pr"), QVariantList{price} + binds);
}

void MainWidget::doPressAct()
{
    if (handOffUnderWay)
        return;
    // A product deleted or delisted while the pick's dialogs were open is not sold either.
    if (const QString refusal = productSaleRefusal(pick.code); !refusal.isEmpty()) {
        refuseProductSale(pick.code, refusal);
        return;
    }
    // Weighed goods go out with the weight on the scale now, after any
    // dialog of the pick: an empty platter or one over the capacity is no
    // sale, nor is a moving weight where a steady one is required. The
    // search and its tiles stay for the goods laid down. Under a network
    // trigger the POS weighs (the panel shows no weight) and may tell the
    // panel none.
    QString refusal = unsteadyWeightRefusal(isStable);
    if (refusal.isEmpty() && g_triggerMode == WeightTrigger)
        refusal = saleWeightRefusal(pick, lastWeight, maxWeight, displayFactor, weightDecimals());
    if (!refusal.isEmpty()) {
        qWarning() << "pick of" << pick.code << "refused at" << lastWeight << "kg";
        new ReminderLabel(refusal, this, true, 1500);
        return;
    }
    // Goods lifted and others laid (or moved) while the pick's dialogs were
    // open are another weighing: it learns nothing and keeps no picture of
    // the goods at its touch.
    if (pickWeighing != weighingSerial) {
        pickRecognition = 0;
        pickPicture.clear();
    }
    HubInterface *hub = HubInterface::instance();
    YaloSendInput *sendInput = hub ? hub->sendInput() : nullptr;
    const bool doublePrint = hub && hub->pluginMode() == 2;
    softKey->clearInput();
    if (doublePrint && !(sendInput && sendInput->hasLabelTemplateType0())
        && (pick.groupId == -1 || pick.group.label_id == -1))
        new ReminderLabel(tr("未选择标签"), nullptr, false, 1500);

    // A pick that cannot be written into the barcode (a field too short, a
    // negative or non-finite number) is not handed over at all.
    QString error;
    const QString text = getInputStr(pick, lastWeight, displayFactor, &error);
    if (text.isEmpty()) {
        qWarning() << "pick of" << pick.code << "refused:" << error;
        // The clerk reads a text of the panel's language, not the log's.
        new ReminderLabel(isPriceGroupMissing(pick) ? priceGroupMissingText() : tr("输入无效"), this, true, 3000);
        return;
    }
    retryHeld = false;
    if (!sendInput) {
        pickHandedOver();
        return;
    }
    // The keyboard-input program is waited for on a timer, never on the
    // screen; the panel takes no other pick meanwhile.
    handOffUnderWay = true;
    // A panel rebuilt meanwhile (the end of a device sync) is not there to
    // show the pick: what the POS took is still learned and its picture kept.
    const PriceInfo handed = pick;
    const bool paused = ui->pushButton_pause->isChecked();
    const qint64 recognition = paused ? 0 : pickRecognition;
    const bool withPicture = isPhoto;
    const QString picture = pickPicture;
    const auto orphaned = [handed, recognition, paused, withPicture, picture, doublePrint](
                              int result, const QString &handOffError) {
        HubInterface *hub = HubInterface::instance();
        auto *panel = qobject_cast<MainWidget *>(hub ? hub->mainWidget() : nullptr);
        if (!handOffError.isEmpty()) {
            showNotice(panel, handOffError, true, 3000);
            return;
        }
        if (doublePrint && result <= 0)
            showNotice(panel, tr("标签打印失败"), true, 1500);
        YaloHttpThread *client = hub ? hub->serviceClient() : nullptr;
        FLDATA row;
        if (withPicture && !picture.isEmpty() && loadCandidate(handed.code, row)
            && row.image.startsWith(defaultPicture))
            keepPickPicture(QCoreApplication::instance(), picture, row.code);
        if (!client || handed.isBaned)
            return;
        const quint64 request = requestPickLearn(client, client, handed, recognition, paused, withPicture);
        if (request != 0) {
            client->whenAnswered(request, client, [](const ServiceAnswer &answer) {
                if (!answer.done())
                    showNotice(nullptr, tr("学习失败：") + YaloHttpThread::failureReason(answer), true, 1500);
            });
        }
    };
    // A pick held after a failure belongs to the tiles and the weighing of
    // its touch: whatever replaced them while it waited drops it.
    const quint64 hold = holdSerial;
    sendInput->outputProductLater(
        pick, text, this,
        [this, doublePrint, hold](int result, const QString &handOffError) {
            handOffUnderWay = false;
            if (!handOffError.isEmpty()) {
                // The POS has not got the pick: the panel and its tiles stay
                // for another touch, which sends this pick again; nothing is
                // learned.
                retryHeld = hold == holdSerial;
                // The pick the clerk made last went nowhere: 撤销 now
                // undoes nothing of the one before it.
                lastPickedCode.clear();
                pickLearning->pickNotLearned();
                notice(handOffError, true, 3000);
                return;
            }
            pickHandedOver();
            // Told once the panel has gone or stayed, so that it is seen.
            if (doublePrint && result <= 0)
                notice(tr("标签打印失败"), true, 1500);
        },
        orphaned);
}

void MainWidget::refuseProductSale(const QString &code, const QString &refusal)
{
    qWarning() << "pick of" << code << "refused:" << refusal;
    dropHeldPick();
    lastPickedCode.clear();
    pickLearning->pickNotLearned();
    new ReminderLabel(refusal, this, true, 3000);
}

void MainWidget::pickHandedOver()
{
    HubInterface *hub = HubInterface::instance();
    // Under the POS's triggers the POS may weigh the next customer's goods
    // now: the recognition serves only the correction after this pick's undo.
    if (pickLearning->setAsideForCorrection(pickRecognition, weighingSerial)) {
        shownRecognition = 0;
        recognitionPicture.clear();
    }
    hasCandidates = false;
    if (totalPriceMode)
        ui->label_tweight->setText(pick.totalText);
    if (hub && !hub->isLocked()) {
        recognitionDone = true;
        hub->hideMainWidget(true);
    }

    FLDATA row;
    if (!loadCandidate(pick.code, row)) {
        qDebug() << "not find bh : " << pick.code;
        return;
    }
    // The pick's undo takes the kept picture back.
    if (row.image.startsWith(defaultPicture) && isPhoto && !pickPicture.isEmpty()) {
        if (const QString kept = pickLearning->keepPicture(this, pickPicture, row.code); !kept.isEmpty())
            row.image = kept;
    }
    // A recognition picture serves one pick at most; one answered after the
    // touch is the next pick's.
    if (recognitionPicture == pickPicture)
        recognitionPicture.clear();
    pickPicture.clear();

    auto *card = new ClickGoods(nameFontSize, priceFontSize, numberFontSize);
    ui->widget_hit->setWidget(card, 0.5);
    card->setGoods(row, isImage);
    ui->stackedWidget_B->setCurrentIndex(2);

    lastPickedCode = row.code;
    clearTareAfterPick = true;

    QString unit = displayUnitName(row.unit);
    if (tr("元") == QStringLiteral("元")) {
        if (unit == QLatin1String("kg"))
            unit = QStringLiteral("千克");
        else if (unit == QLatin1String("g"))
            unit = QStringLiteral("克");
    }
    voiceBroadcast(row.name, row.priceText, pick.totalText, tr("元"), pick.quantityText, unit);

    if (!pick.isBaned)
        learnPick();
    else
        pickLearning->pickNotLearned();
}

void MainWidget::learnPick()
{
    YaloHttpThread *client = HubInterface::instance() ? HubInterface::instance()->serviceClient() : nullptr;
    // Until a learn is sent, this pick teaches nothing and its undo only
    // clears the card.
    pickLearning->pickNotLearned();
    if (!client)
        return;
    // Paused, the panel shows no recognition: the service client learns the
    // pair with the reply of a recognition of its own, which the panel does
    // not show. Either way the learn's answer is this pick's.
    // Not paused, the learn names the recognition the panel showed at the
    // touch, so that its undo can name it too.
    const bool paused = ui->pushButton_pause->isChecked();
    const qint64 recognition = paused ? 0 : pickRecognition;
    const quint64 request = requestPickLearn(client, this, pick, recognition, paused, isPhoto);
    if (request == 0)
        return;
    // The pick has gone to the POS; a learn that did not happen is told on
    // its own, over the panel or, when the panel has gone, on top.
    pickLearning->pickLearning(client, pick.code, request, recognition, [this](const ServiceAnswer &answer) {
        qDebug() << "pick not learned:" << answer.state << answer.message;
        notice(tr("学习失败：") + YaloHttpThread::failureReason(answer), true, 1500);
    });
}

bool MainWidget::openPriceChange(int mode)
{
    const int flags = priceChangeFlags(mode);
    if (flags == 0)
        return false;
    auto *dialog = new ChangePrice(flags, this);
    dialog->initStyle();
    connect(dialog, &ChangePrice::enterEventSig, this, &MainWidget::priceEntered);
    return true;
}

int MainWidget::priceChangeFlags(int mode) const
{
    int flags = mode;
    if (priceChangeArmed)
        flags |= 1;
    SqLite *db = store();
    const QStringList always = db ? db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'default_price_change_sku'"),
                                                       QStringLiteral("db"))
                                        .value(0)
                                        .value(0)
                                        .toString()
                                        .split(QLatin1Char(';'))
                                  : QStringList();
    if (always.contains(pick.code))
        flags |= 1;
    if (mode != 1 && discountArmed)
        flags |= 0x10;
    return flags;
}

void MainWidget::pushButton_price_clicked(bool checked)
{
    priceChangeArmed = checked;
    if (checked)
        dropHeldPick();   // the clerk chooses the price anew
    if (checked) {
        if (totalPriceMode)
            ui->widget_amount->setStyleSheet(
                QStringLiteral("color: white; background: rgba(1, 127, 94, 1);border:none;"));
        new ReminderLabel(tr("请选择改价商品"), this, true, 1500);
    } else if (totalPriceMode) {
        ui->widget_amount->setStyleSheet(
            QStringLiteral("#widget_amount{color: rgba(1, 127, 94, 1); background: rgba(217, 242, 236, 1);"
                           "border:1px solid rgba(1, 127, 94, 1);}"));
    }
    for (QPushButton *button : qAsConst(mainButtons)) {
        if (button->text() == tr("改价"))
            button->setChecked(checked);
    }
}

void MainWidget::pushButtton_discount_clicked(bool checked)
{
    discountArmed = checked;
    if (checked)
        dropHeldPick();   // the clerk chooses the discount anew
    if (checked)
        new ReminderLabel(tr("请选择折扣商品"), this, true, 1500);
    for (QPushButton *button : qAsConst(mainButtons)) {
        if (button->text() == tr("折扣"))
            button->setChecked(checked);
    }
}

void MainWidget::pushButton_price_disabled()
{
    new ReminderLabel(tr("改价功能已停用，请在设置中开启改价功能"), this, true, 1500);
}

void MainWidget::pushButton_discount_disabled()
{
    new ReminderLabel(tr("折扣功能已停用，请在设置中开启折扣功能"), this, true, 1500);
}
