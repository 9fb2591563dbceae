#pragma once

// Small probes for the catalogue's dialogs in offscreen tests: the toast a
// dialog showed last, and answering the open confirmation box.

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "reminderlabel.h"
#include "yalomessagebox.h"

// Text of the newest toast on `widget`, or an empty text.
inline QString lastToast(QWidget *widget)
{
    const QList<ReminderLabel *> toasts = widget->findChildren<ReminderLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

// Deletes every toast on `widget`, so the next check starts clean.
inline void clearToasts(QWidget *widget)
{
    qDeleteAll(widget->findChildren<ReminderLabel *>(QString(), Qt::FindDirectChildrenOnly));
}

// The open confirmation box, or null.
inline YaloMessageBox *openMessageBox()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<YaloMessageBox *>(top); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Presses OK (true) or cancel (false) on the open box; false when none is open.
inline bool answerMessageBox(bool ok)
{
    YaloMessageBox *box = openMessageBox();
    if (!box)
        return false;
    auto *button = box->findChild<QPushButton *>(ok ? QStringLiteral("pushButton_ok") : QStringLiteral("pushButton_cancel"));
    if (!button)
        return false;
    button->click();
    QApplication::processEvents();
    return true;
}
