#include "reminderlabel.h"

#include <QTimer>

ReminderLabel::ReminderLabel(const QString &text, QWidget *parent, bool wordWrap, int msec, int yOffset)
    : QLabel(parent)
{
    setParent(parent);
    // No window-type bit: with a parent the toast is drawn inside it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    setText(text);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background-color:#666666;color:white;font-size:20px;border:none;"
                                 "border-radius:10px;padding:10px 30px;font-family:微软雅黑;"));
    setWordWrap(wordWrap);
    adjustSize();

    if (parent) {
        // Halves rounded down, also for a toast wider than its parent.
        const auto floorHalf = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
        move(floorHalf(parent->width() - width()), floorHalf(parent->height() - height()) + yOffset);
    }

    show();
    timer = new QTimer(this);
    timer->start(msec);
    connect(timer, &QTimer::timeout, this, &ReminderLabel::onTimeupDestroy);
}

void ReminderLabel::onTimeupDestroy()
{
    if (timer) {
        timer->stop();
        delete timer;
        timer = nullptr;
    }
    close();
}
