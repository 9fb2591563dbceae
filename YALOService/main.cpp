// YALOService: runs the recognition service core in this process. It keeps
// one copy running, leaves a dump when it crashes, hands its HTTP server to
// the core on a thread of its own and shuts the core down in order.

#include "crashdump.h"
#include "libyalo.h"
#include "portargument.h"
#include "serversettings.h"
#include "serverthread.h"
#include "shutdownsignal.h"
#include "singleinstance.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <sys/stat.h>

namespace {

// The one server object of the process; ServerSettings sets it up.
httplib::Server g_server;

// Names can be changed by tests that run several services side by side.
const char *instanceName()
{
    const char *name = std::getenv("YALO_SERVICE_INSTANCE");
    return name && *name ? name : "YaloServiceTT";
}

// 0 when this is the only instance and is prepared, 1 otherwise.
int PrepareProcess()
{
    if (!SingleInstance::acquire(instanceName()))
        return 1;
    // The gallery, its exports and the crash dump are the shop's data.
    ::umask(0077);
    CrashDump::install();
    ShutdownSignal::install();
    // A client that goes away mid-reply must not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (PrepareProcess() != 0) {
        yalo::YaloUnInit();
        return 0;
    }

    CrashDump::handOver();

    int port = 0;
    if (!servicePort(argc, argv, std::getenv("YALO_SERVICE_PORT"), &port)) {
        std::fprintf(stderr, "YALOService: the port must be a number from 1 to 65535\n");
        yalo::YaloUnInit();
        return 2;
    }

    ServerSettings::apply(g_server);
    ServerThread serverThread(g_server);
    // A core that stops serving by itself (its port stayed taken) ends the
    // process with an error, so that the front end starts the service again
    // instead of talking to a process that no longer listens.
    if (!serverThread.start(port, ShutdownSignal::notifyCoreEnded)) {
        std::fprintf(stderr, "YALOService: cannot start the server thread\n");
        yalo::YaloUnInit();
        return 1;
    }

    const int reason = ShutdownSignal::wait();

    // Ordered shut-down: server stop, thread join, core shut-down.
    serverThread.stop();
    yalo::YaloUnInit();
    if (reason == ShutdownSignal::coreEnded) {
        std::fprintf(stderr, "YALOService: cannot serve port %d; ending so that the service is started again\n",
                     port);
        return 1;
    }
    return 0;
}
