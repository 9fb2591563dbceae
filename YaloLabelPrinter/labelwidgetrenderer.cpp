#include "labelwidgetrenderer.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "barcodeimage.h"
#include "labelfont.h"

QImage LabelWidgetRenderer::render(const LabelPrint &label)
{
    const int width = (label.offsetX + label.width) * 8;
    const int height = (label.offsetY + label.height) * 8;
    if (width <= 0 || height <= 0)
        return QImage();

    QWidget widget;
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.setFixedSize(width, height);
    widget.setStyleSheet(QStringLiteral("background-color: white;"));
    for (const LabelPrintItem &item : label.items) {
        auto child = new QLabel(&widget);
        if (item.type == QLatin1String("txt")) {
            child->setTextFormat(Qt::PlainText);
            child->setFont(LabelFont::font(item.font_size));
            child->setText(item.value);
            child->adjustSize();
        } else {
            QImage image = BarcodeImage::draw(label.barcode, BarcodeImage::formatFor(item.tmlx, label.barcode),
                                              item.width, item.height, item.hri, item.font_size);
            if (!image.isNull() && item.scale != 1.0f)
                image = image.scaled(int(item.width * item.scale), int(item.height * item.scale),
                                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
            const QPixmap pixmap = QPixmap::fromImage(image);
            child->resize(pixmap.size());
            child->setPixmap(pixmap);
        }
        child->move(item.x + label.offsetX * 8, item.y + label.offsetY * 8);
    }

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}
