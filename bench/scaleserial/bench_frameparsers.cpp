// Frames parsed per second for each scale maker, fed as the port delivers
// them: 8-byte reads appended to the buffer, the parser called after each.
// The parsers' diagnostic lines go to standard output, so that is sent to
// /dev/null and the report goes to standard error.
#include "serialport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using Parser = bool (*)(std::string &, SerialData &);

struct Maker
{
    const char *name;
    Parser parse;
    std::string frame;
};

std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (int value : values)
        result.push_back(static_cast<char>(value));
    return result;
}

const Maker makers[MakerCount] = {
    {"TLD", SerialPort::AnalyticalTuoLiDuoData, "\x02+001.234kg 1\r\n"},
    {"DBG", SerialPort::AnalyticalDiBaoGData, "\x02  1.23\r"},
    {"DH", SerialPort::AnalyticalDaHuaData, std::string("\n\r001234 ")},
    {"DJ", SerialPort::AnalyticalDingJiangData, bytes({1, 2}) + "S  1.234kgx" + bytes({3, 4}) + "y"},
    {"LF", SerialPort::AnalyticalLongFlyData,
     bytes({0xAA, 0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0})},
    {"YT", SerialPort::AnalyticalYingTuoData, bytes({0x55, 0xAA, 7, 0, 0, 0, 0, 4, 0xD2, 0})},
    {"ZKYT", SerialPort::AnalyticalZKYTData, std::string("WGT:\x01" "01.234,00.50\r")},
    {"WD", SerialPort::AnalyticalVanDinData, "VA,00119,S,NT+   1.234 kg,\r\n"},
    {"RD", SerialPort::AnalyticalRongTaData, "\x02+ 1234K\x13" "abc"},
    // The next three accept no frame: this measures how fast they skip bytes.
    {"TH", SerialPort::AnalyticalTaiHangData, "{1.234kg}\r\n"},
    {"SS", SerialPort::AnalyticalSensSunData, "1.234kg\r\n"},
    {"BC", SerialPort::AnalyticalBizerbaData, "1.234kg\r\n"},
    {"QH", SerialPort::AnalyticalQiHuaData, "=0000.100,0001.234,000000N00000"},
};

void parseFrames(benchmark::State &state)
{
    const Maker &maker = makers[state.range(0)];
    // Enough frames back to back that the 8-byte reads fall at every offset.
    std::string stream;
    for (int i = 0; i < 64; ++i)
        stream += maker.frame;

    std::int64_t frames = 0;
    for (auto _ : state) {
        std::string buffer;
        SerialData out;
        for (std::size_t at = 0; at < stream.size(); at += 8) {
            buffer.append(stream, at, 8);
            if (maker.parse(buffer, out)) {
                ++frames;
                out = SerialData();
            }
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetLabel(maker.name);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

} // namespace

BENCHMARK(parseFrames)->DenseRange(0, MakerCount - 1);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::freopen("/dev/null", "w", stdout);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
