// Round trips per second of small calls through the exported functions to a
// gRPC server in this process on loopback.
#include <benchmark/benchmark.h>

#include <memory>

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>

#include "YaLoPublic.grpc.pb.h"
#include "yalo_grpc.h"

namespace {

using namespace YaLoPb::V1;

class BenchService : public YaLoPublic::Service
{
public:
    grpc::Status GetVersion(grpc::ServerContext *, const EmptyRequest *, GetVersionReply *reply) override
    {
        reply->mutable_status()->set_code(Success);
        reply->set_sdkversion("3.5.0");
        reply->set_identifyversion("2.1");
        return grpc::Status::OK;
    }

    grpc::Status AiMatching(grpc::ServerContext *, const AiMatchingRequest *request, AiMatchingReply *reply) override
    {
        reply->mutable_status()->set_code(Success);
        reply->set_timeused(35);
        reply->set_filename("YALOTemp/1.jpg");
        RecResult *result = reply->add_recresult();
        for (int i = 0; i < request->maxnum(); ++i)
            result->add_resultlist()->set_code("1000" + std::to_string(i));
        result->set_lefttopx(10.5f);
        result->set_lefttopy(20);
        result->set_rightbottomx(300);
        result->set_rightbottomy(200);
        return grpc::Status::OK;
    }
};

// Started once for the whole run, on a port the system picks.
void ensureServer()
{
    static BenchService service;
    static std::unique_ptr<grpc::Server> server = [] {
        int port = 0;
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        auto started = builder.BuildAndStart();
        yalo_grpc::Init("127.0.0.1:" + std::to_string(port));
        return started;
    }();
}

void BM_GetVersion(benchmark::State &state)
{
    ensureServer();
    for (auto _ : state)
        benchmark::DoNotOptimize(yalo_grpc::GetVersion());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetVersion)->UseRealTime();
BENCHMARK(BM_GetVersion)->Threads(4)->UseRealTime();

void BM_AiRecognition(benchmark::State &state)
{
    ensureServer();
    for (auto _ : state)
        benchmark::DoNotOptimize(yalo_grpc::AiRecognition(static_cast<uint32_t>(state.range(0)), false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AiRecognition)->Arg(5)->Arg(20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
