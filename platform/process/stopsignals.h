#pragma once

// A request from outside to stop the program (SIGTERM, SIGINT; a console's
// close event on Windows) ends the running event loop with a code of its own,
// so that the program leaves through its ordered shut-down like a quit from
// the menu. The signal handler only writes to a pipe; the GUI thread reads it.
class StopSignals
{
public:
    // Installs the handlers once; the event loop then ends with 128 + the
    // signal's number. False when the pipe or a handler cannot be set up.
    static bool install();
};
