#include "barcodeimage.h"

#include <QFontMetricsF>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/GTIN.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

#include "labelfont.h"

namespace {

const QRgb black = 0xFF000000;
const QRgb white = 0xFFFFFFFF;

ZXing::BitMatrix encode(const QString &text, BarcodeType format, int width, int height)
{
    ZXing::MultiFormatWriter writer(static_cast<ZXing::BarcodeFormat>(int(format)));
    writer.setMargin(0);
    try {
        return writer.encode(text.toStdString(), width, height);
    } catch (const std::exception &) {
        // The QR writer's default character set is Latin-1; other text goes as UTF-8.
        if (format != BarcodeType::QRCode)
            throw;
    }
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    return writer.encode(text.toStdString(), width, height);
}

QImage matrixImage(const ZXing::BitMatrix &matrix)
{
    QImage image(matrix.width(), matrix.height(), QImage::Format_ARGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        auto line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? black : white;
    }
    return image;
}

} // namespace

QImage BarcodeImage::draw(const QString &text, BarcodeType format, int width, int height, int hri, int fontSize)
{
    if (text.isEmpty())
        return QImage();
    try {
        if (format == BarcodeType::EAN13) {
            try {
                return ean13(text, width, height, hri, fontSize);
            } catch (const std::exception &) {
            }
            // A code the scale cannot print as EAN-13 still gets a barcode.
            return other(text, BarcodeType::Code128, width, height, hri, fontSize);
        }
        return other(text, format, width, height, hri, fontSize);
    } catch (...) {
        return QImage();
    }
}

BarcodeType BarcodeImage::formatFor(const QString &tmlx, const QString &text)
{
    if (tmlx == QLatin1String("EAN"))
        return (text.size() == 12 || text.size() == 13) ? BarcodeType::EAN13 : BarcodeType::Code128;
    if (tmlx == QLatin1String("QR"))
        return BarcodeType::QRCode;
    return BarcodeType::Code128;
}

QImage BarcodeImage::ean13(const QString &text, int width, int height, int hri, int fontSize)
{
    const int total = height > 0 ? height : 68;
    int band = 0;
    int left = 0;
    if (hri != 0) {
        band = hri == 3 ? 2 * (fontSize + 2) : fontSize + 2;
        left = fontSize;
    }
    // Whole pixels per module; a width below 95 gives the narrowest symbol,
    // one dot per module, which still scans.
    const ZXing::BitMatrix matrix = encode(text, BarcodeType::EAN13, (width / 95) * 95, total - band);
    if (matrix.width() <= 0 || matrix.height() <= 0)
        return QImage();
    if (hri == 0)
        return matrixImage(matrix);

    QImage image(left + matrix.width(), band + matrix.height(), QImage::Format_ARGB32);
    image.fill(white);
    const int u = matrix.width() / 95;
    const int barTop = hri == 2 ? 0 : fontSize + 2;
    for (int c = 0; c < matrix.width(); ++c) {
        const int x = left + c;
        // Start, centre and end guards run through the digit band.
        const bool guard = c < u || (c >= 2 * u && c < 3 * u) || (c >= 46 * u && c < 47 * u)
                || (c >= 48 * u && c < 49 * u) || (c >= 92 * u && c < 93 * u) || c >= 94 * u;
        if (guard) {
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, black);
            continue;
        }
        for (int r = 0; r < matrix.height(); ++r)
            image.setPixel(x, barTop + r, matrix.get(c, r) ? black : white);
    }
    if (hri < 1 || hri > 3)
        return image;

    // Twelve digits get the check digit the bars carry.
    QString digits = text;
    if (digits.size() == 12)
        digits.append(QChar(ZXing::GTIN::ComputeCheckDigit(text.toStdString())));

    QFont font = LabelFont::font(fontSize);
    const qreal spacing = (42 * u - QFontMetricsF(font).horizontalAdvance(digits.left(6))) / 5.0;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QList<int> baselines;
    if (hri == 1 || hri == 3)
        baselines << fontSize;
    if (hri == 2 || hri == 3)
        baselines << image.height();
    for (int y : baselines) {
        painter.drawText(QPointF(0, y), digits.left(1));
        painter.drawText(QPointF(left + 4 * u, y), digits.mid(1, 6));
        painter.drawText(QPointF(left + 50 * u, y), digits.mid(7));
    }
    return image;
}

QImage BarcodeImage::other(const QString &text, BarcodeType format, int width, int height, int hri, int fontSize)
{
    const bool qr = format == BarcodeType::QRCode;
    const int total = height > 0 ? height : (qr ? width : 68);
    ZXing::BitMatrix matrix = encode(text, format, qr ? width : 0, total);
    if (matrix.width() <= 0 || matrix.height() <= 0)
        return QImage();
    QImage image;
    if (qr) {
        // The writer fills the size asked for with whole dots per module; one
        // narrower than a dot per module comes back as the narrowest symbol,
        // larger than asked, and is kept so: shrunk, it would not scan.
        image = matrixImage(matrix);
    } else {
        // A linear symbol is drawn at a whole number of dots per module, the most that fit in the
        // width: stretching by a fraction makes bars of unequal width that scanners misread. A
        // width below one dot per module keeps the narrowest symbol, wider than asked, so that
        // what prints still scans.
        if (width > 0) {
            const int modules = matrix.width();   // the narrowest symbol has one dot per module
            const int dotsPerModule = qMax(1, width / modules);
            if (dotsPerModule > 1)
                matrix = encode(text, format, dotsPerModule * modules, total);
            if (matrix.width() != dotsPerModule * modules)
                return QImage();
        }
        image = matrixImage(matrix);
    }
    if (qr || hri == 0)
        return image;

    QFont font = LabelFont::font(fontSize);
    const int count = text.size();
    // Spread the text over the bars; one character has nothing to spread.
    const qreal spacing = count > 1
            ? (image.width() - QFontMetricsF(font).horizontalAdvance(text)) / (count - 1) : 0.0;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    const int lines = (hri == 1 || hri == 2) ? 1 : (hri == 3 ? 2 : 0);
    QImage canvas(image.width() + 2, image.height() + lines * (fontSize + 2), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(QPoint(1, (hri == 1 || hri == 3) ? fontSize + 2 : 0), image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (hri == 1 || hri == 3)
        painter.drawText(QPointF(1, fontSize), text);
    if (hri == 2)
        painter.drawText(QPointF(1, matrix.height() + fontSize + 2), text);
    if (hri == 3)
        painter.drawText(QPointF(1, matrix.height() + 2 * fontSize + 4), text);
    return canvas;
}
