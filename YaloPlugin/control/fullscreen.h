#pragma once

class QScreen;
class QWidget;

// Windows that cover their screen. A full-screen request is carried out by
// the window manager; a kiosk session that runs only the X server and the
// program has none, and the window would keep its form's size at the
// top-left corner. So a window shown full screen also takes the screen's
// geometry itself, and a window larger than its screen is brought down to it.
namespace FullScreen {

// The screen the window is on (the primary one before it is shown);
// nullptr when the system reports none.
QScreen *screenOf(QWidget *window);

// Shows the window full screen, covering its screen exactly.
void show(QWidget *window);

// A window larger than its screen's available area is made as large as that
// area and moved inside it; a smaller one is left as it is.
void fit(QWidget *window);

} // namespace FullScreen
