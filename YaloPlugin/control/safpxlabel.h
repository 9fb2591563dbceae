#pragma once

#include <QLabel>

// A label that lowers its font one pixel at a time until its text fits, and
// keeps the fitted size in its own style sheet.
class SAFPxLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SAFPxLabel(QWidget *parent = nullptr);

    void setPxText(const QString &text, int pixelSize);
    void setFitText(const QString &text);
    void fitFont();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void handleResize();
    void replaceFontSize(int pixelSize);

    bool showDone = false;     // a pixel font was found in the style sheet at a show
    int startPixelSize = 0;    // 0 = none; fitting then starts at 30 px
    bool firstResize = true;

    // The last fit that found the font already fitting.
    struct Fit
    {
        bool known = false;
        QString text;
        QSize box;
        int start = 0;
        QFont font;
        QString sheet;
    };
    Fit fit;
};
