#pragma once

#include <string>

// Where a crash leaves its files. Paths are used as given: a relative folder
// is taken from the working directory at the time of the crash.
struct CrashFiles
{
    std::string folder;       // empty: the working directory
    std::string dumpName;     // "%T" in it becomes the local time of the crash, "yyyyMMddhhmmss"
    std::string markerName;   // written after the dump; its first line is the dump's path
    std::string tag;          // first line of the dump (program, build)
};

// On SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT writes a backtrace dump and a
// marker, then lets the signal end the process as it would have. The handler
// runs on an alternate stack and does only async-signal-safe work, so what a
// program does about a crash (messages, settings, handing the dump on)
// happens at its next start, after takeMarker.
class CrashHandler
{
public:
    // Once per process, before any other thread starts. False when already
    // installed, when a path is too long or when a handler cannot be set.
    static bool install(const CrashFiles &files);

    // Gives the calling thread an alternate stack, so that a stack overflow in
    // it still leaves a dump. install() does this for its own thread.
    static bool prepareThread();

    // Processes this program started that must not outlive a crash of it
    // (a service, a helper program). The handler ends each one (SIGKILL)
    // first of all, when it is still the process that was added: a pid
    // taken over by a later process is left alone. Up to maxChildren at a
    // time; false when pid has ended or all places are taken. Any thread.
    static constexpr int maxChildren = 16;
    static bool addChild(long long pid);
    static void removeChild(long long pid);

    // Reads and removes the marker a crash left. True with the dump's path
    // when there was one; the dump file itself is left to the caller.
    static bool takeMarker(const std::string &markerPath, std::string *dumpPath);
};
