#pragma once

#include <QHostAddress>
#include <QList>

#include "yaloscale_global.h"

// Where the emulator listens. The defaults are the ports the POS software
// expects; tests and hosts that share a machine override them.
struct YALOSCALE_EXPORT ScalePorts
{
    QList<int> tcpPorts{4001, 3001};
    bool addressPorts = true;       // also 2000 + last component of each IPv4 address
    quint16 udpPortA = 5002;        // every UDP reply leaves through this one
    quint16 udpPortB = 5001;
    QHostAddress bindAddress;       // null: every interface

    // Defaults overridden by YALO_SCALE_TCP_PORTS (the whole TCP list,
    // comma separated), YALO_SCALE_UDP_PORTS ("A,B") and YALO_SCALE_BIND_ADDRESS.
    static ScalePorts fromEnvironment();
};
