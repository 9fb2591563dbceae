#pragma once

#include <QPushButton>

// A push button whose point size follows its width by the ratio taken at
// the first show.
class SAFButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SAFButton(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void applyRatio();

    float ratio = 0;   // point size per pixel of width; 0 = not yet taken
};
