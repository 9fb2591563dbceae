// The pick on the side panel: a touched candidate tile becomes a pick, goes
// through the piece count, the zero-price question and the price change,
// and is handed to the POS (and the label printer in the double-print mode);
// then the panel shows the product, keeps the recognition picture, announces
// the pick and has it learned.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
#include "sendinput.h"
#include "softkey.h"
#include "sqlite.h"
#include "voicebroadcast.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const QString defaultPicture = QStringLiteral(":/image/setting/product_default");
const QString pieceType = QStringLiteral("计件");
const int pictureWaitMs = 2000;   // how long a recognition picture not yet written is looked for
const int pictureLookMs = 50;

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

} // namespace

void MainWidget::tileClicked(QString code, FLDATA data, double unitPrice, double ratio, bool isBaned)
{
    // The pick before is still being handed over: it stays the pick.
    if (handOffUnderWay)
        return;
    // Over the capacity there is no weight to sell by (the tiles of a
    // search are still there): the last good reading is not sold either.
    if (weightInvalid) {
        new ReminderLabel(tr("无效重量"), this, true, 1500);
        return;
    }
    const QString steady = keyValue(QStringLiteral("weight_set"), QStringLiteral("steady"));
    if (g_triggerMode == WeightTrigger && steady.toInt() != 0 && !isStable) {
        new ReminderLabel(tr("商品未稳重，请稳重后点击"), this, true, 1500);
        return;
    }

    pick = PriceInfo::fromCandidate(code, data, unitPrice, ratio, isBaned);
    pick.weightText = tareText;   // the tare at the pick, for the label

    // A price group of its own decides over the product's pricing mode.
    if (pick.groupId != -1 && pick.group.type == pieceType) {
        pick.isPiece = true;
        openPieceCountKeypad();
        return;
    }
    if (pick.groupId == -1) {
        SqLite *db = store();
        const QString mode = db ? db->selectSqlValue(QStringLiteral("jzfs"), QStringLiteral("bh = ?"),
                                                     QStringLiteral("pr"), {code})
                                      .value(0)
                                      .value(0)
                                      .toString()
                                : QString();
        if (mode == pieceType) {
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

void MainWidget::openPieceCountKeypad()
{
    auto *keypad = new NineKey(x(), y(), tr("计件"), 0, this, true);
    keypad->initStyle();
    keypad->move(x() + (width() - keypad->width()) / 2, y() + (height() - keypad->height()) / 2);
    keypad->setPlaceholderText(tr("请输入计件数量"));
    keypad->setText(QStringLiteral("1"));
    keypad->selectAll();
    connect(keypad, &NineKey::keyEndEventSig, this, &MainWidget::pieceCountEntered);
    pieceKeypad = keypad;
}

void MainWidget::pieceCountEntered(QString &text)
{
    if (auto *keypad = qobject_cast<QWidget *>(sender()))
        keypad->close();
    bool isInteger = false;
    const int count = text.toInt(&isInteger);
    if (!text.isEmpty() && isInteger && count != 0 && text.toDouble() == count) {
        pick.count = count;
        pick.isPiece = true;
        if (!openPriceChange(0))
            doPressAct();
        return;
    }
    new ReminderLabel(tr("输入无效"), this, true, 1500);
}

void MainWidget::priceEntered(QString &price, int flag)
{
    if (auto *dialog = qobject_cast<QWidget *>(sender()))
        dialog->close();
    pushButton_price_clicked(false);
    pushButtton_discount_clicked(false);
    // Only a number goes into the product row and the pick.
    bool isNumber = false;
    const double value = price.toDouble(&isNumber);
    if (!isNumber || !qIsFinite(value) || value < 0) {
        new ReminderLabel(tr("输入无效"), this, true, 1500);
        return;
    }
    if (flag == 0) {
        // A permanent change is written to the product row.
        if (SqLite *db = store()) {
            if (!db->updateSqlValue(QStringLiteral("bh = ?"), QStringLiteral("lsj = ?"), QStringLiteral("pr"),
                                    {value, pick.code}))
                qWarning() << "price of" << pick.code << "not stored";
        }
        pick.price = value;
    } else if (flag == 2) {
        pick.discount = value;
    } else {
        pick.price = value;
    }
    doPressAct();
}

void MainWidget::doPressAct()
{
    if (handOffUnderWay)
        return;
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
        new ReminderLabel(error.isEmpty() ? tr("输入无效") : error, this, true, 3000);
        return;
    }
    if (!sendInput) {
        pickHandedOver();
        return;
    }
    // The keyboard-input program is waited for on a timer, never on the
    // screen; the panel takes no other pick meanwhile.
    handOffUnderWay = true;
    sendInput->outputProductLater(pick, text, this, [this, doublePrint](int result, const QString &handOffError) {
        handOffUnderWay = false;
        if (!handOffError.isEmpty()) {
            // The POS has not got the pick: the panel and its tiles stay for
            // another touch, and nothing is learned.
            new ReminderLabel(handOffError, this, true, 3000);
            return;
        }
        if (doublePrint && result <= 0)
            new ReminderLabel(tr("标签打印失败"), this, true, 1500);
        pickHandedOver();
    });
}

void MainWidget::pickHandedOver()
{
    HubInterface *hub = HubInterface::instance();
    hasCandidates = false;
    if (totalPriceMode)
        ui->label_tweight->setText(pick.totalText);
    if (hub && !hub->isLocked()) {
        recognitionDone = true;
        hub->hideMainWidget(true);
    }

    QList<FLDATA> rows = loadCandidates(QStringLiteral("bh = ?"), {pick.code});
    if (rows.isEmpty()) {
        qDebug() << "not find bh : " << pick.code;
        return;
    }
    FLDATA row = rows.first();
    if (row.image.startsWith(defaultPicture) && isPhoto && !recognitionPicture.isEmpty())
        keepRecognitionPicture(row);
    recognitionPicture.clear();   // a recognition picture serves one pick at most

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

bool MainWidget::keepRecognitionPicture(FLDATA &row)
{
    // Only the picture's own name counts: the service names a file in its
    // folder, never a path.
    const QString source = QFileInfo(recognitionPicture).fileName();
    const QString extension = pictureSuffix(source);
    if (extension.isEmpty())
        return false;
    const QString sourcePath = YaloHttpThread::recognitionPictureFile(source, 0);
    // The pick's undo takes the kept picture back.
    auto record = std::make_shared<KeptPicture>();
    record->code = row.code;
    pickLearning->pictureKept(record);
    if (QFile::exists(sourcePath)) {
        const QString kept = keepProductPicture(sourcePath, row.code, extension, &record->previousTp);
        if (kept.isEmpty())
            return false;
        record->kept = kept.mid(4);   // less "img/"
        row.image = kept;
        return true;
    }
    // Not written yet: kept once it is, while the panel goes on.
    keepProductPictureWhenThere(this, sourcePath, row.code, extension, pictureWaitMs, pictureLookMs, record);
    return false;
}

void MainWidget::learnPick()
{
    YaloHttpThread *client = HubInterface::instance() ? HubInterface::instance()->serviceClient() : nullptr;
    // Until a learn is sent, this pick teaches nothing and its undo only
    // clears the card.
    pickLearning->pickNotLearned();
    if (!client)
        return;
    if (keyValue(QStringLiteral("ai_set"), QStringLiteral("rec_learn")).toInt() != 0) {
        // Nothing is learned in this mode, so the clerk has nothing to be told.
        const quint64 request = client->requestNoLearn(pick.code);
        client->whenAnswered(request, this, [](const ServiceAnswer &answer) {
            if (!answer.done())
                qDebug() << "pick not reported to the service:" << YaloHttpThread::failureText(answer);
        });
        return;
    }
    if (excludedCodes().contains(pick.code))
        return;
    const QStringList keywords = activeKeywords();
    if (!keywords.isEmpty()) {
        QStringList terms;
        QVariantList binds{pick.code};
        for (const QString &keyword : keywords) {
            terms << QStringLiteral("mc like ?");
            binds << QString(QLatin1Char('%') + keyword + QLatin1Char('%'));
        }
        SqLite *db = store();
        const QString where = QStringLiteral("bh = ? and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
        if (db && db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), where, binds) > 0)
            return;
    }
    // Paused, the panel shows no recognition: the service client learns the
    // pair with the reply of a recognition of its own, which the panel does
    // not show. Either way the learn's answer is this pick's.
    // Not paused, the learn names the recognition the panel showed, so that
    // its undo can name it too.
    const bool paused = ui->pushButton_pause->isChecked();
    const qint64 recognition = paused ? 0 : shownRecognition;
    const quint64 request = paused ? client->requestLearnByRecognition(isPhoto, pick.code, pick.name)
                                   : client->requestLearn(pick.code, pick.name, recognition);
    // The pick has gone to the POS; a learn that did not happen is told on
    // its own, over the panel or, when the panel has gone, on top.
    pickLearning->pickLearning(client, pick.code, request, recognition, [this](const ServiceAnswer &answer) {
        qDebug() << "pick not learned:" << answer.state << answer.message;
        new ReminderLabel(tr("学习失败：") + YaloHttpThread::failureText(answer), isVisible() ? this : nullptr, true,
                          1500);
    });
}

bool MainWidget::openPriceChange(int mode)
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
    if (flags == 0)
        return false;
    auto *dialog = new ChangePrice(flags, this);
    dialog->initStyle();
    connect(dialog, &ChangePrice::enterEventSig, this, &MainWidget::priceEntered);
    return true;
}

void MainWidget::pushButton_price_clicked(bool checked)
{
    priceChangeArmed = checked;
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
