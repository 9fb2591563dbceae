// Routes of the "scale/" group (the scale transfer) and of "serial/", which
// the stand-in does not serve: the front end reads the scale itself.

#include "coreroutes.h"

#include "corecontext.h"
#include "jsonreply.h"
#include "routeparams.h"
#include "scaletransfer.h"

#include <httplib.h>
#include <string>
#include <vector>

namespace {

// Codes (first "AUTO") with lang=en, else the names; same order.
const std::vector<std::string> protocolCodes = {"AUTO", "DJ LS/LH/LP", "DH new TM", "SG SM110", "TLD BCOM_T2", "RD"};
const std::vector<std::string> protocolNames = {"自动", "顶尖LS/LH/LP系列", "大华新版TM系列", "寺冈SM110",
                                                "托利多BCOM_T2", "容大"};

bool knownCode(const std::string &code)
{
    for (const std::string &known : protocolCodes) {
        if (known == code)
            return true;
    }
    return false;
}

void openTransfer(const httplib::Request &request, httplib::Response &response)
{
    const bool opened = ScaleTransfer::instance().open(textParam(request, "unit_type"));
    replyCode(response, opened ? 1 : 0, opened ? "success" : "scale transfer cannot listen");
}

void protocols(const httplib::Request &request, httplib::Response &response)
{
    const bool codes = textParam(request, "lang") == "en";
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    rapidjson::Value list(rapidjson::kArrayType);
    for (const std::string &entry : codes ? protocolCodes : protocolNames)
        list.PushBack(rapidjson::Value(entry.c_str(), allocator), allocator);
    document.AddMember("protocol", list, allocator);
    replyJson(response, document);
}

void adapt(const httplib::Request &request, httplib::Response &response)
{
    if (!knownCode(textParam(request, "type"))) {
        replyCode(response, 0, "unknown protocol");
        return;
    }
    // Every protocol of the emulator works with its standard settings.
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    rapidjson::Value list(rapidjson::kArrayType);
    list.PushBack(rapidjson::Value(textParam(request, "lang") == "en" ? "standard" : "标准", allocator), allocator);
    document.AddMember("adapt", list, allocator);
    replyJson(response, document);
}

// The emulator listens with all its decoders at once: that is "AUTO", the
// only choice it can carry out, so any other is refused with the reason.
void switchProtocol(const httplib::Request &request, httplib::Response &response)
{
    const std::string type = textParam(request, "type");
    if (!knownCode(type)) {
        replyCode(response, 0, "unknown protocol");
        return;
    }
    if (type != protocolCodes.front()) {
        replyCode(response, 0, "only AUTO is available here: every protocol is decoded at once");
        return;
    }
    const std::string adapt = textParam(request, "adapt");
    if (!adapt.empty() && adapt != "0") {
        replyCode(response, 0, "unknown adaptation");
        return;
    }
    replyCode(response, 1, "success");
}

void serialUnavailable(const httplib::Request &, httplib::Response &response)
{
    replyCode(response, 0, "the service does not read the scale");
}

} // namespace

void registerScaleRoutes(httplib::Server &server, CoreContext &)
{
    server.Get("/yalo/scale/open", openTransfer);
    server.Get("/yalo/scale/getprotocol", protocols);
    server.Get("/yalo/scale/getadapt", adapt);
    server.Get("/yalo/scale/switchprotocol", switchProtocol);
    for (const char *path : {"/yalo/serial/getprotocol", "/yalo/serial/open", "/yalo/serial/close", "/yalo/serial/read",
                             "/yalo/serial/zero", "/yalo/serial/peel", "/yalo/serial/exitasyncread"})
        server.Get(path, serialUnavailable);
}
