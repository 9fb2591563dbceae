#pragma once

#include <QToolButton>

// A tool button whose pixel font only ever shrinks to keep its text inside.
class SelfAdaptionToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SelfAdaptionToolButton(QWidget *parent = nullptr);

    // Shrinks the font in proportion when the text is wider than the button less 40 px.
    void adjustFontSize();

protected:
    void resizeEvent(QResizeEvent *e) override;
};
