#pragma once

// The stand-in recognition service of the benchmarks that time a
// recognition: one camera showing a fixed 640 x 480 picture, a
// MobileNetV2-sized model, and the same model loaded in this process
// (yalo_init) for the bare feature-extraction measurement beside it.
// Header-only; the including benchmark defines YALO_SOURCE_DIR and
// YALO_BUILD_DIR.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <memory>

#include "featurecore.h"
#include "servicefixture.h"

// Starts the service and loads the model here; `picture` gets the camera
// picture's path. Null when a step failed (the model's reason on stderr).
inline std::unique_ptr<ServiceFixture> startBenchService(QString &picture)
{
    qputenv("YALO_SOURCE_DIR", YALO_SOURCE_DIR);
    if (!qEnvironmentVariableIsSet("YALO_BUILD_DIR"))
        qputenv("YALO_BUILD_DIR", YALO_BUILD_DIR);
    auto service = std::make_unique<ServiceFixture>(1);
    picture = QDir(service->cameraFolder(0)).filePath(QStringLiteral("frame.png"));
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    }
    if (!image.save(picture))
        return nullptr;
    const QString error = service->prepareModel(QStringLiteral("mobilenetv2"));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "model: %s\n", qPrintable(error));
        return nullptr;
    }
    if (!service->start(60000))
        return nullptr;
    if (yalo_init(0, 0, 0, qPrintable(service->model()), false, false) != 1)
        return nullptr;
    return service;
}
