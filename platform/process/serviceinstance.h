#pragma once

#include <string>

// The recognition service's single-instance name: an abstract local socket
// that the running service holds for its whole life (the kernel drops it
// however the process ends). Named "YaloServiceTT", or by
// YALO_SERVICE_INSTANCE where several services run side by side (tests).
class ServiceInstance
{
public:
    static std::string name();
    // True while a process holds the name, that is while a service runs.
    static bool isHeld();
};
