#pragma once

// Reading printed labels back: the dark dots of a bitmap, and the bitmap a
// TSPL job or the printer's packed rows carry. Header-only.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QString>

// A dot the printer prints, by the packing's own rule.
inline bool inkDot(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 600;
}

// The smallest rectangle holding every dark dot of `area`.
inline QRect inkBox(const QImage &image, const QRect &area)
{
    const QRect scan = area.intersected(image.rect());
    QRect box;
    for (int y = scan.top(); y <= scan.bottom(); ++y)
        for (int x = scan.left(); x <= scan.right(); ++x)
            if (inkDot(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline QString boxText(const QRect &box)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

// Rows of `bytesPerRow` bytes in TSPL's sense (a clear bit prints a dot).
inline QImage tsplRows(const char *data, int length, int bytesPerRow)
{
    const int rows = bytesPerRow > 0 ? length / bytesPerRow : 0;
    QImage image(bytesPerRow * 8, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < bytesPerRow * 8; ++x) {
            const auto byte = static_cast<unsigned char>(data[y * bytesPerRow + x / 8]);
            image.setPixel(x, y, (byte >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

// The label bitmap of a TSPL job: "BITMAP 0,0,<bytes per row>,<rows>,0,"
// then the rows.
inline QImage tsplBitmap(const QByteArray &job)
{
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("BITMAP 0,0,(\\d+),(\\d+),0,")).match(QString::fromLatin1(job));
    if (!head.hasMatch())
        return QImage();
    const int bytesPerRow = head.captured(1).toInt();
    const int rows = head.captured(2).toInt();
    const int start = head.capturedEnd();
    if (bytesPerRow <= 0 || job.size() < start + bytesPerRow * rows)
        return QImage();
    return tsplRows(job.constData() + start, bytesPerRow * rows, bytesPerRow);
}
