/*
 * The editor's barcode or QR element: besides the shared element record it keeps the text to
 * encode, the drawing format and a list of scale steps. Most setters change the record and then
 * call redraw, which asks YaloLabelPrinter::createBarcode for a picture at the scaled size and
 * refits the item so its rotation offset and scene position follow the new picture. A stored
 * record is read back into a format, a scale step and a size before the first drawing.
 */
#include "labelpixmapitem.h"

#include <QPixmap>

#include "yalolabelprinter.h"

LabelPixmapItem::LabelPixmapItem(QString text)
    : text(std::move(text))
{
    initItem();
    item.tmlx = QStringLiteral("Code128");
    item.hri = 0;
    item.value = QStringLiteral("barcode");
    item.barcode_height = 0;
    item.width = LabelElementLayout::barcodeWidth;
    item.height = LabelElementLayout::barcodeHeight;
    item.font_size = 15;
    item.scale = 1.0f;
    item.type = QStringLiteral("tm");
    item.field = QStringLiteral("tm");
    item.barcode_index = 0;
    useLinearSteps();
    // Index 1 is the 1.0 step in both step lists, matching item.scale.
    scaleIndex = 1;
    format = Code128;
    redraw();
}

LabelPixmapItem::LabelPixmapItem(QString text, const LabelPrintItem &stored)
    : text(std::move(text))
{
    initItem();
    item = stored;
    scaleList.clear();
    if (item.tmlx == QLatin1String("QR")) {
        useQrSteps();
        format = QRCode;
        item.barcode_index = 2;
    } else if (item.tmlx == QLatin1String("EAN") || item.tmlx == QLatin1String("Code128")) {
        useLinearSteps();
        // EAN is drawn only for a text of 12 or 13 characters; an EAN record with an 8-character
        // text is drawn as Code 128 with barcode_index 0, while tmlx stays "EAN".
        const bool ean = item.tmlx == QLatin1String("EAN") && (this->text.size() == 12 || this->text.size() == 13);
        format = ean ? EAN13 : Code128;
        item.barcode_index = ean ? 1 : 0;
    } else {
        // An unknown kind is drawn as Code 128 at its stored size, with the
        // Code 128 steps.
        useLinearSteps();
        format = Code128;
    }
    // Exact float match against the steps; a stored scale not in the list, such as 1.1, stays in
    // the record but stepping starts from index 1.
    scaleIndex = scaleList.indexOf(item.scale);
    if (scaleIndex == -1)
        scaleIndex = 1;
    // The size the shop set stays; an element stored without one shows the
    // default, as the printer draws it.
    const QSize size = LabelElementLayout::barcodeSize(item);
    item.width = size.width();
    item.height = size.height();
    if (item.rotate != 0)
        setRotation(item.rotate);
    redraw();
    // Runs even when redraw's drawing failed, so the item is still placed at its stored corner.
    refit();
}

void LabelPixmapItem::useLinearSteps()
{
    scaleList = {0.875f, 1.0f, 1.125f, 1.25f, 1.375f};
}

void LabelPixmapItem::useQrSteps()
{
    scaleList = {0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
}

void LabelPixmapItem::redraw()
{
    QPixmap picture;
    const QSize size = LabelElementLayout::scaledBarcodeSize(item);
    // On a failed drawing the previous picture and placement stay as they were.
    if (!YaloLabelPrinter::createBarcode(text, format, size.width(), size.height(), picture, item.hri,
                                         item.font_size))
        return;
    setPixmap(picture);
    refit();
}

// The picture's own box in dots. The bounding rectangle of a selectable
// pixmap item has a half-dot margin for the selection outline, which is not
// part of the element.
QRectF LabelPixmapItem::pictureRect() const
{
    return QRectF(QPointF(0, 0), pixmap().size());
}

void LabelPixmapItem::setItemWidth(int width)
{
    // A QR code stays square, so a width sets its height too; zero or a negative width returns to
    // the kind's default and marks the width automatic (w_wrap 1).
    const bool qr = format == QRCode;
    if (width > 0) {
        item.width = width;
        if (qr)
            item.height = width;
        item.w_wrap = 0;
    } else {
        item.width = qr ? LabelElementLayout::qrSide : LabelElementLayout::barcodeWidth;
        if (qr)
            item.height = LabelElementLayout::qrSide;
        item.w_wrap = 1;
    }
    redraw();
}

void LabelPixmapItem::setItemHeight(int height)
{
    // A set height is also kept as barcode_height; going back to the default leaves barcode_height
    // unchanged.
    if (height > 0) {
        item.height = height;
        item.barcode_height = height;
        item.h_wrap = 0;
    } else {
        item.height = LabelElementLayout::barcodeHeight;
        item.h_wrap = 1;
    }
    redraw();
}

void LabelPixmapItem::setFontSize(int size)
{
    item.font_size = size;
    redraw();
}

void LabelPixmapItem::setHri(int hri)
{
    item.hri = hri;
    redraw();
}

void LabelPixmapItem::setEnable(bool on)
{
    item.enable = on ? 1 : 0;
}

void LabelPixmapItem::setBarcodeKind(int kind)
{
    // Both sizes become automatic for any kind; a kind outside 0 to 2 changes only that and
    // redraws. QR keeps the current hri and font size.
    item.w_wrap = 1;
    item.h_wrap = 1;
    if (kind == 0 || kind == 1) {
        item.tmlx = kind == 0 ? QStringLiteral("Code128") : QStringLiteral("EAN");
        item.value = QStringLiteral("barcode");
        item.width = LabelElementLayout::barcodeWidth;
        item.height = LabelElementLayout::barcodeHeight;
        item.hri = 0;
        item.font_size = 15;
        item.barcode_index = kind;
        format = kind == 0 ? Code128 : EAN13;
        useLinearSteps();
    } else if (kind == 2) {
        item.tmlx = QStringLiteral("QR");
        item.value = QStringLiteral("qrcode");
        item.width = LabelElementLayout::qrSide;
        item.height = LabelElementLayout::qrSide;
        item.barcode_index = 2;
        format = QRCode;
        useQrSteps();
    }
    if (kind >= 0 && kind <= 2) {
        item.scale = 1.0f;
        scaleIndex = 1;
    }
    redraw();
}

QString LabelPixmapItem::changeScale(bool up)
{
    // With no steps the scale comes back unchanged, formatted to three decimals.
    if (scaleList.isEmpty())
        return QString::number(item.scale, 'f', 3);
    // Steps stop at the list's ends: at 1.375 going up stays there and returns "1.375". The
    // picture is redrawn only when the value changes.
    if (up && scaleIndex + 1 < scaleList.size())
        ++scaleIndex;
    else if (!up && scaleIndex > 0)
        --scaleIndex;
    const float step = scaleList.at(scaleIndex);
    if (item.scale != step) {
        item.scale = step;
        redraw();
    }
    return QString::number(step, 'f', 3);
}
