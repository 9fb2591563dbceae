#pragma once

namespace httplib {
class Server;
}

class CoreContext;

// One registration function per group of routes under "/yalo/", each in a
// file of its own; coreservice.cpp calls them all before the server listens.
void registerSysRoutes(httplib::Server &server, CoreContext &core);
void registerInfoRoutes(httplib::Server &server, CoreContext &core);
void registerCamRoutes(httplib::Server &server, CoreContext &core);
void registerAiRoutes(httplib::Server &server, CoreContext &core);
void registerScaleRoutes(httplib::Server &server, CoreContext &core);
