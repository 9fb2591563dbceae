#pragma once

// The program's exit-code loop on the real hub, for one rebuild: the event
// loop runs until something ends it with 888, the hub rebuilds, and the
// loop's next round ends it. Header-only.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "exitcodeloop.h"
#include "managerwidget.h"

// The loop's last code (0), or -1 when no rebuild came within a minute.
inline int runUntilRebuilt(ManagerWidget *hub)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(60000);
    ExitCodeLoop loop;
    int rounds = 0;
    bool rebuilt = false;
    loop.exec = [&rounds] { return ++rounds == 1 ? QApplication::exec() : 0; };
    loop.reboot = [hub, &rebuilt] {
        rebuilt = true;
        hub->reboot();
    };
    loop.uninit = [] {};
    loop.startCopy = [] {};
    const int code = loop.run();
    return rebuilt ? code : -1;
}
