#include "serialdevice.h"

#include "comportresolver.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool speedFor(unsigned baud, speed_t &speed)
{
    static const struct { unsigned baud; speed_t speed; } table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
        {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
        {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
        {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    };
    for (const auto &entry : table) {
        if (entry.baud == baud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

bool sizeFor(int byteSize, tcflag_t &flag)
{
    switch (byteSize) {
    case 5: flag = CS5; return true;
    case 6: flag = CS6; return true;
    case 7: flag = CS7; return true;
    case 8: flag = CS8; return true;
    default: return false;
    }
}

bool parityFor(int parity, tcflag_t &flags)
{
    switch (parity) {
    case 0: flags = 0; return true;
    case 1: flags = PARENB | PARODD; return true;
    case 2: flags = PARENB; return true;
    case 3: flags = PARENB | PARODD | CMSPAR; return true;
    case 4: flags = PARENB | CMSPAR; return true;
    default: return false;
    }
}

} // namespace

SerialDevice::~SerialDevice()
{
    close();
}

bool SerialDevice::open(const std::string &name)
{
    const QString path = ComPortResolver::devicePath(QString::fromStdString(name));
    std::lock_guard<std::mutex> lock(mutex);
    closeLocked();
    if (path.isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;

    const int opened = ::open(encoded.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return false;
    // The path may have been swapped between stat and open.
    if (::fstat(opened, &info) != 0 || !S_ISCHR(info.st_mode)) {
        ::close(opened);
        return false;
    }
    // Win32 opens COM ports unshared. TIOCEXCL keeps other users out, but not
    // privileged ones; the lock also stops a second open by anyone who asks.
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
        ::close(opened);
        return false;
    }
    ::ioctl(opened, TIOCEXCL);
    fd = opened;
    return true;
}

bool SerialDevice::configure(unsigned baud, int parity, int byteSize, int stopBits)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0)
        return false;
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return false;

    const bool valid = makeLineSettings(settings, baud, parity, byteSize, stopBits);
    const bool applied = ::tcsetattr(fd, TCSANOW, &settings) == 0;
    return valid && applied;
}

bool SerialDevice::makeLineSettings(termios &settings, unsigned baud, int parity, int byteSize,
                                    int stopBits)
{
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;

    speed_t speed = B0;
    tcflag_t sizeFlag = 0;
    tcflag_t parityFlags = 0;
    if (!speedFor(baud, speed) || !sizeFor(byteSize, sizeFlag) || !parityFor(parity, parityFlags))
        return false;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    settings.c_cflag |= sizeFlag | parityFlags;
    if (stopBits == 2 || stopBits == 3)
        settings.c_cflag |= CSTOPB;
    if (parityFlags)
        settings.c_iflag |= INPCK;
    return true;
}

int SerialDevice::read(char *buffer, int size)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0 || size <= 0)
        return 0;
    ssize_t got;
    do {
        got = ::read(fd, buffer, static_cast<size_t>(size));
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<int>(got) : 0;
}

void SerialDevice::waitForReadable(int timeoutMs)
{
    if (timeoutMs <= 0)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (fd >= 0) {
            pollfd watch {fd, POLLIN, 0};
            const int ready = ::poll(&watch, 1, timeoutMs);
            // Input, or a plain time-out: done. A hang-up or error returns at
            // once and would make the caller spin, so the rest is slept away.
            if (ready == 0 || (ready > 0 && (watch.revents & POLLIN)))
                return;
        }
    }
    std::this_thread::sleep_until(until);
}

int SerialDevice::write(const char *data, int size)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0 || data == nullptr || size <= 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(size + 1);
    int done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (put > 0) {
            done += static_cast<int>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd watch {fd, POLLOUT, 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0)
            break;
    }
    return done;
}

bool SerialDevice::close()
{
    std::lock_guard<std::mutex> lock(mutex);
    return closeLocked();
}

bool SerialDevice::closeLocked()
{
    if (fd < 0)
        return false;
    // The exclusive flag can outlive this descriptor on a tty that stays
    // open elsewhere (a pseudo-terminal held by socat).
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
    return true;
}

bool SerialDevice::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return fd >= 0;
}

int SerialDevice::handle() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return fd;
}
