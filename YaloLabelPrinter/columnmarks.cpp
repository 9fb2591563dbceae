#include "columnmarks.h"

namespace {

bool hasRedlessPixel(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (qRed(image.pixel(x, y)) == 0)
            return true;
    return false;
}

} // namespace

void ColumnMarks::blacken(QImage &image)
{
    if (image.isNull())
        return;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB
        || image.format() == QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int third = width / 3;
    const int centre = width / 2;
    // The bars reach 29 dots below the bottom; those rows fall outside the picture.
    const int lastRow = image.height() - 1;
    for (int x = 0; x < width; ++x) {
        const bool watched = x < third || x >= width - third || (x >= centre - 3 && x < centre + 3);
        if (!watched || !hasRedlessPixel(image, x))
            continue;
        for (int y = 0; y <= lastRow; ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    }
}
