#pragma once

#include <QString>
#include <QStringList>

// Writes one ONNX model with featurecore's generator (kinds "conv",
// "passthrough", "mobilenet"). Returns the generator's error text, empty on success.
QString makeOnnxModel(const QString &kind, const QString &path, const QStringList &options = {});
