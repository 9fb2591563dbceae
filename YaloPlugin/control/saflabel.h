#pragma once

#include <QLabel>

// A label whose point size follows its width by the ratio taken at the first
// show or by setSizedText.
class SAFLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SAFLabel(QWidget *parent = nullptr);

    void setSizedText(const QString &text, int pointSize, int width);

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void takeRatio();
    void applyRatio();

    float ratio = 0;   // point size per pixel of width; 0 = not yet taken
};
