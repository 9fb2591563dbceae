#include "jsonreply.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

void replyJson(httplib::Response &response, const rapidjson::Document &document)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    response.set_content(buffer.GetString(), buffer.GetSize(), "application/json; charset=utf-8");
}

void replyCode(httplib::Response &response, int code, const char *message)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", code, allocator);
    document.AddMember("msg", rapidjson::StringRef(message), allocator);
    replyJson(response, document);
}
