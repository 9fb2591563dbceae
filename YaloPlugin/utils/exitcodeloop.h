#pragma once

#include <functional>

// The front end's main loop: the Qt event loop runs again and again, and the
// code that ended it decides what follows. 666 runs it again, 888 rebuilds the
// main windows first, 773 shuts down and starts a new copy of the program;
// every other code shuts down and ends the loop.
struct ExitCodeLoop
{
    static constexpr int runAgain = 666;
    static constexpr int rebuild = 888;
    static constexpr int restart = 773;

    std::function<int()> exec;          // runs the event loop once
    std::function<void()> reboot;       // rebuilds the main windows
    std::function<void()> uninit;       // shuts the hub down
    std::function<void()> startCopy;    // starts a new copy of the program

    // Returns the code that ended the last run.
    int run() const;
};
