#pragma once

#include <QLabel>

// A resize grip label: reports each drag step and draws a corner mark.
class ZoomLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZoomLabel(QWidget *parent = nullptr);

signals:
    void zoomEventSig(QPoint point);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int lastX = 0;   // global
    int lastY = 0;
    bool pressed = false;
};
