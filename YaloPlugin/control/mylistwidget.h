#pragma once

#include <QListWidget>

// A list scrolled one step per 20 px of drag, for touch screens.
class MyListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit MyListWidget(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    int lastY = 0;   // in the list's coordinates
};
