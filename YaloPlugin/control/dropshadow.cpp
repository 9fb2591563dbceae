/*
 * Draws a widget's drop shadow from a process-wide cache of blurred images, so that identical
 * tiles are blurred only once. `draw` takes the source pixmap in device coordinates. It looks for
 * a cached shadow with the same size, pixel ratio, colour, radius, offset and per-pixel alpha, and
 * otherwise builds one with Qt's blur and puts it first. The cache is a most-recently-used list
 * capped at `keptShadows`. A hit moves to the front.
 */
#include "dropshadow.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>

// Qt's own blur, the one its drop shadow uses (exported by QtWidgets).
QT_BEGIN_NAMESPACE
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                          int transposed = 0);
QT_END_NAMESPACE

namespace {

// One cache entry: the keys that must all match, the source's alpha for the pixel comparison, and
// the finished image.
struct Shadow
{
    QColor color;
    qreal radius;
    QPointF offset;
    qreal pixelRatio;
    QSize size;
    QByteArray outline;   // the source's alpha, row by row
    QImage image;
};

QImage premultiplied(const QImage &source)
{
    // Returns the image as it is when no conversion is needed; the alpha readers below treat scan
    // lines as QRgb.
    return source.format() == QImage::Format_ARGB32_Premultiplied
               ? source
               : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The alpha of `argb` (ARGB32 premultiplied), row by row.
QByteArray outlineOf(const QImage &argb)
{
    const int width = argb.width();
    const int height = argb.height();
    // One byte per pixel with rows packed without padding; `hasOutline` walks the same layout.
    // Each byte is written, so no initial value is needed.
    QByteArray alpha(width * height, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(alpha.data());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            *out++ = uchar(qAlpha(line[x]));
    }
    return alpha;
}

// Whether `argb` (ARGB32 premultiplied) has the alpha `outline` holds,
// compared in place: a paint that finds its shadow kept copies nothing.
bool hasOutline(const QImage &argb, const QByteArray &outline)
{
    const int width = argb.width();
    const int height = argb.height();
    // A size mismatch is rejected before any read, so a smaller outline is never read past its
    // end.
    if (outline.size() != width * height)
        return false;
    const auto *kept = reinterpret_cast<const uchar *>(outline.constData());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // XOR gives nonzero bits for any differing alpha; OR collects them over the row, which is
        // then checked once.
        uint differs = 0;
        for (int x = 0; x < width; ++x)
            differs |= uint(qAlpha(line[x])) ^ kept[x];
        if (differs)
            return false;
        kept += width;
    }
    return true;
}

// The blurred, coloured shadow of `source` as Qt's drop shadow filter makes it.
QImage makeShadow(const QPixmap &source, const QPointF &offset, qreal radius, const QColor &color)
{
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatioF());
    shadow.fill(0);
    QPainter painter(&shadow);
    // Source mode into a transparent image copies the pixmap's alpha exactly at the offset.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(offset, source);
    painter.end();

    QImage blurred(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.setDevicePixelRatio(source.devicePixelRatioF());
    blurred.fill(0);
    painter.begin(&blurred);
    // alphaOnly blurs just the alpha channel, which is all the colour fill below keeps.
    qt_blurImage(&painter, shadow, radius, false, true);
    painter.end();

    painter.begin(&blurred);
    // SourceIn paints the colour only where the blurred alpha is, keeping that alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(blurred.rect(), color);
    painter.end();
    return blurred;
}

} // namespace

void SharedDropShadow::draw(QPainter *painter)
{
    // With no blur and no offset there is no shadow to draw, so the source is drawn as it is.
    if (blurRadius() <= 0 && offset().isNull()) {
        drawSource(painter);
        return;
    }
    // In device coordinates, as the plain drop shadow draws, so that nothing
    // is scaled.
    QPoint at;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;

    // A function-local static: every SharedDropShadow shares this one list.
    static QList<Shadow> shadows;   // the latest first
    const QImage argb = premultiplied(source.toImage());
    int found = -1;
    for (int i = 0; i < shadows.size() && found < 0; ++i) {
        const Shadow &shadow = shadows.at(i);
        // The cheap key checks come first; the per-pixel comparison runs only when all of them
        // match.
        if (shadow.size == source.size() && shadow.pixelRatio == source.devicePixelRatioF()
            && shadow.color == color() && shadow.radius == blurRadius() && shadow.offset == offset()
            && hasOutline(argb, shadow.outline))
            found = i;
    }
    if (found < 0) {
        shadows.prepend(Shadow{color(), blurRadius(), offset(), source.devicePixelRatioF(), source.size(), outlineOf(argb),
                               makeShadow(source, offset(), blurRadius(), color())});
        // Drops the least recently used entries from the back.
        while (shadows.size() > keptShadows)
            shadows.removeLast();
    } else if (found > 0) {
        shadows.move(found, 0);
    }

    const QTransform restore = painter->worldTransform();
    // The transform is reset because `at` and both images are in device coordinates; it is
    // restored afterwards.
    painter->setWorldTransform(QTransform());
    painter->drawImage(at, shadows.first().image);
    painter->drawPixmap(at, source);
    painter->setWorldTransform(restore);
}
