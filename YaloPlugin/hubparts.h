#pragma once

#include <QString>
#include <functional>

#include "fetching.h"

class FastLearning;
class FloatingWidget;
class MainWidget;
class PositionWidget;
class QObject;
class QWidget;
class ScaleWidget;
class SerialThread;
class SettingWidget;
class YaloHttpThread;
class YaloSendInput;

// Creation points of the hub's long-lived objects that other parts of the
// front end provide (service client, POS hand-off, scale reader, main
// windows, settings window, sync, POS import, fast learning). Each part fills
// its entry in hubparts.cpp when it is built; while an entry is empty the hub
// runs without that object. Tests replace entries to watch the order of
// start-up and shut-down.
//
// Every entry returns its part's own type (the sync listener as a QObject)
// and the hub calls the part through its header, so the compiler checks
// every call.
struct HubParts
{
    std::function<YaloHttpThread *()> createHttpThread;
    std::function<QObject *()> createSyncListener;
    std::function<Fetching *()> createFetching;
    std::function<YaloSendInput *()> createSendInput;
    // The scale reader runs in its own thread: scale type, port, baud rate.
    std::function<SerialThread *(const QString &type, const QString &port, int baud)> createSerialThread;
    // Main windows; `starting`: shown while the service starts, `rebuild`:
    // made again after a language or sync change.
    std::function<MainWidget *(bool starting, bool rebuild)> createMainWidget;
    std::function<FloatingWidget *()> createFloatingWidget;
    std::function<ScaleWidget *(bool starting, bool rebuild)> createScaleWidget;
    std::function<SettingWidget *()> createSettingWidget;
    std::function<FastLearning *()> createFastLearning;
    // The position picker over `caller` (hidden while it is open; may be null).
    std::function<PositionWidget *(QWidget *caller)> createPositionWidget;
};

// The process-wide table, filled with the parts that are built.
HubParts &hubParts();
