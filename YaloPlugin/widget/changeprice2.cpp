#include "changeprice2.h"
#include "ui_changeprice2.h"

#include <QPushButton>

#include "dropshadow.h"
#include "hubinterface.h"
#include "pricetext.h"
#include "productrows.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "windowtranslucency.h"

namespace {

void addKeyShadow(QWidget *widget)
{
    addDropShadow(widget);
}

} // namespace

ChangePrice2::ChangePrice2(int type, PriceInfo info, QWidget *parent)
    : QWidget(parent), ui(new Ui::ChangePrice2), type(type), info(std::move(info))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);

    static const char *const titles[] = {QT_TR_NOOP("临时改价"), QT_TR_NOOP("永久改价"), QT_TR_NOOP("修改总价"),
                                         QT_TR_NOOP("折扣"), QT_TR_NOOP("计件")};
    if (type >= TemporaryPrice && type <= PieceCount)
        ui->label_title->setText(tr(titles[type]));
    const PriceInfo &pick = this->info;
    if (type == TotalPrice)
        ui->label_price->setText(QStringLiteral("%1: %2%3").arg(pick.name, pick.amountText, tr("元")));
    else
        ui->label_price->setText(QStringLiteral("%1: %2%3/%4")
                                     .arg(pick.name, QString::number(pick.price, 'g', 6), tr("元"),
                                          displayUnitName(pick.unit)));

    if (type == PieceCount) {
        // A count is typed in the normal mode; it starts at one piece.
        entry = QStringLiteral("1");
        ui->lineEdit->setText(entry);
        ui->pushButton_not_need_point->hide();
        ui->label_tips->hide();
    } else {
        SqLite *store = hubStore();
        const QString mode = store ? store->selectKeyValues({QStringLiteral("isNotNeedPoint")}, QStringLiteral("v"),
                                                            QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                                         .value(0)
                                   : QString();
        ui->pushButton_not_need_point->setChecked(mode.toInt() != 0);
        if (ui->pushButton_not_need_point->isChecked())
            ui->pushButton_point->setText(QStringLiteral("00"));
        showEntry();
    }

    if (parent)
        move(parent->pos() + QPoint((parent->width() - width()) / 2, (parent->height() - height()) / 2));

    QPushButton *const keys[] = {ui->pushButton_0, ui->pushButton_1, ui->pushButton_2, ui->pushButton_3,
                                 ui->pushButton_4, ui->pushButton_5, ui->pushButton_6, ui->pushButton_7,
                                 ui->pushButton_8, ui->pushButton_9, ui->pushButton_back_space,
                                 ui->pushButton_point};
    for (QPushButton *key : keys) {
        addKeyShadow(key);
        connect(key, &QPushButton::clicked, this, &ChangePrice2::keyboard_pushButton_clicked);
    }
    addKeyShadow(ui->lineEdit);
}

ChangePrice2::~ChangePrice2()
{
    delete ui;
}

void ChangePrice2::setIsZero()
{
    isZero = true;
}

void ChangePrice2::holdEntry()
{
    entryHeld = true;
}

void ChangePrice2::setPermanentPriceCheck(std::function<QString()> check)
{
    permanentPriceCheck = std::move(check);
}

QString ChangePrice2::shownText(const QString &typed) const
{
    if (ui->pushButton_not_need_point->isChecked())
        return QString::number(typed.toDouble() * 0.01, 'f', 2);
    return typed;
}

void ChangePrice2::showEntry()
{
    ui->lineEdit->setText(shownText(entry));
}

void ChangePrice2::toast(const QString &text)
{
    new ReminderLabel(text, this, false, 1500, 0);
}

void ChangePrice2::keyboard_pushButton_clicked()
{
    auto *key = qobject_cast<QPushButton *>(sender());
    if (!key)
        return;
    if (key == ui->pushButton_back_space) {
        entry.chop(1);
    } else {
        // A key that would not fit the line edit is not taken, so that what
        // the clerk sees is always what is confirmed.
        const QString longer = entry + key->text();
        if (shownText(longer).size() > ui->lineEdit->maxLength())
            return;
        entry = longer;
    }
    showEntry();
}

void ChangePrice2::on_pushButton_not_need_point_clicked(bool checked)
{
    // The entry mode is the stored one: a switch the store refused stays as it was.
    SqLite *store = hubStore();
    if (!store || !store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isNotNeedPoint"),
                                      checked ? QStringLiteral("1") : QStringLiteral("0"))) {
        ui->pushButton_not_need_point->setChecked(!checked);
        toast(tr("保存失败"));
        return;
    }
    if (checked) {
        ui->pushButton_point->setText(QStringLiteral("00"));
        showEntry();
    } else {
        ui->pushButton_point->setText(QStringLiteral("."));
        entry.clear();
        ui->lineEdit->clear();
    }
}

bool ChangePrice2::storePermanentPrice(double price)
{
    SqLite *store = hubStore();
    if (!store)
        return false;
    const QVariantList where = SqLite::productCodeBinds(info.code);
    const QString condition = SqLite::productCodeCondition();
    if (store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), condition, where) <= 0)
        return false;
    return store->updateSqlValue(condition, QStringLiteral("lsj = ?"), QStringLiteral("pr"),
                                 QVariantList{price} + where);
}

void ChangePrice2::on_pushButton_enter_clicked()
{
    const QString text = ui->lineEdit->text();
    if (text.isEmpty()) {
        toast(tr("请输入内容"));
        return;
    }
    bool isNumber = false;
    double value = text.toDouble(&isNumber);
    if (!isNumber)
        value = 0;
    if (value == 0 && text != QLatin1String("0")) {
        toast(tr("请输入正确的数值"));
        return;
    }
    if (text.contains(QLatin1Char('.')) && text.split(QLatin1Char('.')).value(1).size() > 2) {
        toast(tr("最多支持两位小数"));
        return;
    }

    switch (type) {
    case TemporaryPrice:
        info.price = value;
        break;
    case PermanentPrice:
        if (const QString refusal = permanentPriceCheck ? permanentPriceCheck() : QString(); !refusal.isEmpty()) {
            toast(refusal);
            return;
        }
        if (!storePermanentPrice(value)) {
            toast(tr("价格保存失败"));
            return;
        }
        info.price = value;
        break;
    case TotalPrice:
        info.fixedTotalText = formatPrice(value);
        info.isFixedTotal = true;
        info.isPiece = true;
        info.count = 1;
        info.unit = QStringLiteral("件");
        info.price = info.fixedTotalText.toDouble();
        break;
    case Discount:
        if (value <= 0 || value > 1) {
            toast(tr("折扣范围为0~1"));
            return;
        }
        info.discount = value;
        break;
    case PieceCount: {
        // Pieces are whole numbers: 1.5 is refused, not read as 0; no sale
        // has 0 pieces (the panel refuses them too).
        bool whole = false;
        const int count = text.toInt(&whole, 10);
        if (!whole || count <= 0) {
            toast(tr("请输入正确的数值"));
            return;
        }
        info.isPiece = true;
        info.count = count;
        info.amountText = formatPrice(count * info.price);
        break;
    }
    default:
        break;
    }

    entryHeld = false;
    emit enterSig(info, type == PieceCount, isZero);
    if (entryHeld) {
        entryHeld = false;
        return;
    }
    close();
}

void ChangePrice2::on_pushButton_close_clicked()
{
    emit closeSig();
    close();
}

void ChangePrice2::on_pushButton_exit_clicked()
{
    emit closeSig();
    close();
}
