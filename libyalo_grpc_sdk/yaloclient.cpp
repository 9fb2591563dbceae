#include "yaloclient.h"

#include "yalojson.h"

using namespace YaLoPb::V1;

namespace {

std::string failureText(const grpc::Status &status)
{
    return YaloJson::StatusToJson(std::to_string(static_cast<int>(status.error_code())) + ":"
                                  + status.error_message());
}

std::string statusDocument(const PublicReply &reply)
{
    return YaloJson::StatusToJson(reply.code(), reply.msg());
}

// Result documents carry the service's number in "msg" instead of its text.
template <typename Reply>
std::string resultDocument(const Reply &reply)
{
    return YaloJson::StatusToJson(reply.status().code(), std::to_string(reply.result()));
}

template <typename Reply>
rapidjson::Document baseDocument(const Reply &reply)
{
    return YaloJson::GetBaseDocument(reply.status().code(), reply.status().msg());
}

rapidjson::Value stringValue(const std::string &text, rapidjson::Document::AllocatorType &allocator)
{
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// Whatever goes wrong inside the library (in practice only running out of
// memory) comes back as a failed call, never as an exception.
template <typename Operation>
std::string guarded(Operation operation)
{
    try {
        return operation();
    } catch (const std::exception &error) {
        return YaloJson::StatusToJson(std::string("exception:") + error.what());
    } catch (...) {
        return YaloJson::StatusToJson("exception:unknown");
    }
}

} // namespace

YaloClient::YaloClient(const std::shared_ptr<grpc::ChannelInterface> &channel,
                       std::chrono::milliseconds callTimeout)
    : stub(YaLoPublic::NewStub(channel))
    , callTimeout(callTimeout)
{
}

template <typename Request, typename Reply, typename Render>
std::string YaloClient::call(grpc::Status (YaLoPublic::Stub::*method)(grpc::ClientContext *, const Request &, Reply *),
                             const Request &request, Render render)
{
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + callTimeout);
    Reply reply;
    const grpc::Status status = (stub.get()->*method)(&context, request, &reply);
    if (!status.ok())
        return failureText(status);
    return render(reply);
}

std::string YaloClient::AiMatching(uint32_t maxNum, bool needRecImg)
{
    return guarded([&] {
        AiMatchingRequest request;
        request.set_maxnum(static_cast<int32_t>(maxNum));
        request.set_needrecimg(needRecImg);
        return call(&YaLoPublic::Stub::AiMatching, request,
                    [](const AiMatchingReply &reply) { return YaloJson::MatchingToJson(reply); });
    });
}

std::string YaloClient::GetVersion()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::GetVersion, emptyRequest, [](const GetVersionReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            auto &allocator = document.GetAllocator();
            rapidjson::Value version(rapidjson::kObjectType);
            version.AddMember("sdk_version", stringValue(reply.sdkversion(), allocator), allocator);
            version.AddMember("identify_version", stringValue(reply.identifyversion(), allocator), allocator);
            document.AddMember("version", version, allocator);
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::OpenCamera(uint32_t cameraId)
{
    return guarded([&] {
        OpenCameraRequest request;
        request.mutable_selectedcamera()->set_id(cameraId);
        return call(&YaLoPublic::Stub::OpenCamera, request, statusDocument);
    });
}

std::string YaloClient::AiBatchMark(std::string path, int32_t count)
{
    return guarded([&] {
        AiBatchMarkRequest request;
        request.set_path(std::move(path));
        request.set_count(count);
        return call(&YaLoPublic::Stub::AiBatchMark, request, statusDocument);
    });
}

std::string YaloClient::ModelUpdate()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::ModelUpdate, emptyRequest, [](const ModelUpdateReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            auto &allocator = document.GetAllocator();
            document.AddMember("result", rapidjson::Value(reply.result()), allocator);
            document.AddMember("estimate", stringValue(reply.estimate(), allocator), allocator);
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::PackFeature(std::string path)
{
    return guarded([&] {
        PackFeatureRequest request;
        request.set_packpath(std::move(path));
        return call(&YaLoPublic::Stub::PackFeature, request,
                    [](const PackFeatureReply &reply) { return statusDocument(reply.status()); });
    });
}

std::string YaloClient::EditStoreInfo(std::string name, std::string contact, std::string phone)
{
    return guarded([&] {
        EditShopInfoRequest request;
        ShopBaseInfo *shop = request.mutable_shopinfo();
        shop->set_name(std::move(name));
        shop->set_contact(std::move(contact));
        shop->set_phone(std::move(phone));
        return call(&YaLoPublic::Stub::EditShopInfo, request, statusDocument);
    });
}

std::string YaloClient::GetCameraArea()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::GetCameraArea, emptyRequest, [](const GetCameraAreaReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            auto &allocator = document.GetAllocator();
            const CameraAreaInfo &area = reply.cameraareainfo();
            // Differences wrap like the 32-bit sums that made the corners.
            const auto span = [](int32_t to, int32_t from) {
                return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
            };
            document.AddMember("x", rapidjson::Value(area.lefttopx()), allocator);
            document.AddMember("y", rapidjson::Value(area.lefttopy()), allocator);
            document.AddMember("w", rapidjson::Value(span(area.rightbottomx(), area.lefttopx())), allocator);
            document.AddMember("h", rapidjson::Value(span(area.rightbottomy(), area.lefttopy())), allocator);
            document.AddMember("area_w", rapidjson::Value(reply.totalwidth()), allocator);
            document.AddMember("area_h", rapidjson::Value(reply.totalheight()), allocator);
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::GetCameraList()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::GetCameraList, emptyRequest,
                    [](const GetCameraListReply &reply) { return YaloJson::CameraListToJson(reply); });
    });
}

std::string YaloClient::GetDeviceInfo()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::GetDeviceInfo, emptyRequest,
                    [](const GetDeviceInfoReply &reply) { return YaloJson::DeviceInfoToJson(reply); });
    });
}

std::string YaloClient::SetCameraArea(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return guarded([&] {
        // Plain 32-bit sums that wrap instead of overflowing.
        const auto sum = [](int32_t a, int32_t b) {
            return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
        };
        SetCameraAreaRequest request;
        CameraAreaInfo *area = request.mutable_cameraareainfo();
        area->set_lefttopx(x);
        area->set_lefttopy(y);
        area->set_rightbottomx(sum(x, w));
        area->set_rightbottomy(sum(y, h));
        return call(&YaLoPublic::Stub::SetCameraArea, request, statusDocument);
    });
}

std::string YaloClient::StudyModeMark(std::string code, std::vector<uint32_t> ids)
{
    return guarded([&] {
        StudyModeMarkRequest request;
        for (uint32_t id : ids)
            request.add_identifyidlist(static_cast<int64_t>(id));
        request.set_code(std::move(code));
        return call(&YaLoPublic::Stub::StudyModeMark, request, statusDocument);
    });
}

std::string YaloClient::UnpackFeature(std::string path)
{
    return guarded([&] {
        UnpackFeatureRequest request;
        request.set_unpackpath(std::move(path));
        return call(&YaLoPublic::Stub::UnpackFeature, request, resultDocument<UnpackFeatureReply>);
    });
}

std::string YaloClient::UploadFeature()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::UploadFeature, emptyRequest, [](const UploadFeatureReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            auto &allocator = document.GetAllocator();
            document.AddMember("extracted_code", stringValue(reply.code(), allocator), allocator);
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::GetCameraImage()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::GetCameraImage, emptyRequest,
                    [](const GetCameraStreamReply &reply) { return reply.imgdata(); });
    });
}

std::string YaloClient::GetPictureData(std::string path)
{
    return guarded([&] {
        GetPictureDataRequest request;
        request.set_imgpath(std::move(path));
        return call(&YaLoPublic::Stub::GetPictureData, request,
                    [](const GetCameraStreamReply &reply) { return reply.imgdata(); });
    });
}

std::string YaloClient::GetUpgradeInfo(bool model)
{
    return guarded([&] {
        GetUpgradeInfoRequest request;
        request.set_model(model);
        return call(&YaLoPublic::Stub::GetUpgradeInfo, request, [](const GetUpgradeInfoReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            auto &allocator = document.GetAllocator();
            document.AddMember("ver", stringValue(reply.ver(), allocator), allocator);
            document.AddMember("url", stringValue(reply.url(), allocator), allocator);
            document.AddMember("mode", stringValue(reply.mode(), allocator), allocator);
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::DownloadFeature(std::string code)
{
    return guarded([&] {
        DownloadFeatureRequest request;
        request.set_code(std::move(code));
        return call(&YaLoPublic::Stub::DownloadFeature, request, resultDocument<DownloadFeatureReply>);
    });
}

std::string YaloClient::RemoveStudyData(std::string code, uint32_t count)
{
    return guarded([&] {
        RemoveStudyDataRequest request;
        request.add_plulist()->set_code(std::move(code));
        request.add_plucount(static_cast<int32_t>(count));
        return call(&YaLoPublic::Stub::RemoveStudyData, request, statusDocument);
    });
}

std::string YaloClient::ShareDataToggle(bool enable, int32_t port)
{
    return guarded([&] {
        ShareDataRequest request;
        request.set_enable(enable);
        request.set_port(port);
        return call(&YaLoPublic::Stub::ShareDataToggle, request, statusDocument);
    });
}

std::string YaloClient::StudyModeMatching()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::StudyModeMatching, emptyRequest, [](const StudyModeMatchingReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            document.AddMember("id", rapidjson::Value(static_cast<int64_t>(reply.identifyid())), document.GetAllocator());
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::AiBatchMarkProgress()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::AiBatchMarkProgress, emptyRequest, [](const AiBatchMarkProgressReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            auto &allocator = document.GetAllocator();
            document.AddMember("progress", rapidjson::Value(reply.progress()), allocator);
            document.AddMember("estimate", stringValue(reply.estimate(), allocator), allocator);
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::CheckNewModelUpdate()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::CheckNewModelUpdate, emptyRequest, [](const CheckNewModelUpdateReply &reply) {
            rapidjson::Document document = baseDocument(reply);
            document.AddMember("result", rapidjson::Value(reply.result()), document.GetAllocator());
            return YaloJson::DocumentToString(document);
        });
    });
}

std::string YaloClient::UpdateProductUsedDate(const std::string &sku)
{
    return guarded([&] {
        UpdateProductUsedDateRequest request;
        request.set_sku(sku);
        return call(&YaLoPublic::Stub::UpdateProductUsedDate, request, statusDocument);
    });
}

std::string YaloClient::FilterAbsentProductCode(const std::vector<std::string> &codes)
{
    return guarded([&] {
        FilterAbsentProductCodeRequest request;
        for (const std::string &code : codes)
            request.add_skulist(code);
        return call(&YaLoPublic::Stub::FilterAbsentProductCode, request, statusDocument);
    });
}

std::string YaloClient::AiMark(std::string code, std::string name, uint32_t index)
{
    return guarded([&] {
        AiMarkRequest request;
        request.set_code(std::move(code));
        request.set_name(std::move(name));
        request.set_index(index);
        return call(&YaLoPublic::Stub::AiMark, request, statusDocument);
    });
}

std::string YaloClient::UnInit()
{
    return guarded([&] {
        return call(&YaLoPublic::Stub::UnInit, emptyRequest, statusDocument);
    });
}

std::string YaloClient::Upgrade(std::string url)
{
    return guarded([&] {
        UpgradeRequest request;
        request.set_url(std::move(url));
        return call(&YaLoPublic::Stub::Upgrade, request, statusDocument);
    });
}

std::string YaloClient::PreLearn(std::vector<ClientProduct> products, int32_t rule)
{
    return guarded([&] {
        PreLearnRequest request;
        for (ClientProduct &product : products) {
            Product *item = request.add_productlist();
            item->set_sku(std::move(product.sku));
            item->set_name(std::move(product.name));
        }
        request.set_rule(rule);
        return call(&YaLoPublic::Stub::PreLearn, request, statusDocument);
    });
}

std::string YaloClient::SyncData(std::string ip)
{
    return guarded([&] {
        SyncDataRequest request;
        request.set_ip(std::move(ip));
        return call(&YaLoPublic::Stub::SyncData, request, statusDocument);
    });
}
