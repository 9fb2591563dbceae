#include "serverthread.h"

#include "crashhandler.h"
#include "libyalo.h"

#include <chrono>
#include <httplib.h>

ServerThread::ServerThread(httplib::Server &server)
    : server(server)
{
}

ServerThread::~ServerThread()
{
    if (thread.joinable())
        stop();
}

bool ServerThread::start(int port, std::function<void()> endedAlone)
{
    this->endedAlone = std::move(endedAlone);
    try {
        thread = std::thread(&ServerThread::RunHttpService, this, port);
        return true;
    } catch (...) {
        return false;
    }
}

void ServerThread::RunHttpService(int port)
{
    CrashHandler::prepareThread();
    yalo::InitHttpService(server, port);
    bool alone = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        alone = !stopRequested;
        finishedChanged.notify_all();
    }
    if (alone && endedAlone)
        endedAlone();
}

void ServerThread::stop()
{
    if (!thread.joinable())
        return;
    {
        // An exit asked for before the core listens would otherwise wait for
        // a loop that nobody stops: check again until it runs or returns.
        bool stopped = false;
        std::unique_lock<std::mutex> lock(mutex);
        stopRequested = true;
        while (!finished) {
            if (!stopped && server.is_running()) {
                server.stop();
                stopped = true;
            }
            finishedChanged.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    thread.join();
}
