#include "freshinimg.h"
#include "ui_freshinimg.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPixmap>

FreshInImg::FreshInImg(int nameFontSize, int priceFontSize, int numberFontSize, QWidget *parent)
    : CandidateTile(QStringLiteral("FreshInImg"), nameFontSize, priceFontSize, numberFontSize, parent),
      ui(new Ui::FreshInImg)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    useReleaseLock = true;
    finishSetup({ui->widget_background, ui->verticalLayout_2, ui->gridLayout, ui->label_amount, ui->label_name,
                 ui->label_id, ui->label_price});
}

FreshInImg::~FreshInImg()
{
    delete ui;
}

void FreshInImg::setData(const FLDATA &record)
{
    fill(record, width(), 1);
}

void FreshInImg::showPicture()
{
    if (data.image.isEmpty())
        return;
    const QPixmap picture(data.image);
    if (picture.isNull())
        return;
    const QSize view = ui->view_image->size();
    const double scale = qMin(double(view.height()) / picture.height(), double(view.width()) / picture.width());
    const int margin = view.height() / 3;
    const QPixmap scaled = picture.scaled(qRound(picture.width() * scale + margin),
                                          qRound(picture.height() * scale + margin), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
    auto *next = new QGraphicsScene(this);
    next->addPixmap(scaled);
    next->setSceneRect(margin / 2, margin / 2, scaled.width() - margin, scaled.height() - margin);
    ui->view_image->setScene(next);
    delete scene;
    scene = next;
}

bool FreshInImg::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Resize:
        showPicture();
        adjustLayout();
        placeOverlays();
        return true;
    case QEvent::Show:
        showPicture();
        return true;
    default:
        return CandidateTile::event(e);
    }
}
