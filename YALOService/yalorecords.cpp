// Special members of the core's interface records, exported by the host.

#include "libyalo.h"

#include <cstring>
#include <utility>

namespace yalo {

FeatureInfo::FeatureInfo() = default;
FeatureInfo::FeatureInfo(const FeatureInfo &other) = default;
FeatureInfo::FeatureInfo(FeatureInfo &&other) noexcept = default;
FeatureInfo::~FeatureInfo() = default;
FeatureInfo &FeatureInfo::operator=(const FeatureInfo &other) = default;
FeatureInfo &FeatureInfo::operator=(FeatureInfo &&other) noexcept = default;

ImageData::ImageData(const ImageData &other) = default;
ImageData::ImageData(ImageData &&other) noexcept = default;
ImageData::~ImageData() = default;
ImageData &ImageData::operator=(const ImageData &other) = default;
ImageData &ImageData::operator=(ImageData &&other) noexcept = default;

IsReadyStateArg::IsReadyStateArg()
    : force(false)
    , waitStable(true)
    , timeoutSeconds(120)
    , intervalMs(20)
{
}

IsReadyStateArg &IsReadyStateArg::operator=(const IsReadyStateArg &other) = default;
IsReadyStateArg &IsReadyStateArg::operator=(IsReadyStateArg &&other) noexcept = default;

Product::Product()
{
}

Product::Product(const Product &other)
{
    std::memcpy(code, other.code, sizeof code);
    std::memcpy(name, other.name, sizeof name);
}

// Moving a record of arrays is copying it.
Product::Product(Product &&other) noexcept
    : Product(static_cast<const Product &>(other))
{
}

Product &Product::operator=(const Product &other)
{
    if (this != &other) {
        std::memcpy(code, other.code, sizeof code);
        std::memcpy(name, other.name, sizeof name);
    }
    return *this;
}

Product &Product::operator=(Product &&other) noexcept
{
    return *this = static_cast<const Product &>(other);
}

CameraInfo &CameraInfo::operator=(const CameraInfo &other) = default;
CameraInfo &CameraInfo::operator=(CameraInfo &&other) noexcept = default;

DeviceInfo &DeviceInfo::operator=(const DeviceInfo &other) = default;
DeviceInfo &DeviceInfo::operator=(DeviceInfo &&other) noexcept = default;

XYWHArea &XYWHArea::operator=(const XYWHArea &other) = default;
XYWHArea &XYWHArea::operator=(XYWHArea &&other) noexcept = default;

} // namespace yalo
