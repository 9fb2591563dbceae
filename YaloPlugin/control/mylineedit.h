#pragma once

#include <QLineEdit>

// A line edit for touch screens: reports taps and opens the on-screen
// keyboard, unless it has a tool tip, is read-only or is disabled.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget *parent = nullptr);

signals:
    void clicked(QString objName);

public slots:
    void slotSetText(QString text);

protected:
    void mousePressEvent(QMouseEvent *e) override;
};
