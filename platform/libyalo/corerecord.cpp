#include "corerecord.h"

#include <cstdlib>
#include <fstream>

CoreRecord::CoreRecord()
{
    if (const char *value = std::getenv("YALO_CORE_RECORD"))
        path = value;
}

void CoreRecord::append(const std::string &line)
{
    if (path.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Opened per line so that a crash of the process loses nothing.
    std::ofstream file(path, std::ios::app);
    file << line << '\n';
}
