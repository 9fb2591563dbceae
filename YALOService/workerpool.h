#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

// The HTTP server's worker threads. Each one takes the crash handler's
// alternate stack before its first request, so that a fault in a request,
// a stack overflow included, still leaves a crash dump.
class WorkerPool : public httplib::TaskQueue
{
public:
    explicit WorkerPool(std::size_t workers);
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then joins every worker.
    void shutdown() override;

private:
    void work();

    std::vector<std::thread> threads;
    std::deque<std::function<void()>> jobs;   // guarded by mutex
    bool stopping = false;                    // guarded by mutex
    std::mutex mutex;
    std::condition_variable changed;
};
