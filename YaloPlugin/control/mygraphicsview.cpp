/*
 * Wheel events are ignored and clicks reach QWidget's handlers instead of QGraphicsView's, so the
 * scene gets neither.
 */
#include "mygraphicsview.h"

#include <QWheelEvent>

MyGraphicsView::MyGraphicsView(QWidget *parent)
    : QGraphicsView(parent)
{
}

void MyGraphicsView::wheelEvent(QWheelEvent *e)
{
    e->ignore();
}

void MyGraphicsView::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
}

void MyGraphicsView::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
}
