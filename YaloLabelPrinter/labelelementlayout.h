#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

#include "labelprintitem.h"

class QGraphicsTextItem;

// How a label element is laid out in printer dots: the picture size a barcode
// element asks for, how a text element is set, and where an element turned
// about its centre stands. The printer's renderer and the label editor's
// items both follow it, so that the printed label is what the editor shows.
class LabelElementLayout
{
public:
    static constexpr int barcodeWidth = 240;    // Code 128 / EAN of automatic width
    static constexpr int barcodeHeight = 68;    // Code 128 / EAN of automatic height
    static constexpr int qrSide = 96;           // QR code of automatic size

    static bool isQr(const LabelPrintItem &item);
    // A barcode element's picture size before its scale: the size the shop
    // set, or the default where it set none (w_wrap / h_wrap, or no size
    // stored). A QR code is square, its side the width.
    static QSize barcodeSize(const LabelPrintItem &item);
    // The same times the element's scale (truncated), as the barcode writer gets it.
    static QSize scaledBarcodeSize(const LabelPrintItem &item);

    // Sets `text` up to show a text element: its value in the label font, in
    // black, on one line, or wrapped at `width` dots when the element has a
    // fixed width.
    static void setUpText(QGraphicsTextItem *text, const LabelPrintItem &item);

    // Half the difference of the box's sides when the element stands on its
    // side (rotate not a multiple of 180), else 0.
    static int rotationOffset(int rotate, const QRectF &box);
    // Where the item goes, so that its box turned about its centre shows its
    // top-left corner at the element's x and y.
    static QPointF itemPosition(const LabelPrintItem &item, int offset);
};
