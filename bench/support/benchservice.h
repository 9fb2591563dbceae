#pragma once

// The stand-in recognition service of the benchmarks that time a
// recognition: one camera showing a fixed 640 x 480 picture, a
// MobileNetV2-sized model, and the same model loaded in this process
// (yalo_init) for the bare feature-extraction measurement beside it.
// Header-only; the including benchmark defines YALO_SOURCE_DIR and
// YALO_BUILD_DIR.

#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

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

// The service's gallery replaced by `count` random samples (the same ones on
// every call), sample i learned as `codeOf(i)`, written into its database
// while it is stopped; then the service is started again.
inline bool writeBenchGallery(ServiceFixture &service, int count, const std::function<QString(int)> &codeOf)
{
    if (!service.process().stop())
        return false;
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gallery"));
        db.setDatabaseName(QDir(service.workingDirectory()).filePath(QStringLiteral("yalo.db")));
        if (db.open()) {
            QSqlQuery query(db);
            written = query.exec(QStringLiteral("create table if not exists sample (id integer primary key "
                                                "autoincrement, sku text not null, name text, feature blob not null, "
                                                "image text, created text)"))
                      && query.exec(QStringLiteral("delete from sample")) && db.transaction();
            query.prepare(QStringLiteral("insert into sample (sku, name, feature) values (?, 'bench', ?)"));
            std::mt19937 random(7);
            std::normal_distribution<float> value(0.0f, 1.0f);
            std::vector<float> feature(1024);
            for (int i = 0; written && i < count; ++i) {
                for (float &v : feature)
                    v = value(random);
                query.addBindValue(codeOf(i));
                query.addBindValue(QByteArray(reinterpret_cast<const char *>(feature.data()),
                                              int(feature.size() * sizeof(float))));
                written = query.exec();
            }
            written = written && db.commit();
            if (!written)
                std::fprintf(stderr, "gallery: %s\n", qPrintable(db.lastError().text()));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gallery"));
    return written && service.start(60000);
}
