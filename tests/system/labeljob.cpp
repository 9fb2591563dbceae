/*
 * Turns the bitmap in a printer job into an image and reads a barcode from such an image.
 * tsplBitmap unpacks the one-bit rows that follow "BITMAP " and its five numbers; readBarcode pads
 * that image with white and decodes it with ZXing, giving an empty string when nothing decodes.
 */
#include "labeljob.h"

#include <QList>
#include <QPainter>

#include <ZXing/ReadBarcode.h>

QImage tsplBitmap(const QByteArray &job)
{
    const int command = job.indexOf("BITMAP ");
    if (command < 0)
        return QImage();
    // Five numbers separated by commas, then the data.
    int at = command + 7;
    QList<int> numbers;
    while (numbers.size() < 5) {
        const int comma = job.indexOf(',', at);
        if (comma < 0)
            return QImage();
        bool ok = false;
        numbers << job.mid(at, comma - at).trimmed().toInt(&ok);
        if (!ok)
            return QImage();
        at = comma + 1;
    }
    const int rowBytes = numbers.at(2);
    const int height = numbers.at(3);
    // The data must hold every row, e.g. 10 bytes per row and 50 rows need 500 bytes after the
    // last comma.
    if (rowBytes <= 0 || height <= 0 || job.size() < at + rowBytes * height)
        return QImage();
    QImage image(rowBytes * 8, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < rowBytes * 8; ++x) {
            const auto byte = quint8(job.at(at + y * rowBytes + x / 8));
            // A cleared bit is dark and the highest bit is leftmost, so byte 0x7F gives one black
            // pixel, then seven white.
            const bool dark = (byte & (0x80 >> (x % 8))) == 0;
            line[x] = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image;
}

QString readBarcode(const QImage &image)
{
    if (image.isNull())
        return QString();
    // A white quiet zone around the label.
    QImage padded(image.width() + 40, image.height() + 40, QImage::Format_RGB32);
    padded.fill(Qt::white);
    {
        // The painter lives in its own scope so it finishes drawing before the image is converted.
        QPainter painter(&padded);
        painter.drawImage(20, 20, image);
    }
    const QImage gray = padded.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                gray.bytesPerLine());
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}
