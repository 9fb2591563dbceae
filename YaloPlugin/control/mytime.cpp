/*
 * A label showing the current date and time in 24-hour form, set at once and then by a one-second
 * timer, with a helper naming weekdays.
 */
#include "mytime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

MyTime::MyTime(QWidget *parent)
    : QLabel(parent), timer(new QTimer(this))
{
    refresh();
    connect(timer, &QTimer::timeout, this, &MyTime::refresh);
    timer->start(1000);
}

void MyTime::refresh()
{
    setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

QString MyTime::weekdayName(int day)
{
    // The names go through QCoreApplication::translate under the context MyTime, so a loaded
    // translation replaces them.
    switch (day) {
    case 1: return QCoreApplication::translate("MyTime", "星期一");
    case 2: return QCoreApplication::translate("MyTime", "星期二");
    case 3: return QCoreApplication::translate("MyTime", "星期三");
    case 4: return QCoreApplication::translate("MyTime", "星期四");
    case 5: return QCoreApplication::translate("MyTime", "星期五");
    case 6: return QCoreApplication::translate("MyTime", "星期六");
    case 7: return QCoreApplication::translate("MyTime", "星期日");
    default: return QString();
    }
}
