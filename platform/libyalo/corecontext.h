#pragma once

#include "corerecord.h"

#include <string>

// What the route groups of the core share for the life of the process.
class CoreContext
{
public:
    static CoreContext &instance();

    CoreRecord &record() { return callRecord; }

    int port() const { return servicePort; }
    void setPort(int port) { servicePort = port; }

    // Asks the host to run its ordered shut-down; the reply under way is
    // still sent, because the server finishes its requests before it stops.
    void requestHostExit();

private:
    CoreContext() = default;

    CoreRecord callRecord;
    int servicePort = 0;
};
