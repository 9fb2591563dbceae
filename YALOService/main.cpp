// YALOService: runs the recognition service core in this process. It keeps
// one copy running, leaves a dump when it crashes, hands its HTTP server to
// the core on a thread of its own and shuts the core down in order. Where the
// desktop offers a tray it shows an icon whose Exit starts that shut-down.
// The process keeps the normal priority: a real-time class could starve the
// desktop and needs privileges the service does not have.

#include "crashdump.h"
#include "libyalo.h"
#include "portargument.h"
#include "serversettings.h"
#include "serverthread.h"
#include "servicetray.h"
#include "shutdownsignal.h"
#include "singleinstance.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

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

// The process's application object, made on the main thread before the
// core runs, so that the core never makes one of its own on another thread:
// a QApplication where a desktop session is (for the tray), else a
// QCoreApplication.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if ((!x11 && !wayland) || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return std::make_unique<QCoreApplication>(argc, argv);
    // A display that cannot be reached falls back to no window system
    // instead of ending the service.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", wayland ? "wayland;xcb;offscreen" : "xcb;offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    return application;
}

// Runs the main thread's event loop until a signal, the core's own end or
// the tray's confirmed Exit asks for the shut-down; returns what
// ShutdownSignal::wait() gave. The tray is shown where the desktop offers one.
int waitForExit(QCoreApplication *application)
{
    std::unique_ptr<ServiceTray> tray;
    if (qobject_cast<QApplication *>(application) && QSystemTrayIcon::isSystemTrayAvailable()) {
        tray = std::make_unique<ServiceTray>();
        QObject::connect(tray.get(), &ServiceTray::exitRequested, application, &QCoreApplication::quit);
    }
    // A signal ends the loop as the tray does.
    int reason = ShutdownSignal::exitAsked;
    std::thread signalWaiter([application, &reason] {
        reason = ShutdownSignal::wait();
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    application->exec();
    ShutdownSignal::wake();
    signalWaiter.join();
    return reason;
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

    // Made before the core runs, which then uses it instead of its own.
    std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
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

    const int reason = waitForExit(application.get());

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
