#pragma once

#include <string>

namespace httplib {
struct Request;
}

// Only programs on this machine that are not web pages may use the service.
// A browser page can send requests to a loopback port too; it is told apart
// by its Origin header, or, when a foreign name resolves to this machine, by
// that name in Host. The front end's client sends no Origin and a loopback Host.
class RequestGate
{
public:
    // "127.0.0.1", "localhost", "[::1]" and other 127.x.y.z addresses, each
    // with or without ":port". Compared without regard to case.
    static bool isLoopbackHost(const std::string &host);
    // True when the request carries a loopback Host and no Origin.
    static bool allows(const httplib::Request &request);
};
