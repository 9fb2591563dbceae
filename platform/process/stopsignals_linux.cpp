#include "stopsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};   // [0] read by the GUI thread, [1] written by the handler

void stopSignalHandler(int sig)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    // Only async-signal-safe work here; a full pipe drops the repeat.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = savedErrno;
}

} // namespace

bool StopSignals::install()
{
    if (pipeEnds[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        qWarning() << "stop signals: no pipe" << errno;
        return false;
    }
    auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        int last = 0;
        while (::read(pipeEnds[0], &number, 1) == 1)
            last = number;
        if (last == 0)
            return;
        qInfo().noquote() << QStringLiteral("stop signal %1 received, shutting down").arg(last);
        QCoreApplication::exit(128 + last);
    });

    struct sigaction action = {};
    action.sa_handler = stopSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : {SIGTERM, SIGINT})
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}
