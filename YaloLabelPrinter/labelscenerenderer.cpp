#include "labelscenerenderer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>

#include <cstdlib>

#include "barcodeimage.h"
#include "labelelementlayout.h"

namespace {

QGraphicsItem *textItem(const LabelPrintItem &item)
{
    auto text = new QGraphicsTextItem;
    LabelElementLayout::setUpText(text, item);
    return text;
}

QGraphicsItem *barcodeItem(const LabelPrint &label, const LabelPrintItem &item)
{
    const QSize size = LabelElementLayout::scaledBarcodeSize(item);
    const QImage image = BarcodeImage::draw(label.barcode, BarcodeImage::formatFor(item.tmlx, label.barcode),
                                            size.width(), size.height(), item.hri, item.font_size);
    return new QGraphicsPixmapItem(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

} // namespace

QImage LabelSceneRenderer::render(const LabelPrint &label)
{
    const int width = (std::abs(label.offsetX) + label.width) * 8;
    const int height = (std::abs(label.offsetY) + label.height) * 8;
    if (width <= 0 || height <= 0)
        return QImage();
    const int shiftX = qMax(label.offsetX, 0) * 8;
    const int shiftY = qMax(label.offsetY, 0) * 8;

    QGraphicsScene scene(0, 0, width, height);
    for (const LabelPrintItem &item : label.items) {
        QGraphicsItem *graphic = item.type == QLatin1String("txt") ? textItem(item) : barcodeItem(label, item);
        scene.addItem(graphic);
        const QRectF bounds = graphic->boundingRect();
        graphic->setTransformOriginPoint(bounds.center());
        graphic->setRotation(item.rotate);
        // A quarter-turned element keeps its visible top-left corner at (x, y).
        const int offset = LabelElementLayout::rotationOffset(item.rotate, bounds);
        graphic->setPos(LabelElementLayout::itemPosition(item, offset) + QPointF(shiftX, shiftY));
    }

    const bool quarter = label.rotate % 180 != 0;
    QImage image(quarter ? height : width, quarter ? width : height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(label.rotate);
    painter.translate(-width / 2.0, -height / 2.0);
    scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height), Qt::IgnoreAspectRatio);
    return image;
}
