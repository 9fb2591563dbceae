#pragma once

#include <QByteArray>

// Redirects the process's stderr (fd 2) into a temporary file until take().
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Restores stderr and returns what was written meanwhile.
    QByteArray take();

private:
    int savedFd = -1;
    int captureFd = -1;
};
