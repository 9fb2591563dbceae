#include "labelelementlayout.h"

#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTextOption>

#include "labelfont.h"

bool LabelElementLayout::isQr(const LabelPrintItem &item)
{
    return item.tmlx == QLatin1String("QR");
}

QSize LabelElementLayout::barcodeSize(const LabelPrintItem &item)
{
    if (isQr(item)) {
        const int side = item.w_wrap == 0 && item.width > 0 ? item.width : qrSide;
        return QSize(side, side);
    }
    const int width = item.w_wrap == 0 && item.width > 0 ? item.width : barcodeWidth;
    const int height = item.h_wrap == 0 && item.barcode_height > 0 ? item.barcode_height : barcodeHeight;
    return QSize(width, height);
}

QSize LabelElementLayout::scaledBarcodeSize(const LabelPrintItem &item)
{
    const QSize size = barcodeSize(item);
    return QSize(static_cast<int>(size.width() * item.scale), static_cast<int>(size.height() * item.scale));
}

void LabelElementLayout::setUpText(QGraphicsTextItem *text, const LabelPrintItem &item)
{
    text->setDefaultTextColor(Qt::black);
    text->setFont(LabelFont::font(item.font_size));
    text->setPlainText(item.value);
    const bool fixedWidth = item.w_wrap == 0 && item.width > 0;
    QTextOption option = text->document()->defaultTextOption();
    option.setWrapMode(fixedWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    text->document()->setDefaultTextOption(option);
    text->setTextWidth(fixedWidth ? item.width : -1);
}

int LabelElementLayout::rotationOffset(int rotate, const QRectF &box)
{
    return rotate % 180 != 0 ? static_cast<int>((box.width() - box.height()) * 0.5) : 0;
}

QPointF LabelElementLayout::itemPosition(const LabelPrintItem &item, int offset)
{
    return QPointF(item.x - offset, item.y + offset);
}
