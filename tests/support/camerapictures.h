#pragma once

// Pictures a test camera shows: striped goods that the recognition model
// tells apart, and the same goods again a moment later. Header-only.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

// 320 x 240 stripes of `a` and `b`, `band` pixels wide, across or down.
inline QImage stripedGoods(const QColor &a, const QColor &b, int band, bool vertical)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i * band < (vertical ? image.width() : image.height()); ++i) {
        const QRect area = vertical ? QRect(i * band, 0, band, image.height()) : QRect(0, i * band, image.width(), band);
        painter.fillRect(area, i % 2 ? a : b);
    }
    return image;
}

inline QImage firstGoods() { return stripedGoods(QColor(200, 30, 30), QColor(250, 220, 40), 12, false); }
inline QImage secondGoods() { return stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true); }

// The same goods, slightly brighter and with a little noise.
inline QImage seenAgain(QImage image, int seed)
{
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = int(random.bounded(9)) - 4 + 6;
            image.setPixelColor(x, y, QColor(qBound(0, c.red() + d, 255), qBound(0, c.green() + d, 255),
                                             qBound(0, c.blue() + d, 255)));
        }
    }
    return image;
}
