#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Shape of the first graph input of an ONNX model that is not an initializer;
// a symbolic or unknown dimension reads as -1. False when the bytes are no
// model or it declares no such input.
bool readOnnxInputShape(const char *data, size_t size, std::vector<int64_t> &shape);
