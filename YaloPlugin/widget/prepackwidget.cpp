/*
 * A window that prints labels for pre-packed goods of one product, by weight or at a fixed total.
 * It loads the product and its price group, then follows the scale reader's queued readings to
 * show the weight and a status. With the stable switch on, it prints by itself once the reading
 * has settled. Each print, by hand or automatic, passes the same weight checks, rereads the
 * product and sends one label through the hub's output. Pressing an enabled line edit opens a
 * keypad window, which any later press closes.
 */
#include "prepackwidget.h"
#include "ui_prepackwidget.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "barcodeoutput.h"
#include "catalogue.h"
#include "dropshadow.h"
#include "hubinterface.h"
#include "mylineedit.h"
#include "ninekey.h"
#include "pricegroups.h"
#include "pricetext.h"
#include "reminderlabel.h"
#include "scalecapacity.h"
#include "scalewidget.h"
#include "sendinput.h"
#include "serialthread.h"
#include "sqlite.h"
#include "windowtranslucency.h"

namespace {

// Consecutive stable readings, for the whole program: a window opened after
// a stable run goes on counting where the last one stopped. GUI thread only.
int stableCount = 0;

void addShadow(QWidget *widget)
{
    addDropShadow(widget);
}

} // namespace

PrePackWidget::PrePackWidget(const QString &code, QWidget *parent)
    : QWidget(parent), ui(new Ui::PrePackWidget)
{
    ui->setupUi(this);
    // Stays above the scale window that opened it, which is centred under it below.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);

    HubInterface *hub = HubInterface::instance();
    // Non-Chinese texts are longer, so the layout and fonts are widened here and the window is
    // made 50 px taller before it is centred.
    if (hub && !hub->isChinese()) {
        // Longer texts: the force-zero option goes below the stable switch.
        ui->horizontalLayout_9->removeWidget(ui->radioButton_zero);
        ui->gridLayout_2->addWidget(ui->radioButton_zero, 1, 0);
        ui->gridLayout_2->setVerticalSpacing(20);
        ui->pushButton_weight_print->setStyleSheet(QStringLiteral("QPushButton {font-size: 16px;}"));
        ui->pushButton_price_print->setStyleSheet(QStringLiteral("QPushButton {font-size: 16px;}"));
        ui->radioButton_weight->setStyleSheet(QStringLiteral("QRadioButton {font-size: 16px;}"));
        resize(width(), height() + 50);
    }
    // Centres over the parent: a 400 px wide window over an 800 px wide parent sits 200 px in from
    // the parent's left.
    if (parent)
        move(parent->pos() + QPoint((parent->width() - width()) / 2, (parent->height() - height()) / 2));

    for (QWidget *button : {ui->pushButton_weight_print, ui->pushButton_price_print, ui->pushButton_cancel,
                            ui->pushButton_print})
        addShadow(button);

    // Every press on these widgets passes through eventFilter, which closes any open keypad; only
    // an enabled MyLineEdit opens a new one.
    ui->lineEdit_weight->installEventFilter(this);
    ui->lineEdit_diff->installEventFilter(this);
    ui->lineEdit_price->installEventFilter(this);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->installEventFilter(this);
    for (QRadioButton *button : findChildren<QRadioButton *>())
        button->installEventFilter(this);

    // Force-zero and the fixed-weight fields stay off until the weight check switch turns them on.
    ui->radioButton_zero->setEnabled(false);
    ui->widget_fixed_weight->setEnabled(false);

    // "01001" is never product "1001".
    QList<GoodsLabelData> products;
    loadProducts(SqLite::productCodeCondition(), products, SqLite::productCodeBinds(code));
    if (products.isEmpty()) {
        closeForMissingRow(tr("未找到该商品"));
        return;
    }
    product = products.first();
    ui->label_name->setText(product.mc);
    // A product whose group row is missing cannot be priced, so the window closes rather than
    // print at the product's own price.
    if (!loadPriceGroup()) {
        closeForMissingRow(tr("未找到该商品的价格组"));
        return;
    }
    priceInfo.ratio = unitFactor(product.dw);

    // The limits start from the fields' initial texts; later edits recompute them through the
    // textChanged slots.
    standardWeight = ui->lineEdit_weight->text().toDouble();
    computeLimits();

    // Over the scale's configured capacity a pack is overweight (15 kg for
    // the first capacity, the weighing page's default).
    SqLite *store = hub ? hub->store() : nullptr;
    const QString capacity = store ? store->selectKeyValues({QStringLiteral("max_weight")}, QStringLiteral("v"),
                                                            QStringLiteral("k = 'weight_set'"), QStringLiteral("db"))
                                         .value(0)
                                   : QString();
    capacityKg = ScaleCapacity::at(capacity.toInt()).kg();

    // The reader emits from its own thread: the readings arrive queued.
    if (SerialThread *reader = hub ? hub->scaleReader() : nullptr) {
        connect(reader, &SerialThread::serialData1, this, [this](const SerialData &data) { serialDataSlot(data); });
        connect(reader, &SerialThread::serialData2, this, [this](const SerialData &data) { serialDataSlot(data); });
    }
}

PrePackWidget::~PrePackWidget()
{
    // The keypad is a window of its own: it goes with this one.
    deleteSonWindow();
    delete ui;
}

// Disables printing at once, since the close is only queued and a press could still arrive before
// it runs.
void PrePackWidget::closeForMissingRow(const QString &text)
{
    qWarning() << "pre-pack window closed:" << text;
    ui->pushButton_print->setEnabled(false);
    // The reminder goes on the parent when there is one: this window deletes itself on close and
    // would take a child reminder with it.
    new ReminderLabel(text, parentWidget() ? parentWidget() : this, false, 1500, 0);
    // After the scale window has connected closeSig and shown this window.
    QMetaObject::invokeMethod(this, [this] {
        close();
    }, Qt::QueuedConnection);
}

// A group id of -1 means no group, which always succeeds; otherwise the group's unit and price
// replace the product's own (12.5 becomes "12.5"), and false means the group row is gone.
bool PrePackWidget::loadPriceGroup()
{
    if (product.groupId == -1) {
        priceInfo.groupId = -1;
        return true;
    }
    const QList<PriceGroup> groups = loadPriceGroups(QStringLiteral("id = ?"), {product.groupId});
    if (groups.isEmpty())
        return false;
    group = groups.first();
    group.id = product.groupId;
    product.dw = group.unit;
    product.lsj = QString::number(group.price, 'g', 6);
    priceInfo.groupId = group.id;
    priceInfo.group = group;
    return true;
}

// Used before every label so that each one carries the stored price; fails on a missing or
// delisted product and leaves the current product in use.
bool PrePackWidget::rereadProduct()
{
    QList<GoodsLabelData> products;
    loadProducts(SqLite::productCodeCondition(), products, SqLite::productCodeBinds(product.bh));
    if (products.isEmpty()) {
        toast(tr("未找到该商品"));
        return false;
    }
    // Delisted while the window was open: no more labels of it.
    if (products.first().isBaned) {
        toast(productDelistedText());
        return false;
    }
    const GoodsLabelData before = product;
    const PriceGroup groupBefore = group;
    product = products.first();
    // Cleared first so that a product now without a group keeps nothing of the old group.
    group = PriceGroup();
    if (!loadPriceGroup()) {
        product = before;   // the pick keeps the group it had
        group = groupBefore;
        toast(tr("未找到该商品的价格组"));
        return false;
    }
    priceInfo.ratio = unitFactor(product.dw);
    return true;
}

// From then on the amount is the count times the price rather than weight times price.
void PrePackWidget::setPieceCount(int count)
{
    byPiece = true;
    pieceCount = count;
}

// Marks the price as given, so a print keeps it instead of taking the product's stored price.
void PrePackWidget::setPrice(double price)
{
    priceInfo.price = price;
    priceGiven = true;
}

void PrePackWidget::toast(const QString &text)
{
    new ReminderLabel(text, this, false, 1500, 0);
}

// A standard of 0.500 with a tolerance of 0.020 gives limits 0.480 and 0.520; a text that is not a
// number reads as 0.
void PrePackWidget::computeLimits()
{
    const double tolerance = ui->lineEdit_diff->text().toDouble();
    upperLimit = standardWeight + tolerance;
    lowerLimit = standardWeight - tolerance;
}

void PrePackWidget::serialDataSlot(const SerialData &data)
{
    readingStable = data.is_real;
    if (data.is_real) {
        // The third stable reading in a row sets stableReached: the count goes 0, 1, 2, then stays
        // at 2; any moving reading starts it over.
        if (stableCount <= 1)
            ++stableCount;
        else
            stableReached = true;
    } else {
        stableReached = false;
        stableCount = 0;
    }

    const double weight = QString::fromStdString(data.weight).toDouble();
    // After a print at 0.500 the window is 0.490 to 0.510: 0.505 keeps printed and blocks a
    // repeat, while 0.515 clears it for the next pack.
    if (weight != ui->label_weight->text().toDouble() && (weight > printWindowHigh || weight < printWindowLow))
        printed = false;
    ui->label_weight->setText(QString::number(weight, 'f', 3));

    if (weight <= 0) {
        // An emptied platter re-arms force-zero, which below lets only goods laid after an empty
        // platter print by themselves.
        awaitingGoods = true;
        ui->label_status->setText(tr("等待放置商品"));
        return;
    }
    if (weight > capacityKg) {
        ui->label_status->setText(tr("超重"));
        return;
    }
    if (ui->radioButton_zero->isChecked() && !awaitingGoods)
        return;
    if (ui->pushButton_is_weight->isChecked()) {
        // With the standard radio checked the standard itself is the minimum: for 0.500 ± 0.020,
        // 0.490 shows 不足, otherwise only readings below 0.480 do; the upper bound is 0.520 either
        // way.
        const double lowest = ui->radioButton_weight->isChecked() ? standardWeight : lowerLimit;
        if (weight > upperLimit) {
            ui->label_status->setText(tr("超重"));
            return;
        }
        if (weight < lowest) {
            ui->label_status->setText(tr("不足"));
            return;
        }
    }
    // Automatic printing happens only on the weight page, with no keypad open, once the reading
    // has been stable three times and nothing was printed at this weight.
    if (ui->pushButton_is_stable->isChecked() && stableReached && !printed && ui->stackedWidget->currentIndex() == 0
        && !sonWindow) {
        on_pushButton_print_clicked();
        // Cleared even when the print is refused, so force-zero waits for an empty platter before
        // trying again.
        awaitingGoods = false;
    }
    ui->label_status->setText(tr("等待清空秤盘"));
}

// Checks run in order: steadiness, the sale weight, the standard window, then a reread of the
// product; only after all of them is the label text built and sent.
void PrePackWidget::on_pushButton_print_clicked()
{
    const double weight = ui->label_weight->text().toDouble();
    // Each pack is a pick: at a steady weight where one is required.
    if (const QString refusal = unsteadyWeightRefusal(readingStable); !refusal.isEmpty()) {
        toast(refusal);
        return;
    }
    // Weighed goods are sold by the weight, as on both screens: none, or one
    // over the capacity (shown as "超重"), is no sale. A pack by piece or at
    // a fixed price is not sold by its weight.
    PriceInfo sale;
    sale.isPiece = byPiece;
    sale.isFixedTotal = ui->stackedWidget->currentIndex() == 1;
    if (const QString refusal = saleWeightRefusal(sale, weight, capacityKg, 1, 3); !refusal.isEmpty()) {
        toast(refusal);
        return;
    }
    // The same bounds as the status in serialDataSlot, so a hand print cannot pass what the status
    // shows as 超重 or 不足.
    if (ui->pushButton_is_weight->isChecked()) {
        const double lowest = ui->radioButton_weight->isChecked() ? standardWeight : lowerLimit;
        if (weight < lowest || weight > upperLimit) {
            toast(tr("当前重量不符合标准，请核实。"));
            return;
        }
    }

    // Each label at the price stored now: a scale transfer, a device sync or
    // a POS import may have changed it since the window opened.
    if (!rereadProduct())
        return;
    priceInfo.isPiece = byPiece;
    priceInfo.count = pieceCount;
    priceInfo.code = product.bh;
    priceInfo.discount = 1;
    if (!priceGiven)
        priceInfo.price = product.lsj.toDouble();
    priceInfo.name = product.mc;
    priceInfo.isBaned = product.isBaned;
    priceInfo.unit = product.dw;
    priceInfo.isFixedTotal = false;
    // By weight: 0.5 kg at a price of 20 with a ratio of 1 gives an amount of 10; by piece, 3
    // pieces at 20 give 60.
    priceInfo.amountText = byPiece ? formatPrice(pieceCount * priceInfo.price)
                                   : formatPrice(weight * priceInfo.price * priceInfo.ratio);
    // Any reading more than 0.01 kg away from this weight clears printed in serialDataSlot.
    printWindowHigh = weight + 0.01;
    printWindowLow = weight - 0.01;

    HubInterface *hub = HubInterface::instance();
    YaloSendInput *output = hub ? hub->sendInput() : nullptr;
    int labelType = 0;
    if (ui->stackedWidget->currentIndex() == 0) {
        // Set before the template check, so a missing label does not make the automatic print
        // retry at the same weight.
        printed = true;
        // A product in a group with its own label prints even without a type-0 template.
        const bool groupLabel = priceInfo.groupId != -1 && group.label_id != -1;
        if (!(output && output->hasLabelTemplateType0()) && !groupLabel) {
            toast(tr("未选择标签"));
            return;
        }
    } else {
        if (ui->lineEdit_price->text().isEmpty()) {
            toast(tr("金额不能为空"));
            return;
        }
        // An amount that is no number (".") is no total of 0.00 either, as
        // the scale front end's total change refuses it.
        bool isNumber = false;
        const double amount = ui->lineEdit_price->text().toDouble(&isNumber);
        if (!isNumber || !qIsFinite(amount) || amount < 0) {
            toast(tr("请输入正确的数值"));
            return;
        }
        priceInfo.isFixedTotal = true;
        priceInfo.fixedTotalText = ui->lineEdit_price->text();
        printed = true;
        if (!(output && output->hasLabelTemplateType2())) {
            toast(tr("未选择标签"));
            return;
        }
        labelType = 2;
    }

    // Only a label the printer took is counted; a refused barcode text or a
    // failed job is reported instead.
    QString refusal;
    // getInputStr may refuse the barcode text, in which case nothing is sent and the print counts
    // as failed.
    const QString text = getInputStr(priceInfo, weight, 1.0, &refusal);
    if (!output || !refusal.isEmpty() || !output->outputProduct(priceInfo, text, labelType)) {
        toast(tr("标签打印失败"));
        return;
    }
    ++labelsPrinted;
    ui->label_print_count->setText(QString::number(labelsPrinted));
}

void PrePackWidget::on_pushButton_weight_print_clicked()
{
    // The two page buttons act as one switch: each checks itself, unchecks the other and shows its
    // page.
    ui->pushButton_weight_print->setChecked(true);
    ui->pushButton_price_print->setChecked(false);
    ui->stackedWidget->setCurrentIndex(0);
}

void PrePackWidget::on_pushButton_price_print_clicked()
{
    ui->pushButton_weight_print->setChecked(false);
    ui->pushButton_price_print->setChecked(true);
    ui->stackedWidget->setCurrentIndex(1);
}

// Turning the weight check on also turns on the stable switch, selects the standard as the minimum
// and enables force-zero; turning it off leaves them as they are.
void PrePackWidget::on_pushButton_is_weight_clicked(bool checked)
{
    ui->widget_fixed_weight->setEnabled(checked);
    if (checked) {
        ui->pushButton_is_stable->setChecked(true);
        ui->radioButton_weight->setChecked(true);
        ui->radioButton_zero->setEnabled(true);
    }
}

// Force-zero needs the stable switch, since it only gates automatic prints: switching that off
// also unchecks it.
void PrePackWidget::on_pushButton_is_stable_clicked(bool checked)
{
    if (!checked)
        ui->radioButton_zero->setChecked(false);
    ui->radioButton_zero->setEnabled(checked);
}

void PrePackWidget::on_lineEdit_weight_textChanged(const QString &arg1)
{
    standardWeight = arg1.toDouble();
    computeLimits();
}

void PrePackWidget::on_lineEdit_diff_textChanged(const QString &)
{
    computeLimits();
}

// Clears the pointer even when no keypad is open, so the next press and the automatic print both
// see none.
void PrePackWidget::deleteSonWindow()
{
    if (sonWindow)
        sonWindow->close();
    sonWindow = nullptr;
}

bool PrePackWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *field = qobject_cast<MyLineEdit *>(watched);
        deleteSonWindow();
        if (field && field->isEnabled()) {
            const QPoint corner = field->mapToGlobal(QPoint(0, 0));
            // Opens at the field's top-left corner on screen, 5 px wider than the field; it has no
            // parent, so it is a window of its own.
            auto *keypad = new NineKey(corner.x(), corner.y(), field->whatsThis(), field->width() + 5, nullptr, false);
            keypad->initStyle();
            keypad->setText(field->text());
            // Typing in the field updates the keypad, and the keypad's enter writes back into the
            // field; return, the keypad's end key or closing the keypad all close it.
            connect(field, &QLineEdit::textEdited, keypad, &NineKey::setText);
            // UniqueConnection keeps repeated presses on the same field from stacking duplicate
            // connections of returnPressed.
            connect(field, &QLineEdit::returnPressed, this, &PrePackWidget::deleteSonWindow, Qt::UniqueConnection);
            connect(keypad, &NineKey::enterEventSig, field, [field](QString &text) { field->slotSetText(text); });
            connect(keypad, &NineKey::keyEndEventSig, this, [this](QString &) { deleteSonWindow(); });
            connect(keypad, &NineKey::closeEventSig, this, &PrePackWidget::deleteSonWindow);
            sonWindow = keypad;
        }
    }
    // Never consumes the press: the widget still gets it after the keypad is handled.
    return QWidget::eventFilter(watched, event);
}

void PrePackWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // closeSig goes out only when the close was accepted, so listeners hear only of real closes.
    if (event->isAccepted())
        emit closeSig();
}

void PrePackWidget::on_pushButton_close_clicked()
{
    close();
}

void PrePackWidget::on_pushButton_cancel_clicked()
{
    close();
}
