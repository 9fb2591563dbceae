#pragma once

// Stops a process (SIGSTOP) for as long as it lives: the process is there,
// takes connections, but answers nothing. Header-only.
//
// A stop is delivered to each thread when it is next scheduled, so on a
// loaded machine a thread may still answer just after kill(): the constructor
// waits (up to 10 s) until every thread shows the stopped state.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtGlobal>
#include <csignal>
#include <sys/types.h>

class Stopped
{
public:
    explicit Stopped(qint64 pid)
        : pid(pid_t(pid))
    {
        stopAndWait(pid);
    }
    ~Stopped() { ::kill(pid, SIGCONT); }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;

    // Sends SIGSTOP and waits until it has taken effect; false when the
    // signal could not be sent or the process did not stop within 10 s.
    static bool stopAndWait(qint64 pid)
    {
        if (::kill(pid_t(pid), SIGSTOP) != 0)
            return false;
        const QDeadlineTimer deadline(10000);
        while (!allThreadsStopped(pid)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    // Every thread of the process is stopped (state "T" or "t" in its stat).
    static bool allThreadsStopped(qint64 pid)
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (ids.isEmpty())
            return false;
        for (const QString &id : ids) {
            QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue;   // the thread ended meanwhile
            const QByteArray text = stat.readAll();
            const QByteArray state = text.mid(text.lastIndexOf(')') + 2, 1);
            if (state != "T" && state != "t")
                return false;
        }
        return true;
    }

private:
    pid_t pid;
};
