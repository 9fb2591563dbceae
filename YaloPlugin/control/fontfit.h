#pragma once

#include <QString>

class QFont;
class QRegularExpression;

// Text measuring shared by the widgets that shrink their font to fit.
namespace FontFit {

// The line with the most characters; the earlier one wins a tie.
QString longestLine(const QString &text);

int lineCount(const QString &text);

// Replaces the first captured font-size value of the pattern in sheet with
// value. Returns false, leaving sheet as it was, when the pattern is absent.
bool replaceFirstFontSize(QString &sheet, const QRegularExpression &pattern, const QString &value);

// Point size per pixel of width that keeps the text's point size while it
// fills less than cap of baseWidth and scales it down to cap otherwise.
// 0 when the text or the width is empty (nothing to scale by).
double proportionalRatio(const QFont &font, const QString &text, int baseWidth, double cap);

// The point size for a width: ratio x width, halves away from zero.
int proportionalSize(double ratio, int width);

// The largest pixel size from the font's own down to floor at which the
// text's longest line is no wider than width; floor when none is.
int fittingPixelSize(QFont font, const QString &text, int width, int floor);

} // namespace FontFit
