// One recognition as the side panel makes it: request, the service's camera
// picture (a JPEG, as cameras give it) through featurecore, ranking, reply,
// parsed codes. Measured against the bare yalo_get_feature on the same
// picture with the same MobileNetV2-size model in the same run. The
// difference (client and service share) should stay under 12 ms with 10,000
// learned samples; BM_RecognitionShare/<samples> gives, for 100, 1k and 10k
// samples, the medians of interleaved repetitions: "round_trip_ms",
// "bare_feature_ms", their ratio "ratio" and "share_ms". BM_RankSamples/<samples>
// times the service's ranking alone.
//
//   bench_servicelink [benchmark options]
// YALO_BUILD_DIR in the environment picks another build's YALOService.
// YALO_BEFORE_BUILD_DIR names a second build (an older version, say) whose
// YALOService runs beside the first; its round trips are interleaved with
// the others and reported as "before_round_trip_ms" and "before_ratio".

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <random>

#include "benchservice.h"
#include "featurecore.h"
#include "featurematrix.h"
#include "servicefixture.h"
#include "yalohttpthread.h"

namespace {

std::unique_ptr<ServiceFixture> g_service;
std::unique_ptr<ServiceFixture> g_before;   // another build's service, when asked for
QString g_picture;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The camera's picture as a JPEG file, in place of the bench service's PNG.
QString jpegCamera(ServiceFixture &service, const QString &png)
{
    const QImage image(png);
    const QString jpeg = QDir(service.cameraFolder(0)).filePath(QStringLiteral("frame.jpg"));
    if (image.isNull() || !image.save(jpeg))
        return {};
    QFile::remove(QDir(service.cameraFolder(0)).filePath(QStringLiteral("frame.png")));
    return jpeg;
}

// A 640x480 camera picture with some structure.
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
    auto failed = QObject::connect(&client, &YaloHttpThread::requestFailed, &loop, &QEventLoop::quit);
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
double bareMilliseconds(int runs)
{
    static const cv::Mat picture = cv::imread(g_picture.toStdString(), cv::IMREAD_COLOR);
    std::vector<float> feature(1024);
    float score = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        yalo_get_feature(picture.data, picture.cols, picture.rows, 3, int(picture.step), feature.data(), 1024, &score);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

constexpr int featureLength = 1024;
constexpr int samplesPerCode = 5;

std::vector<float> randomFeature(std::mt19937 &random)
{
    std::normal_distribution<float> value(0.0f, 1.0f);
    std::vector<float> feature(featureLength);
    for (float &v : feature)
        v = value(random);
    return feature;
}

// The service's gallery replaced by `count` random samples, five per code.
bool fillGallery(ServiceFixture &service, int count)
{
    return writeBenchGallery(service, count, [](int i) { return QStringLiteral("c%1").arg(i / samplesPerCode); });
}

void BM_RecognitionShare(benchmark::State &state)
{
    if (!g_service || !fillGallery(*g_service, int(state.range(0))) || (g_before && !fillGallery(*g_before, int(state.range(0))))) {
        state.SkipWithError("service not started");
        return;
    }
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    client.setRequestTimeout(60000);
    YaloHttpThread beforeClient;
    if (g_before) {
        beforeClient.setServiceAddress(QStringLiteral("127.0.0.1"), g_before->port());
        beforeClient.setRequestTimeout(60000);
    }
    // The first recognition loads the model and the gallery.
    if (recognise(client).isEmpty() || (g_before && recognise(beforeClient).isEmpty())) {
        state.SkipWithError("no codes in the reply");
        return;
    }
    std::vector<double> roundTrips;
    std::vector<double> beforeRoundTrips;
    std::vector<double> bares;
    const auto timed = [](YaloHttpThread &link) {
        const auto start = std::chrono::steady_clock::now();
        recognise(link);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    bool beforeFirst = false;
    for (auto _ : state) {
        // Round trips and bare extraction alternate, the two services taking
        // turns at going first, so that all see the same load.
        if (g_before && beforeFirst)
            beforeRoundTrips.push_back(timed(beforeClient));
        roundTrips.push_back(timed(client));
        bares.push_back(bareMilliseconds(1));
        if (g_before && !beforeFirst)
            beforeRoundTrips.push_back(timed(beforeClient));
        beforeFirst = !beforeFirst;
    }
    const double bare = median(bares);
    const double roundTrip = median(roundTrips);
    state.counters["round_trip_ms"] = roundTrip;
    state.counters["bare_feature_ms"] = bare;
    state.counters["share_ms"] = roundTrip - bare;
    state.counters["ratio"] = bare > 0 ? roundTrip / bare : 0;
    if (g_before) {
        const double before = median(beforeRoundTrips);
        state.counters["before_round_trip_ms"] = before;
        state.counters["before_ratio"] = bare > 0 ? before / bare : 0;
    }
}

// The service's ranking alone: one query against the samples in memory.
void BM_RankSamples(benchmark::State &state)
{
    std::mt19937 random(11);
    FeatureMatrix samples(featureLength);
    for (int i = 0; i < state.range(0); ++i) {
        const std::vector<float> feature = randomFeature(random);
        samples.append(i + 1, "c" + std::to_string(i / samplesPerCode), feature.data(), feature.size());
    }
    const std::vector<float> query = randomFeature(random);
    for (auto _ : state) {
        auto ranked = samples.rank(query.data(), query.size(), 5);
        benchmark::DoNotOptimize(ranked.data());
    }
}

// Another build's YALOService beside the first, with the same camera
// picture and model.
std::unique_ptr<ServiceFixture> startBeforeService(const QString &buildDir)
{
    auto service = std::make_unique<ServiceFixture>(1);
    service->process().setProgram(QDir(buildDir).filePath(QStringLiteral("bin/YALOService")));
    if (!QFile::copy(g_picture, QDir(service->cameraFolder(0)).filePath(QStringLiteral("frame.jpg"))))
        return nullptr;
    const QString error = service->prepareModel(QStringLiteral("mobilenetv2"));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "model: %s\n", qPrintable(error));
        return nullptr;
    }
    return service->start(60000) ? std::move(service) : nullptr;
}

bool setUp()
{
    g_service = startBenchService(g_picture);
    if (!g_service)
        return false;
    g_picture = jpegCamera(*g_service, g_picture);
    if (g_picture.isEmpty())
        return false;
    const QString beforeBuild = qEnvironmentVariable("YALO_BEFORE_BUILD_DIR");
    if (!beforeBuild.isEmpty()) {
        g_before = startBeforeService(beforeBuild);
        if (!g_before) {
            std::fprintf(stderr, "the service of %s could not be started\n", qPrintable(beforeBuild));
            return false;
        }
    }

    // A few learned codes, so that the ranking has work to do.
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    client.setRequestTimeout(60000);
    for (const char *code : {"1001", "1002", "1003"}) {
        QEventLoop loop;
        QObject::connect(&client, &YaloHttpThread::recReply, &loop, &QEventLoop::quit);
        QObject::connect(&client, &YaloHttpThread::requestFailed, &loop, &QEventLoop::quit);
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
BENCHMARK(BM_RecognitionShare)->Unit(benchmark::kMillisecond)->Iterations(101)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RankSamples)->Unit(benchmark::kMicrosecond)->Arg(100)->Arg(1000)->Arg(10000);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "the service could not be prepared\n");
        g_service.reset();
    }
    benchmark::RunSpecifiedBenchmarks();
    g_before.reset();
    g_service.reset();
    return 0;
}
