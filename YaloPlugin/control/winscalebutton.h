#pragma once

#include <QPushButton>

class QTimer;

// A grip that resizes a window while dragged (reports in steps of 5 px from
// 10 px on) and asks for a reset on a double click.
class WinScaleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WinScaleButton(QWidget *parent = nullptr);

signals:
    void windowSizeChanged(int width, int height);
    void windowSizeChangedFinish();
    void doubleClickedToReset();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool pressed = false;
    int lastX = 0;              // global cursor position of the last report
    int lastY = 0;
    QTimer *clickTimer;         // child; running = a second press is a double click
};
