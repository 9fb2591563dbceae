#pragma once

#include <QComboBox>

// A combo box that fits its pixel font to the chosen entry and leaves the
// mouse wheel to the page it sits on.
class MyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MyComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitFont();
    void replaceFontSize(const QString &value);

    int startPixelSize = 0;    // 0 = none; fitting then starts at 16 px
    bool firstResize = true;
};
