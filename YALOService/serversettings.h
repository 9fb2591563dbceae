#pragma once

#include <cstddef>

namespace httplib {
class Server;
}

// What the host sets on its HTTP server before the core gets it: enough
// workers that a few idle connections never hold the front end's requests
// back, short waits for a request that does not come, a body limit, and the
// request gate in front of every route.
class ServerSettings
{
public:
    static constexpr std::size_t workers = 64;
    static constexpr int waitSeconds = 2;                       // for a request's first byte and for each read
    static constexpr std::size_t maxBodyBytes = 8 * 1024 * 1024;

    static void apply(httplib::Server &server);
};
