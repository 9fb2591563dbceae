// The C interface: one process-wide detector and extractor behind one lock.

#include "featurecore.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "detector.h"
#include "extractor.h"
#include "logline.h"

namespace {

struct Recognition
{
    std::mutex lock;            // held by every step that reads or changes the state
    bool active = false;        // a model is loaded and runs
    bool save_debug = false;
    Detector detector;
    Extractor extractor;
};

Recognition g_recognition;

void notActive()
{
    logLine(LogLevel::Error, "[recognition][E]: error: recognition is not actived.\n");
}

int init(const char *modelPath, bool verbose, bool saveDebug)
{
    setLogLevel(verbose ? 0 : 1);
    std::lock_guard<std::mutex> guard(g_recognition.lock);
    g_recognition.save_debug = saveDebug;
    g_recognition.active = false;
    if (!modelPath) {
        logLine(LogLevel::Error, "[recognition][E]: error: model path is null.\n");
        return -3;
    }
    g_recognition.active = g_recognition.extractor.loadModel(std::string(modelPath));
    return g_recognition.active ? 1 : -3;
}

int setRoi(int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::lock_guard<std::mutex> guard(g_recognition.lock);
    if (!g_recognition.active) {
        notActive();
        return -1;
    }
    g_recognition.detector.set_roi(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                   static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    return 0;
}

int getFeature(const uint8_t *image, int width, int height, int bytesPerPixel, int stride,
               float *feature, int featureLength, float *score)
{
    if (bytesPerPixel != 3 && bytesPerPixel != 4) {
        logLine(LogLevel::Error, "[recognition][E]: invalid image_bytes_per_pixel %d\n", bytesPerPixel);
        return -1;
    }
    const int64_t rowBytes = int64_t(width) * bytesPerPixel;
    const int64_t step = stride == 0 ? rowBytes : stride;
    if (!image || width <= 0 || height <= 0 || step < rowBytes || rowBytes > INT_MAX) {
        logLine(LogLevel::Error, "[recognition][E]: invalid image %dx%d stride %d\n", width, height, stride);
        return -1;
    }
    // The caller's pixels, viewed without a copy; only read.
    const cv::Mat view(height, width, CV_8UC(bytesPerPixel), const_cast<uint8_t *>(image), size_t(step));

    cv::Mat picture;
    // Without a region the whole picture is used, with full confidence.
    DetectResult detection{0, 0, width, height, 1.0f};
    {
        std::lock_guard<std::mutex> guard(g_recognition.lock);
        if (!g_recognition.active) {
            notActive();
            return -1;
        }
        if (g_recognition.save_debug) {
            std::error_code ignored;
            std::filesystem::create_directory("out", ignored);
        }
        g_recognition.detector.apply(view, picture, detection, g_recognition.save_debug);
    }
    if (picture.empty())
        return -1;      // the region does not lie inside this picture
    if (score)
        *score = detection.score;

    std::vector<float> values;
    {
        std::lock_guard<std::mutex> guard(g_recognition.lock);
        if (!g_recognition.active) {
            notActive();
            return -1;
        }
        g_recognition.extractor.apply(picture, values);
    }
    if (values.size() != size_t(Extractor::featureLength))
        return -1;
    if (feature && featureLength > 0)
        std::copy_n(values.begin(), std::min(featureLength, Extractor::featureLength), feature);
    return 0;
}

} // namespace

extern "C" {

int yalo_init(int32_t, int32_t, int32_t, const char *model_path, bool verbose, bool save_debug)
{
    try {
        return init(model_path, verbose, save_debug);
    } catch (...) {
        return -3;
    }
}

int yalo_set_roi(int32_t x, int32_t y, int32_t w, int32_t h)
{
    try {
        return setRoi(x, y, w, h);
    } catch (...) {
        return -1;
    }
}

int yalo_get_feature(const uint8_t *image, int width, int height, int image_bytes_per_pixel, int stride,
                     float *feature, int feature_length, float *score)
{
    try {
        return getFeature(image, width, height, image_bytes_per_pixel, stride, feature, feature_length, score);
    } catch (...) {
        return -1;
    }
}

} // extern "C"
