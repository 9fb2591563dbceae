#pragma once

// What the two recognition-to-tiles benchmarks (side panel, scale front end)
// share: the stand-in service with a gallery of a chosen size, a catalogue
// whose products have pictures, and the measured rounds. A round is one
// trigger to tiles shown, one replay of its reply (the panel's own share:
// parse, product query, tiles, the paint that shows them) and one bare
// yalo_get_feature on the camera picture, in that order, so that all three
// see the same load; the counters are the medians over the rounds.
// Header-only; the including benchmark defines YALO_SOURCE_DIR and
// YALO_BUILD_DIR.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "benchservice.h"
#include "featurecore.h"
#include "tempstore.h"
#include "yalohttpthread.h"

namespace recognitionbench {

constexpr int productCount = 5000;
constexpr int firstCode = 100000;
constexpr int pictureCount = 20;   // products share these pictures in turn
constexpr int samplesPerCode = 5;
constexpr int featureLength = 1024;

inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Deferred deletions and posted events (layout, polish, the paint of the
// top-level windows) done now, as the event loop would do them right after
// the handler returns.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

// Runs `trigger` (a recognition as the window starts it) and returns the
// reply once the window has handled it and its tiles are painted; empty when
// no reply came. recReply is the client's last signal for a reply, so the
// window's own slot has run by then.
inline QString awaitReply(YaloHttpThread *client, const std::function<void()> &trigger)
{
    QEventLoop loop;
    QString reply;
    auto done = QObject::connect(client, &YaloHttpThread::recReply, &loop, [&](const QString &text) {
        reply = text;
        loop.quit();
    });
    auto failed = QObject::connect(client, &YaloHttpThread::requestFailed, &loop, &QEventLoop::quit);
    trigger();
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(failed);
    settle();
    return reply;
}

class Setup
{
public:
    // Service, model, catalogue: every other product has one of the
    // pictures under img/, so that both kinds of tile are shown. False when
    // a step failed.
    bool start()
    {
        service = startBenchService(picture);
        if (!service)
            return false;
        camera = cv::imread(picture.toStdString(), cv::IMREAD_COLOR);
        store = std::make_unique<TempStore>();
        if (!writePictures())
            return false;
        QList<QVariantList> rows;
        for (int i = 0; i < productCount; ++i)
            rows << QVariantList{QString::number(firstCode + i), QStringLiteral("商品%1").arg(i),
                                 QStringLiteral("9.5"), QStringLiteral("kg"),
                                 i % 2 ? QString() : QStringLiteral("p%1.jpg").arg(i / 2 % pictureCount)};
        (*store)->insertSqlValues(QStringLiteral("bh,mc,lsj,dw,tp"), rows, QStringLiteral("pr"));
        (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_model"), QStringLiteral("3"));
        (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_sleep"), QStringLiteral("0"));
        return !camera.empty();
    }

    // The service's gallery replaced by `count` random samples, five per
    // product code, written while it is stopped; then it is started again.
    bool fillGallery(int count)
    {
        if (count == gallerySize)
            return true;
        if (!writeBenchGallery(*service, count, [](int i) {
                return QString::number(firstCode + (i / samplesPerCode) % productCount);
            }))
            return false;
        gallerySize = count;
        return true;
    }

    double bareMilliseconds()
    {
        std::vector<float> feature(featureLength);
        float score = 0;
        const auto start = std::chrono::steady_clock::now();
        yalo_get_feature(camera.data, camera.cols, camera.rows, 3, int(camera.step), feature.data(), featureLength,
                         &score);
        return msSince(start);
    }

    // The measured rounds: `trigger` runs one recognition to tiles shown and
    // returns its reply (empty: no tiles); `replay` handles that reply again
    // and returns false when no tiles were shown.
    // `client` is pointed at the service again after its restart.
    void measure(benchmark::State &state, YaloHttpThread *client, const std::function<QString()> &trigger,
                 const std::function<bool(const QString &)> &replay)
    {
        if (!fillGallery(int(state.range(0)))) {
            state.SkipWithError("gallery not written");
            return;
        }
        client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
        // The first recognition after a start loads the model and the gallery.
        if (trigger().isEmpty()) {
            state.SkipWithError("no tiles");
            return;
        }
        std::vector<double> total, panel, bare;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            const QString reply = trigger();
            total.push_back(msSince(start));
            start = std::chrono::steady_clock::now();
            const bool shown = !reply.isEmpty() && replay(reply);
            panel.push_back(msSince(start));
            bare.push_back(bareMilliseconds());
            if (!shown) {
                state.SkipWithError("no tiles");
                return;
            }
        }
        const double bareMs = median(bare);
        state.counters["trigger_to_tiles_ms"] = median(total);
        state.counters["reply_to_tiles_ms"] = median(panel);
        state.counters["bare_feature_ms"] = bareMs;
        state.counters["ratio"] = bareMs > 0 ? median(total) / bareMs : 0;
    }

    TempStore &temp() { return *store; }

    ~Setup()
    {
        store.reset();
        service.reset();
    }

private:
    bool writePictures()
    {
        QDir().mkpath(QStringLiteral("img"));
        for (int p = 0; p < pictureCount; ++p) {
            QImage image(480, 480, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb((x * (p + 1)) & 255, (y * 3 + p * 11) & 255, ((x ^ y) + p * 7) & 255));
            }
            if (!image.save(QStringLiteral("img/p%1.jpg").arg(p), "JPG", 90))
                return false;
        }
        return true;
    }

    std::unique_ptr<ServiceFixture> service;
    std::unique_ptr<TempStore> store;
    QString picture;
    cv::Mat camera;
    int gallerySize = -1;
};

} // namespace recognitionbench
