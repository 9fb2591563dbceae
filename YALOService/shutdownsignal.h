#pragma once

// SIGINT and SIGTERM reach the main thread through a pipe, so that they start
// the ordered shut-down instead of ending the process at once.
class ShutdownSignal
{
public:
    // Installs the handlers; false when the pipe or a handler cannot be set.
    static bool install();

    // Blocks until one of the signals arrives; returns its number,
    // coreEnded after notifyCoreEnded, or -1 when the pipe failed.
    static int wait();

    static constexpr int coreEnded = 0;
    // Wakes wait() from another thread: the core stopped serving by itself.
    static void notifyCoreEnded();
    static constexpr int exitAsked = 255;
    // Ends a wait with exitAsked, for a shut-down asked for another way (the tray).
    static void wake();
};

// The handler: only writes the signal number into the pipe.
void OnInterruptSignal(int sig);
