#pragma once

#include <QLabel>

// A label whose point size follows its width by a ratio taken against a
// reference width given with the text.
class SAFLabel2 : public QLabel
{
    Q_OBJECT
public:
    explicit SAFLabel2(QWidget *parent = nullptr);

    void setSizedText(const QString &text, int pointSize, int refWidth);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void applyRatio();

    float ratio = 0;   // point size per pixel of width; 0 = never sized
    int refWidth = 0;
};
