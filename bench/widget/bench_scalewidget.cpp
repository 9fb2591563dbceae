// One recognition on the scale front end, from the trigger to the tiles
// shown: the request, the service (camera picture, features, ranking), the
// reply, the product query, the tiles and their paint. Measured beside the
// bare yalo_get_feature on the same picture with the same MobileNetV2-size
// model in the same run, at 100 and at 10,000 learned samples: the counters
// of BM_TriggerToTiles/<samples> are medians of interleaved rounds, "ratio"
// is trigger to tiles over the bare pass (target: at most 2), and
// "reply_to_tiles_ms" the front end's own share. BM_ReplyToTiles times that
// share alone.
//
//   QT_QPA_PLATFORM=offscreen bench_scalewidget [benchmark options]
// YALO_BUILD_DIR in the environment picks another build's YALOService.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "mytablewidget.h"
#include "recognitionbench.h"
#include "scalewidget.h"
#include "yalohttpthread.h"

namespace {

using namespace recognitionbench;

std::unique_ptr<Setup> g_setup;
YaloHttpThread *g_client = nullptr;
ScaleWidget *g_window = nullptr;
QString g_lastReply;

int tileCount()
{
    return g_window->findChild<MyTableWidget *>(QStringLiteral("widget_product_table"))->count();
}

// Triggers a recognition as the recognise button does and returns its reply
// once the window has handled it and shown the tiles; empty when no tiles
// came.
QString triggerToTiles()
{
    const QString reply = awaitReply(g_client, [] { g_window->softKeyRecSlot(-1); });
    if (!reply.isEmpty())
        g_lastReply = reply;
    return tileCount() > 0 ? reply : QString();
}

bool replyToTiles(const QString &reply)
{
    QString text = reply;
    g_window->searchHttpSlot(text);
    settle();
    return tileCount() > 0;
}

void BM_TriggerToTiles(benchmark::State &state)
{
    if (!g_window) {
        state.SkipWithError("not prepared");
        return;
    }
    g_setup->measure(state, g_client, triggerToTiles, replyToTiles);
}

// The window's own work on a reply: parse, one product query, the tiles shown.
void BM_ReplyToTiles(benchmark::State &state)
{
    if (!g_window || g_lastReply.isEmpty()) {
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

bool setUp()
{
    g_setup = std::make_unique<Setup>();
    if (!g_setup->start())
        return false;
    g_client = new YaloHttpThread;
    g_client->setRequestTimeout(60000);
    StubHub *hub = g_setup->temp().hub();
    hub->client = g_client;
    hub->mode = 1;
    g_window = new ScaleWidget(false);
    hub->scaleFront = g_window;
    g_window->show();
    g_window->reloadSettings(true);
    settle();
    return true;
}

} // namespace

BENCHMARK(BM_TriggerToTiles)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(10000)->Iterations(30);
BENCHMARK(BM_ReplyToTiles)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "the service could not be prepared\n");
        delete g_window;
        g_window = nullptr;
    }
    benchmark::RunSpecifiedBenchmarks();
    delete g_window;
    delete g_client;
    g_setup.reset();
    return 0;
}
