// The core's exported entry points.

#include "libyalo.h"

#include "corecontext.h"
#include "coreroutes.h"
#include "gallery.h"
#include "scaletransfer.h"

#include <chrono>
#include <cstring>
#include <httplib.h>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr int listenBacklog = 64;

// The service's ports lie in the range the system hands out for outgoing
// connections, so any connection may hold one for a while at our start. The
// bind is tried again for about ten seconds; after that the core gives up and
// the host ends, so that the front end starts the service again.
constexpr int bindAttempts = 40;
constexpr std::chrono::milliseconds bindPause(250);

// Address reuse lets the service bind over connections of an earlier run
// that linger in TIME_WAIT. Port sharing (SO_REUSEPORT, the HTTP library's
// default here) is not asked for: a second program could then listen on
// the same port beside us and take part of the front end's requests.
void listenSocketOptions(int socket)
{
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

} // namespace

namespace yalo {

void InitHttpService(httplib::Server &server, int port)
{
    try {
        CoreContext &core = CoreContext::instance();
        core.record().append("InitHttpService " + std::to_string(port));
        if (port < 1 || port > 65535) {
            core.record().append("port refused");
            return;
        }
        core.setPort(port);

        registerSysRoutes(server, core);
        registerInfoRoutes(server, core);
        registerCamRoutes(server, core);
        registerAiRoutes(server, core);
        registerScaleRoutes(server, core);

        // One request per connection: an idle kept-alive connection would hold
        // a stop back for the keep-alive time-out (5 s), longer than the front
        // end waits for the service to end.
        server.set_keep_alive_max_count(1);

        // The library listens with a backlog of 5; a few more connections
        // may wait for a worker before the kernel refuses them.
        int listenSocket = -1;
        server.set_socket_options([&listenSocket](int socket) {
            listenSocketOptions(socket);
            listenSocket = socket;
        });

        server.set_logger([&core](const httplib::Request &request, const httplib::Response &response) {
            core.record().append(request.method + ' ' + request.path + ' ' + std::to_string(response.status));
        });

        // The service is local: loopback only.
        bool bound = false;
        for (int attempt = 0; attempt < bindAttempts && !bound; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(bindPause);
            listenSocket = -1;
            bound = server.bind_to_port("127.0.0.1", port);
            if (!bound && attempt == 0)
                core.record().append("bind failed");
        }
        if (!bound) {
            core.record().append("bind given up");
            return;
        }
        if (listenSocket >= 0)
            ::listen(listenSocket, listenBacklog);
        core.record().append("listening " + std::to_string(port));
        server.listen_after_bind();
        core.record().append("stopped");
    } catch (...) {
    }
}

bool UploadCrashFile(const char *dumpPath)
{
    try {
        CoreContext::instance().record().append(std::string("UploadCrashFile ") + (dumpPath ? dumpPath : ""));
        // No upload destination here: the dump stays where the host wrote it.
        return false;
    } catch (...) {
        return false;
    }
}

bool YaloUnInit()
{
    try {
        CoreContext::instance().record().append("YaloUnInit");
        ScaleTransfer::instance().stop();
        Gallery::instance().flushPictures();
        return true;
    } catch (...) {
        return false;
    }
}

// Search match: the text equals the product's code or its name.
bool Product::match(const char *text, int)
{
    if (!text)
        return false;
    return std::strncmp(text, code, sizeof code) == 0 || std::strncmp(text, name, sizeof name) == 0;
}

} // namespace yalo
