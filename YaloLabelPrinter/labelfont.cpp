#include "labelfont.h"

#include <QtMath>

QFont LabelFont::font(int pointSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize(pointSize));
    // Glyphs shaped the same on every screen: no hinting, no colour fringes.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

int LabelFont::pixelSize(int pointSize)
{
    return qMax(1, qRound(pointSize * 96.0 / 72.0));
}
