#pragma once

#include <QList>

class SpoolerPrinter;

// Writes one raw spooler job: the buffers in order, each in chunks of at most
// 500 bytes.
class RawJob
{
public:
    static constexpr int chunkSize = 500;

    // 0 on success, -1 on failure (logged); the printer stays usable.
    static int send(SpoolerPrinter *printer, const QList<const char *> &buffers, const QList<int> &lengths);
};
