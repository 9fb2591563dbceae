#include <QtTest>

#include "PublicDefine.pb.h"
#include "yalojson.h"

using namespace YaLoPb::V1;

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

RecResult *addResult(AiMatchingReply &reply, int index, std::initializer_list<const char *> codes,
                     float left = 0, float top = 0, float right = 0, float bottom = 0)
{
    RecResult *result = reply.add_recresult();
    result->set_recindex(index);
    for (const char *code : codes)
        result->add_resultlist()->set_code(code);
    result->set_lefttopx(left);
    result->set_lefttopy(top);
    result->set_rightbottomx(right);
    result->set_rightbottomy(bottom);
    result->set_confidence(0.9f);
    return result;
}

void setStatus(PublicReply *status, ReplyCodeType code, const std::string &msg)
{
    status->set_code(code);
    status->set_msg(msg);
}

CameraInfo camera(uint32_t id, const char *name, const char *link)
{
    CameraInfo info;
    info.set_id(id);
    info.set_name(name);
    info.set_symboliclink(link);
    return info;
}

} // namespace

Q_DECLARE_METATYPE(std::string)

class TstYaloJson : public QObject
{
    Q_OBJECT
private slots:
    void statusEscaping_data();
    void statusEscaping();
    void baseDocumentKeepsMemberOrder();
    void matching_data();
    void matching();
    void cameraList_data();
    void cameraList();
    void deviceInfo_data();
    void deviceInfo();
};

void TstYaloJson::statusEscaping_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<std::string>("msg");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("plain") << 1 << std::string("ok") << QByteArray(R"({"code":1,"msg":"ok"})");
    QTest::newRow("line break as backslash n")
        << 0 << std::string("a\nb") << QByteArray(R"({"code":0,"msg":"a\nb"})");
    QTest::newRow("short escapes")
        << 1 << std::string("\"\\\b\f\r\t") << QByteArray(R"({"code":1,"msg":"\"\\\b\f\r\t"})");
    QTest::newRow("other control bytes as u escapes")
        << 1 << std::string("\x01\x1f", 2) << QByteArray(R"({"code":1,"msg":"\u0001\u001F"})");
    QTest::newRow("zero byte kept") << 1 << std::string("a\0b", 3) << QByteArray(R"({"code":1,"msg":"a\u0000b"})");
    QTest::newRow("chinese passes as utf-8")
        << 1 << std::string("苹果") << QByteArray("{\"code\":1,\"msg\":\"苹果\"}");
    QTest::newRow("invalid utf-8 passes unchanged")
        << 1 << std::string("\xff\xfe") << QByteArray("{\"code\":1,\"msg\":\"\xff\xfe\"}");
    QTest::newRow("slash and delete unescaped")
        << 1 << std::string("a/b\x7f") << QByteArray("{\"code\":1,\"msg\":\"a/b\x7f\"}");
    QTest::newRow("negative code") << -5 << std::string() << QByteArray(R"({"code":-5,"msg":""})");
}

void TstYaloJson::statusEscaping()
{
    QFETCH(int, code);
    QFETCH(std::string, msg);
    QFETCH(QByteArray, json);
    QCOMPARE(bytes(YaloJson::StatusToJson(code, msg)), json);
    if (code == 0)
        QCOMPARE(bytes(YaloJson::StatusToJson(msg)), json);
}

void TstYaloJson::baseDocumentKeepsMemberOrder()
{
    rapidjson::Document document = YaloJson::GetBaseDocument(1, "m");
    document.AddMember("z", 1, document.GetAllocator());
    document.AddMember("a", rapidjson::Value(2.0), document.GetAllocator());
    QCOMPARE(bytes(YaloJson::DocumentToString(document)), QByteArray(R"({"code":1,"msg":"m","z":1,"a":2.0})"));
}

void TstYaloJson::matching_data()
{
    QTest::addColumn<std::string>("reply");
    QTest::addColumn<QByteArray>("json");

    AiMatchingReply full;
    setStatus(full.mutable_status(), Success, "");
    full.set_timeused(35);
    full.set_filename("x.jpg");
    full.set_matchindex(7);
    full.mutable_aimatchingrequest()->set_maxnum(5);
    addResult(full, 0, {"A", "B"});
    addResult(full, 1, {"C"}, 10.5f, 20.0f, 100.0f, 200.0f);
    QTest::newRow("two results, second with a box")
        << full.SerializeAsString()
        << QByteArray(R"({"code":1,"msg":"","sku_ids":["A","B"],"time_used":35,"filename":"x.jpg",)"
                      R"("ai":[{"index":0,"result":["A","B"]},)"
                      R"({"index":1,"result":["C"],"x_topleft":10.5,"y_topleft":20.0,"x_bottomright":100.0,"y_bottomright":200.0}]})");

    AiMatchingReply none;
    setStatus(none.mutable_status(), ErrNotIdentify, "no item");
    QTest::newRow("no results")
        << none.SerializeAsString()
        << QByteArray(R"({"code":3006,"msg":"no item","sku_ids":[],"time_used":0,"filename":"","ai":[]})");

    AiMatchingReply extremes;
    extremes.set_timeused(4294967295u);
    addResult(extremes, -1, {"X"});
    QTest::newRow("unsigned time and negative index, no status")
        << extremes.SerializeAsString()
        << QByteArray(R"({"code":0,"msg":"","sku_ids":["X"],"time_used":4294967295,"filename":"",)"
                      R"("ai":[{"index":-1,"result":["X"]}]})");

    AiMatchingReply flatBox;
    addResult(flatBox, 0, {}, 10, 20, 100, 20);
    addResult(flatBox, 1, {"D"}, 0.25f, 0.5f, 1, 1);
    QTest::newRow("flat box has no corners, first result without codes")
        << flatBox.SerializeAsString()
        << QByteArray(R"({"code":0,"msg":"","sku_ids":[],"time_used":0,"filename":"",)"
                      R"("ai":[{"index":0,"result":[]},)"
                      R"({"index":1,"result":["D"],"x_topleft":0.25,"y_topleft":0.5,"x_bottomright":1.0,"y_bottomright":1.0}]})");

    AiMatchingReply inexact;
    addResult(inexact, 0, {"E"}, 0.1f, 0, 1.5f, 2);
    QTest::newRow("float widened to double")
        << inexact.SerializeAsString()
        << QByteArray(R"({"code":0,"msg":"","sku_ids":["E"],"time_used":0,"filename":"",)"
                      R"("ai":[{"index":0,"result":["E"],"x_topleft":0.10000000149011612,"y_topleft":0.0,"x_bottomright":1.5,"y_bottomright":2.0}]})");
}

void TstYaloJson::matching()
{
    QFETCH(std::string, reply);
    QFETCH(QByteArray, json);
    AiMatchingReply message;
    QVERIFY(message.ParseFromString(reply));
    QCOMPARE(bytes(YaloJson::MatchingToJson(message)), json);
}

void TstYaloJson::cameraList_data()
{
    QTest::addColumn<std::string>("reply");
    QTest::addColumn<QByteArray>("json");

    GetCameraListReply empty;
    setStatus(empty.mutable_status(), Success, "");
    *empty.mutable_selectedcamera() = camera(3, "cam", "link");
    QTest::newRow("empty list ignores the selected camera")
        << empty.SerializeAsString() << QByteArray(R"({"code":1,"msg":""})");

    GetCameraListReply two;
    setStatus(two.mutable_status(), Success, "ok");
    *two.mutable_selectedcamera() = camera(1, "USB Camera", "\\\\?\\usb#1");
    *two.add_cameralist() = camera(0, "Integrated", "/dev/video0");
    *two.add_cameralist() = camera(4294967295u, "USB Camera", "\\\\?\\usb#1");
    QTest::newRow("two cameras in reply order")
        << two.SerializeAsString()
        << QByteArray(R"({"code":1,"msg":"ok","selected":{"id":1,"name":"USB Camera","symboliclink":"\\\\?\\usb#1"},)"
                      R"("cameralist":[{"id":0,"name":"Integrated","symboliclink":"/dev/video0"},)"
                      R"({"id":4294967295,"name":"USB Camera","symboliclink":"\\\\?\\usb#1"}]})");

    GetCameraListReply noSelected;
    *noSelected.add_cameralist() = camera(2, "c", "");
    QTest::newRow("missing selected camera reads as id 0")
        << noSelected.SerializeAsString()
        << QByteArray(R"({"code":0,"msg":"","selected":{"id":0,"name":"","symboliclink":""},)"
                      R"("cameralist":[{"id":2,"name":"c","symboliclink":""}]})");
}

void TstYaloJson::cameraList()
{
    QFETCH(std::string, reply);
    QFETCH(QByteArray, json);
    GetCameraListReply message;
    QVERIFY(message.ParseFromString(reply));
    QCOMPARE(bytes(YaloJson::CameraListToJson(message)), json);
}

void TstYaloJson::deviceInfo_data()
{
    QTest::addColumn<std::string>("reply");
    QTest::addColumn<QByteArray>("json");

    GetDeviceInfoReply full;
    setStatus(full.mutable_status(), Success, "");
    full.set_devicesn("SN-0001");
    ShopBaseInfo *shop = full.mutable_deviceshopinfo()->mutable_shopinfo();
    shop->set_name("鲜果店");
    shop->set_contact("王");
    shop->set_phone("13800000000");
    QTest::newRow("shop two levels deep")
        << full.SerializeAsString()
        << QByteArray("{\"code\":1,\"msg\":\"\",\"deviceinfo\":{\"device_id\":\"SN-0001\",\"storename\":\"鲜果店\","
                      "\"storecontact\":\"王\",\"storemobile\":\"13800000000\"}}");

    GetDeviceInfoReply noShopInfo;
    noShopInfo.set_devicesn("SN-2");
    noShopInfo.mutable_deviceshopinfo();
    QTest::newRow("shop info missing")
        << noShopInfo.SerializeAsString()
        << QByteArray(R"({"code":0,"msg":"","deviceinfo":{"device_id":"SN-2","storename":"","storecontact":"","storemobile":""}})");

    GetDeviceInfoReply nothing;
    setStatus(nothing.mutable_status(), ErrNotInit, "not ready");
    QTest::newRow("device shop info missing")
        << nothing.SerializeAsString()
        << QByteArray(R"({"code":1001,"msg":"not ready","deviceinfo":{"device_id":"","storename":"","storecontact":"","storemobile":""}})");
}

void TstYaloJson::deviceInfo()
{
    QFETCH(std::string, reply);
    QFETCH(QByteArray, json);
    GetDeviceInfoReply message;
    QVERIFY(message.ParseFromString(reply));
    QCOMPARE(bytes(YaloJson::DeviceInfoToJson(message)), json);
}

QTEST_GUILESS_MAIN(TstYaloJson)
#include "tst_yalojson.moc"
