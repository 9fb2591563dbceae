/*
 * Scrolls the list one step for each drag of more than 20 px, against the drag, so the content
 * follows the finger.
 */
#include "mylistwidget.h"

#include <QMouseEvent>
#include <QScrollBar>

MyListWidget::MyListWidget(QWidget *parent)
    : QListWidget(parent)
{
}

void MyListWidget::mousePressEvent(QMouseEvent *e)
{
    lastY = e->pos().y();
    QListWidget::mousePressEvent(e);
}

void MyListWidget::mouseMoveEvent(QMouseEvent *e)
{
    const int y = e->pos().y();
    // lastY moves only when a step is taken; e.g. press at 100, move to 121: one step up, and
    // lastY becomes 121.
    if (y - lastY > 20) {
        lastY = y;
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (lastY - y > 20) {
        lastY = y;
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    QListWidget::mouseMoveEvent(e);
}
