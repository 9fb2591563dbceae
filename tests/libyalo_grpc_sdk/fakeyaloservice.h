#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "YaLoPublic.grpc.pb.h"

// A recognition service for tests: records the last request of each operation
// (as protobuf debug text) and answers with the reply set for that operation
// (an empty reply when none is set). One operation can be held back until
// release() or until the caller gives up.
class FakeYaloService : public YaLoPb::V1::YaLoPublic::Service
{
public:
    void setReply(const std::string &method, const google::protobuf::Message &reply);
    void setReplyBytes(const std::string &method, const std::string &serialised);
    void clear();
    std::string lastRequest(const std::string &method) const;
    int callCount() const;
    void holdBack(const std::string &method);
    void release();
    int waitingCount() const;

#define YALO_FAKE_RPC(Name, Request, Reply)                                                            \
    grpc::Status Name(grpc::ServerContext *context, const YaLoPb::V1::Request *request,                \
                      YaLoPb::V1::Reply *reply) override                                                \
    {                                                                                                   \
        return handle(#Name, context, *request, reply);                                                 \
    }

    YALO_FAKE_RPC(GetVersion, EmptyRequest, GetVersionReply)
    YALO_FAKE_RPC(UnInit, EmptyRequest, PublicReply)
    YALO_FAKE_RPC(GetCameraList, EmptyRequest, GetCameraListReply)
    YALO_FAKE_RPC(OpenCamera, OpenCameraRequest, PublicReply)
    YALO_FAKE_RPC(GetCameraArea, EmptyRequest, GetCameraAreaReply)
    YALO_FAKE_RPC(SetCameraArea, SetCameraAreaRequest, PublicReply)
    YALO_FAKE_RPC(GetDeviceInfo, EmptyRequest, GetDeviceInfoReply)
    YALO_FAKE_RPC(EditShopInfo, EditShopInfoRequest, PublicReply)
    YALO_FAKE_RPC(GetCameraImage, EmptyRequest, GetCameraStreamReply)
    YALO_FAKE_RPC(GetPictureData, GetPictureDataRequest, GetCameraStreamReply)
    YALO_FAKE_RPC(AiMatching, AiMatchingRequest, AiMatchingReply)
    YALO_FAKE_RPC(AiMark, AiMarkRequest, PublicReply)
    YALO_FAKE_RPC(AiBatchMark, AiBatchMarkRequest, PublicReply)
    YALO_FAKE_RPC(AiBatchMarkProgress, EmptyRequest, AiBatchMarkProgressReply)
    YALO_FAKE_RPC(RemoveStudyData, RemoveStudyDataRequest, PublicReply)
    YALO_FAKE_RPC(StudyModeMatching, EmptyRequest, StudyModeMatchingReply)
    YALO_FAKE_RPC(StudyModeMark, StudyModeMarkRequest, PublicReply)
    YALO_FAKE_RPC(GetUpgradeInfo, GetUpgradeInfoRequest, GetUpgradeInfoReply)
    YALO_FAKE_RPC(Upgrade, UpgradeRequest, PublicReply)
    YALO_FAKE_RPC(SyncData, SyncDataRequest, PublicReply)
    YALO_FAKE_RPC(PackFeature, PackFeatureRequest, PackFeatureReply)
    YALO_FAKE_RPC(UnpackFeature, UnpackFeatureRequest, UnpackFeatureReply)
    YALO_FAKE_RPC(UploadFeature, EmptyRequest, UploadFeatureReply)
    YALO_FAKE_RPC(DownloadFeature, DownloadFeatureRequest, DownloadFeatureReply)
    YALO_FAKE_RPC(ShareDataToggle, ShareDataRequest, PublicReply)
    YALO_FAKE_RPC(PreLearn, PreLearnRequest, PublicReply)
    YALO_FAKE_RPC(CheckNewModelUpdate, EmptyRequest, CheckNewModelUpdateReply)
    YALO_FAKE_RPC(ModelUpdate, EmptyRequest, ModelUpdateReply)
    YALO_FAKE_RPC(FilterAbsentProductCode, FilterAbsentProductCodeRequest, PublicReply)
    YALO_FAKE_RPC(UpdateProductUsedDate, UpdateProductUsedDateRequest, PublicReply)
#undef YALO_FAKE_RPC

private:
    grpc::Status handle(const std::string &method, grpc::ServerContext *context,
                        const google::protobuf::Message &request, google::protobuf::Message *reply);

    mutable std::mutex mutex;
    std::condition_variable releasedChanged;
    std::map<std::string, std::string> replies;     // serialised reply per operation
    std::map<std::string, std::string> requests;    // debug text of the last request
    std::string heldMethod;
    bool released = false;
    int calls = 0;
    int waiting = 0;
};
