/*
 * Shows the card of a picked product: setGoods keeps the record and fills in the name, the price
 * per unit, the code and the picture. The name is wrapped to nameWidth pixels in the label's
 * polished font. The three font sizes are only stored.
 */
#include "clickgoods.h"
#include "ui_clickgoods.h"

#include <QFontMetrics>

#include "dropshadow.h"
#include "namewrap.h"
#include "productrows.h"

ClickGoods::ClickGoods(int nameFontSize, int priceFontSize, int codeFontSize, QWidget *parent)
    : QWidget(parent), ui(new Ui::ClickGoods), nameFontSize(nameFontSize), priceFontSize(priceFontSize),
      codeFontSize(codeFontSize)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    addDropShadow(ui->widget_background, shadowGreen);
}

ClickGoods::~ClickGoods()
{
    delete ui;
}

QString ClickGoods::wrapName(const QString &name, const QFontMetrics &metrics, bool showPicture)
{
    // The leading :: calls the free function from namewrap.h, not this static member; the picture
    // layout allows one line, the default layout two.
    return ::wrapName(name, metrics, nameWidth, showPicture ? 1 : 2);
}

void ClickGoods::setGoods(const FLDATA &data, bool showPicture)
{
    goods = data;
    const QString unit = displayUnitName(goods.unit);
    // A count below 2 leaves the count out; a count of 6 puts "6" before the unit name.
    const QString price = goods.count < 2
                              ? tr("%1元/%2").arg(goods.priceText, unit)
                              : tr("%1元/%2%3").arg(goods.priceText, QString::number(goods.count), unit);

    // The name is measured in the font the style sheet gives it, which a card
    // not yet shown has not received.
    ui->label_name->ensurePolished();
    ui->label_name->setText(wrapName(goods.name, QFontMetrics(ui->label_name->font()), showPicture));
    ui->label_price->setText(price);
    ui->label_id->setText(goods.code);

    // A path that fails to load gives a null pixmap, so the image label is left empty.
    const QPixmap picture(showPicture ? goods.image : QStringLiteral(":/image/setting/product_default.png"));
    ui->label_image->setScaledContents(true);
    ui->label_image->setPixmap(picture);
}
