// Routes of the "sys/" group: readiness and store details, versions, exit.

#include "coreroutes.h"

#include "corecontext.h"
#include "jsonreply.h"
#include "shopinfo.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>

namespace {

// The stand-in has nothing to load, so it is ready as soon as it listens.
constexpr int codeReady = 1;
constexpr int codeLoading = 1008;

using Clock = std::chrono::steady_clock;
Clock::time_point readyAt;   // set once when the routes are registered

// Tests of a slow start: YALO_TEST_READY_DELAY_MS (read once) keeps the
// service answering "loading" that long after it began to listen.
Clock::time_point readyTime()
{
    const char *text = std::getenv("YALO_TEST_READY_DELAY_MS");
    const long delay = text ? std::strtol(text, nullptr, 10) : 0;
    return Clock::now() + std::chrono::milliseconds(delay > 0 ? delay : 0);
}

void details(const httplib::Request &, httplib::Response &response)
{
    if (Clock::now() < readyAt) {
        replyCode(response, codeLoading, "loading");
        return;
    }
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", codeReady, allocator);
    document.AddMember("msg", "success", allocator);
    const ShopInfo shop = ShopInfo::get();
    rapidjson::Value store(rapidjson::kObjectType);
    store.AddMember("storename", rapidjson::Value(shop.name.c_str(), rapidjson::SizeType(shop.name.size()), allocator),
                    allocator);
    store.AddMember("storecontact",
                    rapidjson::Value(shop.contact.c_str(), rapidjson::SizeType(shop.contact.size()), allocator),
                    allocator);
    store.AddMember("storemobile",
                    rapidjson::Value(shop.mobile.c_str(), rapidjson::SizeType(shop.mobile.size()), allocator),
                    allocator);
    document.AddMember("deviceinfo", store, allocator);
    replyJson(response, document);
}

void version(const httplib::Request &, httplib::Response &response)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    rapidjson::Value versions(rapidjson::kObjectType);
    versions.AddMember("sdk_version", YALO_CORE_VERSION, allocator);
    // No recognition model is loaded by the stand-in yet.
    versions.AddMember("model_version", "", allocator);
    document.AddMember("version", versions, allocator);
    replyJson(response, document);
}

} // namespace

void registerSysRoutes(httplib::Server &server, CoreContext &core)
{
    readyAt = readyTime();
    server.Get("/yalo/sys/details", details);
    server.Get("/yalo/sys/version", version);
    server.Get("/yalo/sys/exit", [&core](const httplib::Request &, httplib::Response &response) {
        replyCode(response, 1, "success");
        core.requestHostExit();
    });
}
