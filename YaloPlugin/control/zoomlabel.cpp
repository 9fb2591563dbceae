#include "zoomlabel.h"

#include <QMouseEvent>
#include <QPainter>

ZoomLabel::ZoomLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ZoomLabel::mousePressEvent(QMouseEvent *e)
{
    lastX = e->globalPos().x();
    lastY = e->globalPos().y();
    pressed = true;
    QLabel::mousePressEvent(e);
}

void ZoomLabel::mouseMoveEvent(QMouseEvent *e)
{
    if (pressed) {
        const QPoint now = e->globalPos();
        emit zoomEventSig(QPoint(now.x() - lastX, now.y() - lastY));
        lastX = now.x();
        lastY = now.y();
    }
    QLabel::mouseMoveEvent(e);
}

void ZoomLabel::mouseReleaseEvent(QMouseEvent *e)
{
    pressed = false;
    QLabel::mouseReleaseEvent(e);
}

void ZoomLabel::paintEvent(QPaintEvent *e)
{
    QLabel::paintEvent(e);
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 5, Qt::SolidLine));
    const int length = qMin(width(), height());
    const int bottom = height() - 3;
    const int right = width() - 3;
    painter.drawLine(width() - length, bottom, width(), bottom);
    painter.drawLine(right, height() - length, right, height());
}
