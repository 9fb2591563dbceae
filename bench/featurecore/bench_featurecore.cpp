// yalo_get_feature on a 640x480 camera picture against the bare OpenCV dnn
// forward pass of the same model, in the same run. The library's own work
// (copy, resize, input blob, normalisation) should stay under 10% of the
// forward pass for a MobileNetV2-size model. The cases run in repetitions in
// random order, interleaved, so that a busy machine slows them alike; the
// summary compares their medians.
//
//   bench_featurecore [--model=FILE.onnx] [benchmark options]
// Without --model a MobileNetV2-size model is generated with the system python.
// A model that OpenCV cannot read is reported and the program exits with 1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "detector.h"
#include "extractor.h"
#include "featurecore.h"

extern char **environ;

namespace {

std::string modelPath;

cv::Mat cameraPicture()
{
    cv::Mat picture(480, 640, CV_8UC3);
    cv::randu(picture, 0, 256);
    return picture;
}

bool generateModel(const std::string &path)
{
    const char *argv[] = {YALO_SYSTEM_PYTHON, FEATURECORE_MODEL_SCRIPT, "mobilenetv2", path.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// False, with the reason on standard error, when OpenCV cannot run the model.
bool modelReadable(const std::string &path)
{
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(path);
        if (!net.empty())
            return true;
        std::fprintf(stderr, "OpenCV read no network from %s\n", path.c_str());
    } catch (const cv::Exception &error) {
        std::fprintf(stderr, "OpenCV cannot read the model %s:\n%s\n", path.c_str(), error.what());
    }
    return false;
}

// The same model run by OpenCV directly on the same picture's input blob.
void BM_BareForward(benchmark::State &state)
{
    cv::dnn::Net net;
    try {
        net = cv::dnn::readNetFromONNX(modelPath);
    } catch (const cv::Exception &) {
        state.SkipWithError("OpenCV cannot read the model");
        return;
    }
    Extractor blobMaker;
    if (!blobMaker.loadModel(modelPath)) {
        state.SkipWithError("model does not load");
        return;
    }
    const cv::Mat *input = blobMaker.getInputTensor();
    cv::Mat resized;
    cv::resize(cameraPicture(), resized, cv::Size(input->size[3], input->size[2]), 0, 0, cv::INTER_LINEAR);
    blobMaker.mat2Tensor(resized);
    const cv::Mat blob = input->clone();
    cv::Mat out;
    for (auto _ : state) {
        net.setInput(blob);
        out = net.forward();
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_YaloGetFeature(benchmark::State &state)
{
    if (yalo_init(0, 0, 0, modelPath.c_str(), false, false) != 1) {
        state.SkipWithError("yalo_init failed");
        return;
    }
    yalo_log_level = 4;
    const cv::Mat picture = cameraPicture();
    std::vector<float> feature(1024);
    float score = 0;
    for (auto _ : state) {
        if (yalo_get_feature(picture.data, picture.cols, picture.rows, 3, 0, feature.data(), 1024, &score) != 0) {
            state.SkipWithError("yalo_get_feature failed");
            break;
        }
        benchmark::DoNotOptimize(feature.data());
    }
}

// Everything yalo_get_feature does besides the forward pass.
void BM_LibraryWorkWithoutForward(benchmark::State &state)
{
    Extractor extractor;
    if (!extractor.loadModel(modelPath)) {
        state.SkipWithError("model does not load");
        return;
    }
    const cv::Size inputSize(extractor.getInputTensor()->size[3], extractor.getInputTensor()->size[2]);
    const cv::Mat picture = cameraPicture();
    Detector detector;
    DetectResult result{};
    cv::Mat copy, resized;
    cv::Mat out(1, 1024, CV_32F);
    cv::randu(out, -1, 1);
    std::vector<float> feature(1024);
    for (auto _ : state) {
        detector.apply(picture, copy, result);
        cv::resize(copy, resized, inputSize, 0, 0, cv::INTER_LINEAR);
        extractor.mat2Tensor(resized);
        const float norm = float(cv::norm(out, cv::NORM_L2));
        const float *values = out.ptr<float>();
        for (int i = 0; i < 1024; ++i)
            feature[size_t(i)] = values[i] / norm;
        benchmark::DoNotOptimize(feature.data());
    }
}

// Console output plus the median real time per iteration of each benchmark
// over its repetitions (the single run's time without repetitions).
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[name] = run.GetAdjustedRealTime();
                cpuMedians[name] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Iteration) {
                single[name] = run.GetAdjustedRealTime();
                cpuSingle[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median where there were repetitions, else the one run.
    std::map<std::string, double> times(bool cpu = false) const
    {
        std::map<std::string, double> result = cpu ? cpuSingle : single;
        for (const auto &entry : cpu ? cpuMedians : medians)
            result[entry.first] = entry.second;
        return result;
    }

private:
    std::map<std::string, double> single;
    std::map<std::string, double> medians;
    std::map<std::string, double> cpuSingle;   // the process's CPU time, all threads
    std::map<std::string, double> cpuMedians;
};

} // namespace

// Process CPU time counts the dnn module's worker threads too.
BENCHMARK(BM_BareForward)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_YaloGetFeature)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_LibraryWorkWithoutForward)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char **argv)
{
    // Interleaved repetitions unless the command line says otherwise; later
    // options win, so the caller's come after these.
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    std::vector<char *> args{argv[0], repetitions, interleaving, aggregatesOnly};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--model=", 8) == 0)
            modelPath = argv[i] + 8;
        else
            args.push_back(argv[i]);
    }
    std::string tempDir;
    if (modelPath.empty()) {
        char pattern[] = "/tmp/bench_featurecore-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        tempDir = pattern;
        modelPath = tempDir + "/mobilenet.onnx";
        if (!generateModel(modelPath)) {
            std::fprintf(stderr, "could not generate %s\n", modelPath.c_str());
            return 1;
        }
    }
    auto removeModel = [&tempDir] {
        if (!tempDir.empty()) {
            std::remove(modelPath.c_str());
            rmdir(tempDir.c_str());
        }
    };
    if (!modelReadable(modelPath)) {
        removeModel();
        return 1;
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    removeModel();

    const std::map<std::string, double> times = reporter.times();
    const auto forward = times.find("BM_BareForward");
    const auto library = times.find("BM_YaloGetFeature");
    const auto work = times.find("BM_LibraryWorkWithoutForward");
    if (forward == times.end() || library == times.end() || forward->second <= 0) {
        std::fprintf(stderr, "the forward pass or yalo_get_feature gave no time\n");
        return 1;
    }
    std::printf("\nlibrary overhead over the forward pass: %.1f%% (median get_feature %.2f ms - median forward %.2f ms)\n",
                100.0 * (library->second - forward->second) / forward->second, library->second, forward->second);
    const std::map<std::string, double> cpu = reporter.times(true);
    const double forwardCpu = cpu.at("BM_BareForward");
    if (forwardCpu > 0)
        std::printf("library overhead in process CPU time: %.1f%% (median %.2f ms - median %.2f ms)\n",
                    100.0 * (cpu.at("BM_YaloGetFeature") - forwardCpu) / forwardCpu, cpu.at("BM_YaloGetFeature"),
                    forwardCpu);
    if (work != times.end())
        std::printf("library work without the forward pass: %.1f%% of the forward pass\n",
                    100.0 * work->second / forward->second);
    return 0;
}
