/*
 * Scales the point size with the width: setSizedText gives the point size meant for a reference
 * width, and every resize applies that proportion to the real width.
 */
#include "saflabel2.h"

#include "fontfit.h"

SAFLabel2::SAFLabel2(QWidget *parent)
    : QLabel(parent)
{
}

void SAFLabel2::setSizedText(const QString &content, int pointSize, int width)
{
    ratio = 0;
    setText(content);
    QFont sized = font();
    sized.setPointSize(pointSize);
    setFont(sized);
    refWidth = width;
    const double cap = content.contains(QLatin1Char('\n')) ? 1e9 : 0.95;
    ratio = float(FontFit::proportionalRatio(font(), content, refWidth, cap));
    applyRatio();
}

void SAFLabel2::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    applyRatio();
}

void SAFLabel2::applyRatio()
{
    // Until setSizedText runs, resizes leave the font alone.
    if (ratio == 0)
        return;
    const int size = FontFit::proportionalSize(ratio, width());
    if (size > 0 && size != font().pointSize()) {
        QFont scaled = font();
        scaled.setPointSize(size);
        setFont(scaled);
    }
}
