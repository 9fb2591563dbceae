#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "featurecore_global.h"

// The region that reached the extractor; filled only when a region was applied.
struct DetectResult
{
    int x0;         // left
    int y0;         // top
    int x1;         // right, exclusive
    int y1;         // bottom, exclusive
    float score;    // 1.0 when a region was applied
};

// Cuts a fixed region of interest out of each picture; without a region the
// whole picture passes. Not safe for two threads at once.
class FEATURECORE_EXPORT Detector
{
public:
    Detector();
    ~Detector();

    // False (and the earlier region stays) when width or height is 0.
    bool set_roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    bool ready() const;

    // Deep copy of the region (or the whole picture) into dst. dst is left
    // empty when the region does not lie wholly inside src. The flag and the
    // text have no effect.
    void apply(const cv::Mat &src, cv::Mat &dst, DetectResult &result,
               bool flag = false, const std::string &text = std::string());

private:
    struct Region
    {
        uint32_t x;
        uint32_t y;
        uint32_t width;
        uint32_t height;
    };
    std::optional<Region> region;   // copied by value: copies never share a region
};
