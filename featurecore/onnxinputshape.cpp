#include "onnxinputshape.h"

#include <climits>
#include <set>
#include <string>

#include "onnxmodelinfo.pb.h"

bool readOnnxInputShape(const char *data, size_t size, std::vector<int64_t> &shape)
{
    shape.clear();
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return false;
    featurecore::onnx::ModelProto model;
    if (!model.ParseFromArray(data, static_cast<int>(size)) || !model.has_graph())
        return false;
    const auto &graph = model.graph();
    std::set<std::string> initializers;
    for (const auto &tensor : graph.initializer())
        initializers.insert(tensor.name());
    for (const auto &input : graph.input()) {
        if (initializers.count(input.name()))
            continue;
        if (!input.type().has_tensor_type() || !input.type().tensor_type().has_shape())
            return false;
        for (const auto &dim : input.type().tensor_type().shape().dim())
            shape.push_back(dim.has_dim_value() ? dim.dim_value() : -1);
        return true;
    }
    return false;
}
