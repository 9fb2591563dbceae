// One recognition as the side panel makes it: request, the service's camera
// picture through featurecore, ranking, reply, parsed codes. Measured against
// the bare yalo_get_feature on the same picture with the same MobileNet-size
// model in the same run. The difference (client and service share) should
// stay under 20 ms; the "share_ms" counter of the round trip shows it.
//
//   bench_servicelink [benchmark options]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <opencv2/imgcodecs.hpp>

#include "featurecore.h"
#include "servicefixture.h"
#include "yalohttpthread.h"

namespace {

std::unique_ptr<ServiceFixture> g_service;
QString g_picture;

// A 640x480 camera picture with some structure.
bool writePicture(const QString &path)
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    }
    return image.save(path);
}

QStringList recognise(YaloHttpThread &client)
{
    QStringList codes;
    QEventLoop loop;
    auto connection = QObject::connect(&client, &YaloHttpThread::recReply, &loop, [&](QString &reply) {
        const QJsonArray ids = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("sku_ids")).toArray();
        for (const QJsonValue &id : ids)
            codes << id.toString();
        loop.quit();
    });
    auto failed = QObject::connect(&client, &YaloHttpThread::serviceConnectError, &loop, &QEventLoop::quit);
    client.requestRecognition(5, 0);
    loop.exec();
    QObject::disconnect(connection);
    QObject::disconnect(failed);
    return codes;
}

void BM_BareFeature(benchmark::State &state)
{
    if (!g_service) {
        state.SkipWithError("service not started");
        return;
    }
    const cv::Mat picture = cv::imread(g_picture.toStdString(), cv::IMREAD_COLOR);
    std::vector<float> feature(1024);
    float score = 0;
    for (auto _ : state) {
        if (yalo_get_feature(picture.data, picture.cols, picture.rows, 3, int(picture.step), feature.data(), 1024,
                             &score) != 0) {
            state.SkipWithError("no feature");
            return;
        }
    }
}

void BM_RecognitionRoundTrip(benchmark::State &state)
{
    if (!g_service) {
        state.SkipWithError("service not started");
        return;
    }
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    client.setRequestTimeout(60000);
    for (auto _ : state) {
        if (recognise(client).isEmpty()) {
            state.SkipWithError("no codes in the reply");
            return;
        }
    }
}

// The bare extraction timed once more outside the benchmark loop, so that
// the round trip can report its own share.
double bareMilliseconds()
{
    const cv::Mat picture = cv::imread(g_picture.toStdString(), cv::IMREAD_COLOR);
    std::vector<float> feature(1024);
    float score = 0;
    constexpr int runs = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        yalo_get_feature(picture.data, picture.cols, picture.rows, 3, int(picture.step), feature.data(), 1024, &score);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_RecognitionShare(benchmark::State &state)
{
    if (!g_service) {
        state.SkipWithError("service not started");
        return;
    }
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    client.setRequestTimeout(60000);
    double roundTripMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        recognise(client);
        roundTripMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRound = state.iterations() ? roundTripMs / double(state.iterations()) : 0;
    const double bareMs = bareMilliseconds();
    state.counters["round_trip_ms"] = perRound;
    state.counters["bare_feature_ms"] = bareMs;
    state.counters["share_ms"] = perRound - bareMs;
}

bool setUp()
{
    qputenv("YALO_SOURCE_DIR", YALO_SOURCE_DIR);
    qputenv("YALO_BUILD_DIR", YALO_BUILD_DIR);
    g_service = std::make_unique<ServiceFixture>(1);
    g_picture = QDir(g_service->cameraFolder(0)).filePath(QStringLiteral("frame.png"));
    if (!writePicture(g_picture))
        return false;
    const QString error = g_service->prepareModel(QStringLiteral("mobilenet"));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "model: %s\n", qPrintable(error));
        return false;
    }
    if (!g_service->start(60000))
        return false;
    // The same model in this process for the bare measurement.
    if (yalo_init(0, 0, 0, qPrintable(g_service->model()), false, false) != 1)
        return false;

    // A few learned codes, so that the ranking has work to do.
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    client.setRequestTimeout(60000);
    for (const char *code : {"1001", "1002", "1003"}) {
        QEventLoop loop;
        QObject::connect(&client, &YaloHttpThread::recReply, &loop, &QEventLoop::quit);
        QObject::connect(&client, &YaloHttpThread::serviceConnectError, &loop, &QEventLoop::quit);
        client.requestRecognition(5, 0, QString::fromLatin1(code), QStringLiteral("bench"));
        loop.exec();
    }
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);   // the last learn request is sent, not awaited
    settle.exec();
    return true;
}

} // namespace

BENCHMARK(BM_BareFeature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognitionRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognitionShare)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "the service could not be prepared\n");
        g_service.reset();
    }
    benchmark::RunSpecifiedBenchmarks();
    g_service.reset();
    return 0;
}
