#include "rulerwidget.h"

#include <QPainter>

RulerWidget::RulerWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(40);
}

bool RulerWidget::setVertical(bool value)
{
    vertical = value;
    if (vertical)
        setMinimumWidth(40);
    else
        setMinimumHeight(40);
    update();
    return true;
}

void RulerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void RulerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setFamily(QStringLiteral("微软雅黑"));
    painter.setFont(font);

    const int w = width();
    const int h = height();
    if (vertical)
        painter.drawLine(w - 1, 0, w - 1, h);
    else
        painter.drawLine(0, h - 1, w, h - 1);

    const int length = vertical ? h : w;
    for (int i = 0; i <= length; ++i) {
        int tick = 0;
        if (i % 80 == 0) {
            tick = 15;
            if (i != 0) {
                const QRect box = vertical ? QRect(w - 43, i - 10, 30, 20) : QRect(i - 15, h - 36, 30, 20);
                painter.drawText(box, Qt::AlignCenter, QString::number(i / 8));
            }
        } else if (i % 40 == 0) {
            tick = 10;
        } else if (i % 8 == 0) {
            tick = 5;
        } else {
            continue;
        }
        if (vertical)
            painter.drawLine(w - 1, i, w - 1 - tick, i);
        else
            painter.drawLine(i, h - 1, i, h - 1 - tick);
    }
}
