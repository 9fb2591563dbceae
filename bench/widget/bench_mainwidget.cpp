// One recognition on the side panel, from the trigger to the tiles shown:
// the request, the service (camera picture, features, ranking), the reply,
// the product query and the tiles. Measured beside the bare
// yalo_get_feature on the same picture with the same MobileNetV2-size model
// in the same run; the "panel_ms" counter of BM_TriggerToTiles is the
// difference, and BM_ReplyToTiles times the panel's own work on a reply
// (parse, query, tiles) alone. Target: the panel's share under 30 ms.
//
//   QT_QPA_PLATFORM=offscreen bench_mainwidget [benchmark options]
// YALO_BUILD_DIR in the environment picks another build's YALOService.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <memory>
#include <opencv2/imgcodecs.hpp>

#include "catalogue.h"
#include "benchservice.h"
#include "featurecore.h"
#include "freshnoimg.h"
#include "sqlite.h"
#include "mainwidget.h"
#include "mytablewidget.h"
#include "servicefixture.h"
#include "tempstore.h"
#include "yalohttpthread.h"

namespace {

std::unique_ptr<ServiceFixture> g_service;
std::unique_ptr<TempStore> g_store;
YaloHttpThread *g_client = nullptr;
MainWidget *g_panel = nullptr;
QString g_picture;
QString g_lastReply;
constexpr int productCount = 5000;
constexpr int learnedCodes = 10;

int tileCount()
{
    return g_panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"))->count();
}

// Triggers a recognition as the scale does and returns once the panel has
// handled its reply; false when no reply came.
bool triggerAndWait()
{
    QEventLoop loop;
    bool replied = false;
    // Connected after the panel's own connection: runs once the tiles exist.
    auto done = QObject::connect(g_client, &YaloHttpThread::recReplyFor, &loop,
                                 [&](quint64, const QString &reply) {
                                     g_lastReply = reply;
                                     replied = true;
                                     loop.quit();
                                 });
    auto failed = QObject::connect(g_client, &YaloHttpThread::serviceConnectError, &loop, &QEventLoop::quit);
    g_panel->softKeyRecSlot(-1);
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(failed);
    return replied && tileCount() > 0;
}

double bareMilliseconds()
{
    static const cv::Mat picture = cv::imread(g_picture.toStdString(), cv::IMREAD_COLOR);
    std::vector<float> feature(1024);
    float score = 0;
    const auto start = std::chrono::steady_clock::now();
    yalo_get_feature(picture.data, picture.cols, picture.rows, 3, int(picture.step), feature.data(), 1024, &score);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareFeature(benchmark::State &state)
{
    if (!g_panel) {
        state.SkipWithError("not prepared");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bareMilliseconds());
}

void BM_TriggerToTiles(benchmark::State &state)
{
    if (!g_panel || !triggerAndWait()) {
        state.SkipWithError("no tiles");
        return;
    }
    double totalMs = 0;
    double bareMs = 0;
    for (auto _ : state) {
        // Trigger and bare extraction alternate, so that both see the same load.
        const auto start = std::chrono::steady_clock::now();
        if (!triggerAndWait()) {
            state.SkipWithError("no tiles");
            return;
        }
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        bareMs += bareMilliseconds();
    }
    const double rounds = state.iterations() ? double(state.iterations()) : 1.0;
    state.counters["trigger_to_tiles_ms"] = totalMs / rounds;
    state.counters["bare_feature_ms"] = bareMs / rounds;
    state.counters["panel_ms"] = (totalMs - bareMs) / rounds;
}

// The panel's own work on a reply: parse, one product query, the tiles.
void BM_ReplyToTiles(benchmark::State &state)
{
    if (!g_panel || g_lastReply.isEmpty()) {
        state.SkipWithError("no reply recorded");
        return;
    }
    for (auto _ : state) {
        g_panel->searchHttpSlot(g_lastReply);
        if (tileCount() == 0) {
            state.SkipWithError("no tiles");
            return;
        }
    }
}

// The product query of a reply alone.
void BM_CandidateQuery(benchmark::State &state)
{
    QVariantList binds;
    for (int i = 0; i < learnedCodes; ++i)
        binds << QString::number(100000 + i * 37);
    const QString where = QStringLiteral("bh in (") + SqLite::placeholders(binds.size())
                          + QStringLiteral(") and (zt is NULL or zt != '0')");
    for (auto _ : state) {
        if (loadCandidates(where, binds).size() != learnedCodes) {
            state.SkipWithError("rows missing");
            return;
        }
    }
}

// Eight candidate tiles made and filled (the first page of a 4-column
// panel), without the panel.
void BM_EightTiles(benchmark::State &state)
{
    const QList<FLDATA> rows = loadCandidates(QStringLiteral("bh = ?"), {QStringLiteral("100000")});
    if (rows.isEmpty()) {
        state.SkipWithError("rows missing");
        return;
    }
    for (auto _ : state) {
        QWidget page;
        for (int i = 0; i < 8; ++i) {
            // As the panel does: built in the grid, then handed to it.
            auto *tile = new FreshNoImg(26, 24, 16, &page);
            tile->setData(rows.first(), true);
            tile->setParent(&page);
        }
    }
}

bool setUp()
{
    g_service = startBenchService(g_picture);
    if (!g_service)
        return false;

    // A catalogue of some size; the first codes are learned by the service.
    g_store = std::make_unique<TempStore>();
    QList<QVariantList> rows;
    for (int i = 0; i < productCount; ++i)
        rows << QVariantList{QString::number(100000 + i), QStringLiteral("商品%1").arg(i), QStringLiteral("9.5"),
                             QStringLiteral("kg")};
    (*g_store)->insertSqlValues(QStringLiteral("bh,mc,lsj,dw"), rows, QStringLiteral("pr"));
    (*g_store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_model"), QStringLiteral("3"));
    (*g_store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_sleep"), QStringLiteral("0"));

    g_client = new YaloHttpThread;
    g_client->setServiceAddress(QStringLiteral("127.0.0.1"), g_service->port());
    g_client->setRequestTimeout(60000);
    g_store->hub()->client = g_client;
    for (int i = 0; i < learnedCodes; ++i) {
        QEventLoop loop;
        QObject::connect(g_client, &YaloHttpThread::recReply, &loop, &QEventLoop::quit);
        QObject::connect(g_client, &YaloHttpThread::serviceConnectError, &loop, &QEventLoop::quit);
        g_client->requestRecognition(10, 0, QString::number(100000 + i * 37), QStringLiteral("bench"));
        loop.exec();
    }
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);   // the last learn request is sent, not awaited
    settle.exec();

    g_panel = new MainWidget(false, false);
    g_panel->show();
    return true;
}

} // namespace

BENCHMARK(BM_BareFeature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriggerToTiles)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ReplyToTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CandidateQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightTiles)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "the service could not be prepared\n");
        delete g_panel;
        g_panel = nullptr;
    }
    benchmark::RunSpecifiedBenchmarks();
    delete g_panel;
    delete g_client;
    g_store.reset();
    g_service.reset();
    return 0;
}
