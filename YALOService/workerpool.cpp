#include "workerpool.h"

#include "crashhandler.h"

WorkerPool::WorkerPool(std::size_t workers)
{
    threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        threads.emplace_back(&WorkerPool::work, this);
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(fn));
    if (!idle.empty()) {
        // Woken under the lock: the worker cannot end and take its Idle with it before.
        Idle *worker = idle.back();
        idle.pop_back();
        worker->woken = true;
        worker->wake.notify_one();
    }
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        for (Idle *worker : idle) {
            worker->woken = true;
            worker->wake.notify_one();
        }
        idle.clear();
    }
    for (std::thread &thread : threads) {
        if (thread.joinable())
            thread.join();
    }
}

void WorkerPool::work()
{
    CrashHandler::prepareThread();
    Idle self;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (!jobs.empty()) {
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            continue;
        }
        if (stopping)
            return;
        self.woken = false;
        idle.push_back(&self);
        self.wake.wait(lock, [&self] { return self.woken; });
    }
}
