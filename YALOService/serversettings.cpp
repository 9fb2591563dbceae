#include "serversettings.h"

#include "requestgate.h"
#include "workerpool.h"

#include <httplib.h>

void ServerSettings::apply(httplib::Server &server)
{
    server.new_task_queue = [] { return new WorkerPool(workers); };
    server.set_keep_alive_timeout(waitSeconds);
    server.set_read_timeout(waitSeconds, 0);
    server.set_write_timeout(waitSeconds, 0);
    server.set_payload_max_length(maxBodyBytes);
    server.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        if (RequestGate::allows(request))
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("{\"code\":0,\"msg\":\"forbidden\"}", "application/json; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}
