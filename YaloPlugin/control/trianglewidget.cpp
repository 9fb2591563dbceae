#include "trianglewidget.h"

#include <QPainter>
#include <QPolygon>

TriangleWidget::TriangleWidget(QWidget *parent)
    : QWidget(parent)
{
}

void TriangleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(1, 127, 94));
    const QPoint corners[3] = {QPoint(0, height()), QPoint(0, 0), QPoint(width(), 0)};
    painter.drawPolygon(corners, 3);
}
