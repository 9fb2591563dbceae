#include "shutdownsignal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeRead = -1;
int pipeWrite = -1;

} // namespace

void OnInterruptSignal(int sig)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a pending request; nothing is lost.
    ssize_t ignored = ::write(pipeWrite, &byte, 1);
    (void)ignored;
    errno = savedErrno;
}

void ShutdownSignal::notifyCoreEnded()
{
    OnInterruptSignal(coreEnded);
}

bool ShutdownSignal::install()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    ::fcntl(pipeWrite, F_SETFL, ::fcntl(pipeWrite, F_GETFL) | O_NONBLOCK);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterruptSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

int ShutdownSignal::wait()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = ::read(pipeRead, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

void ShutdownSignal::wake()
{
    OnInterruptSignal(exitAsked);
}
