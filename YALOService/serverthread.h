#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// The thread in which the core serves the host's HTTP server object.
class ServerThread
{
public:
    explicit ServerThread(httplib::Server &server);
    ~ServerThread();

    // Starts RunHttpService on its own thread; false when the thread cannot
    // start. `endedAlone` runs on that thread when the core returns without
    // a stop having been asked for (it could not serve the port).
    bool start(int port, std::function<void()> endedAlone = {});

    // Stops the server once it reports itself running (also when the core
    // has not started listening yet) and waits for the thread to end.
    void stop();

private:
    void RunHttpService(int port);

    httplib::Server &server;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    std::function<void()> endedAlone;
    bool finished = false;        // guarded by mutex
    bool stopRequested = false;   // guarded by mutex
};
