#include "serviceinstance.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::string ServiceInstance::name()
{
    const char *name = std::getenv("YALO_SERVICE_INSTANCE");
    return name && *name ? name : "YaloServiceTT";
}

bool ServiceInstance::isHeld()
{
    const std::string held = name();
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (held.size() + 1 > sizeof address.sun_path)
        return false;
    // Abstract names start with a zero byte and never touch the file system.
    std::memcpy(address.sun_path + 1, held.data(), held.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Binding the name for a moment and letting it go: taken means held.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + held.size());
    const bool taken = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0 && errno == EADDRINUSE;
    ::close(fd);
    return taken;
}
