#include "requestbody.h"

#include <algorithm>
#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

constexpr unsigned iterativeFlags = rapidjson::kParseIterativeFlag;

// Counts the nesting as the reader goes and stops it past maxJsonDepth.
struct DepthCheck : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthCheck>
{
    unsigned depth = 0;

    bool Default() { return true; }
    bool StartObject() { return ++depth <= maxJsonDepth; }
    bool EndObject(rapidjson::SizeType) { --depth; return true; }
    bool StartArray() { return ++depth <= maxJsonDepth; }
    bool EndArray(rapidjson::SizeType) { --depth; return true; }
};

} // namespace

bool parseJsonBody(const std::string &body, rapidjson::Document &document)
{
    if (body.empty() || body.size() > maxJsonBodyBytes)
        return false;
    // A first pass checks the depth with constant stack; the document is
    // only built from a body that passed it.
    rapidjson::MemoryStream stream(body.data(), body.size());
    rapidjson::Reader reader;
    DepthCheck check;
    if (reader.Parse<iterativeFlags>(stream, check).IsError())
        return false;
    document.Parse<iterativeFlags>(body.data(), body.size());
    return !document.HasParseError();
}

bool readKeepSkus(const std::string &body, std::vector<std::string> *codes)
{
    rapidjson::Document document;
    if (!parseJsonBody(body, document) || !document.IsObject())
        return false;
    const auto member = document.FindMember("keep_skus");
    if (member == document.MemberEnd() || !member->value.IsArray())
        return false;
    for (const auto &code : member->value.GetArray()) {
        if (code.IsString())
            codes->emplace_back(code.GetString(), code.GetStringLength());
    }
    return true;
}

bool readProductList(const std::string &body, std::size_t *count)
{
    rapidjson::Document document;
    if (!parseJsonBody(body, document) || !document.IsObject())
        return false;
    const auto member = document.FindMember("productlist");
    if (member == document.MemberEnd() || !member->value.IsArray())
        return false;
    *count = member->value.Size();
    return true;
}

bool readThumbnailNames(const std::string &body, std::vector<std::string> *names)
{
    rapidjson::Document document;
    if (!parseJsonBody(body, document) || !document.IsObject())
        return false;
    const auto member = document.FindMember("name");
    if (member == document.MemberEnd() || !member->value.IsArray())
        return false;
    for (const auto &item : member->value.GetArray()) {
        if (!item.IsString())
            continue;
        const std::string joined(item.GetString(), item.GetStringLength());
        std::size_t from = 0;
        while (from <= joined.size()) {
            const std::size_t end = std::min(joined.find('|', from), joined.size());
            if (end > from)
                names->push_back(joined.substr(from, end - from));
            from = end + 1;
        }
    }
    return true;
}
