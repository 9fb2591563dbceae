#pragma once

#include <mutex>
#include <string>

// Appends one line per call the core receives to the file named by the
// environment variable YALO_CORE_RECORD (read once), so that tests of the
// host can see what it called and in which order. Without it nothing is kept.
class CoreRecord
{
public:
    CoreRecord();

    void append(const std::string &line);

private:
    std::string path;
    std::mutex mutex;   // lines come from the server's worker threads
};
