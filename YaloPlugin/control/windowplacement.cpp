#include "windowplacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

void WindowPlacement::centre(QWidget *widget)
{
    if (!widget)
        return;
    // A pending layout may still grow the window: take its final size first.
    if (QLayout *layout = widget->layout())
        layout->activate();
    QWidget *parent = widget->parentWidget();
    QRect over;
    if (!widget->isWindow()) {
        over = parent->rect();
    } else if (parent) {
        QWidget *host = parent->window();
        over = QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        over = screen->geometry();
    } else {
        return;
    }
    widget->move(over.x() + (over.width() - widget->width()) / 2, over.y() + (over.height() - widget->height()) / 2);
}
