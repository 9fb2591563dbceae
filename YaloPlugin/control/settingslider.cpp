#include "settingslider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

SettingSlider::SettingSlider(int min, int max, int value, QWidget *parent)
    : QWidget(parent), minimum(min), maximum(max)
{
    currentValue = clamped(value);
}

int SettingSlider::clamped(int v) const
{
    if (v < minimum)
        return minimum;
    if (v > maximum)
        return maximum;
    return v;
}

void SettingSlider::setValue(int value)
{
    currentValue = clamped(value);
    update();
}

int SettingSlider::value() const
{
    return currentValue;
}

void SettingSlider::takeValueAt(double x)
{
    if (width() <= 0)
        return;
    currentValue = clamped(int(x / width() * 100));
    update();
}

void SettingSlider::mousePressEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton) {
        pressed = true;
        takeValueAt(e->localPos().x());
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void SettingSlider::mouseMoveEvent(QMouseEvent *e)
{
    if (pressed) {
        takeValueAt(e->localPos().x());
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void SettingSlider::mouseReleaseEvent(QMouseEvent *)
{
    pressed = false;
    emit settingValueSignal(currentValue);
}

void SettingSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    painter.drawRoundedRect(QRect(0, 0, width() - 2, 32), 16, 16);

    // The painting treats the value as 0..100 whatever the bounds.
    const int f = int((width() - 32) * currentValue / 100.0);
    painter.setBrush(QColor(0, 108, 76));
    painter.drawRoundedRect(QRect(0, 0, f + 30, 32), 16, 16);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    painter.drawEllipse(QRect(QPoint(f + 1, 2), QPoint(f + 28, 29)));

    if (currentValue > maximum / 10)
        painter.drawPixmap(12, 6, QPixmap(QStringLiteral(":/image/softkey/volume.png")));
    else
        painter.drawPixmap(width() - 30, 6, QPixmap(QStringLiteral(":/image/softkey/volume.svg")));
}
