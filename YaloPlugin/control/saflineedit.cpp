/*
 * At each resize the point size is scaled so the line height fills 90 % of the box, then shrunk so
 * the text fits 95 % of the width.
 */
#include "saflineedit.h"

#include <QFontMetrics>
#include <cmath>

SAFLineedit::SAFLineedit(QWidget *parent)
    : QLineEdit(parent)
{
}

void SAFLineedit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    QFont sized = font();
    const int lineHeight = QFontMetrics(sized).height();
    if (lineHeight <= 0 || sized.pointSize() <= 0)
        return;
    // e.g. 12 pt, a 20 px line, a 30 px box: 12 × 30 × 0.9 / 20 = 16.2, so 16; text 250 px wide in
    // 200 px then gives 200 × 0.95 × 16 / 250 ≈ 12.
    int size = int(std::lround(double(sized.pointSize()) * height() * heightFactor / lineHeight));
    if (size <= 0)
        return;
    sized.setPointSize(size);
    const int textWidth = QFontMetrics(sized).horizontalAdvance(text());
    if (textWidth > width() && textWidth > 0)
        size = int(std::lround(double(width()) * widthFactor * size / textWidth));
    if (size <= 0)
        return;
    sized.setPointSize(size);
    setFont(sized);
}
