#pragma once

// Records every toast a window shows, as it is shown. A toast closes itself
// after a second and a half; polling for it misses it whenever the GUI
// thread is held up longer than that between two looks, as on a loaded
// machine. Header-only.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include "reminderlabel.h"

class ToastRecorder : public QObject
{
public:
    explicit ToastRecorder(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    // Texts of the toasts shown since the recorder was made, oldest first.
    QStringList texts() const { return shown; }
    bool contains(const QString &text) const { return shown.contains(text); }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A toast is polished when it is shown, after its text is set.
        if (event->type() == QEvent::ChildPolished) {
            if (auto *toast = qobject_cast<ReminderLabel *>(static_cast<QChildEvent *>(event)->child()))
                shown << toast->text();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList shown;
};

// Records every toast that comes into view anywhere in the program: over a
// window that is shown, or on top. A toast over a hidden window is never
// seen, and is not recorded.
class SeenToastRecorder : public QObject
{
public:
    SeenToastRecorder() { QCoreApplication::instance()->installEventFilter(this); }

    QStringList texts() const { return shown; }
    bool contains(const QString &text) const { return shown.contains(text); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *toast = qobject_cast<ReminderLabel *>(watched))
                shown << toast->text();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList shown;
};
