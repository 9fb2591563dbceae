// One recognition as the side panel makes it: request, the service's camera
// picture through featurecore, ranking, reply, parsed codes. Measured against
// the bare yalo_get_feature on the same picture with the same MobileNetV2-size
// model in the same run. The difference (client and service share) should
// stay under 12 ms with 10,000 learned samples; the "share_ms" counter of
// BM_RecognitionShare/<samples> shows it for 100, 1k and 10k samples, and
// BM_RankSamples/<samples> times the service's ranking alone.
//
//   bench_servicelink [benchmark options]
// YALO_BUILD_DIR in the environment picks another build's YALOService.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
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
QString g_picture;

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

// The service's gallery replaced by `count` random samples, five per code,
// written into its database while it is stopped; then the service is started.
bool fillGallery(int count)
{
    if (!g_service->process().stop())
        return false;
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gallery"));
        db.setDatabaseName(QDir(g_service->workingDirectory()).filePath(QStringLiteral("yalo.db")));
        if (db.open()) {
            QSqlQuery query(db);
            written = query.exec(QStringLiteral("create table if not exists sample (id integer primary key autoincrement, "
                                                "sku text not null, name text, feature blob not null, image text, created text)"))
                && query.exec(QStringLiteral("delete from sample")) && db.transaction();
            query.prepare(QStringLiteral("insert into sample (sku, name, feature) values (?, 'bench', ?)"));
            std::mt19937 random(7);
            for (int i = 0; written && i < count; ++i) {
                const std::vector<float> feature = randomFeature(random);
                query.addBindValue(QStringLiteral("c%1").arg(i / samplesPerCode));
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
    return written && g_service->start(60000);
}

void BM_RecognitionShare(benchmark::State &state)
{
    if (!g_service || !fillGallery(int(state.range(0)))) {
        state.SkipWithError("service not started");
        return;
    }
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    client.setRequestTimeout(60000);
    // The first recognition loads the model and the gallery.
    if (recognise(client).isEmpty()) {
        state.SkipWithError("no codes in the reply");
        return;
    }
    double roundTripMs = 0;
    double bareMs = 0;
    for (auto _ : state) {
        // Round trip and bare extraction alternate, so that both see the same load.
        const auto start = std::chrono::steady_clock::now();
        recognise(client);
        const auto between = std::chrono::steady_clock::now();
        bareMs += bareMilliseconds(1);
        roundTripMs += std::chrono::duration<double, std::milli>(between - start).count();
    }
    const double rounds = state.iterations() ? double(state.iterations()) : 1.0;
    state.counters["round_trip_ms"] = roundTripMs / rounds;
    state.counters["bare_feature_ms"] = bareMs / rounds;
    state.counters["share_ms"] = (roundTripMs - bareMs) / rounds;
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

bool setUp()
{
    g_service = startBenchService(g_picture);
    if (!g_service)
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
BENCHMARK(BM_RecognitionShare)->Unit(benchmark::kMillisecond)->Iterations(30)->Arg(100)->Arg(1000)->Arg(10000);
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
    g_service.reset();
    return 0;
}
