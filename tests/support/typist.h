#pragma once

// Our keyboard-input program as a test runs it: started writing what it
// types to a log (no X display), and stopped where it holds no lock of the
// command block, as a hung program. Header-only.

#include <QDeadlineTimer>
#include <QProcess>
#include <QSharedMemory>
#include <QString>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "sendinput.h"
#include "sendinputblock.h"
#include "stoppedprocess.h"

inline QString programFile(const QString &name)
{
    return qEnvironmentVariable("YALO_BUILD_DIR") + QStringLiteral("/bin/") + name;
}

// Starts our keyboard-input program writing what it types to `log`, and waits
// until the front end would see it running (probed under the block's lock, as
// the front end does). False when it did not start or show up.
inline bool startTypist(QProcess &typist, const QString &log)
{
    qputenv("YALO_SENDINPUT_LOG", log.toLocal8Bit());
    typist.setProgram(programFile(QStringLiteral("sendinput")));
    typist.setProcessChannelMode(QProcess::ForwardedChannels);
    typist.start();
    if (!typist.waitForStarted(5000))
        return false;
    QSharedMemory observer(SendInputLink::memoryKey());
    if (!SendInputLink::attachBlock(observer))
        return false;
    const auto running = [&observer] {
        observer.lock();
        const bool yes = SendInputLink::isProgramRunning();
        observer.unlock();
        return yes;
    };
    return QTest::qWaitFor(running, 10000);
}

// One try at the block's lock, on a thread of its own: attaching and
// detaching take the lock too, so all of it happens there, and a lock held
// by a stopped program holds that thread, never the test. Waits handle no
// events, so that no timer of the front end takes the lock on the test's
// thread meanwhile. The thread is waited for when the try goes: let the
// program go on before that.
class BlockLockTry
{
public:
    BlockLockTry()
        : state(std::make_shared<State>())
    {
        thread = std::thread([state = state] {
            {
                QSharedMemory memory(SendInputLink::memoryKey());
                if (SendInputLink::attachBlock(memory) && memory.lock()) {
                    memory.unlock();
                    state->tookLock = true;
                }
            }
            state->ended = true;
        });
    }
    // A thread still held after 10 s is left to end by itself (it owns what
    // it uses): the lock is held by something other than our program, and
    // the test fails rather than hangs.
    ~BlockLockTry()
    {
        if (hasEnded(10000))
            thread.join();
        else
            thread.detach();
    }
    BlockLockTry(const BlockLockTry &) = delete;
    BlockLockTry &operator=(const BlockLockTry &) = delete;

    // The lock was taken and given back within `ms`.
    bool tookLock(int ms)
    {
        return waitUntil([this] { return state->tookLock || state->ended; }, ms) && state->tookLock;
    }
    // The thread has ended (detached as well) within `ms`.
    bool hasEnded(int ms) { return waitUntil([this] { return state->ended.load(); }, ms); }

private:
    struct State
    {
        std::atomic_bool tookLock{false};
        std::atomic_bool ended{false};
    };

    template <typename Done>
    static bool waitUntil(Done done, int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    std::shared_ptr<State> state;
    std::thread thread;
};

// Stops the keyboard-input program where it holds no lock of the block: a
// program stopped inside it would hold every other user of the block too.
// Free twice in a row: a program that was waiting for the lock has it after
// the first try (the release hands it over), and a stopped one waits no more.
// A program that has just started may be inside the lock often: it goes
// through the semaphore counts earlier programs gave back on ending.
inline bool stopTypistOutsideLock(QProcess &typist)
{
    const auto pid = pid_t(typist.processId());
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!Stopped::stopAndWait(pid))
            return false;
        BlockLockTry first;
        std::optional<BlockLockTry> second;
        if (first.tookLock(2000)) {
            second.emplace();
            if (second->tookLock(2000) && first.hasEnded(5000) && second->hasEnded(5000))
                return true;
        }
        // The tries end once the program goes on.
        ::kill(pid, SIGCONT);
        if (!first.hasEnded(10000) || (second && !second->hasEnded(10000)))
            return false;
        QTest::qWait(100);
    }
    return false;
}

// Lets a stopped keyboard-input program go on and has the front end's link
// tell it to quit; killed when it has not ended within 3 s.
inline void endTypist(QProcess &typist, YaloSendInput *posLink)
{
    ::kill(pid_t(typist.processId()), SIGCONT);
    posLink->sendQuitCommand();
    if (!typist.waitForFinished(3000))
        typist.kill();
    typist.waitForFinished(3000);
}
