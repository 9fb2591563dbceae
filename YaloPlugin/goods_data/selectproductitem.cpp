/*
 * One tile of the product picker: it keeps its product, fills its labels each time it is shown and
 * reports each tick change together with the product's code.
 */
#include "selectproductitem.h"
#include "ui_selectproductitem.h"

SelectProductItem::SelectProductItem(const GoodsLabelData &data, QWidget *parent)
    : QWidget(parent), ui(new Ui::SelectProductItem), product(data)
{
    ui->setupUi(this);
}

SelectProductItem::~SelectProductItem()
{
    delete ui;
}

void SelectProductItem::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

bool SelectProductItem::isChecked() const
{
    return ui->checkBox->isChecked();
}

GoodsLabelData SelectProductItem::data() const
{
    return product;
}

void SelectProductItem::on_checkBox_stateChanged(int arg1)
{
    // Any non-zero state, partly ticked included, counts as ticked.
    emit signal_checked(arg1 != 0, product.bh);
}

void SelectProductItem::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A default picture shows as text instead of an image; any other path is loaded and fitted to
    // the label with its aspect ratio kept.
    if (product.tp.endsWith(QLatin1String("product_default.png"))) {
        ui->label_icon->setText(tr("无图片"));
    } else {
        const QPixmap picture(product.tp);
        ui->label_icon->setPixmap(picture.scaled(ui->label_icon->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    }
    ui->label_name->setText(tr("%1").arg(product.mc));
    ui->label_price->setText(tr("%1元").arg(product.lsj));
    ui->label_sku->setText(tr("%1").arg(product.bh));
    // A product of a group shows ticked; a tick the picker gave stays.
    if (product.groupId != -1)
        ui->checkBox->setChecked(true);
}
