#pragma once

#include <QWidget>

// Keeps one child centred at half the holder's width, its height by ratio.
class MyCenterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MyCenterWidget(QWidget *parent = nullptr);
    ~MyCenterWidget() override;

    // Deletes the previous child.
    void setWidget(QWidget *widget, double ratio);
    void setRatio(double ratio);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutChild();

    double ratio = 0.9;          // child height / child width
    QWidget *child = nullptr;    // owned
};
