/*
 * Builds a frameless, always-on-top chip that shows a product's text and is deleted when closed.
 * Its delete button only emits `closed`, so removing the chip is left to its owner. The static
 * helpers build chip texts from catalogue data, so an owner can make a chip's text for a stored
 * code before creating the chip.
 */
#include "nolearnlabel.h"
#include "ui_nolearnlabel.h"

#include <algorithm>

#include "goodslabeldata.h"
#include "productrows.h"

NoLearnLabel::NoLearnLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::NoLearnLabel)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    // Closing frees the chip, so an owner must drop its pointer once it has closed the chip.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->label->setText(text);
    ui->pushButton_del->setFlat(true);
    // Keeps the delete button above its siblings in the form's stacking order.
    ui->pushButton_del->raise();
    show();
}

NoLearnLabel::~NoLearnLabel()
{
    delete ui;
}

QString NoLearnLabel::text() const
{
    return ui->label->text();
}

QString NoLearnLabel::productText(const FLDATA &product)
{
    return product.name + QLatin1Char('\n') + QStringLiteral("¥") + product.priceText + QLatin1Char('/')
           + displayUnitName(product.unit) + QLatin1Char('\n') + product.code;
}

QString NoLearnLabel::codeText(const QList<FLDATA> &products, const QString &code)
{
    // Linear search by exact code; when codes repeat, the first product found wins.
    const auto product = std::find_if(products.begin(), products.end(),
                                      [&code](const FLDATA &candidate) { return candidate.code == code; });
    if (product != products.end())
        return productText(*product);
    return tr("商品库中无此商品") + QLatin1Char('\n') + code;
}

void NoLearnLabel::on_pushButton_del_clicked()
{
    emit closed();
}
