#pragma once

#include <QtGlobal>
#include <QList>

// Ending an older instance of the program together with the processes it
// started. A pid read from shared memory may be stale, so it is only ended
// when it really runs this program's file, and never when it is this process
// or one of its ancestors.
class ProcessControl
{
public:
    // True when pid runs the same program file as this process.
    static bool isSameProgram(qint64 pid);
    // True for this process and every process it descends from.
    static bool isSelfOrAncestor(qint64 pid);
    // Every live process started by pid, directly or further down.
    static QList<qint64> descendants(qint64 pid);
    // Ends pid and its process tree by force. Returns false, ending nothing,
    // when pid fails the checks above or cannot be signalled.
    static bool endOtherInstance(qint64 pid);
};
