#pragma once

namespace httplib {
class Server;
}

class CoreContext;

// One registration function per group of routes under "/yalo/", each in a
// file of its own; coreservice.cpp calls them all before the server listens.
void registerSysRoutes(httplib::Server &server, CoreContext &core);
