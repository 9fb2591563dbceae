#pragma once

#include <QPushButton>

// A push button that lowers its pixel font until its text fits its width.
class SAFButton2 : public QPushButton
{
    Q_OBJECT
public:
    explicit SAFButton2(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void fitFont();
    void replaceFontSize(int pixelSize);

    int startPixelSize = 0;    // 0 = none; fitting then starts at 24 px
    bool firstResize = true;
};
