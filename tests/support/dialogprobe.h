#pragma once

// Small probes for dialogs in offscreen tests: the toast a dialog showed
// last, the open confirmation box (its texts, answering it, closing every
// box), and running the main loop until a window ends it.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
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

// The texts of the open box's labels joined by "|", or an empty text.
inline QString messageBoxText()
{
    YaloMessageBox *box = openMessageBox();
    if (!box)
        return QString();
    QStringList texts;
    for (QLabel *label : box->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// Deletes every confirmation box, shown or not.
inline void closeMessageBoxes()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<YaloMessageBox *>(w))
            delete w;
}

// Runs the main loop until something ends it (a window's exit code); -1
// after 10 s. An exit ends every loop running then, and only the main loop
// clears that for the loops that follow.
inline int runMainLoop()
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(10000);
    return QCoreApplication::exec();
}
