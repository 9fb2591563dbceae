#pragma once

#include <QImage>
#include <QString>

#include "labeltypes.h"

// Barcode and QR code pictures from zxing-cpp's multi-format writer, with the
// human-readable digits laid out the way the labels print them.
class BarcodeImage
{
public:
    // Null image when the text is empty or cannot be encoded. An EAN-13 text
    // the writer refuses (letters, length, check digit) is drawn as Code 128.
    // Linear codes get a whole number of dots per module (width / modules,
    // rounded down), so their image may be narrower than width; a width
    // below one dot per module (or 0) draws the narrowest symbol, one dot per
    // module, which is then wider than asked.
    static QImage draw(const QString &text, BarcodeType format, int width, int height, int hri, int fontSize);

    // The kind a label element draws: its tmlx, and EAN only for 12 or 13 characters.
    static BarcodeType formatFor(const QString &tmlx, const QString &text);

private:
    static QImage ean13(const QString &text, int width, int height, int hri, int fontSize);
    static QImage other(const QString &text, BarcodeType format, int width, int height, int hri, int fontSize);
};
