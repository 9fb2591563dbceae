#pragma once

// Hub tests: the hub's own parts, but a scale reader that reads no port.
// Header-only.

#include "hubparts.h"
#include "serialthread.h"

// A scale reader whose read loop ends at once: the readings a test needs come
// from its own signals.
class IdleReader : public SerialThread
{
public:
    using SerialThread::SerialThread;

protected:
    void run() override {}
};

// Makes the hub build idle readers from now on.
inline void useIdleReaders()
{
    hubParts().createSerialThread = [](const QString &type, const QString &port, int baud) -> SerialThread * {
        return new IdleReader(type, port, baud);
    };
}
