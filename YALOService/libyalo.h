#pragma once

// Interface between the service host YALOService and the service core libyalo.
// Both sides are built with the same compiler, standard library and
// cpp-httplib, because strings, vectors and the server object cross it.

#include <cstdint>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

#define YALO_EXPORT __attribute__((visibility("default")))

namespace yalo {

// Imported from the core.

// Registers the service routes on the server and serves 127.0.0.1:port;
// returns when the server has stopped.
YALO_EXPORT void InitHttpService(httplib::Server &server, int port);
// Takes a crash dump left by an earlier run of the host.
YALO_EXPORT bool UploadCrashFile(const char *dumpPath);
// The core's shut-down; the host calls it last.
YALO_EXPORT bool YaloUnInit();

// Records of the core's interface. Their special members are defined and
// exported by the host; what the fields mean belongs to the core.

struct YALO_EXPORT FeatureInfo
{
    FeatureInfo();
    FeatureInfo(const FeatureInfo &other);
    FeatureInfo(FeatureInfo &&other) noexcept;
    ~FeatureInfo();
    FeatureInfo &operator=(const FeatureInfo &other);
    FeatureInfo &operator=(FeatureInfo &&other) noexcept;

    std::string sku;
    std::string name;
    std::string imagePath;
    std::vector<float> feature;
    std::string createTime;
    std::string remark;
};

struct YALO_EXPORT ImageData
{
    ImageData() = default;
    ImageData(const ImageData &other);
    ImageData(ImageData &&other) noexcept;
    ~ImageData();
    ImageData &operator=(const ImageData &other);
    ImageData &operator=(ImageData &&other) noexcept;

    std::vector<std::uint8_t> data;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;
    std::int32_t format = 0;
};

struct YALO_EXPORT IsReadyStateArg
{
    IsReadyStateArg();   // the first two fields are left unset
    IsReadyStateArg &operator=(const IsReadyStateArg &other);
    IsReadyStateArg &operator=(IsReadyStateArg &&other) noexcept;

    std::int32_t cameraId;
    char mode;
    bool force;
    bool waitStable;
    std::int32_t timeoutSeconds;
    std::int32_t intervalMs;
};

class YALO_EXPORT Product
{
public:
    Product();   // both arrays are left as they are
    Product(const Product &other);
    Product(Product &&other) noexcept;
    Product &operator=(const Product &other);
    Product &operator=(Product &&other) noexcept;

    // Defined in the core.
    virtual bool match(const char *text, int mode);

    char code[128];
    char name[128];
};

struct YALO_EXPORT CameraInfo
{
    CameraInfo &operator=(const CameraInfo &other);
    CameraInfo &operator=(CameraInfo &&other) noexcept;

    std::int32_t index;
    char name[256];
    char path[256];
};

struct YALO_EXPORT DeviceInfo
{
    DeviceInfo &operator=(const DeviceInfo &other);
    DeviceInfo &operator=(DeviceInfo &&other) noexcept;

    std::int32_t id;
    char state;
    char deviceId[128];
    char storeName[128];
    char storeContact[128];
    char storeMobile[128];
    char model[128];
    char version[128];
    char sdkVersion[128];
    char modelVersion[128];
};

struct YALO_EXPORT XYWHArea
{
    XYWHArea &operator=(const XYWHArea &other);
    XYWHArea &operator=(XYWHArea &&other) noexcept;

    std::int32_t x;
    std::int32_t y;
    std::int32_t w;
    std::int32_t h;
    std::int32_t areaW;
    std::int32_t areaH;
    std::int32_t x1;
    std::int32_t y1;
    std::int32_t x2;
    std::int32_t y2;
    std::int32_t x3;
    std::int32_t y3;
    std::int32_t x4;
    std::int32_t y4;
};

} // namespace yalo
