#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "YaLoPublic.grpc.pb.h"
#include "clientproduct.h"

// Client of the recognition service: one blocking call per operation, the
// reply rendered as JSON text (picture operations return the picture bytes).
// Operations may run on several threads at once.
class YaloClient
{
public:
    // Every call gives up after callTimeout; it then reads as a failed call.
    YaloClient(const std::shared_ptr<grpc::ChannelInterface> &channel,
               std::chrono::milliseconds callTimeout);

    std::string AiMatching(uint32_t maxNum, bool needRecImg);
    std::string GetVersion();
    std::string OpenCamera(uint32_t cameraId);
    std::string AiBatchMark(std::string path, int32_t count);
    std::string ModelUpdate();
    std::string PackFeature(std::string path);
    std::string EditStoreInfo(std::string name, std::string contact, std::string phone);
    std::string GetCameraArea();
    std::string GetCameraList();
    std::string GetDeviceInfo();
    std::string SetCameraArea(int32_t x, int32_t y, int32_t w, int32_t h);
    std::string StudyModeMark(std::string code, std::vector<uint32_t> ids);
    std::string UnpackFeature(std::string path);
    std::string UploadFeature();
    std::string GetCameraImage();
    std::string GetPictureData(std::string path);
    std::string GetUpgradeInfo(bool model);
    std::string DownloadFeature(std::string code);
    std::string RemoveStudyData(std::string code, uint32_t count);
    std::string ShareDataToggle(bool enable, int32_t port);
    std::string StudyModeMatching();
    std::string AiBatchMarkProgress();
    std::string CheckNewModelUpdate();
    std::string UpdateProductUsedDate(const std::string &sku);
    std::string FilterAbsentProductCode(const std::vector<std::string> &codes);
    std::string AiMark(std::string code, std::string name, uint32_t index = 0);
    std::string UnInit();
    std::string Upgrade(std::string url);
    std::string PreLearn(std::vector<ClientProduct> products, int32_t rule);
    std::string SyncData(std::string ip);

private:
    template <typename Request, typename Reply, typename Render>
    std::string call(grpc::Status (YaLoPb::V1::YaLoPublic::Stub::*method)(grpc::ClientContext *, const Request &, Reply *),
                     const Request &request, Render render);

    std::unique_ptr<YaLoPb::V1::YaLoPublic::Stub> stub;
    const YaLoPb::V1::EmptyRequest emptyRequest;    // shared by the calls without arguments, only read
    const std::chrono::milliseconds callTimeout;
};
