/*
 * Sizes windows to their screen directly instead of relying on a window manager. `show` sets the
 * screen's full geometry before asking for full screen. `fit` shrinks an oversized window to the
 * available area and clamps its position. Both first call `allowSize`, so that a larger minimum
 * size does not override the geometry they set.
 */
#include "fullscreen.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// A layout's minimum wider or taller than the screen would keep the window
// larger than it: the screen wins, and the layout squeezes its contents.
void allowSize(QWidget *window, const QSize &size)
{
    QSize minimum = window->minimumSize();
    if (QLayout *layout = window->layout())
        minimum = minimum.expandedTo(layout->totalMinimumSize());
    if (minimum.width() > size.width() || minimum.height() > size.height())
        window->setMinimumSize(minimum.boundedTo(size));
}

} // namespace

QScreen *FullScreen::screenOf(QWidget *window)
{
    if (QScreen *screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

void FullScreen::show(QWidget *window)
{
    if (QScreen *screen = screenOf(window)) {
        // The full geometry, not the available area, so that the window also covers any panels.
        const QRect area = screen->geometry();
        allowSize(window, area.size());
        window->setGeometry(area);
    }
    window->showFullScreen();
}

void FullScreen::fit(QWidget *window)
{
    QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->size();
    if (size.width() <= area.width() && size.height() <= area.height())
        return;
    const QSize fitted = size.boundedTo(area.size());
    allowSize(window, fitted);
    QRect frame(window->pos(), fitted);
    // Keeps the frame inside the area: with an area from x 0 to 1279 and a fitted width of 1280,
    // the largest allowed left is 0.
    frame.moveLeft(qBound(area.left(), frame.left(), area.right() - fitted.width() + 1));
    frame.moveTop(qBound(area.top(), frame.top(), area.bottom() - fitted.height() + 1));
    window->setGeometry(frame);
}
