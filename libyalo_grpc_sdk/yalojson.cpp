/*
 * Turns service replies into compact JSON text: each renderer starts from GetBaseDocument, so
 * "code" and "msg" come first, then appends its own members using the document's allocator and
 * serializes through DocumentToString. Strings go in as copies of their exact bytes via
 * stringValue, so a reply may be released as soon as its renderer returns. Status-only results use
 * StatusToJson, while matching, camera-list and device-info replies each get their own shape.
 */
#include "yalojson.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "PublicDefine.pb.h"

namespace YaloJson {

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Copies the exact bytes, zero bytes and invalid UTF-8 included.
rapidjson::Value stringValue(const std::string &text, Allocator &allocator)
{
    // The copy lives in the given allocator, so the value may only be added to the document that
    // owns that allocator.
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

rapidjson::Value cameraObject(const YaLoPb::V1::CameraInfo &camera, Allocator &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("id", rapidjson::Value(camera.id()), allocator);
    object.AddMember("name", stringValue(camera.name(), allocator), allocator);
    object.AddMember("symboliclink", stringValue(camera.symboliclink(), allocator), allocator);
    return object;
}

} // namespace

// Later AddMember calls append, which keeps "code" and "msg" as the first two members of every
// document built from here.
rapidjson::Document GetBaseDocument(int32_t code, const std::string &msg)
{
    rapidjson::Document document(rapidjson::kObjectType);
    Allocator &allocator = document.GetAllocator();
    document.AddMember("code", rapidjson::Value(code), allocator);
    document.AddMember("msg", stringValue(msg, allocator), allocator);
    return document;
}

// Writer emits no whitespace, and the result is built from the buffer's size rather than read up
// to a terminating zero.
std::string DocumentToString(const rapidjson::Document &document)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string StatusToJson(int32_t code, const std::string &msg)
{
    return DocumentToString(GetBaseDocument(code, msg));
}

std::string StatusToJson(const std::string &msg)
{
    return StatusToJson(0, msg);
}

// Members come out as code, msg, sku_ids, time_used, filename, then ai, which holds one object per
// recognition result in reply order.
std::string MatchingToJson(const YaLoPb::V1::AiMatchingReply &reply)
{
    rapidjson::Document document = GetBaseDocument(reply.status().code(), reply.status().msg());
    Allocator &allocator = document.GetAllocator();

    rapidjson::Value ai(rapidjson::kArrayType);
    rapidjson::Value skuIds(rapidjson::kArrayType);
    for (int i = 0; i < reply.recresult_size(); ++i) {
        const YaLoPb::V1::RecResult &result = reply.recresult(i);
        rapidjson::Value object(rapidjson::kObjectType);
        rapidjson::Value codes(rapidjson::kArrayType);
        for (const YaLoPb::V1::PluInfo &plu : result.resultlist()) {
            codes.PushBack(stringValue(plu.code(), allocator), allocator);
            // sku_ids repeats only the first result's codes, so with no results it stays an empty
            // array.
            if (i == 0)
                skuIds.PushBack(stringValue(plu.code(), allocator), allocator);
        }
        object.AddMember("index", rapidjson::Value(result.recindex()), allocator);
        object.AddMember("result", codes, allocator);
        // An empty box means the service located nothing for this result.
        if (result.rightbottomx() > result.lefttopx() && result.rightbottomy() > result.lefttopy()) {
            // Coordinates appear only for a box with positive width and height: lefttop (10, 5)
            // with rightbottom (10, 40) has zero width, so that result carries only its index and
            // codes.
            object.AddMember("x_topleft", rapidjson::Value(static_cast<double>(result.lefttopx())), allocator);
            object.AddMember("y_topleft", rapidjson::Value(static_cast<double>(result.lefttopy())), allocator);
            object.AddMember("x_bottomright", rapidjson::Value(static_cast<double>(result.rightbottomx())), allocator);
            object.AddMember("y_bottomright", rapidjson::Value(static_cast<double>(result.rightbottomy())), allocator);
        }
        ai.PushBack(object, allocator);
    }

    document.AddMember("sku_ids", skuIds, allocator);
    document.AddMember("time_used", rapidjson::Value(reply.timeused()), allocator);
    document.AddMember("filename", stringValue(reply.filename(), allocator), allocator);
    document.AddMember("ai", ai, allocator);
    return DocumentToString(document);
}

std::string CameraListToJson(const YaLoPb::V1::GetCameraListReply &reply)
{
    rapidjson::Document document = GetBaseDocument(reply.status().code(), reply.status().msg());
    // With an empty camera list only code and msg are written, and neither "selected" nor
    // "cameralist" appears, whatever selectedcamera holds.
    if (reply.cameralist_size() == 0)
        return DocumentToString(document);

    Allocator &allocator = document.GetAllocator();
    // Once any camera is listed, "selected" is always written, holding the message's default
    // values when the reply sets no selected camera.
    document.AddMember("selected", cameraObject(reply.selectedcamera(), allocator), allocator);
    rapidjson::Value list(rapidjson::kArrayType);
    for (const YaLoPb::V1::CameraInfo &camera : reply.cameralist())
        list.PushBack(cameraObject(camera, allocator), allocator);
    document.AddMember("cameralist", list, allocator);
    return DocumentToString(document);
}

std::string DeviceInfoToJson(const YaLoPb::V1::GetDeviceInfoReply &reply)
{
    rapidjson::Document document = GetBaseDocument(reply.status().code(), reply.status().msg());
    Allocator &allocator = document.GetAllocator();
    // Missing nested messages read as empty shop fields.
    const YaLoPb::V1::ShopBaseInfo &shop = reply.deviceshopinfo().shopinfo();
    // deviceinfo is written on every reply, error statuses included, so callers find the same four
    // members each time.
    rapidjson::Value info(rapidjson::kObjectType);
    info.AddMember("device_id", stringValue(reply.devicesn(), allocator), allocator);
    info.AddMember("storename", stringValue(shop.name(), allocator), allocator);
    info.AddMember("storecontact", stringValue(shop.contact(), allocator), allocator);
    info.AddMember("storemobile", stringValue(shop.phone(), allocator), allocator);
    document.AddMember("deviceinfo", info, allocator);
    return DocumentToString(document);
}

} // namespace YaloJson
