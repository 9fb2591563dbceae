#include "fakeyaloserver.h"

#include <chrono>

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>

FakeYaloServer::FakeYaloServer(grpc::Service *service)
{
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    if (service)
        builder.RegisterService(service);
    builder.SetMaxSendMessageSize(-1);
    server = builder.BuildAndStart();
    if (!server)
        port = 0;
}

FakeYaloServer::~FakeYaloServer()
{
    if (server)
        server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
}

std::string FakeYaloServer::target() const
{
    return "127.0.0.1:" + std::to_string(port);
}
