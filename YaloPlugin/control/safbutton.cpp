/*
 * On first show the button takes a ratio of point size to width, then sets its point size from
 * that ratio at each resize.
 */
#include "safbutton.h"

#include <QEvent>
#include <QMouseEvent>

#include "fontfit.h"

SAFButton::SAFButton(QWidget *parent)
    : QPushButton(parent)
{
}

bool SAFButton::event(QEvent *e)
{
    // The first Show is consumed here and not passed on to QPushButton.
    if (e->type() == QEvent::Show && ratio == 0) {
        ratio = float(FontFit::proportionalRatio(font(), text(), width(), 0.92));
        applyRatio();
        return true;
    }
    return QPushButton::event(e);
}

void SAFButton::resizeEvent(QResizeEvent *e)
{
    QPushButton::resizeEvent(e);
    applyRatio();
}

void SAFButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // buttons() equals LeftButton only when the left button alone is held.
    if (e->buttons() == Qt::LeftButton)
        emit doubleClicked();
    QPushButton::mouseDoubleClickEvent(e);
}

void SAFButton::applyRatio()
{
    if (ratio == 0)
        return;
    const int size = FontFit::proportionalSize(ratio, width());
    if (size > 0 && size != font().pointSize()) {
        QFont scaled = font();
        scaled.setPointSize(size);
        setFont(scaled);
    }
}
