#pragma once

// Stops a process (SIGSTOP) for as long as it lives: the process is there,
// takes connections, but answers nothing. Header-only.

#include <QtGlobal>
#include <csignal>
#include <sys/types.h>

class Stopped
{
public:
    explicit Stopped(qint64 pid)
        : pid(pid_t(pid))
    {
        ::kill(this->pid, SIGSTOP);
    }
    ~Stopped() { ::kill(pid, SIGCONT); }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;

private:
    pid_t pid;
};
