/*
 * Shows a frameless pop-up in which the clerk picks a mode (permanent, temporary or discount) and
 * types a value on the nine-key pad. The pad's end key runs valueEntered, which checks the text
 * with checkValue and then either shows a short reminder or emits enterEventSig with the text and
 * the current mode. The constructor disables the modes the flags forbid, and also the permanent
 * mode while timed fetching is in force. selectMode keeps currentMode and the three buttons'
 * checked state in step. The pop-up deletes itself on close and applies no value itself.
 */
#include "changeprice.h"
#include "ui_changeprice.h"


#include "catalogue.h"
#include "dropshadow.h"
#include "fetchingpresets.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "windowtranslucency.h"

ChangePrice::ChangePrice(int flags, QWidget *parent)
    : QWidget(parent), ui(new Ui::ChangePrice)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);

    // The title bar's drag offset is subtracted from the position, so the pop-up follows the drag.
    connect(ui->widget_title, &MoveWidget::moveEventSig, this, [this](QPoint delta) { move(pos() - delta); });
    connect(ui->widget, &NineKey::keyEndEventSig, this, &ChangePrice::valueEntered);
    connect(ui->widget, &NineKey::closeEventSig, this, &QWidget::close);

    // Centred horizontally over the parent: a parent at x 100 and 800 wide with a 400-wide pop-up
    // gives x = 100 + 200 = 300.
    if (parent)
        move(parent->x() + (parent->width() - width()) / 2, parent->y() + y());

    // Without bit 0 only a discount can be entered, so the price buttons are off and discount mode
    // is chosen. With bit 0 but not bit 4, the discount button is off and the default temporary
    // mode (1) stays.
    if (!(flags & 1)) {
        ui->pushButton_temp->setEnabled(false);
        ui->pushButton_perm->setEnabled(false);
        ui->pushButton_discount->setChecked(true);
        selectMode(2);
    } else if (!(flags & 16)) {
        ui->pushButton_discount->setEnabled(false);
    }
    ui->widget->setAutoClose(false);
    // Checked after the flags, so it turns off the permanent button even when bit 0 allows price
    // changes.
    if (permanentForbidden())
        ui->pushButton_perm->setEnabled(false);

    addDropShadow(ui->widget_background);
    show();
}

ChangePrice::~ChangePrice()
{
    delete ui;
}

void ChangePrice::initStyle()
{
    HubInterface *hub = HubInterface::instance();
    setStyleSheet(hub ? hub->styleSheet(QStringLiteral("PriceChange")) : QString());
    ui->widget->initStyle();
}

// Timed fetching of the data source in force would undo a permanent change
// at its next import.
bool ChangePrice::permanentForbidden() const
{
    return timedFetchInForce();
}

void ChangePrice::selectMode(int mode)
{
    currentMode = mode;
    // The array is indexed by mode (0 permanent, 1 temporary, 2 discount), so exactly the mode's
    // button ends up checked.
    QPushButton *buttons[] = {ui->pushButton_perm, ui->pushButton_temp, ui->pushButton_discount};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setChecked(i == mode);
}

void ChangePrice::on_pushButton_clicked()
{
    close();
}

void ChangePrice::on_pushButton_temp_clicked()
{
    selectMode(1);
}

void ChangePrice::on_pushButton_perm_clicked()
{
    selectMode(0);
}

void ChangePrice::on_pushButton_discount_clicked()
{
    selectMode(2);
}

// The checks run in order and the first failure gives the message: "0.00" fails the zero check
// because its value is 0 but the text is not exactly "0"; "1.234" fails the two-decimal check;
// "1.5" in mode 2 fails the range check; "0.5" in mode 2 passes.
QString ChangePrice::checkValue(const QString &text, int mode)
{
    // The one price rule: "nan", "inf" or a negative value is no price.
    if (!isSellingPrice(text))
        return tr("请输入正确的数值");
    const double value = text.toDouble();
    if (value == 0 && text != QLatin1String("0"))
        return tr("请输入正确的数值");
    // The section is the text between the first and the second dot.
    if (text.contains(QLatin1Char('.')) && text.section(QLatin1Char('.'), 1, 1).size() > 2)
        return tr("最多支持两位小数");
    // A discount of 0 would sell for nothing: (0, 1] as on the scale.
    if (mode == 2 && (value <= 0 || value > 1))
        return tr("折扣范围为0~1");
    return QString();
}

void ChangePrice::valueEntered(QString &text)
{
    const QString message = checkValue(text, currentMode);
    if (!message.isEmpty()) {
        // A refused value emits nothing, and the chosen mode stays as it was.
        new ReminderLabel(message, this, false, 1500, 0);
        return;
    }
    emit enterEventSig(text, currentMode);
}
