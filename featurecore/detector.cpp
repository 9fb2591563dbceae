/*
 * Keeps an optional rectangle set by set_roi and, in apply, crops each picture to it. With no
 * rectangle, apply copies the whole picture; with one that does not fit, it leaves an empty
 * result. ready tells whether a rectangle has been set.
 */
#include "detector.h"

#include "logline.h"

Detector::Detector() = default;

Detector::~Detector() = default;

bool Detector::set_roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // A zero-sized rectangle is refused, and any rectangle set earlier stays in force.
    if (width == 0 || height == 0) {
        logLine(LogLevel::Error, "[detector][E]: invalid roi w(%d) or h(%d)\n",
                static_cast<int>(width), static_cast<int>(height));
        return false;
    }
    region = Region{x, y, width, height};
    return true;
}

bool Detector::ready() const
{
    return region.has_value();
}

void Detector::apply(const cv::Mat &src, cv::Mat &dst, DetectResult &result, bool, const std::string &)
{
    try {
        // Without a rectangle the detection result is left untouched.
        if (!region) {
            src.copyTo(dst);
            return;
        }
        // "ROI 裁剪" in GBK, the encoding this line has always been written in.
        logLine(LogLevel::Error, "[detector][E]: ROI \xB2\xC3\xBC\xF4\n");
        // Values set from negative numbers arrive here as huge unsigned ones.
        const int64_t right = int64_t(region->x) + region->width;
        const int64_t bottom = int64_t(region->y) + region->height;
        // The sums are taken in 64 bits so that a large x plus width cannot wrap around and pass
        // the check. For example, (10, 20, 100, 50) on 640x480 gives right 110 and bottom 70,
        // which fit.
        if (src.empty() || right > src.cols || bottom > src.rows) {
            logLine(LogLevel::Error, "[detector][E]: roi (%u, %u, %u, %u) outside image %dx%d\n",
                    region->x, region->y, region->width, region->height, src.cols, src.rows);
            dst.release();
            return;
        }
        // The box spans from (x, y) to (right, bottom), exclusive at the far edge, and its score
        // is fixed at 1.
        result.score = 1.0f;
        result.x0 = static_cast<int>(region->x);
        result.y0 = static_cast<int>(region->y);
        result.x1 = static_cast<int>(right);
        result.y1 = static_cast<int>(bottom);
        src(cv::Rect(cv::Point(result.x0, result.y0), cv::Point(result.x1, result.y1))).copyTo(dst);
    } catch (const std::exception &e) {
        logLine(LogLevel::Error, "[detector][E]: error: %s\n", e.what());
        dst.release();
    }
}
