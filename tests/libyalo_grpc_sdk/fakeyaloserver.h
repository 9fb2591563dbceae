#pragma once

#include <memory>
#include <string>

#include <grpcpp/server.h>

namespace grpc {
class Service;
}

// A real gRPC server on 127.0.0.1 with a port the system picks.
class FakeYaloServer
{
public:
    explicit FakeYaloServer(grpc::Service *service);
    ~FakeYaloServer();

    bool isRunning() const { return port > 0; }
    std::string target() const;

private:
    std::unique_ptr<grpc::Server> server;
    int port = 0;
};
