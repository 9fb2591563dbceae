#pragma once

// A temporary store handed to the real hub, for tests of the hub's own code;
// the hub is then the process's HubInterface. Header-only.

#include "managerwidget.h"
#include "tempstore.h"

class HubStore : public TempStore
{
public:
    HubStore()
        : TempStore([](SqLite *store) {
            ManagerWidget *hub = ManagerWidget::instance();
            hub->setSqLite(store);
            HubInterface::setInstance(hub);
        })
    {
    }
};
