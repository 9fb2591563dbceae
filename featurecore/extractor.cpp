/*
 * Loads an ONNX network from a file or from memory, checks its input shape, and runs it once on
 * zeros so that only a network giving featureLength floats is kept. apply then resizes each 8-bit
 * picture to the input size, writes it plane by plane into the reused input blob, runs the network
 * and scales the output to unit length. net, inputTensor and the session flag are set together by
 * a successful load and are cleared together by release. apply does nothing useful until a load
 * has succeeded, and any failure leaves the feature empty.
 */
#include "extractor.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include <opencv2/imgproc.hpp>

#include "logline.h"
#include "onnxinputshape.h"

namespace {
// An empty path falls back to this relative path, which is resolved against the working directory.
const char defaultModelPath[] = "./fresh_docker_pipe/trained_models/retrieval_v11.onnx";
const int inputChannels = 3;
}

Extractor::Extractor()
    : backend(cv::dnn::DNN_BACKEND_OPENCV)
    , target(cv::dnn::DNN_TARGET_CPU)
{
}

Extractor::~Extractor() = default;

void Extractor::release()
{
    net = cv::dnn::Net();
    inputTensor.release();
    session = false;
}

bool Extractor::loadModel(const std::string &path)
{
    const std::string file = path.empty() ? std::string(defaultModelPath) : path;
    // The old model is released first, so a failed load never leaves the previous model reported
    // as ready.
    release();
    bool loaded = false;
    try {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that is missing or cannot be read gives no bytes and counts as a failed load.
        loaded = in && !bytes.empty() && loadBytes(bytes.data(), bytes.size());
    } catch (const std::exception &) {
        loaded = false;
    }
    if (!loaded) {
        // loadBytes may already have set net before failing, so everything is cleared again.
        release();
        logLine(LogLevel::Error, "[extractor][E]: error: failed to load extractor model from file.\n\n");
        return false;
    }
    return init();
}

bool Extractor::loadModel(const char *buffer, size_t size)
{
    release();
    bool loaded = false;
    try {
        loaded = buffer && size > 0 && loadBytes(buffer, size);
    } catch (const std::exception &) {
        loaded = false;
    }
    if (!loaded) {
        release();
        logLine(LogLevel::Error, "[extractor][E]: error: failed to load extractor model from memory.\n\n");
        return false;
    }
    return init();
}

// Reads the network and sizes the input blob from the model's declared input.
bool Extractor::loadBytes(const char *buffer, size_t size)
{
    std::vector<int64_t> shape;
    if (!readOnnxInputShape(buffer, size, shape))
        return false;
    // Only a batch of one, three channels and positive fixed sizes up to 65535 are accepted, such
    // as [1,3,224,224]. The cap keeps the later casts to int exact.
    if (shape.size() != 4 || shape[0] != 1 || shape[1] != inputChannels
        || shape[2] <= 0 || shape[3] <= 0 || shape[2] > 65535 || shape[3] > 65535) {
        logLine(LogLevel::Error, "[extractor][E]: error: model input must be [1,3,H,W] with fixed sizes.\n");
        return false;
    }
    // OpenCV reports parse problems on its own log before throwing.
    net = cv::dnn::readNetFromONNX(buffer, size);
    if (net.empty())
        return false;
    const int dims[] = {1, inputChannels, static_cast<int>(shape[2]), static_cast<int>(shape[3])};
    // The blob is allocated once here and reused by every apply.
    inputTensor.create(4, dims, CV_32F);
    return true;
}

// Prepares the network and runs it once, so that a model that cannot run or
// does not give 1024 values is refused at load time rather than per picture.
bool Extractor::init()
{
    try {
        net.setPreferableBackend(backend);
        net.setPreferableTarget(target);
        inputTensor.setTo(0);
        net.setInput(inputTensor);
        const cv::Mat out = net.forward();
        if (out.type() != CV_32F || out.total() != size_t(featureLength)) {
            logLine(LogLevel::Error, "[extractor][E]: error: model gives %zu values, not %d.\n",
                    out.total(), featureLength);
            // A wrong output size clears everything, so ready stays false.
            release();
            return false;
        }
        session = true;
    } catch (const std::exception &e) {
        logLine(LogLevel::Error, "[extractor][E]: error: %s\n", e.what());
        release();
    }
    // This is true only when the trial run passed; the exception path has already cleared it.
    return session;
}

bool Extractor::ready() const
{
    return session;
}

cv::Mat *Extractor::getInputTensor()
{
    // The pointer is valid only until the next load or release, because both replace the blob.
    return &inputTensor;
}

// Errors are logged, not thrown. A picture of the wrong size fails the check before anything is
// written, so the blob keeps its previous contents.
void Extractor::mat2Tensor(const cv::Mat &image)
{
    try {
        fillInput(image);
    } catch (const std::exception &e) {
        logLine(LogLevel::Error, "[extractor][E]: error: %s\n", e.what());
    }
}

void Extractor::fillInput(const cv::Mat &image)
{
    const int height = inputTensor.size[2];
    const int width = inputTensor.size[3];
    CV_Assert(session && image.rows == height && image.cols == width
              && image.depth() == CV_8U && (image.channels() == 3 || image.channels() == 4));
    // One float plane per channel, laid over the blob (NCHW).
    float *data = inputTensor.ptr<float>();
    cv::Mat planes[inputChannels];
    for (int c = 0; c < inputChannels; ++c)
        planes[c] = cv::Mat(height, width, CV_32F, data + size_t(c) * height * width);
    cv::Mat pixels;
    // The pixels are converted without scaling, so values stay in the range 0 to 255.
    image.convertTo(pixels, CV_MAKETYPE(CV_32F, image.channels()));
    // Channels stay in buffer order; a fourth one is dropped.
    const int fromTo[] = {0, 0, 1, 1, 2, 2};
    cv::mixChannels(&pixels, 1, planes, inputChannels, fromTo, inputChannels);
}

void Extractor::apply(const cv::Mat &image, std::vector<float> &feature)
{
    try {
        if (!session) {
            logLine(LogLevel::Error, "[extractor][E]: error: no model loaded.\n");
            feature.clear();
            return;
        }
        if (image.empty() || image.depth() != CV_8U || (image.channels() != 3 && image.channels() != 4)) {
            logLine(LogLevel::Error, "[extractor][E]: error: picture must have 3 or 4 8-bit channels.\n");
            feature.clear();
            return;
        }
        const cv::Size inputSize(inputTensor.size[3], inputTensor.size[2]);
        // The aspect ratio is not kept: the whole picture fills the input.
        cv::Mat resized;
        // A picture already at the input size skips resizing and is used as it is.
        if (image.size() == inputSize)
            resized = image;
        else
            cv::resize(image, resized, inputSize, 0, 0, cv::INTER_LINEAR);
        fillInput(resized);
        net.setInput(inputTensor);
        const cv::Mat out = net.forward();
        // Continuity is required because the values are read below through one flat pointer.
        CV_Assert(out.type() == CV_32F && out.total() == size_t(featureLength) && out.isContinuous());
        const double norm = cv::norm(out, cv::NORM_L2);
        // A NaN or infinite output gives an empty feature instead of a scaled vector that would be
        // meaningless.
        if (!std::isfinite(norm)) {
            logLine(LogLevel::Error, "[extractor][E]: error: model output is not finite.\n");
            feature.clear();
            return;
        }
        const float *values = out.ptr<float>();
        feature.assign(values, values + featureLength);
        // An all-zero output stays zero instead of turning into NaN.
        if (norm > 0.0) {
            // For example, an output whose norm is 2 has each value halved, which gives a vector
            // of length 1.
            const float length = static_cast<float>(norm);
            for (float &value : feature)
                value /= length;
        }
    } catch (const std::exception &e) {
        // Exceptions from resizing or from the forward pass also leave an empty feature.
        logLine(LogLevel::Error, "[extractor][E]: error: %s\n", e.what());
        feature.clear();
    }
}
