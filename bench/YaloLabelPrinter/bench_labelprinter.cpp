// Render and pack a 40 x 30 mm label with two texts, an EAN-13 and a QR code
// (target: under 10 ms). Run by hand: build/bin/bench_labelprinter
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>

#include "labelscenerenderer.h"
#include "pixelpacker.h"
#include "yalolabelprinter.h"

namespace {

LabelPrint benchLabel()
{
    LabelPrint label;
    label.width = 40;
    label.height = 30;
    label.barcode = QStringLiteral("2210001005159");

    LabelPrintItem name;
    name.type = QStringLiteral("txt");
    name.value = QStringLiteral("红心火龙果");
    name.font_size = 18;
    name.x = 98;
    name.y = 4;
    LabelPrintItem price;
    price.type = QStringLiteral("txt");
    price.value = QStringLiteral("5.15元");
    price.font_size = 25;
    price.x = 123;
    price.y = 170;
    LabelPrintItem ean;
    ean.type = QStringLiteral("tm");
    ean.tmlx = QStringLiteral("EAN");
    ean.hri = 2;
    ean.font_size = 15;
    ean.w_wrap = 0;
    ean.width = 190;
    ean.x = 10;
    ean.y = 40;
    LabelPrintItem qr;
    qr.type = QStringLiteral("tm");
    qr.tmlx = QStringLiteral("QR");
    qr.w_wrap = 0;
    qr.width = 80;
    qr.h_wrap = 0;
    qr.barcode_height = 80;
    qr.x = 220;
    qr.y = 120;
    label.items << name << price << ean << qr;
    return label;
}

void renderAndPack(benchmark::State &state)
{
    const LabelPrint label = benchLabel();
    for (auto _ : state) {
        const QImage image = LabelSceneRenderer::render(label);
        benchmark::DoNotOptimize(PixelPacker::pack(image, false));
    }
}
BENCHMARK(renderAndPack)->Unit(benchmark::kMillisecond);

void throughPrinterObject(benchmark::State &state)
{
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    const LabelPrint label = benchLabel();
    for (auto _ : state) {
        printer.createLabelPixmap2(label);
        int length = 0;
        char *data = printer.getPixmapData(length);
        benchmark::DoNotOptimize(data);
        delete[] data;
    }
}
BENCHMARK(throughPrinterObject)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
