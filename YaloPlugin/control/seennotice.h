#pragma once

class QString;
class QWidget;

// Where a notice is seen that may come when its window is no longer up: the
// outcome of a long operation, news from the background. Over `window` while
// it is shown; else over the hub's window in front (the settings window, the
// main window of the mode); nullptr when none is shown (only the launcher,
// or nothing): the notice then stands on its own, on top. A window already
// gone (null) counts as hidden.
QWidget *noticeWindow(QWidget *window);

// A toast where noticeWindow says; one on its own stands in the middle of the
// screen.
void showNotice(QWidget *window, const QString &text, bool wordWrap = false, int msec = 1500, int yOffset = 0);
