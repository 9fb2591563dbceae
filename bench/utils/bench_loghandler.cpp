// Messages per second through the log handler from four threads at once,
// each record listing the folder and opening, appending and closing the file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "loghandler.h"

static void BM_messageOutput(benchmark::State &state)
{
    const QMessageLogContext context("bench/bench_loghandler.cpp", 12, "void run()", "default");
    const QString msg = QStringLiteral("weight 1.234 kg stable, code 100234");
    for (auto _ : state)
        messageOutput(QtDebugMsg, context, msg);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_messageOutput)->Threads(1)->Threads(4)->UseRealTime();

int main(int argc, char **argv)
{
    // The handler writes under the working directory; keep it out of the tree.
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
