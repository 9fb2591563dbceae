#pragma once

#include <QLabel>

class QTimer;

// A clock label showing the date and time, refreshed every second.
class MyTime : public QLabel
{
    Q_OBJECT
public:
    explicit MyTime(QWidget *parent = nullptr);

    // 1..7 = Monday..Sunday; anything else gives an empty text.
    static QString weekdayName(int day);

private:
    void refresh();

    QTimer *timer;   // child
};
