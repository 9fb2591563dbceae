/*
 * Holds the process-wide hub in one file-local pointer; hubStore reads the store through it and
 * returns nullptr without a hub.
 */
#include "hubinterface.h"

namespace {
HubInterface *currentHub = nullptr;
}

HubInterface *HubInterface::instance()
{
    return currentHub;
}

void HubInterface::setInstance(HubInterface *hub)
{
    currentHub = hub;
}

SqLite *hubStore()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->store() : nullptr;
}
