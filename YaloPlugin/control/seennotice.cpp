#include "seennotice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "hubinterface.h"
#include "reminderlabel.h"

QWidget *noticeWindow(QWidget *window)
{
    if (window && window->isVisible())
        return window;
    HubInterface *hub = HubInterface::instance();
    if (!hub)
        return nullptr;
    // The settings window hides the main window while it is up.
    for (QWidget *front : {hub->settingWidget(), hub->dialogParent(), hub->mainWidget(), hub->scaleWidget()}) {
        if (front && front->isVisible())
            return front;
    }
    return nullptr;
}

void showNotice(QWidget *window, const QString &text, bool wordWrap, int msec, int yOffset)
{
    QWidget *over = noticeWindow(window);
    auto *toast = new ReminderLabel(text, over, wordWrap, msec, yOffset);
    if (!over) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            toast->move(screen->availableGeometry().center() - toast->rect().center() + QPoint(0, yOffset));
    }
}
