// Installs the crash handler and then fails in the way it is told, so that
// tests can look at what a real crash leaves behind.
//   crashprobe <folder> <dump name> <marker name> <how> [<pid> ...]
// Each pid is a process the crash is to end; a pid written "-<pid>" is
// added and then removed again, so the crash leaves it running.

#include "crashhandler.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

extern "C" {

__attribute__((noinline)) void probeNullWrite()
{
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((noinline)) int probeRecurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return probeRecurse(depth + 1) + frame[0];
}

__attribute__((noinline)) int probeDivide(int divisor)
{
    volatile int dividend = 7;
    return dividend / divisor;
}

__attribute__((noinline)) void probeBusError(const char *folder)
{
    // Reading a mapped page past the end of an empty file raises SIGBUS.
    const std::string path = std::string(folder) + "/empty.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    void *page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    volatile char value = *static_cast<volatile char *>(page);
    (void)value;
}

__attribute__((noinline)) void probeTrap()
{
    __builtin_trap();
}

__attribute__((noinline)) void probeOnThread()
{
    CrashHandler::prepareThread();
    probeNullWrite();
    asm volatile("");   // keeps this frame: no tail call
}

} // extern "C"

int main(int argc, char *argv[])
{
    if (argc < 5)
        return 64;
    CrashFiles files;
    files.folder = argv[1];
    files.dumpName = argv[2];
    files.markerName = argv[3];
    files.tag = "crashprobe";
    if (!CrashHandler::install(files))
        return 65;
    if (CrashHandler::install(files))
        return 66;   // a second installation must be refused

    for (int i = 5; i < argc; ++i) {
        const long long pid = std::atoll(argv[i]);
        if (!CrashHandler::addChild(pid < 0 ? -pid : pid))
            return 67;
        if (pid < 0)
            CrashHandler::removeChild(-pid);
    }

    const std::string how = argv[4];
    volatile int zero = 0;
    if (how == "segv") {
        probeNullWrite();
    } else if (how == "thread") {
        std::thread worker(probeOnThread);
        worker.join();
    } else if (how == "overflow") {
        return probeRecurse(0);
    } else if (how == "fpe") {
        return probeDivide(zero);
    } else if (how == "ill") {
        probeTrap();
    } else if (how == "bus") {
        probeBusError(argv[1]);
    } else if (how == "abort") {
        std::abort();
    }
    return 0;
}
