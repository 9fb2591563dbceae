#include "winscalebutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>

namespace {

// 10, 15, 20 ... px away reports; 5 px does not.
bool reportDue(int distance)
{
    const int d = std::abs(distance);
    return d >= 6 && d % 5 == 0;
}

} // namespace

WinScaleButton::WinScaleButton(QWidget *parent)
    : QPushButton(parent), clickTimer(new QTimer(this))
{
    clickTimer->setSingleShot(true);
    clickTimer->setInterval(QApplication::doubleClickInterval());
}

void WinScaleButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (clickTimer->isActive()) {
            emit doubleClickedToReset();
            clickTimer->stop();
            return;
        }
        clickTimer->start();
        pressed = true;
        lastX = e->globalPos().x();
        lastY = e->globalPos().y();
    }
    QPushButton::mousePressEvent(e);
}

void WinScaleButton::mouseMoveEvent(QMouseEvent *e)
{
    if (pressed) {
        const int x = e->globalPos().x();
        const int y = e->globalPos().y();
        const int dx = x - lastX;
        const int dy = y - lastY;
        if (reportDue(dx) || reportDue(dy)) {
            lastX = x;
            lastY = y;
            emit windowSizeChanged(dx, dy);
        }
    }
    QPushButton::mouseMoveEvent(e);
}

void WinScaleButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        pressed = false;
        emit windowSizeChangedFinish();
    }
    QPushButton::mouseReleaseEvent(e);
}
