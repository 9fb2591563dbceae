// Routes of the "sys/" group beyond readiness and versions: shop details,
// upgrades (none are offered here) and product thumbnails by name.

#include "coreroutes.h"

#include "corecontext.h"
#include "jsonreply.h"
#include "requestbody.h"
#include "routeparams.h"
#include "shopinfo.h"

#include <filesystem>
#include <httplib.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Thumbnails: "YALOIcon/<product name>.<jpg|png>" in the service's folder.
// Names are only compared with the files that are there, never made into paths.
std::vector<std::string> thumbnails(const std::string &name)
{
    std::vector<std::string> found;
    if (name.empty())
        return found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("YALOIcon", error)) {
        if (!entry.is_regular_file(error))
            continue;
        const fs::path file = entry.path().filename();
        if (file.stem().string() == name)
            found.push_back("YALOIcon/" + file.string());
    }
    return found;
}

void thumbnailByName(const httplib::Request &request, httplib::Response &response)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    rapidjson::Value list(rapidjson::kArrayType);
    for (const std::string &path : thumbnails(textParam(request, "name")))
        list.PushBack(rapidjson::Value(path.c_str(), allocator), allocator);
    document.AddMember("data", list, allocator);
    replyJson(response, document);
}

void thumbnailsByNames(const httplib::Request &request, httplib::Response &response)
{
    // One text of names joined by "|", as the front end sends them.
    std::vector<std::string> names;
    if (!readThumbnailNames(request.body, &names)) {
        replyCode(response, 0, "name missing");
        return;
    }
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    rapidjson::Value data(rapidjson::kObjectType);
    for (const std::string &name : names) {
        if (data.HasMember(name.c_str()))
            continue;
        rapidjson::Value list(rapidjson::kArrayType);
        for (const std::string &path : thumbnails(name))
            list.PushBack(rapidjson::Value(path.c_str(), allocator), allocator);
        data.AddMember(rapidjson::Value(name.c_str(), allocator), list, allocator);
    }
    document.AddMember("data", data, allocator);
    replyJson(response, document);
}

void setShopInfo(const httplib::Request &request, httplib::Response &response)
{
    const bool stored
        = ShopInfo::set({textParam(request, "name"), textParam(request, "contact"), textParam(request, "mobile")});
    replyCode(response, stored ? 1 : 0, stored ? "success" : "shop details not stored");
}

void upgradeInfo(const httplib::Request &, httplib::Response &response)
{
    // No update source: empty version, address and mode.
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    document.AddMember("ver", "", allocator);
    document.AddMember("url", "", allocator);
    document.AddMember("mode", "", allocator);
    replyJson(response, document);
}

void resultReply(httplib::Response &response, int code, int result)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", code, allocator);
    document.AddMember("msg", rapidjson::StringRef(code == 1 ? "success" : "no newer model"), allocator);
    document.AddMember("result", result, allocator);
    replyJson(response, document);
}

} // namespace

void registerInfoRoutes(httplib::Server &server, CoreContext &)
{
    server.Get("/yalo/sys/setshopinfo", setShopInfo);
    server.Get("/yalo/sys/upgradeinfo", upgradeInfo);
    // 0: the model in use is the newest.
    server.Get("/yalo/sys/modelinfo", [](const httplib::Request &, httplib::Response &response) {
        resultReply(response, 1, 0);
    });
    server.Get("/yalo/sys/upgrademodel", [](const httplib::Request &, httplib::Response &response) {
        resultReply(response, 0, -1);
    });
    server.Get("/yalo/sys/thmbyname", thumbnailByName);
    server.Post("/yalo/sys/thmbymultiname", thumbnailsByNames);
}
