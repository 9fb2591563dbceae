#pragma once

// Opens the settings window the way the hub does in the settings tests: made
// by its creation point, held by the stand-in hub of a temporary store and
// shown, as the person who uses it sees it; the test goes on once its pages
// are filled. Header-only.

#include <QPointer>
#include <QTest>

#include "hubparts.h"
#include "settingwidget.h"
#include "stubhub.h"

// A new settings window in `window` (the caller deletes it, also after a
// failure), known to `hub` as the settings window. Null when its pages are
// not filled within 5 s.
inline SettingWidget *openSettingsWindow(StubHub *hub, QPointer<SettingWidget> &window)
{
    window = hubParts().createSettingWidget();
    hub->settings = window.data();
    if (!QTest::qWaitFor([&window] { return window && window->isPageReady(); }, 5000))
        return nullptr;
    // What the page tells is seen only over a window that is up.
    window->show();
    return window;
}
