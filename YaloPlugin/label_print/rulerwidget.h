#pragma once

#include <QWidget>

// The millimetre ruler beside the label editor's canvas: 8 pixels to the
// millimetre (the printer's 8 dots), a long tick with its number every 10 mm,
// a medium tick every 5 mm and a short one every millimetre.
class RulerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RulerWidget(QWidget *parent = nullptr);
    ~RulerWidget() override = default;

    bool setVertical(bool vertical);
    bool isVertical() const { return vertical; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool vertical = false;
};
