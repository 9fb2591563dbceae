/*
 * Draws a product tile from its own copy of a record. `setData` copies the record and then picks
 * the picture: the stored name under img/ first, then the name as a path, and otherwise the shared
 * default picture scaled in with padding. `event` turns every mouse release into `clicked()`. On
 * resize and show it elides the name again, because the label's width is known only then.
 */
#include "goodslabel.h"
#include "ui_goodslabel.h"

#include <QFile>
#include <QFontMetrics>

#include "dropshadow.h"
#include "productrows.h"

namespace {

// Loaded once, on first use, and kept for the whole run.
const QPixmap &defaultPicture()
{
    static const QPixmap picture(QStringLiteral(":/image/setting/product_default.png"));
    return picture;
}

} // namespace

GoodsLabel::GoodsLabel(QWidget *parent, int page)
    : QWidget(parent), ui(new Ui::GoodsLabel), goodsData(new GoodsLabelData)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->stackedWidget->setCurrentIndex(page);
    addDropShadow(ui->widget_background);
}

GoodsLabel::~GoodsLabel()
{
    delete ui;
    delete goodsData;
}

GoodsLabelData *GoodsLabel::data()
{
    return goodsData;
}

void GoodsLabel::setData(const GoodsLabelData &data)
{
    *goodsData = data;

    const QString tp = goodsData->tp;
    const QString underImg = QStringLiteral("img/") + tp;
    const bool inImg = !tp.isEmpty() && QFile::exists(underImg);
    if (inImg || (!tp.isEmpty() && QFile::exists(tp))) {
        // The pixmap is cleared so that a default picture left from an earlier `setData` is not
        // drawn under the stylesheet image.
        ui->label_image->setPixmap(QPixmap());
        ui->label_image->setStyleSheet(QStringLiteral("image: url(\"%1\");").arg(inImg ? underImg : tp));
    } else {
        ui->label_image->setScaledContents(true);
        ui->label_image->setPixmap(defaultPicture());
        ui->label_image->setStyleSheet(QStringLiteral("padding: 5px 40px;"));
    }

    const QString unit = displayUnitName(goodsData->dw);
    // For example, lsj "12.5", bs 3 and unit "kg" give "12.5元/3kg"; with a multiple of 0 or 1 the
    // multiple is left out.
    ui->label_price->setText(goodsData->bs < 2
                                 ? tr("%1元/%2").arg(goodsData->lsj, unit)
                                 : tr("%1元/%2%3").arg(goodsData->lsj, QString::number(goodsData->bs), unit));
    ui->label_id->setText(goodsData->bh);
    ui->label_name->setText(goodsData->mc);
}

bool GoodsLabel::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonRelease:
        emit clicked();
        // The release is consumed here, so the base class never sees it.
        return true;
    case QEvent::Resize:
    case QEvent::Show:
        ui->label_name->setText(QFontMetrics(ui->label_name->font())
                                    .elidedText(goodsData->mc, Qt::ElideRight, ui->label_name->width()));
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
