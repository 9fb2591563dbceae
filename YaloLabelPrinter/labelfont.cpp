#include "labelfont.h"

#include <QtMath>

QFont LabelFont::font(int pointSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize(pointSize));
    return font;
}

int LabelFont::pixelSize(int pointSize)
{
    return qMax(1, qRound(pointSize * 96.0 / 72.0));
}
