#include <QtTest>

#include "workerpool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

class TstWorkerPool : public QObject
{
    Q_OBJECT
private slots:
    void shutdownRunsWhatIsQueued();
    void idlePoolShutsDown();
    void everyWorkerCanBeBusyAtOnce();
};

// Jobs queued behind busy workers still run before shutdown returns.
void TstWorkerPool::shutdownRunsWhatIsQueued()
{
    WorkerPool pool(2);
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> ran{0};
    for (int i = 0; i < 2; ++i) {
        pool.enqueue([&] {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return open; });
        });
    }
    for (int i = 0; i < 20; ++i)
        pool.enqueue([&] { ++ran; });
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    released.notify_all();
    pool.shutdown();
    QCOMPARE(ran.load(), 20);
}

void TstWorkerPool::idlePoolShutsDown()
{
    WorkerPool pool(8);
    std::atomic<int> ran{0};
    pool.enqueue([&] { ++ran; });
    QTRY_COMPARE_WITH_TIMEOUT(ran.load(), 1, 30000);
    pool.shutdown();
    pool.shutdown();
    QCOMPARE(ran.load(), 1);
}

// Requests that wait on each other each get a worker of their own.
void TstWorkerPool::everyWorkerCanBeBusyAtOnce()
{
    constexpr int workers = 16;
    WorkerPool pool(workers);
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    std::set<std::thread::id> threads;
    for (int i = 0; i < workers; ++i) {
        pool.enqueue([&] {
            std::unique_lock<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [&] { return waiting == workers; });
        });
    }
    pool.shutdown();
    QCOMPARE(int(threads.size()), workers);
}

QTEST_GUILESS_MAIN(TstWorkerPool)
#include "tst_workerpool.moc"
