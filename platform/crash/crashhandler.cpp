#include "crashhandler.h"

#include "crashtime.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t pathCapacity = 4096;
constexpr std::size_t tagCapacity = 256;
constexpr std::size_t altStackSize = 128 * 1024;

// Everything the handler reads is prepared here at install time: it may not
// allocate, lock or call the time-zone code.
char dumpHead[pathCapacity];     // folder and dump name up to "%T"
char dumpTail[pathCapacity];     // dump name after "%T"
bool dumpHasTime = false;
char markerPath[pathCapacity];
char tagLine[tagCapacity];
long gmtOffset = 0;
bool installed = false;
std::atomic_flag handling = ATOMIC_FLAG_INIT;

char mainAltStack[altStackSize];

// The processes to end on a crash. A place is 0 when free, -1 while it is
// being filled; its start time tells the process from a later one that got
// the same pid.
struct ChildPlace
{
    std::atomic<long long> pid{0};
    std::atomic<unsigned long long> startTime{0};
};
ChildPlace children[CrashHandler::maxChildren];

void putText(int fd, const char *text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Decimal or hexadecimal without printf, which is not async-signal-safe.
void putNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        digits[--i] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && i > 0);
    putText(fd, digits + i);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void appendText(char *buffer, std::size_t capacity, const char *text)
{
    std::size_t used = std::strlen(buffer);
    while (*text != '\0' && used + 1 < capacity)
        buffer[used++] = *text++;
    buffer[used] = '\0';
}

// The start time of a process (field 22 of /proc/<pid>/stat, in clock ticks
// since boot), read with plain system calls only; 0 when it cannot be read.
unsigned long long processStartTime(long long pid)
{
    char path[48] = "/proc/";
    char digits[24];
    int i = sizeof digits;
    do {
        digits[--i] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    } while (pid > 0 && i > 0);
    std::size_t used = std::strlen(path);
    while (i < static_cast<int>(sizeof digits))
        path[used++] = digits[i++];
    path[used] = '\0';
    appendText(path, sizeof path, "/stat");

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    // The command name may hold spaces and parentheses: fields count from
    // the last ')'; the state (field 3) is the first after it. Each step
    // goes to the space before the next field, up to field 22.
    const char *at = std::strrchr(text, ')');
    if (!at)
        return 0;
    for (int field = 3; field <= 22; ++field) {
        at = std::strchr(at + 1, ' ');
        if (!at)
            return 0;
    }
    unsigned long long value = 0;
    for (++at; *at >= '0' && *at <= '9'; ++at)
        value = value * 10 + static_cast<unsigned>(*at - '0');
    return value;
}

// Ends the processes this program started that are still the ones added.
void endChildren()
{
    const long long self = ::getpid();
    for (ChildPlace &place : children) {
        const long long pid = place.pid.load();
        if (pid <= 1 || pid == self)
            continue;
        const unsigned long long started = place.startTime.load();
        if (started != 0 && processStartTime(pid) == started)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

void crashSignalHandler(int sig, siginfo_t *info, void *)
{
    // A second failing thread waits for the first one to finish the files.
    if (handling.test_and_set()) {
        for (;;)
            ::pause();
    }

    // First, so that nothing the program started outlives it, whatever
    // happens while the files are written.
    endChildren();

    char dumpPath[pathCapacity * 2];
    dumpPath[0] = '\0';
    appendText(dumpPath, sizeof dumpPath, dumpHead);
    if (dumpHasTime) {
        char stamp[15];
        if (formatCrashTime(std::time(nullptr), gmtOffset, stamp))
            appendText(dumpPath, sizeof dumpPath, stamp);
        appendText(dumpPath, sizeof dumpPath, dumpTail);
    }

    const int dump = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (dump >= 0) {
        if (tagLine[0] != '\0') {
            putText(dump, tagLine);
            putText(dump, "\n");
        }
        putText(dump, "signal ");
        putNumber(dump, static_cast<unsigned>(sig), 10);
        putText(dump, " ");
        putText(dump, signalName(sig));
        // A fault raised by the kernel carries the address; a sent signal does not.
        if (info && info->si_code > 0) {
            putText(dump, " code ");
            putNumber(dump, static_cast<unsigned>(info->si_code), 10);
            putText(dump, " address 0x");
            putNumber(dump, reinterpret_cast<unsigned long long>(info->si_addr), 16);
        }
        putText(dump, "\npid ");
        putNumber(dump, static_cast<unsigned long long>(::getpid()), 10);
        putText(dump, "\nbacktrace:\n");
        void *frames[128];
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, dump);
        ::close(dump);
    }

    // The marker names the dump even when the dump could not be written: the
    // next start hands the name on either way.
    const int marker = ::open(markerPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (marker >= 0) {
        putText(marker, dumpPath);
        putText(marker, "\n");
        ::close(marker);
    }

    // Let the signal end the process as it would have without us.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig);
}

bool setAltStack(void *memory, std::size_t size)
{
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = memory;
    stack.ss_size = size;
    return ::sigaltstack(&stack, nullptr) == 0;
}

// Frees a thread's alternate stack when the thread ends, after switching it off.
struct ThreadAltStack
{
    char *memory = nullptr;
    ~ThreadAltStack()
    {
        if (!memory)
            return;
        stack_t off;
        std::memset(&off, 0, sizeof off);
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        delete[] memory;
    }
};

thread_local ThreadAltStack threadAltStack;

bool copyInto(char *buffer, std::size_t capacity, const std::string &text)
{
    if (text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

std::string joined(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace

bool CrashHandler::install(const CrashFiles &files)
{
    try {
        if (installed || files.dumpName.empty() || files.markerName.empty())
            return false;

        const std::string dump = joined(files.folder, files.dumpName);
        const std::size_t timeAt = dump.find("%T");
        dumpHasTime = timeAt != std::string::npos;
        if (!copyInto(dumpHead, sizeof dumpHead, dumpHasTime ? dump.substr(0, timeAt) : dump)
            || !copyInto(dumpTail, sizeof dumpTail, dumpHasTime ? dump.substr(timeAt + 2) : std::string())
            || !copyInto(markerPath, sizeof markerPath, joined(files.folder, files.markerName))
            || !copyInto(tagLine, sizeof tagLine, files.tag))
            return false;

        // The zone's offset now stands for the time of a later crash.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        if (::localtime_r(&now, &local))
            gmtOffset = local.tm_gmtoff;

        // backtrace() loads its unwinder on first use; do that here, not in the handler.
        void *frames[4];
        ::backtrace(frames, 4);

        if (!setAltStack(mainAltStack, sizeof mainAltStack))
            return false;

        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = crashSignalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int sig : handledSignals)
            sigaddset(&action.sa_mask, sig);
        for (int sig : handledSignals) {
            if (::sigaction(sig, &action, nullptr) != 0)
                return false;
        }
        installed = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool CrashHandler::prepareThread()
{
    try {
        if (threadAltStack.memory)
            return true;
        char *memory = new char[altStackSize];
        if (!setAltStack(memory, altStackSize)) {
            delete[] memory;
            return false;
        }
        threadAltStack.memory = memory;
        return true;
    } catch (...) {
        return false;
    }
}

bool CrashHandler::addChild(long long pid)
{
    if (pid <= 1)
        return false;
    const unsigned long long started = processStartTime(pid);
    if (started == 0)
        return false;
    for (ChildPlace &place : children) {
        long long expected = 0;
        if (place.pid.compare_exchange_strong(expected, -1)) {
            place.startTime.store(started);
            place.pid.store(pid);
            return true;
        }
    }
    return false;
}

void CrashHandler::removeChild(long long pid)
{
    if (pid <= 1)
        return;
    for (ChildPlace &place : children) {
        long long expected = pid;
        if (place.pid.compare_exchange_strong(expected, -1)) {
            place.startTime.store(0);
            place.pid.store(0);
        }
    }
}

bool CrashHandler::takeMarker(const std::string &markerPath, std::string *dumpPath)
{
    try {
        std::ifstream marker(markerPath);
        if (!marker.is_open())
            return false;
        std::string line;
        std::getline(marker, line);
        marker.close();
        std::remove(markerPath.c_str());
        if (line.empty())
            return false;
        if (dumpPath)
            *dumpPath = line;
        return true;
    } catch (...) {
        return false;
    }
}
