/*
 * Chooses the widget a toast appears over. The given window is used while it is visible; otherwise
 * the first visible widget among the hub's dialog parent, main widget and scale widget, in that
 * order.
 */
#include "settingnotice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "hubinterface.h"
#include "reminderlabel.h"

void showNotice(QWidget *window, const QString &text, bool wordWrap)
{
    QWidget *over = window;
    bool alone = false;
    HubInterface *hub = HubInterface::instance();
    if ((!window || !window->isVisible()) && hub) {
        bool found = false;
        for (QWidget *front : {hub->dialogParent(), hub->mainWidget(), hub->scaleWidget()}) {
            if (front && front->isVisible()) {
                over = front;
                found = true;
                break;
            }
        }
        // With no hub window visible but the floating widget visible, the toast stands alone.
        // Otherwise `over` stays the given window, even when it is hidden.
        alone = !found && hub->floatingWidget() && hub->floatingWidget()->isVisible();
    }
    // Nowhere to show it over: on its own, in the middle of the screen.
    alone = alone || !over;
    auto *toast = new ReminderLabel(text, alone ? nullptr : over, wordWrap, 1500, 0);
    if (alone) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            toast->move(screen->availableGeometry().center() - toast->rect().center());
    }
}
