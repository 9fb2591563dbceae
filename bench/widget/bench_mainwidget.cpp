// One recognition on the side panel, from the trigger to the tiles shown:
// the request, the service (camera picture, features, ranking), the reply,
// the product query, the tiles and their paint. Measured beside the bare
// yalo_get_feature on the same picture with the same MobileNetV2-size model
// in the same run, at 100 and at 10,000 learned samples: the counters of
// BM_TriggerToTiles/<samples> are medians of interleaved rounds, "ratio" is
// trigger to tiles over the bare pass (target: at most 2), and
// "reply_to_tiles_ms" the panel's own share. BM_ReplyToTiles times that
// share alone, BM_CandidateQuery the product query, BM_EightTiles eight
// tiles built from nothing.
//
//   QT_QPA_PLATFORM=offscreen bench_mainwidget [benchmark options]
// YALO_BUILD_DIR in the environment picks another build's YALOService.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "catalogue.h"
#include "freshinimg.h"
#include "freshnoimg.h"
#include "mainwidget.h"
#include "mytablewidget.h"
#include "recognitionbench.h"
#include "sqlite.h"
#include "yalohttpthread.h"

namespace {

using namespace recognitionbench;

std::unique_ptr<Setup> g_setup;
YaloHttpThread *g_client = nullptr;
MainWidget *g_panel = nullptr;
QString g_lastReply;

int tileCount()
{
    return g_panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"))->count();
}

// Triggers a recognition as the scale does and returns its reply once the
// panel has handled it and shown the tiles; empty when no tiles came.
QString triggerToTiles()
{
    const QString reply = awaitReply(g_client, [] { g_panel->softKeyRecSlot(-1); });
    if (!reply.isEmpty())
        g_lastReply = reply;
    return tileCount() > 0 ? reply : QString();
}

bool replyToTiles(const QString &reply)
{
    g_panel->searchHttpSlot(reply);
    settle();
    return tileCount() > 0;
}

void BM_BareFeature(benchmark::State &state)
{
    if (!g_panel) {
        state.SkipWithError("not prepared");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g_setup->bareMilliseconds());
}

void BM_TriggerToTiles(benchmark::State &state)
{
    if (!g_panel) {
        state.SkipWithError("not prepared");
        return;
    }
    g_setup->measure(state, g_client, triggerToTiles, replyToTiles);
}

// The panel's own work on a reply: parse, one product query, the tiles shown.
void BM_ReplyToTiles(benchmark::State &state)
{
    if (!g_panel || g_lastReply.isEmpty()) {
        state.SkipWithError("no reply recorded");
        return;
    }
    for (auto _ : state) {
        if (!replyToTiles(g_lastReply)) {
            state.SkipWithError("no tiles");
            return;
        }
    }
}

// The product query of a reply alone.
void BM_CandidateQuery(benchmark::State &state)
{
    constexpr int codes = 10;
    QVariantList binds;
    for (int i = 0; i < codes; ++i)
        binds << QString::number(firstCode + i * 37);
    const QString where = QStringLiteral("bh in (") + SqLite::placeholders(binds.size())
                          + QStringLiteral(") and (zt is NULL or zt != '0')");
    for (auto _ : state) {
        if (loadCandidates(where, binds).size() != codes) {
            state.SkipWithError("rows missing");
            return;
        }
    }
}

// Eight candidate tiles built from nothing and filled (the first page of a
// 4-column panel), without the panel: what a recognition costs when no tile
// can be reused.
void BM_EightTiles(benchmark::State &state)
{
    const QList<FLDATA> rows = loadCandidates(QStringLiteral("bh in (?, ?)"),
                                              {QString::number(firstCode), QString::number(firstCode + 1)});
    if (rows.size() != 2) {
        state.SkipWithError("rows missing");
        return;
    }
    for (auto _ : state) {
        QWidget page;
        page.resize(800, 400);
        for (int i = 0; i < 8; ++i) {
            CandidateTile *tile;
            if (i % 2 == 0) {
                auto *withPicture = new FreshInImg(26, 24, 16, &page);
                withPicture->setData(rows.at(0));
                tile = withPicture;
            } else {
                auto *plain = new FreshNoImg(26, 24, 16, &page);
                plain->setData(rows.at(1), true);
                tile = plain;
            }
            tile->setGeometry((i % 4) * 200, (i / 4) * 200, 190, 190);
        }
        page.show();
        settle();
    }
}

bool setUp()
{
    g_setup = std::make_unique<Setup>();
    if (!g_setup->start())
        return false;
    g_client = new YaloHttpThread;
    g_client->setRequestTimeout(60000);
    g_setup->temp().hub()->client = g_client;
    g_panel = new MainWidget(false, false);
    g_panel->show();
    settle();
    return true;
}

} // namespace

BENCHMARK(BM_BareFeature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriggerToTiles)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(10000)->Iterations(30);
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
    g_setup.reset();
    return 0;
}
