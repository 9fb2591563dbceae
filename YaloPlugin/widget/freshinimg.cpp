#include "freshinimg.h"
#include "ui_freshinimg.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPixmap>
#include <QPixmapCache>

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
    if (nameWidth < 0)
        nameWidth = width();
    fill(record, nameWidth, 1);
    // A hidden tile shows its picture when it is shown.
    if (isVisible())
        showPicture();
}

void FreshInImg::showPicture()
{
    // Nothing to show: nothing of a former product stays either.
    const auto showNothing = [this] {
        if (item)
            item->setPixmap(QPixmap());
        shownKey.clear();
    };
    if (data.image.isEmpty()) {
        showNothing();
        return;
    }
    const QSize view = ui->view_image->size();
    const QFileInfo file(data.image);
    const QString key = QStringLiteral("FreshInImg|%1|%2|%3|%4x%5")
                            .arg(file.absoluteFilePath())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size())
                            .arg(view.width())
                            .arg(view.height());
    // The same picture at the same size is already on show: the tile is
    // shown or laid out again, or refilled with a product of that picture.
    if (scene && key == shownKey)
        return;
    const int margin = view.height() / 3;
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        const QPixmap picture(data.image);
        if (picture.isNull()) {
            showNothing();
            return;
        }
        const double scale =
            qMin(double(view.height()) / picture.height(), double(view.width()) / picture.width());
        scaled = picture.scaled(qRound(picture.width() * scale + margin), qRound(picture.height() * scale + margin),
                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    // A scene of its own for each picture, as the view always had: one scene
    // whose rect changes under the view lays the window out differently.
    auto *next = new QGraphicsScene(this);
    item = next->addPixmap(scaled);
    next->setSceneRect(margin / 2, margin / 2, scaled.width() - margin, scaled.height() - margin);
    ui->view_image->setScene(next);
    delete scene;
    scene = next;
    shownKey = key;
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
