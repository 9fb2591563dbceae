#include "requestgate.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <httplib.h>

namespace {

bool isLoopbackAddress(const std::string &name)
{
    in_addr address{};
    // inet_pton takes only the dotted four-part form, no octal or short forms.
    return ::inet_pton(AF_INET, name.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool isPort(const std::string &text)
{
    return !text.empty() && text.size() <= 5
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

bool RequestGate::isLoopbackHost(const std::string &host)
{
    std::string name = host;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name.rfind("[::1]", 0) == 0) {
        const std::string rest = name.substr(5);
        return rest.empty() || (rest[0] == ':' && isPort(rest.substr(1)));
    }
    const std::size_t colon = name.find(':');
    if (colon != std::string::npos) {
        if (!isPort(name.substr(colon + 1)))
            return false;
        name.resize(colon);
    }
    return name == "localhost" || isLoopbackAddress(name);
}

bool RequestGate::allows(const httplib::Request &request)
{
    if (request.has_header("Origin"))
        return false;
    return request.get_header_value_count("Host") == 1 && isLoopbackHost(request.get_header_value("Host"));
}
