/*
 * The label takes a ratio of point size to width at its first show or in setSizedText, then sets
 * its point size from that ratio at every resize.
 */
#include "saflabel.h"

#include <QEvent>

#include "fontfit.h"

SAFLabel::SAFLabel(QWidget *parent)
    : QLabel(parent)
{
}

void SAFLabel::setSizedText(const QString &content, int pointSize, int width)
{
    ratio = 0;
    setText(content);
    QFont sized = font();
    sized.setPointSize(pointSize);
    setFont(sized);
    // The ratio is taken at this width, whatever width the label has later.
    resize(width, height());
    takeRatio();
}

bool SAFLabel::event(QEvent *e)
{
    if (e->type() == QEvent::Show && ratio == 0) {
        takeRatio();
        applyRatio();
        // The first Show is consumed here and not passed on to QLabel.
        return true;
    }
    return QLabel::event(e);
}

void SAFLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    applyRatio();
}

void SAFLabel::takeRatio()
{
    // A text of several lines is not held to the cap.
    const double cap = text().contains(QLatin1Char('\n')) ? 1e9 : 0.95;
    ratio = float(FontFit::proportionalRatio(font(), text(), width(), cap));
}

void SAFLabel::applyRatio()
{
    if (ratio == 0)
        return;
    const int size = FontFit::proportionalSize(ratio, width());
    // A ratio too small to give a point size is taken again from the current font and width
    // instead of being applied.
    if (size <= 0) {
        takeRatio();
        return;
    }
    if (size != font().pointSize()) {
        QFont scaled = font();
        scaled.setPointSize(size);
        setFont(scaled);
    }
}
