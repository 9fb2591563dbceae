#include "scalesimulator.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
// One byte per millisecond is close to 9600 baud (about 960 bytes a second), so a 16-byte DJ frame
// takes about 16 ms, followed by the default 20 ms pause.
constexpr auto byteGap = std::chrono::milliseconds(1);
} // namespace

ScaleSimulator::ScaleSimulator(const QString &devicePath)
    : path(devicePath)
{
}

ScaleSimulator::~ScaleSimulator()
{
    // The flag is cleared before the join, so the loop ends after its current poll, which waits at
    // most until the next write or 5 ms when idle.
    running = false;
    if (worker.joinable())
        worker.join();
    // The descriptor is closed only after the join, so the worker never touches a closed or reused
    // fd.
    if (fd >= 0)
        ::close(fd);
}

bool ScaleSimulator::start()
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios settings {};
    // Raw mode keeps the line discipline from echoing the bytes or acting on control bytes such as
    // the frame's 03 and 04; a device that is not a terminal is used as it is.
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    running = true;
    // `running` is set first so that the loop does not end at once.
    worker = std::thread(&ScaleSimulator::run, this);
    return true;
}

void ScaleSimulator::repeat(const QByteArray &frame, int pauseMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The new frame takes over only when the bytes already queued have all been written.
    repeatedFrame = frame;
    repeatPauseMs = pauseMs;
}

void ScaleSimulator::send(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    pending += bytes;
}

bool ScaleSimulator::waitUntilSent(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return pending.isEmpty(); });
}

QByteArray ScaleSimulator::received() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return got;
}

void ScaleSimulator::clearReceived()
{
    std::lock_guard<std::mutex> lock(mutex);
    got.clear();
}

bool ScaleSimulator::waitForReceived(const QByteArray &bytes, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return got.contains(bytes); });
}

bool ScaleSimulator::waitForReceivedCount(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return got.size() >= count; });
}

void ScaleSimulator::run()
{
    // A write due at `now` is sent on the first round.
    auto nextWrite = Clock::now();
    while (running) {
        const auto now = Clock::now();
        if (now >= nextWrite) {
            std::lock_guard<std::mutex> lock(mutex);
            // Bytes queued by send go out in full before the repeated frame is queued again.
            if (pending.isEmpty() && !repeatedFrame.isEmpty())
                pending = repeatedFrame;
            if (!pending.isEmpty()) {
                // A full pty keeps the byte for the next round.
                if (::write(fd, pending.constData(), 1) == 1) {
                    pending.remove(0, 1);
                    if (pending.isEmpty()) {
                        changed.notify_all();
                        if (!repeatedFrame.isEmpty())
                            nextWrite = now + std::chrono::milliseconds(repeatPauseMs);
                    }
                }
                // After a byte, or after a refused write, the next try comes one byte gap later,
                // unless a frame just ended and the repeat pause was set.
                if (now >= nextWrite)
                    nextWrite = now + byteGap;
            } else {
                // With nothing to send, the loop checks again in 5 ms.
                nextWrite = now + std::chrono::milliseconds(5);
            }
        }

        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextWrite - Clock::now());
        pollfd watch {fd, POLLIN, 0};
        // The poll doubles as the pacing sleep: it waits for input only until the next write is
        // due, and a time already passed becomes 0.
        const int ready = ::poll(&watch, 1, static_cast<int>(qMax<qint64>(0, wait.count())));
        if (ready > 0 && (watch.revents & POLLIN)) {
            char buffer[256];
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                std::lock_guard<std::mutex> lock(mutex);
                got.append(buffer, static_cast<int>(count));
                changed.notify_all();
            }
        } else if (ready > 0) {
            // The other end is gone for now; do not spin.
            ::poll(nullptr, 0, 1);
        }
    }
}
