#include "yalo_grpc.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include "yaloclient.h"
#include "yalojson.h"

namespace yalo_grpc {

namespace {

constexpr long defaultTimeoutMs = 60000;
// Longer settings are cut to a day: added to the clock's present they would
// overflow its range, and the deadline would lie in the past.
constexpr long maxTimeoutMs = 24L * 60 * 60 * 1000;
// A camera picture can be larger than gRPC's default 4 MiB receive limit.
constexpr int maxReceiveBytes = 64 * 1024 * 1024;
const char notInit[] = "{error: not init}";

// The process-wide client. Calls hold their own reference, so Init can swap in
// a new client while calls on the old one finish. Never freed, so that no call
// outlives it at process exit.
std::shared_ptr<YaloClient> &clientSlot()
{
    static auto *slot = new std::shared_ptr<YaloClient>();
    return *slot;
}

std::chrono::milliseconds callTimeout()
{
    const char *text = std::getenv("YALO_GRPC_TIMEOUT_MS");
    if (text && *text) {
        char *end = nullptr;
        const long value = std::strtol(text, &end, 10);   // LONG_MAX when out of range
        if (end != text && *end == '\0' && value > 0)
            return std::chrono::milliseconds(std::min(value, maxTimeoutMs));
    }
    return std::chrono::milliseconds(defaultTimeoutMs);
}

// Runs one client operation; no exception leaves the library.
template <typename Operation>
std::string withClient(Operation operation)
{
    try {
        const std::shared_ptr<YaloClient> client = std::atomic_load(&clientSlot());
        if (!client)
            return notInit;
        return operation(*client);
    } catch (const std::exception &error) {
        return YaloJson::StatusToJson(std::string("exception:") + error.what());
    } catch (...) {
        return YaloJson::StatusToJson("exception:unknown");
    }
}

} // namespace

std::string Init(std::string target)
{
    try {
        grpc::ChannelArguments arguments;
        arguments.SetMaxReceiveMessageSize(maxReceiveBytes);
        auto channel = grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), arguments);
        auto client = std::make_shared<YaloClient>(channel, callTimeout());
        std::atomic_store(&clientSlot(), std::move(client));
        return YaloJson::StatusToJson(1, "");
    } catch (const std::exception &error) {
        return YaloJson::StatusToJson(std::string("exception:") + error.what());
    } catch (...) {
        return YaloJson::StatusToJson("exception:unknown");
    }
}

std::string UnInit()
{
    return withClient([](YaloClient &client) { return client.UnInit(); });
}

std::string GetVersion()
{
    return withClient([](YaloClient &client) { return client.GetVersion(); });
}

std::string GetDeviceInfo()
{
    return withClient([](YaloClient &client) { return client.GetDeviceInfo(); });
}

std::string OpenCamera(int16_t cameraId)
{
    // Widened with its sign: -1 goes out as 4294967295.
    const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(cameraId));
    return withClient([id](YaloClient &client) { return client.OpenCamera(id); });
}

std::string GetCameraList()
{
    return withClient([](YaloClient &client) { return client.GetCameraList(); });
}

std::string GetCameraStream()
{
    return withClient([](YaloClient &client) { return client.GetCameraImage(); });
}

std::string GetPictureData(std::string path)
{
    return withClient([&](YaloClient &client) { return client.GetPictureData(std::move(path)); });
}

std::string SetCameraArea(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return withClient([=](YaloClient &client) { return client.SetCameraArea(x, y, w, h); });
}

std::string GetCameraArea()
{
    return withClient([](YaloClient &client) { return client.GetCameraArea(); });
}

std::string AiRecognition(uint32_t maxNum, bool needRecImg)
{
    return withClient([=](YaloClient &client) { return client.AiMatching(maxNum, needRecImg); });
}

std::string AiUpdateLearning(std::string code, std::string name, uint32_t index)
{
    return withClient([&](YaloClient &client) {
        return client.AiMark(std::move(code), std::move(name), index);
    });
}

std::string AiDeleteLearning(std::string code, uint32_t count)
{
    return withClient([&](YaloClient &client) { return client.RemoveStudyData(std::move(code), count); });
}

std::string AiBatchLearning(std::string path, int32_t count)
{
    return withClient([&](YaloClient &client) { return client.AiBatchMark(std::move(path), count); });
}

std::string AiBatchLearningProcess()
{
    return withClient([](YaloClient &client) { return client.AiBatchMarkProgress(); });
}

std::string AiStudyRecognition()
{
    return withClient([](YaloClient &client) { return client.StudyModeMatching(); });
}

std::string AiStudyLearning(std::string code, std::vector<uint32_t> ids)
{
    return withClient([&](YaloClient &client) { return client.StudyModeMark(std::move(code), std::move(ids)); });
}

std::string GetUpgradeInfo(bool model)
{
    return withClient([=](YaloClient &client) { return client.GetUpgradeInfo(model); });
}

std::string Upgrade(std::string url)
{
    return withClient([&](YaloClient &client) { return client.Upgrade(std::move(url)); });
}

std::string SyncData(std::string ip)
{
    return withClient([&](YaloClient &client) { return client.SyncData(std::move(ip)); });
}

std::string PackFeature(std::string path)
{
    return withClient([&](YaloClient &client) { return client.PackFeature(std::move(path)); });
}

std::string UnpackFeature(std::string path)
{
    return withClient([&](YaloClient &client) { return client.UnpackFeature(std::move(path)); });
}

std::string UploadFeature()
{
    return withClient([](YaloClient &client) { return client.UploadFeature(); });
}

std::string DownloadFeature(std::string code)
{
    return withClient([&](YaloClient &client) { return client.DownloadFeature(std::move(code)); });
}

std::string PreLearn(std::vector<ClientProduct> products, int32_t rule)
{
    return withClient([&](YaloClient &client) { return client.PreLearn(std::move(products), rule); });
}

std::string EditStoreInfo(std::string name, std::string contact, std::string phone)
{
    return withClient([&](YaloClient &client) {
        return client.EditStoreInfo(std::move(name), std::move(contact), std::move(phone));
    });
}

std::string ShareDataToggle(bool enable, int32_t port)
{
    return withClient([=](YaloClient &client) { return client.ShareDataToggle(enable, port); });
}

std::string CheckNewModelUpdate()
{
    return withClient([](YaloClient &client) { return client.CheckNewModelUpdate(); });
}

std::string ModelUpdate()
{
    return withClient([](YaloClient &client) { return client.ModelUpdate(); });
}

std::string FilterAbsentProductCode(const std::vector<std::string> &codes)
{
    return withClient([&](YaloClient &client) { return client.FilterAbsentProductCode(codes); });
}

std::string UpdateProductUsedDate(std::string sku)
{
    return withClient([&](YaloClient &client) { return client.UpdateProductUsedDate(sku); });
}

} // namespace yalo_grpc
