#pragma once

#include <QWidget>

// The painted volume slider: a percentage set by pressing or dragging,
// reported once on release.
class SettingSlider : public QWidget
{
    Q_OBJECT
public:
    SettingSlider(int minimum, int maximum, int value, QWidget *parent = nullptr);

    void setValue(int value);
    int value() const;

signals:
    void settingValueSignal(int value);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int clamped(int v) const;
    void takeValueAt(double x);

    int currentValue;
    bool pressed = false;
    int minimum;
    int maximum;
};
