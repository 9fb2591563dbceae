#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

namespace YaLoPb {
namespace V1 {
class AiMatchingReply;
class GetCameraListReply;
class GetDeviceInfoReply;
} // namespace V1
} // namespace YaLoPb

// The JSON documents the client hands back: an object whose first members are
// always "code" and "msg", written compactly.
namespace YaloJson {

rapidjson::Document GetBaseDocument(int32_t code, const std::string &msg);
std::string DocumentToString(const rapidjson::Document &document);

std::string StatusToJson(int32_t code, const std::string &msg);
// A call that failed in transport: code 0 and the failure text.
std::string StatusToJson(const std::string &msg);

std::string MatchingToJson(const YaLoPb::V1::AiMatchingReply &reply);
std::string CameraListToJson(const YaLoPb::V1::GetCameraListReply &reply);
std::string DeviceInfoToJson(const YaLoPb::V1::GetDeviceInfoReply &reply);

} // namespace YaloJson
