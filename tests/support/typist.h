#pragma once

// Our keyboard-input program as a test runs it: started writing what it
// types to a log (no X display), and stopped where it holds no lock of the
// command block, as a hung program. Header-only.

#include <QProcess>
#include <QSharedMemory>
#include <QString>
#include <QtTest>
#include <atomic>
#include <memory>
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

// The block's lock can be taken (and is given back) within a second. A
// thread tries, attaching too (attaching takes the lock), so that a lock
// held by a stopped program holds only it; it ends once the program goes on.
inline bool blockLockFree()
{
    auto done = std::make_shared<std::atomic_bool>(false);
    auto attached = std::make_shared<std::atomic_bool>(false);
    std::thread([done, attached] {
        QSharedMemory memory(SendInputLink::memoryKey());
        if (SendInputLink::attachBlock(memory)) {
            *attached = true;
            memory.lock();
            memory.unlock();
        }
        *done = true;
    }).detach();
    return QTest::qWaitFor([done] { return done->load(); }, 1000) && attached->load();
}

// Stops the keyboard-input program where it holds no lock of the block: a
// program stopped inside it would hold every other user of the block too.
// Free twice in a row: a program that was waiting for the lock has it after
// the first try (the release hands it over), and a stopped one waits no more.
inline bool stopTypistOutsideLock(QProcess &typist)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!Stopped::stopAndWait(typist.processId()))
            return false;
        if (blockLockFree() && blockLockFree())
            return true;
        ::kill(pid_t(typist.processId()), SIGCONT);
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
