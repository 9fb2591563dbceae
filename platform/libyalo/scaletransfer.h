#pragma once

#include <mutex>
#include <string>
#include <thread>

class QEventLoop;

// The scale side of the service: the network scale emulator YaloScale and the
// WebSocket (127.0.0.1, port 47001 or YALO_SERVICE_WS_PORT) on which every
// product record it receives is pushed to the front end. Both run in a Qt
// event loop on a thread of their own, started by the first scale/open.
class ScaleTransfer
{
public:
    static ScaleTransfer &instance();

    // Starts the thread once it can listen; false when the WebSocket cannot
    // listen, and the next call tries again.
    bool open(const std::string &unitType);
    bool isOpen();
    void stop();

private:
    ScaleTransfer() = default;
    ~ScaleTransfer();
    void run(int port);

    std::mutex mutex;
    std::thread thread;
    bool started = false;
    bool listening = false;
    std::mutex loopMutex;
    QEventLoop *eventLoop = nullptr;   // the loop of that thread while it runs (loopMutex)
};
