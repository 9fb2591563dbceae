#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "featurecore_global.h"

// Runs an ONNX network (input [1,3,H,W], 1024 outputs) on a picture and
// returns the output divided by its Euclidean length. Not safe for two
// threads at once: apply writes the input blob and runs the network.
class FEATURECORE_EXPORT Extractor
{
public:
    static constexpr int featureLength = 1024;

    Extractor();
    ~Extractor();
    // The network and its input blob are handles; a copy would share them.
    Extractor(const Extractor &) = delete;
    Extractor &operator=(const Extractor &) = delete;

    // Empty path: the default model. Any earlier model is dropped first, also
    // when the new one fails to load.
    bool loadModel(const std::string &path);
    bool loadModel(const char *buffer, size_t size);
    bool ready() const;

    // The network's input blob, float [1,3,H,W]; empty without a model.
    cv::Mat *getInputTensor();
    // Writes a picture of exactly the input size into the input blob: the
    // first three channels in their order, raw byte values as floats.
    void mat2Tensor(const cv::Mat &image);
    // feature receives exactly 1024 values of unit length; it is left empty
    // when no model is loaded or the picture cannot be used.
    void apply(const cv::Mat &image, std::vector<float> &feature);

private:
    bool loadBytes(const char *buffer, size_t size);
    bool init();
    void release();
    void fillInput(const cv::Mat &image);   // mat2Tensor's work; throws on a wrong picture

    cv::dnn::Net net;
    cv::Mat inputTensor;        // allocated by init for the model's input size
    bool session = false;       // the network ran once and gives 1024 values
    int backend;                // set in the constructor, applied at every init
    int target;
};
