#include <QtTest>
#include <QRegularExpression>
#include <QTcpServer>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "tst_yalogrpc.h"

#include "yalo_grpc.h"

using namespace YaLoPb::V1;

using Call = std::function<std::string()>;
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(std::string)

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

template <typename Message, typename Fill>
Message make(Fill fill)
{
    Message message;
    fill(message);
    return message;
}

template <typename Message, typename Fill>
std::string requestText(Fill fill)
{
    return make<Message>(fill).ShortDebugString();
}

PublicReply publicReply(ReplyCodeType code, const std::string &msg)
{
    PublicReply reply;
    reply.set_code(code);
    reply.set_msg(msg);
    return reply;
}

GetVersionReply versionReply(const std::string &sdk)
{
    GetVersionReply reply;
    *reply.mutable_status() = publicReply(Success, "");
    reply.set_sdkversion(sdk);
    reply.set_identifyversion("2.1");
    return reply;
}

std::string versionJson(const std::string &sdk)
{
    return R"({"code":1,"msg":"","version":{"sdk_version":")" + sdk + R"(","identify_version":"2.1"}})";
}

// Every exported function but Init, with arguments that reach the service.
std::vector<std::pair<const char *, Call>> allFunctions()
{
    return {
        {"UnInit", [] { return yalo_grpc::UnInit(); }},
        {"GetVersion", [] { return yalo_grpc::GetVersion(); }},
        {"GetDeviceInfo", [] { return yalo_grpc::GetDeviceInfo(); }},
        {"OpenCamera", [] { return yalo_grpc::OpenCamera(1); }},
        {"GetCameraList", [] { return yalo_grpc::GetCameraList(); }},
        {"GetCameraStream", [] { return yalo_grpc::GetCameraStream(); }},
        {"GetPictureData", [] { return yalo_grpc::GetPictureData("a.jpg"); }},
        {"SetCameraArea", [] { return yalo_grpc::SetCameraArea(1, 2, 3, 4); }},
        {"GetCameraArea", [] { return yalo_grpc::GetCameraArea(); }},
        {"AiRecognition", [] { return yalo_grpc::AiRecognition(5, true); }},
        {"AiUpdateLearning", [] { return yalo_grpc::AiUpdateLearning("A", "a", 0); }},
        {"AiDeleteLearning", [] { return yalo_grpc::AiDeleteLearning("A", 1); }},
        {"AiBatchLearning", [] { return yalo_grpc::AiBatchLearning("p", 1); }},
        {"AiBatchLearningProcess", [] { return yalo_grpc::AiBatchLearningProcess(); }},
        {"AiStudyRecognition", [] { return yalo_grpc::AiStudyRecognition(); }},
        {"AiStudyLearning", [] { return yalo_grpc::AiStudyLearning("A", {1}); }},
        {"GetUpgradeInfo", [] { return yalo_grpc::GetUpgradeInfo(true); }},
        {"Upgrade", [] { return yalo_grpc::Upgrade("u"); }},
        {"SyncData", [] { return yalo_grpc::SyncData("10.0.0.2"); }},
        {"PackFeature", [] { return yalo_grpc::PackFeature("p"); }},
        {"UnpackFeature", [] { return yalo_grpc::UnpackFeature("p"); }},
        {"UploadFeature", [] { return yalo_grpc::UploadFeature(); }},
        {"DownloadFeature", [] { return yalo_grpc::DownloadFeature("c"); }},
        {"PreLearn", [] { return yalo_grpc::PreLearn({{"A", "a"}}, 1); }},
        {"EditStoreInfo", [] { return yalo_grpc::EditStoreInfo("n", "c", "p"); }},
        {"ShareDataToggle", [] { return yalo_grpc::ShareDataToggle(true, 1); }},
        {"CheckNewModelUpdate", [] { return yalo_grpc::CheckNewModelUpdate(); }},
        {"ModelUpdate", [] { return yalo_grpc::ModelUpdate(); }},
        {"FilterAbsentProductCode", [] { return yalo_grpc::FilterAbsentProductCode({"A"}); }},
        {"UpdateProductUsedDate", [] { return yalo_grpc::UpdateProductUsedDate("A"); }},
    };
}

void addAllFunctionRows()
{
    QTest::addColumn<Call>("call");
    for (const auto &function : allFunctions())
        QTest::newRow(function.first) << function.second;
}

// A port on loopback where nothing listens.
int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace


void TstYaloGrpc::initTestCase()
{
    server = std::make_unique<FakeYaloServer>(&service);
    otherServer = std::make_unique<FakeYaloServer>(&otherService);
    QVERIFY(server->isRunning());
    QVERIFY(otherServer->isRunning());
}

// Must run before any Init of this process.
void TstYaloGrpc::notInitBeforeInit_data()
{
    addAllFunctionRows();
}

void TstYaloGrpc::notInitBeforeInit()
{
    QFETCH(Call, call);
    QCOMPARE(bytes(call()), QByteArray("{error: not init}"));
    QCOMPARE(service.callCount(), 0);
}

void TstYaloGrpc::requestAndDocument_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<std::string>("method");
    QTest::addColumn<std::string>("request");
    QTest::addColumn<std::string>("reply");
    QTest::addColumn<QByteArray>("result");

    const auto row = [](const char *name, Call call, const char *method, const std::string &request,
                        const google::protobuf::Message &reply, const QByteArray &result) {
        QTest::newRow(name) << call << std::string(method) << request << reply.SerializeAsString() << result;
    };
    const std::string empty;

    row("UnInit passes the status on", [] { return yalo_grpc::UnInit(); }, "UnInit", empty,
        publicReply(Success, "bye"), R"({"code":1,"msg":"bye"})");
    row("status message escaped", [] { return yalo_grpc::UnInit(); }, "UnInit", empty,
        publicReply(ErrParams, "line1\nline2 \"q\" \\ 价格"),
        "{\"code\":1003,\"msg\":\"line1\\nline2 \\\"q\\\" \\\\ 价格\"}");
    row("GetVersion", [] { return yalo_grpc::GetVersion(); }, "GetVersion", empty,
        versionReply("3.5.0"), bytes(versionJson("3.5.0")));

    GetDeviceInfoReply device;
    *device.mutable_status() = publicReply(Success, "");
    device.set_devicesn("SN-0001");
    device.mutable_deviceshopinfo()->mutable_shopinfo()->set_name("鲜果店");
    device.mutable_deviceshopinfo()->mutable_shopinfo()->set_contact("王");
    device.mutable_deviceshopinfo()->mutable_shopinfo()->set_phone("13800000000");
    row("GetDeviceInfo", [] { return yalo_grpc::GetDeviceInfo(); }, "GetDeviceInfo", empty, device,
        "{\"code\":1,\"msg\":\"\",\"deviceinfo\":{\"device_id\":\"SN-0001\",\"storename\":\"鲜果店\","
        "\"storecontact\":\"王\",\"storemobile\":\"13800000000\"}}");

    row("OpenCamera -1 goes out as 4294967295", [] { return yalo_grpc::OpenCamera(-1); }, "OpenCamera",
        requestText<OpenCameraRequest>([](auto &r) { r.mutable_selectedcamera()->set_id(4294967295u); }),
        publicReply(ErrCamera, "busy"), R"({"code":4001,"msg":"busy"})");
    row("OpenCamera 2", [] { return yalo_grpc::OpenCamera(2); }, "OpenCamera",
        requestText<OpenCameraRequest>([](auto &r) { r.mutable_selectedcamera()->set_id(2); }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");

    GetCameraListReply cameras;
    *cameras.mutable_status() = publicReply(Success, "");
    cameras.mutable_selectedcamera()->set_id(1);
    cameras.mutable_selectedcamera()->set_name("USB");
    cameras.add_cameralist()->set_id(0);
    *cameras.add_cameralist() = cameras.selectedcamera();
    cameras.mutable_cameralist(1)->set_symboliclink("/dev/video1");
    row("GetCameraList", [] { return yalo_grpc::GetCameraList(); }, "GetCameraList", empty, cameras,
        R"({"code":1,"msg":"","selected":{"id":1,"name":"USB","symboliclink":""},)"
        R"("cameralist":[{"id":0,"name":"","symboliclink":""},{"id":1,"name":"USB","symboliclink":"/dev/video1"}]})");

    GetCameraStreamReply picture;
    picture.set_imgdata(std::string("\x89PNG\0\r\n\0", 8));
    row("GetCameraStream returns the bytes", [] { return yalo_grpc::GetCameraStream(); }, "GetCameraImage",
        empty, picture, QByteArray("\x89PNG\0\r\n\0", 8));
    GetCameraStreamReply noPicture;
    *noPicture.mutable_status() = publicReply(ErrCamera, "no camera");
    row("GetCameraStream error reply gives empty text", [] { return yalo_grpc::GetCameraStream(); },
        "GetCameraImage", empty, noPicture, QByteArray());
    row("GetPictureData", [] { return yalo_grpc::GetPictureData("YALOTemp/1.jpg"); }, "GetPictureData",
        requestText<GetPictureDataRequest>([](auto &r) { r.set_imgpath("YALOTemp/1.jpg"); }), picture,
        QByteArray("\x89PNG\0\r\n\0", 8));

    row("SetCameraArea sends corners", [] { return yalo_grpc::SetCameraArea(10, 20, 300, 200); }, "SetCameraArea",
        requestText<SetCameraAreaRequest>([](auto &r) {
            r.mutable_cameraareainfo()->set_lefttopx(10);
            r.mutable_cameraareainfo()->set_lefttopy(20);
            r.mutable_cameraareainfo()->set_rightbottomx(310);
            r.mutable_cameraareainfo()->set_rightbottomy(220);
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");
    row("SetCameraArea sums wrap at 32 bits", [] { return yalo_grpc::SetCameraArea(2147483647, 0, 1, 0); },
        "SetCameraArea",
        requestText<SetCameraAreaRequest>([](auto &r) {
            r.mutable_cameraareainfo()->set_lefttopx(2147483647);
            r.mutable_cameraareainfo()->set_rightbottomx(-2147483647 - 1);
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");

    GetCameraAreaReply area;
    *area.mutable_status() = publicReply(Success, "");
    area.mutable_cameraareainfo()->set_lefttopx(100);
    area.mutable_cameraareainfo()->set_lefttopy(50);
    area.mutable_cameraareainfo()->set_rightbottomx(400);
    area.mutable_cameraareainfo()->set_rightbottomy(350);
    area.set_totalwidth(1280);
    area.set_totalheight(720);
    area.set_cameradescription("not written");
    row("GetCameraArea", [] { return yalo_grpc::GetCameraArea(); }, "GetCameraArea", empty, area,
        R"({"code":1,"msg":"","x":100,"y":50,"w":300,"h":300,"area_w":1280,"area_h":720})");

    AiMatchingReply noResults;
    *noResults.mutable_status() = publicReply(Success, "");
    row("AiRecognition 0 false sends an empty request", [] { return yalo_grpc::AiRecognition(0, false); },
        "AiMatching", empty, noResults,
        R"({"code":1,"msg":"","sku_ids":[],"time_used":0,"filename":"","ai":[]})");
    AiMatchingReply matching;
    *matching.mutable_status() = publicReply(Success, "");
    matching.set_timeused(35);
    matching.set_filename("x.jpg");
    RecResult *first = matching.add_recresult();
    first->add_resultlist()->set_code("A");
    first->add_resultlist()->set_code("B");
    RecResult *second = matching.add_recresult();
    second->set_recindex(1);
    second->add_resultlist()->set_code("C");
    second->set_lefttopx(10.5f);
    second->set_lefttopy(20);
    second->set_rightbottomx(100);
    second->set_rightbottomy(200);
    row("AiRecognition 5 true", [] { return yalo_grpc::AiRecognition(5, true); }, "AiMatching",
        requestText<AiMatchingRequest>([](auto &r) {
            r.set_maxnum(5);
            r.set_needrecimg(true);
        }),
        matching,
        R"({"code":1,"msg":"","sku_ids":["A","B"],"time_used":35,"filename":"x.jpg",)"
        R"("ai":[{"index":0,"result":["A","B"]},)"
        R"({"index":1,"result":["C"],"x_topleft":10.5,"y_topleft":20.0,"x_bottomright":100.0,"y_bottomright":200.0}]})");
    AiMatchingReply extremes;
    extremes.set_timeused(4294967295u);
    extremes.add_recresult()->set_recindex(-1);
    row("AiRecognition large count goes out negative", [] { return yalo_grpc::AiRecognition(4294967295u, false); },
        "AiMatching", requestText<AiMatchingRequest>([](auto &r) { r.set_maxnum(-1); }), extremes,
        R"({"code":0,"msg":"","sku_ids":[],"time_used":4294967295,"filename":"","ai":[{"index":-1,"result":[]}]})");

    row("AiUpdateLearning", [] { return yalo_grpc::AiUpdateLearning("A01", "苹果", 3); }, "AiMark",
        requestText<AiMarkRequest>([](auto &r) {
            r.set_code("A01");
            r.set_name("苹果");
            r.set_index(3);
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");
    row("AiDeleteLearning count 4294967295 goes out as -1",
        [] { return yalo_grpc::AiDeleteLearning("A01", 4294967295u); }, "RemoveStudyData",
        requestText<RemoveStudyDataRequest>([](auto &r) {
            r.add_plulist()->set_code("A01");
            r.add_plucount(-1);
        }),
        publicReply(ErrPluNotExist, "none"), R"({"code":5004,"msg":"none"})");
    row("AiBatchLearning", [] { return yalo_grpc::AiBatchLearning("D:/pics", 12); }, "AiBatchMark",
        requestText<AiBatchMarkRequest>([](auto &r) {
            r.set_path("D:/pics");
            r.set_count(12);
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");

    AiBatchMarkProgressReply progress;
    *progress.mutable_status() = publicReply(Success, "");
    progress.set_progress(4294967295u);
    progress.set_estimate("00:10");
    row("AiBatchLearningProcess", [] { return yalo_grpc::AiBatchLearningProcess(); }, "AiBatchMarkProgress", empty,
        progress, R"({"code":1,"msg":"","progress":4294967295,"estimate":"00:10"})");

    StudyModeMatchingReply studyId;
    *studyId.mutable_status() = publicReply(Success, "");
    studyId.set_identifyid(9007199254740993LL);
    row("AiStudyRecognition keeps 64-bit ids", [] { return yalo_grpc::AiStudyRecognition(); }, "StudyModeMatching",
        empty, studyId, R"({"code":1,"msg":"","id":9007199254740993})");
    StudyModeMatchingReply negativeId;
    negativeId.set_identifyid(-5);
    row("AiStudyRecognition negative id", [] { return yalo_grpc::AiStudyRecognition(); }, "StudyModeMatching",
        empty, negativeId, R"({"code":0,"msg":"","id":-5})");
    row("AiStudyLearning widens ids without sign",
        [] { return yalo_grpc::AiStudyLearning("A01", {1, 4294967295u}); }, "StudyModeMark",
        requestText<StudyModeMarkRequest>([](auto &r) {
            r.add_identifyidlist(1);
            r.add_identifyidlist(4294967295LL);
            r.set_code("A01");
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");

    GetUpgradeInfoReply upgrade;
    *upgrade.mutable_status() = publicReply(Success, "");
    upgrade.set_ver("3.6.0");
    upgrade.set_url("http://h/u.zip");
    upgrade.set_mode("force");
    row("GetUpgradeInfo", [] { return yalo_grpc::GetUpgradeInfo(true); }, "GetUpgradeInfo",
        requestText<GetUpgradeInfoRequest>([](auto &r) { r.set_model(true); }), upgrade,
        R"({"code":1,"msg":"","ver":"3.6.0","url":"http://h/u.zip","mode":"force"})");
    row("Upgrade", [] { return yalo_grpc::Upgrade("http://h/u.zip"); }, "Upgrade",
        requestText<UpgradeRequest>([](auto &r) { r.set_url("http://h/u.zip"); }), publicReply(ErrNetwork, "down"),
        R"({"code":6001,"msg":"down"})");
    row("SyncData", [] { return yalo_grpc::SyncData("192.168.1.20"); }, "SyncData",
        requestText<SyncDataRequest>([](auto &r) { r.set_ip("192.168.1.20"); }), publicReply(Success, ""),
        R"({"code":1,"msg":""})");

    PackFeatureReply pack;
    *pack.mutable_status() = publicReply(Success, "packed");
    pack.set_filepath("/tmp/ai0.zip");
    row("PackFeature returns the status only", [] { return yalo_grpc::PackFeature("/tmp/ai0.zip"); }, "PackFeature",
        requestText<PackFeatureRequest>([](auto &r) { r.set_packpath("/tmp/ai0.zip"); }), pack,
        R"({"code":1,"msg":"packed"})");

    UnpackFeatureReply unpack;
    *unpack.mutable_status() = publicReply(Success, "not returned");
    unpack.set_result(12);
    row("UnpackFeature result in msg", [] { return yalo_grpc::UnpackFeature("/tmp/ai1.zip"); }, "UnpackFeature",
        requestText<UnpackFeatureRequest>([](auto &r) { r.set_unpackpath("/tmp/ai1.zip"); }), unpack,
        R"({"code":1,"msg":"12"})");

    UploadFeatureReply upload;
    *upload.mutable_status() = publicReply(Success, "");
    upload.set_code("EX-77");
    row("UploadFeature", [] { return yalo_grpc::UploadFeature(); }, "UploadFeature", empty, upload,
        R"({"code":1,"msg":"","extracted_code":"EX-77"})");

    DownloadFeatureReply download;
    *download.mutable_status() = publicReply(ErrFileUnzip, "x");
    download.set_result(-9000000000LL);
    row("DownloadFeature negative 64-bit result", [] { return yalo_grpc::DownloadFeature("EX-77"); },
        "DownloadFeature", requestText<DownloadFeatureRequest>([](auto &r) { r.set_code("EX-77"); }), download,
        R"({"code":8004,"msg":"-9000000000"})");

    row("PreLearn sends products in order", [] { return yalo_grpc::PreLearn({{"A", "苹果"}, {"B", "梨"}}, 2); },
        "PreLearn",
        requestText<PreLearnRequest>([](auto &r) {
            Product *a = r.add_productlist();
            a->set_sku("A");
            a->set_name("苹果");
            Product *b = r.add_productlist();
            b->set_sku("B");
            b->set_name("梨");
            r.set_rule(2);
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");
    row("PreLearn nothing sends an empty request", [] { return yalo_grpc::PreLearn({}, 0); }, "PreLearn", empty,
        publicReply(Success, ""), R"({"code":1,"msg":""})");

    row("EditStoreInfo", [] { return yalo_grpc::EditStoreInfo("鲜果店", "王", "138"); }, "EditShopInfo",
        requestText<EditShopInfoRequest>([](auto &r) {
            r.mutable_shopinfo()->set_name("鲜果店");
            r.mutable_shopinfo()->set_contact("王");
            r.mutable_shopinfo()->set_phone("138");
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");
    row("ShareDataToggle", [] { return yalo_grpc::ShareDataToggle(true, 18790); }, "ShareDataToggle",
        requestText<ShareDataRequest>([](auto &r) {
            r.set_enable(true);
            r.set_port(18790);
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");

    CheckNewModelUpdateReply check;
    *check.mutable_status() = publicReply(Success, "");
    check.set_result(-1);
    row("CheckNewModelUpdate", [] { return yalo_grpc::CheckNewModelUpdate(); }, "CheckNewModelUpdate", empty,
        check, R"({"code":1,"msg":"","result":-1})");

    ModelUpdateReply model;
    *model.mutable_status() = publicReply(ErrRecogModelFile, "bad");
    model.set_result(2);
    model.set_estimate("5min");
    row("ModelUpdate", [] { return yalo_grpc::ModelUpdate(); }, "ModelUpdate", empty, model,
        R"({"code":3609,"msg":"bad","result":2,"estimate":"5min"})");

    row("FilterAbsentProductCode keeps order", [] { return yalo_grpc::FilterAbsentProductCode({"C", "A", "B"}); },
        "FilterAbsentProductCode",
        requestText<FilterAbsentProductCodeRequest>([](auto &r) {
            r.add_skulist("C");
            r.add_skulist("A");
            r.add_skulist("B");
        }),
        publicReply(Success, ""), R"({"code":1,"msg":""})");
    row("UpdateProductUsedDate", [] { return yalo_grpc::UpdateProductUsedDate("A01"); }, "UpdateProductUsedDate",
        requestText<UpdateProductUsedDateRequest>([](auto &r) { r.set_sku("A01"); }), publicReply(Success, ""),
        R"({"code":1,"msg":""})");
}

void TstYaloGrpc::requestAndDocument()
{
    QFETCH(Call, call);
    QFETCH(std::string, method);
    QFETCH(std::string, request);
    QFETCH(std::string, reply);
    QFETCH(QByteArray, result);

    QCOMPARE(bytes(yalo_grpc::Init(server->target())), QByteArray(R"({"code":1,"msg":""})"));
    service.setReplyBytes(method, reply);
    QCOMPARE(bytes(call()), result);
    QCOMPARE(QString::fromStdString(service.lastRequest(method)), QString::fromStdString(request));
    QCOMPARE(service.callCount(), 1);
}

void TstYaloGrpc::largePicture()
{
    // Larger than gRPC's default 4 MiB receive limit, with zero bytes in it.
    std::string picture(6 * 1024 * 1024, '\0');
    for (size_t i = 0; i < picture.size(); i += 4099)
        picture[i] = static_cast<char>(i % 251);
    GetCameraStreamReply reply;
    reply.set_imgdata(picture);
    service.setReply("GetCameraImage", reply);
    yalo_grpc::Init(server->target());
    const std::string received = yalo_grpc::GetCameraStream();
    QCOMPARE(received.size(), picture.size());
    QVERIFY(received == picture);
}

void TstYaloGrpc::unInitKeepsClient()
{
    yalo_grpc::Init(server->target());
    service.setReply("UnInit", publicReply(Success, ""));
    service.setReply("GetVersion", versionReply("3.5.0"));
    QCOMPARE(bytes(yalo_grpc::UnInit()), QByteArray(R"({"code":1,"msg":""})"));
    QCOMPARE(bytes(yalo_grpc::GetVersion()), bytes(versionJson("3.5.0")));
    QCOMPARE(service.callCount(), 2);
}

void TstYaloGrpc::secondInitSwitchesTarget()
{
    service.setReply("GetVersion", versionReply("first"));
    otherService.setReply("GetVersion", versionReply("second"));
    yalo_grpc::Init(server->target());
    QCOMPARE(bytes(yalo_grpc::GetVersion()), bytes(versionJson("first")));
    yalo_grpc::Init(otherServer->target());
    QCOMPARE(bytes(yalo_grpc::GetVersion()), bytes(versionJson("second")));
    QCOMPARE(bytes(yalo_grpc::GetVersion()), bytes(versionJson("second")));
    QCOMPARE(service.callCount(), 1);
    QCOMPARE(otherService.callCount(), 2);
}

void TstYaloGrpc::unreachableService_data()
{
    addAllFunctionRows();
}

void TstYaloGrpc::unreachableService()
{
    QFETCH(Call, call);
    const int port = closedPort();
    QVERIFY(port > 0);
    QCOMPARE(bytes(yalo_grpc::Init("127.0.0.1:" + std::to_string(port))), QByteArray(R"({"code":1,"msg":""})"));
    const QByteArray result = bytes(call());
    QVERIFY2(result.startsWith(R"({"code":0,"msg":"14:)"), result.constData());
    QVERIFY2(!result.endsWith(":\"}"), "gRPC's text follows the code");
}

void TstYaloGrpc::unusableTarget_data()
{
    QTest::addColumn<std::string>("target");
    QTest::newRow("empty") << std::string();
    QTest::newRow("unknown scheme") << std::string("bogus:///x");
    QTest::newRow("missing socket file") << std::string("unix:/nonexistent/yalo.sock");
    QTest::newRow("bad port") << std::string("127.0.0.1:99999");
}

void TstYaloGrpc::unusableTarget()
{
    QFETCH(std::string, target);
    QCOMPARE(bytes(yalo_grpc::Init(target)), QByteArray(R"({"code":1,"msg":""})"));
    const QByteArray result = bytes(yalo_grpc::GetVersion());
    QVERIFY2(QRegularExpression("^\\{\"code\":0,\"msg\":\"\\d+:.*\"\\}$").match(QString::fromUtf8(result)).hasMatch(),
             result.constData());
    QVERIFY2(!result.startsWith(R"({"code":0,"msg":"0:)"), result.constData());
}

void TstYaloGrpc::unimplementedOperation_data()
{
    addAllFunctionRows();
}

void TstYaloGrpc::unimplementedOperation()
{
    QFETCH(Call, call);
    // The generated base service answers every operation with UNIMPLEMENTED.
    YaLoPublic::Service bare;
    FakeYaloServer bareServer(&bare);
    QVERIFY(bareServer.isRunning());
    yalo_grpc::Init(bareServer.target());
    const QByteArray result = bytes(call());
    QVERIFY2(result.startsWith(R"({"code":0,"msg":"12:)"), result.constData());
}

void TstYaloGrpc::deadlineEndsSilentCall()
{
    qputenv("YALO_GRPC_TIMEOUT_MS", "300");
    yalo_grpc::Init(server->target());
    qunsetenv("YALO_GRPC_TIMEOUT_MS");
    service.holdBack("AiMatching");
    const QByteArray result = bytes(yalo_grpc::AiRecognition(5, true));
    service.release();
    QVERIFY2(result.startsWith(R"({"code":0,"msg":"4:)"), result.constData());

    // A later Init without the setting waits for the default time again.
    yalo_grpc::Init(server->target());
    service.holdBack("GetVersion");
    service.setReply("GetVersion", versionReply("late"));
    auto pending = std::async(std::launch::async, [] { return yalo_grpc::GetVersion(); });
    QTRY_COMPARE_WITH_TIMEOUT(service.waitingCount(), 1, 10000);
    service.release();
    QCOMPARE(bytes(pending.get()), bytes(versionJson("late")));
}

void TstYaloGrpc::hugeTimeoutStillWaits_data()
{
    QTest::addColumn<QByteArray>("timeout");
    QTest::newRow("beyond the clock's range") << QByteArray("9223372036854775");
    QTest::newRow("beyond a long") << QByteArray("99999999999999999999999");
}

void TstYaloGrpc::hugeTimeoutStillWaits()
{
    QFETCH(QByteArray, timeout);
    qputenv("YALO_GRPC_TIMEOUT_MS", timeout);
    yalo_grpc::Init(server->target());
    qunsetenv("YALO_GRPC_TIMEOUT_MS");
    // The call waits for the held-back answer instead of failing at once.
    service.holdBack("GetVersion");
    service.setReply("GetVersion", versionReply("patient"));
    auto pending = std::async(std::launch::async, [] { return yalo_grpc::GetVersion(); });
    QTRY_COMPARE_WITH_TIMEOUT(service.waitingCount(), 1, 10000);
    service.release();
    QCOMPARE(bytes(pending.get()), bytes(versionJson("patient")));
}

void TstYaloGrpc::concurrentCalls()
{
    service.setReply("GetVersion", versionReply("3.5.0"));
    AiMatchingReply matching;
    matching.add_recresult()->add_resultlist()->set_code("A");
    service.setReply("AiMatching", matching);
    yalo_grpc::Init(server->target());

    constexpr int threads = 8;
    constexpr int rounds = 40;
    const std::string version = versionJson("3.5.0");
    const std::string recognition =
        R"({"code":0,"msg":"","sku_ids":["A"],"time_used":0,"filename":"","ai":[{"index":0,"result":["A"]}]})";
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                const bool recognise = (t + i) % 2 == 0;
                const std::string result = recognise ? yalo_grpc::AiRecognition(3, false) : yalo_grpc::GetVersion();
                if (result != (recognise ? recognition : version))
                    ++wrong;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(service.callCount(), threads * rounds);
}

void TstYaloGrpc::initWhileCallsRun()
{
    service.setReply("GetVersion", versionReply("first"));
    otherService.setReply("GetVersion", versionReply("second"));
    yalo_grpc::Init(server->target());

    const std::string first = versionJson("first");
    const std::string second = versionJson("second");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop) {
                const std::string result = yalo_grpc::GetVersion();
                if (result != first && result != second)
                    ++wrong;
                ++done;
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        const int before = done;
        yalo_grpc::Init(i % 2 ? server->target() : otherServer->target());
        // Let some calls finish on each client before swapping again.
        QTRY_VERIFY_WITH_TIMEOUT(done >= before + 4, 10000);
    }
    stop = true;
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(wrong.load(), 0);
    QVERIFY(service.callCount() > 0);
    QVERIFY(otherService.callCount() > 0);
}

void TstYaloGrpc::cleanup()
{
    service.release();
    service.clear();
    otherService.clear();
}

void TstYaloGrpc::cleanupTestCase()
{
    server.reset();
    otherServer.reset();
}

QTEST_GUILESS_MAIN(TstYaloGrpc)
