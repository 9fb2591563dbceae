#pragma once

#include <QWidget>

// A small green corner triangle with its right angle at the top-left.
class TriangleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TriangleWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};
