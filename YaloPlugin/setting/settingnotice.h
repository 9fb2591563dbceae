#pragma once

class QString;
class QWidget;

// A notice of the settings window that may come after the person left it is
// shown where the person is: over the settings window while it is shown, else
// over the hub's window in front; with only the launcher shown, on its own in
// the middle of the screen. A window already gone (null) counts as hidden.
void showNotice(QWidget *window, const QString &text, bool wordWrap = false);
