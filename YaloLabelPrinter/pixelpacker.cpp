#include "pixelpacker.h"

QByteArray PixelPacker::pack(const QImage &source, bool darkBit)
{
    if (source.isNull())
        return QByteArray();
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = (image.width() + 7) / 8;
    // Padding dots print nothing.
    QByteArray data(rowBytes * image.height(), char(darkBit ? 0x00 : 0xFF));
    auto out = reinterpret_cast<uchar *>(data.data());
    for (int y = 0; y < image.height(); ++y) {
        auto line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *row = out + y * rowBytes;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const bool dark = qRed(p) + qGreen(p) + qBlue(p) < 600;
            const uchar mask = uchar(0x80 >> (x & 7));
            if (dark == darkBit)
                row[x >> 3] |= mask;
            else
                row[x >> 3] &= uchar(~mask);
        }
    }
    return data;
}
