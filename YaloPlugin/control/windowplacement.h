#pragma once

class QWidget;

// Places the windows the program shows itself. A kiosk runs without a window
// manager, which would leave an unplaced window at the screen's top-left.
class WindowPlacement
{
public:
    // Centres widget over its parent's window, or over the primary screen when
    // it has no parent; a widget inside its parent is centred in it. Call it
    // once the widget has its content, before showing it.
    static void centre(QWidget *widget);
};
