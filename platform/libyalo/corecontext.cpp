#include "corecontext.h"

#include <csignal>
#include <unistd.h>

CoreContext &CoreContext::instance()
{
    static CoreContext context;
    return context;
}

void CoreContext::requestHostExit()
{
    callRecord.append("exit requested");
    // The host turns SIGTERM into its ordered shut-down.
    ::kill(::getpid(), SIGTERM);
}
