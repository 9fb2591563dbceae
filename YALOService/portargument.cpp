#include "portargument.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool parsePort(const char *text, int *port)
{
    if (!text)
        return false;
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < 1 || value > 65535)
        return false;
    *port = static_cast<int>(value);
    return true;
}

bool servicePort(int argc, const char *const argv[], const char *portOverride, int *port)
{
    if (argc >= 2)
        return parsePort(argv[1], port);
    if (portOverride && *portOverride)
        return parsePort(portOverride, port);
    *port = defaultServicePort;
    return true;
}
