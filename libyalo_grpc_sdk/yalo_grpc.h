#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clientproduct.h"

// The library's main interface: Init once with the service's gRPC target
// ("host:port"), then one blocking call per service operation. Each returns a
// compact JSON document with "code" and "msg", or the picture bytes for the
// two picture functions, or "{error: not init}" before Init.
//
// Every call gives up after YALO_GRPC_TIMEOUT_MS milliseconds (environment,
// read by Init; default 60000, at most a day); a call that fails or runs out of time gives
// code 0 and "<gRPC status code>:<gRPC message>".
namespace yalo_grpc {

std::string Init(std::string target);
std::string UnInit();
std::string GetVersion();
std::string GetDeviceInfo();
std::string OpenCamera(int16_t cameraId);
std::string GetCameraList();
std::string GetCameraStream();
std::string GetPictureData(std::string path);
std::string SetCameraArea(int32_t x, int32_t y, int32_t w, int32_t h);
std::string GetCameraArea();
std::string AiRecognition(uint32_t maxNum, bool needRecImg);
std::string AiUpdateLearning(std::string code, std::string name, uint32_t index);
std::string AiDeleteLearning(std::string code, uint32_t count);
std::string AiBatchLearning(std::string path, int32_t count);
std::string AiBatchLearningProcess();
std::string AiStudyRecognition();
std::string AiStudyLearning(std::string code, std::vector<uint32_t> ids);
std::string GetUpgradeInfo(bool model);
std::string Upgrade(std::string url);
std::string SyncData(std::string ip);
std::string PackFeature(std::string path);
std::string UnpackFeature(std::string path);
std::string UploadFeature();
std::string DownloadFeature(std::string code);
std::string PreLearn(std::vector<ClientProduct> products, int32_t rule);
std::string EditStoreInfo(std::string name, std::string contact, std::string phone);
std::string ShareDataToggle(bool enable, int32_t port);
std::string CheckNewModelUpdate();
std::string ModelUpdate();
std::string FilterAbsentProductCode(const std::vector<std::string> &codes);
std::string UpdateProductUsedDate(std::string sku);

} // namespace yalo_grpc
