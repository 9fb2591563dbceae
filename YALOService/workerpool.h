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
//
// The worker that went idle last takes the next request. A recognition runs
// warm on the same few threads (their memory arenas, the inference library's
// per-thread state) instead of going round every idle thread in turn.
class WorkerPool : public httplib::TaskQueue
{
public:
    explicit WorkerPool(std::size_t workers);
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then joins every worker.
    void shutdown() override;

private:
    struct Idle
    {
        std::condition_variable wake;
        bool woken = false;                   // guarded by mutex
    };

    void work();

    std::vector<std::thread> threads;
    std::deque<std::function<void()>> jobs;   // guarded by mutex
    std::vector<Idle *> idle;                 // guarded by mutex; the last one went idle last
    bool stopping = false;                    // guarded by mutex
    std::mutex mutex;
};
