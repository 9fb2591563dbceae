/*
 * Helpers for widgets that fit text: finding the longest line, counting lines, rewriting a font
 * size inside a style sheet, and computing font sizes that follow a width.
 */
#include "fontfit.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <cmath>
#include <QStringList>

namespace FontFit {

QString longestLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString longest;
    for (const QString &line : lines) {
        if (line.size() > longest.size())
            longest = line;
    }
    return longest;
}

int lineCount(const QString &text)
{
    // Counts separators plus one, so an empty text gives 1 and "a\nb\n" gives 3.
    return text.count(QLatin1Char('\n')) + 1;
}

bool replaceFirstFontSize(QString &sheet, const QRegularExpression &pattern, const QString &value)
{
    const QRegularExpressionMatch match = pattern.match(sheet);
    if (!match.hasMatch())
        return false;
    // Only capture group 1 is replaced, so the pattern must capture the size value in its first
    // group.
    sheet.replace(match.capturedStart(1), match.capturedLength(1), value);
    return true;
}

double proportionalRatio(const QFont &font, const QString &text, int baseWidth, double cap)
{
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance <= 0 || baseWidth <= 0)
        return 0;
    // With point size 12, advance 300, baseWidth 200 and cap 0.8, filled is 0.8 and the ratio is
    // 0.032, so width 200 gives size 6. With an advance of 100, the ratio is 0.06 and the size
    // stays 12.
    const double filled = std::min(double(advance) / baseWidth, cap);
    return font.pointSizeF() * filled / advance;
}

int proportionalSize(double ratio, int width)
{
    return int(std::lround(ratio * width));
}

int fittingPixelSize(QFont font, const QString &text, int width, int floor)
{
    const QString line = longestLine(text);
    int size = font.pixelSize();
    // Steps down one pixel at a time and measures again each time. A font sized in points reports
    // pixelSize -1, so the loop does not run and the result is floor.
    while (size > floor && QFontMetrics(font).horizontalAdvance(line) > width)
        font.setPixelSize(--size);
    return qMax(size, floor);
}

} // namespace FontFit
