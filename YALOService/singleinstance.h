#pragma once

#include <string>

// The host's single-instance guard: an abstract local socket bound under the
// instance's name. The kernel drops it when the process ends, however it ends.
class SingleInstance
{
public:
    // True when this process now holds the name; false when another process
    // holds it or the socket cannot be made. The name is held for good.
    static bool acquire(const std::string &name);
};
