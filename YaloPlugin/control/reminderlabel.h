#pragma once

#include <QLabel>

class QTimer;

// A toast: a grey rounded label centred over its parent that deletes itself
// after msec. Created with new and never kept by the caller.
class ReminderLabel : public QLabel
{
    Q_OBJECT
public:
    ReminderLabel(const QString &text, QWidget *parent = nullptr, bool wordWrap = false, int msec = 1500,
                  int yOffset = 0);

public slots:
    void onTimeupDestroy();

private:
    QTimer *timer = nullptr;   // child; ends the toast
};
