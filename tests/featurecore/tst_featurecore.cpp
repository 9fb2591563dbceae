/*
 * Tests the C interface, which keeps process-wide state: yalo_init loads a model and sets the log
 * level, yalo_set_roi sets a region, and yalo_get_feature extracts. Expected features come from a
 * separate Extractor loaded with the same generated conv model, applied to the whole picture or to
 * a cloned crop. StderrCapture checks the exact log lines. Because a region set once cannot be
 * cleared, tests without a region must run first and the slot order matters. The working directory
 * is a temporary folder for the whole run, so the default model path and the "out" folder land
 * there.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <opencv2/core.hpp>

#include "extractor.h"
#include "featurecore.h"
#include "onnxtestmodel.h"
#include "stderrcapture.h"

namespace {

cv::Mat patternPicture(int width, int height, int channels, int seed = 0)
{
    cv::Mat picture(height, width, CV_8UC(channels));
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.ptr<uchar>(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                row[x * channels + c] = uchar((x * 7 + y * 13 + c * 61 + seed * 29) % 256);
    }
    return picture;
}

// Written into output buffers and the score beforehand, so a check can tell whether a call touched
// them.
const float sentinel = -123.0f;

// yalo_init resets the level while other threads read it.
void silence()
{
    // Uses an atomic store because worker threads read the level while the reloading thread
    // changes it.
    __atomic_store_n(&yalo_log_level, 4, __ATOMIC_RELAXED);
}
const QByteArray notActiveLine("[recognition][E]: error: recognition is not actived.\n");
// The exact bytes the detector writes when a call uses a region; region compares the captured
// output with them byte for byte.
const QByteArray roiLine("[detector][E]: ROI \xB2\xC3\xBC\xF4\n");

// Calls yalo_get_feature on a continuous picture.
int getFeature(const cv::Mat &picture, std::vector<float> &feature, float *score = nullptr)
{
    // Passes stride 0 for packed rows and the vector's size as the buffer length.
    return yalo_get_feature(picture.data, picture.cols, picture.rows, picture.channels(), 0,
                            feature.data(), int(feature.size()), score);
}

bool close(const std::vector<float> &a, const std::vector<float> &b, size_t count = 1024)
{
    // Fails when either vector is shorter than count, so an empty or short feature never counts as
    // a match.
    if (a.size() < count || b.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (qAbs(a[i] - b[i]) > 1e-6f)
            return false;
    return true;
}

} // namespace

// The state behind the C interface lives for the whole process, and a region
// can never be cleared: the functions run in order, those without a region first.
class TstFeatureCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Several tests raise or change the level, so each one starts from 1.
    void init() { yalo_log_level = 1; }

    void beforeInit();
    void badBytesPerPixel_data();
    void badBytesPerPixel();
    void initResults_data();
    void initResults();
    void verboseSetsLogLevel_data();
    void verboseSetsLogLevel();
    void logLineByLevel_data();
    void logLineByLevel();
    void wholePicture();
    void featureBuffer_data();
    void featureBuffer();
    void strideAndChannels_data();
    void strideAndChannels();
    void invalidPicture_data();
    void invalidPicture();
    void saveDebugFolder();
    void failedInitDeactivates();
    void region();
    void regionOutsidePicture_data();
    void regionOutsidePicture();
    void regionSurvivesInit();
    void concurrentCalls();
    void concurrentInit();

private:
    std::vector<float> reference(const cv::Mat &picture);
    // Arguments: three zero integers, the conv model path, verbose off and saving off. It returns
    // 1 on success. Tests call it again to leave the interface active for the tests that follow.
    int initConv() { return yalo_init(0, 0, 0, convModel.constData(), false, false); }

    QTemporaryDir models;
    QTemporaryDir work;     // working directory: the default model and "out" go here
    QString previousDir;
    QByteArray convModel;
    // Separate from the interface's own state; it supplies the expected feature for a picture or a
    // crop.
    Extractor referenceExtractor;
};

void TstFeatureCore::initTestCase()
{
    QVERIFY(models.isValid());
    QVERIFY(work.isValid());
    // Kept as encoded bytes because the C interface takes a char path.
    convModel = QFile::encodeName(models.filePath("conv.onnx"));
    const QString error = makeOnnxModel("conv", models.filePath("conv.onnx"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(referenceExtractor.loadModel(convModel.toStdString()));
    previousDir = QDir::currentPath();
    // From here on, relative paths used by the interface resolve inside the temporary work folder.
    QVERIFY(QDir::setCurrent(work.path()));
}

void TstFeatureCore::cleanupTestCase()
{
    QDir::setCurrent(previousDir);
}

std::vector<float> TstFeatureCore::reference(const cv::Mat &picture)
{
    std::vector<float> feature;
    referenceExtractor.apply(picture, feature);
    return feature;
}

void TstFeatureCore::beforeInit()
{
    // Must run before any yalo_init. An inactive interface returns -1, logs one line and leaves
    // the buffer and score untouched.
    const cv::Mat picture = patternPicture(64, 48, 3);
    std::vector<float> feature(1024, sentinel);
    float score = sentinel;
    StderrCapture capture;
    QCOMPARE(getFeature(picture, feature, &score), -1);
    QCOMPARE(capture.take(), notActiveLine);
    QCOMPARE(score, sentinel);
    QVERIFY(std::all_of(feature.begin(), feature.end(), [](float v) { return v == sentinel; }));

    StderrCapture roiCapture;
    // Setting a region is refused too while inactive, so no region exists yet for the tests that
    // follow.
    QCOMPARE(yalo_set_roi(0, 0, 10, 10), -1);
    QCOMPARE(roiCapture.take(), notActiveLine);
}

void TstFeatureCore::badBytesPerPixel_data()
{
    QTest::addColumn<int>("bytesPerPixel");
    QTest::addColumn<bool>("initialise");
    // The "before init" rows still get the bytes-per-pixel message, not the inactive one, so that
    // check comes before the active check.
    QTest::newRow("2, before init") << 2 << false;
    QTest::newRow("5, before init") << 5 << false;
    QTest::newRow("0, active") << 0 << true;
    QTest::newRow("-3, active") << -3 << true;
}

void TstFeatureCore::badBytesPerPixel()
{
    QFETCH(int, bytesPerPixel);
    QFETCH(bool, initialise);
    if (initialise)
        QCOMPARE(initConv(), 1);
    // The picture has 4 channels, so the buffer is large enough for any of the sizes tried.
    const cv::Mat picture = patternPicture(64, 48, 4);
    std::vector<float> feature(1024, sentinel);
    float score = sentinel;
    StderrCapture capture;
    QCOMPARE(yalo_get_feature(picture.data, 64, 48, bytesPerPixel, 0, feature.data(), 1024, &score), -1);
    QCOMPARE(capture.take(), QByteArray("[recognition][E]: invalid image_bytes_per_pixel ")
                                 + QByteArray::number(bytesPerPixel) + "\n");
    QCOMPARE(score, sentinel);
    QCOMPARE(feature[0], sentinel);
}

void TstFeatureCore::initResults_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("nullPath");
    QTest::addColumn<bool>("defaultFile");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("line");
    const QByteArray fromFile("[extractor][E]: error: failed to load extractor model from file.\n\n");
    // An empty QByteArray in path means use the conv model. The null-path row passes nullptr and
    // gets its own message.
    QTest::newRow("model file") << QByteArray() << false << false << 1 << QByteArray();
    QTest::newRow("missing file") << QByteArray("no/such/model.onnx") << false << false << -3 << fromFile;
    QTest::newRow("null path") << QByteArray() << true << false << -3
                               << QByteArray("[recognition][E]: error: model path is null.\n");
    QTest::newRow("empty path, no default model") << QByteArray("") << false << false << -3 << fromFile;
    QTest::newRow("empty path, default model present") << QByteArray("") << false << true << 1 << QByteArray();
}

void TstFeatureCore::initResults()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, nullPath);
    QFETCH(bool, defaultFile);
    QFETCH(int, result);
    QFETCH(QByteArray, line);

    const QString defaultModel = work.filePath("fresh_docker_pipe/trained_models/retrieval_v11.onnx");
    // Removed before and after each row so that only the "default model present" row sees the
    // default file.
    QFile::remove(defaultModel);
    if (defaultFile) {
        QVERIFY(QDir(work.path()).mkpath("fresh_docker_pipe/trained_models"));
        QVERIFY(QFile::copy(models.filePath("conv.onnx"), defaultModel));
    }
    const QByteArray modelPath = path.isNull() ? convModel : path;

    // Starting from an active state shows that a failed init returns -3 and deactivates.
    QCOMPARE(initConv(), 1);
    StderrCapture capture;
    QCOMPARE(yalo_init(7, 8, 9, nullPath ? nullptr : modelPath.constData(), false, false), result);
    QVERIFY(capture.take().contains(line));
    std::vector<float> feature(1024, sentinel);
    // An active interface gives 0 and an inactive one gives -1, so the result follows the init
    // result.
    QCOMPARE(getFeature(patternPicture(64, 48, 3), feature), result == 1 ? 0 : -1);
    QFile::remove(defaultModel);
}

void TstFeatureCore::verboseSetsLogLevel_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<int>("level");
    QTest::newRow("verbose") << true << 0;
    QTest::newRow("quiet") << false << 1;
}

void TstFeatureCore::verboseSetsLogLevel()
{
    QFETCH(bool, verbose);
    QFETCH(int, level);
    // 7 is set beforehand so the check proves init writes the level: 0 with verbose, 1 without,
    // even when loading fails.
    yalo_log_level = 7;
    QCOMPARE(yalo_init(0, 0, 0, convModel.constData(), verbose, false), 1);
    QCOMPARE(yalo_log_level, level);
    yalo_log_level = 7;
    QCOMPARE(yalo_init(0, 0, 0, "missing.onnx", verbose, false), -3);
    QCOMPARE(yalo_log_level, level);
}

void TstFeatureCore::logLineByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("shown");
    QTest::newRow("debug level 0") << 0 << true;
    QTest::newRow("default level 1") << 1 << true;
    QTest::newRow("level 3") << 3 << true;
    QTest::newRow("level 4 silences") << 4 << false;
    QTest::newRow("level 10 silences") << 10 << false;
}

void TstFeatureCore::logLineByLevel()
{
    QFETCH(int, level);
    QFETCH(bool, shown);
    // The failed init leaves the interface inactive, so the next calls only log.
    QCOMPARE(yalo_init(0, 0, 0, "missing.onnx", false, false), -3);
    yalo_log_level = level;
    StderrCapture capture;
    // The bytes-per-pixel check comes before the activity check, so this call writes the
    // bytes-per-pixel line, not the inactive one.
    QCOMPARE(yalo_get_feature(nullptr, 1, 1, 2, 0, nullptr, 0, nullptr), -1);
    QCOMPARE(yalo_set_roi(0, 0, 1, 1), -1);
    const QByteArray picture(3, '\0');
    QCOMPARE(yalo_get_feature(reinterpret_cast<const uint8_t *>(picture.constData()), 1, 1, 3, 0,
                              nullptr, 0, nullptr), -1);
    // Levels 0 to 3 print all three lines in call order; levels 4 and above print nothing.
    const QByteArray expected = QByteArray("[recognition][E]: invalid image_bytes_per_pixel 2\n")
                                + notActiveLine + notActiveLine;
    QCOMPARE(capture.take(), shown ? expected : QByteArray());
}

void TstFeatureCore::wholePicture()
{
    QCOMPARE(initConv(), 1);
    const cv::Mat picture = patternPicture(640, 480, 3);
    std::vector<float> feature(1024, sentinel);
    float score = sentinel;
    StderrCapture capture;
    // A whole-picture call logs nothing, sets the score to 1 and matches the reference Extractor.
    QCOMPARE(getFeature(picture, feature, &score), 0);
    QCOMPARE(capture.take(), QByteArray());
    QCOMPARE(score, 1.0f);
    QVERIFY(close(feature, reference(picture)));
}

void TstFeatureCore::featureBuffer_data()
{
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("nullBuffer");
    QTest::addColumn<int>("copied");
    QTest::newRow("10 values") << 10 << 10 << false << 10;
    QTest::newRow("exactly 1024") << 1024 << 1024 << false << 1024;
    // At most 1024 values are copied. With a 2000-value buffer, elements 1024 to 1999 keep the
    // sentinel.
    QTest::newRow("2000, tail kept") << 2000 << 2000 << false << 1024;
    QTest::newRow("length 0") << 16 << 0 << false << 0;
    // A zero or negative length, or a null buffer, copies nothing but the call still returns 0.
    QTest::newRow("negative length") << 16 << -5 << false << 0;
    QTest::newRow("null buffer") << 0 << 1024 << true << 0;
}

void TstFeatureCore::featureBuffer()
{
    QFETCH(int, bufferSize);
    QFETCH(int, length);
    QFETCH(bool, nullBuffer);
    QFETCH(int, copied);
    QCOMPARE(initConv(), 1);
    const cv::Mat picture = patternPicture(320, 240, 3);
    const std::vector<float> expected = reference(picture);
    std::vector<float> feature(size_t(bufferSize), sentinel);
    QCOMPARE(yalo_get_feature(picture.data, picture.cols, picture.rows, 3, 0,
                              nullBuffer ? nullptr : feature.data(), length, nullptr), 0);
    for (int i = 0; i < bufferSize; ++i) {
        if (i < copied)
            QVERIFY(qAbs(feature[i] - expected[i]) <= 1e-6f);
        else
            QCOMPARE(feature[i], sentinel);
    }
}

void TstFeatureCore::strideAndChannels_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("padding");
    QTest::newRow("3 channels, packed, stride given") << 3 << 0;
    QTest::newRow("3 channels, padded rows") << 3 << 13;
    QTest::newRow("4 channels, padded rows") << 4 << 32;
}

void TstFeatureCore::strideAndChannels()
{
    QFETCH(int, channels);
    QFETCH(int, padding);
    QCOMPARE(initConv(), 1);
    const cv::Mat picture = patternPicture(200, 100, channels);
    // Each row is 200*channels bytes plus padding. For example, 3 channels and 13 bytes of padding
    // give a stride of 613.
    const int stride = 200 * channels + padding;
    // Padding bytes that would change the feature if they were read as pixels.
    cv::Mat buffer(100, stride, CV_8UC1, cv::Scalar(250));
    // Only the picture bytes are copied; the padding keeps 250, and the feature must still match
    // the packed picture.
    for (int y = 0; y < 100; ++y)
        std::memcpy(buffer.ptr(y), picture.ptr(y), size_t(200 * channels));
    std::vector<float> feature(1024, sentinel);
    QCOMPARE(yalo_get_feature(buffer.data, 200, 100, channels, stride, feature.data(), 1024, nullptr), 0);
    // The reference uses the packed picture, and for 4 channels it also relies on the extractor
    // ignoring the fourth channel.
    QVERIFY(close(feature, reference(picture)));
}

void TstFeatureCore::invalidPicture_data()
{
    QTest::addColumn<bool>("nullImage");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::newRow("null picture") << true << 64 << 48 << 0;
    QTest::newRow("zero width") << false << 0 << 48 << 0;
    QTest::newRow("negative height") << false << 64 << -1 << 0;
    // 191 bytes cannot hold one 64-pixel row of 3 bytes per pixel, which needs 192.
    QTest::newRow("stride shorter than a row") << false << 64 << 48 << 64 * 3 - 1;
    QTest::newRow("negative stride") << false << 64 << 48 << -192;
    // 0x40000000 pixels times 3 bytes exceeds the int range.
    QTest::newRow("row size overflows int") << false << 0x40000000 << 1 << 0;
}

void TstFeatureCore::invalidPicture()
{
    QFETCH(bool, nullImage);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QCOMPARE(initConv(), 1);
    const cv::Mat picture = patternPicture(64, 48, 3);
    std::vector<float> feature(1024, sentinel);
    float score = sentinel;
    StderrCapture capture;
    QCOMPARE(yalo_get_feature(nullImage ? nullptr : picture.data, width, height, 3, stride,
                              feature.data(), 1024, &score), -1);
    // Every invalid case is expected to log a line beginning "invalid image".
    QVERIFY(capture.take().startsWith("[recognition][E]: invalid image"));
    QCOMPARE(score, sentinel);
    QCOMPARE(feature[0], sentinel);
}

void TstFeatureCore::saveDebugFolder()
{
    // Removes any leftover empty "out" folder so the first check starts from a clean state.
    QDir(work.path()).rmdir("out");
    QCOMPARE(yalo_init(0, 0, 0, convModel.constData(), false, false), 1);
    std::vector<float> feature(1024);
    QCOMPARE(getFeature(patternPicture(64, 48, 3), feature), 0);
    QVERIFY(!QDir(work.filePath("out")).exists());

    // With the save flag on, the next extraction creates "out" in the working directory and leaves
    // it empty for this picture.
    QCOMPARE(yalo_init(0, 0, 0, convModel.constData(), false, true), 1);
    QCOMPARE(getFeature(patternPicture(64, 48, 3), feature), 0);
    QVERIFY(QDir(work.filePath("out")).exists());
    QVERIFY(QDir(work.filePath("out")).isEmpty());
    // An existing folder is fine.
    QCOMPARE(getFeature(patternPicture(64, 48, 3), feature), 0);
    // rmdir succeeds only on an empty folder. initConv then turns saving off for later tests.
    QVERIFY(QDir(work.path()).rmdir("out"));
    QCOMPARE(initConv(), 1);
}

void TstFeatureCore::failedInitDeactivates()
{
    QCOMPARE(initConv(), 1);
    // A failed load replaces an active state with an inactive one, so both calls below are
    // refused.
    QCOMPARE(yalo_init(0, 0, 0, "missing.onnx", false, false), -3);
    std::vector<float> feature(1024, sentinel);
    StderrCapture capture;
    QCOMPARE(getFeature(patternPicture(64, 48, 3), feature), -1);
    QCOMPARE(yalo_set_roi(0, 0, 10, 10), -1);
    QCOMPARE(capture.take(), notActiveLine + notActiveLine);
    QCOMPARE(feature[0], sentinel);
    // Reactivates the interface so later tests start active.
    QCOMPARE(initConv(), 1);
}

void TstFeatureCore::region()
{
    QCOMPARE(initConv(), 1);
    const cv::Mat picture = patternPicture(640, 480, 3);
    // The crop is 100x50 at (10, 20). It must differ from the whole-picture feature, or the region
    // check would prove nothing.
    const std::vector<float> cropFeature = reference(picture(cv::Rect(10, 20, 100, 50)).clone());
    QVERIFY(!close(cropFeature, reference(picture)));

    QCOMPARE(yalo_set_roi(10, 20, 100, 50), 0);
    std::vector<float> feature(1024, sentinel);
    float score = sentinel;
    StderrCapture capture;
    QCOMPARE(getFeature(picture, feature, &score), 0);
    // Using a region writes one detector line, even on success.
    QCOMPARE(capture.take(), roiLine);
    QCOMPARE(score, 1.0f);
    QVERIFY(close(feature, cropFeature));

    // A zero width is refused by the detector; the region stays.
    StderrCapture refused;
    // A zero-width region is refused with a log line but still returns 0, and the previous region
    // stays in use.
    QCOMPARE(yalo_set_roi(10, 20, 0, 50), 0);
    QCOMPARE(refused.take(), QByteArray("[detector][E]: invalid roi w(0) or h(50)\n"));
    std::fill(feature.begin(), feature.end(), sentinel);
    QCOMPARE(getFeature(picture, feature), 0);
    QVERIFY(close(feature, cropFeature));
}

void TstFeatureCore::regionOutsidePicture_data()
{
    QTest::addColumn<QRect>("roi");
    // Regions are accepted when set and only checked against the picture size at extraction. For
    // example, 600 + 100 = 700 goes past 640.
    QTest::newRow("past the right edge") << QRect(600, 0, 100, 10);
    QTest::newRow("past the bottom edge") << QRect(0, 400, 10, 100);
    QTest::newRow("negative x") << QRect(-5, 0, 10, 10);
    QTest::newRow("negative width") << QRect(0, 0, -10, 10);
}

void TstFeatureCore::regionOutsidePicture()
{
    QFETCH(QRect, roi);
    QCOMPARE(initConv(), 1);
    QCOMPARE(yalo_set_roi(roi.x(), roi.y(), roi.width(), roi.height()), 0);
    std::vector<float> feature(1024, sentinel);
    float score = sentinel;
    StderrCapture capture;
    QCOMPARE(getFeature(patternPicture(640, 480, 3), feature, &score), -1);
    // The message names the picture size, so a 640x480 picture gives "outside image 640x480".
    QVERIFY(capture.take().contains("outside image 640x480"));
    QCOMPARE(score, sentinel);
    QCOMPARE(feature[0], sentinel);
    // The same region fits a larger picture.
    if (roi.x() >= 0 && roi.width() > 0)
        QCOMPARE(getFeature(patternPicture(800, 600, 3), feature, &score), 0);
}

void TstFeatureCore::regionSurvivesInit()
{
    QCOMPARE(initConv(), 1);
    // The region set here must survive both a failed and a successful yalo_init.
    QCOMPARE(yalo_set_roi(30, 40, 64, 32), 0);
    QCOMPARE(yalo_init(0, 0, 0, "missing.onnx", false, false), -3);
    QCOMPARE(initConv(), 1);
    const cv::Mat picture = patternPicture(320, 240, 3);
    std::vector<float> feature(1024, sentinel);
    QCOMPARE(getFeature(picture, feature), 0);
    QVERIFY(close(feature, reference(picture(cv::Rect(30, 40, 64, 32)).clone())));
}

// Several threads extract at once while another sets the same region again:
// every call succeeds with the feature of its own picture.
void TstFeatureCore::concurrentCalls()
{
    QCOMPARE(initConv(), 1);
    // The region stays the same throughout, so every worker's expected feature is its own 100x50
    // crop at (10, 20).
    QCOMPARE(yalo_set_roi(10, 20, 100, 50), 0);
    // Quiet, so per-call region lines from seven threads do not flood the output.
    yalo_log_level = 4;
    const int threadCount = 6;
    std::vector<cv::Mat> pictures;
    std::vector<std::vector<float>> expected;
    for (int t = 0; t < threadCount; ++t) {
        // Pictures differ in size, channel count and seed, so a feature crossed between threads
        // would not match. The smallest is 200x150, large enough for the region.
        pictures.push_back(patternPicture(200 + 40 * t, 150 + 10 * t, t % 2 ? 4 : 3, t));
        expected.push_back(reference(pictures.back()(cv::Rect(10, 20, 100, 50)).clone()));
    }
    std::atomic_int failures{0};
    std::atomic_bool done{false};
    std::thread roiSetter([&] {
        while (!done)
            if (yalo_set_roi(10, 20, 100, 50) != 0)
                ++failures;
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        workers.emplace_back([&, t] {
            std::vector<float> feature(1024);
            for (int i = 0; i < 25; ++i) {
                float score = 0;
                if (getFeature(pictures[size_t(t)], feature, &score) != 0 || score != 1.0f
                    || !close(feature, expected[size_t(t)]))
                    ++failures;
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    // The setter stops only after every worker has finished, so it runs during all their calls.
    done = true;
    roiSetter.join();
    QCOMPARE(failures.load(), 0);
}

// A reload in between may make a call fail, never give a wrong feature.
void TstFeatureCore::concurrentInit()
{
    QCOMPARE(initConv(), 1);
    QCOMPARE(yalo_set_roi(10, 20, 100, 50), 0);
    const cv::Mat picture = patternPicture(320, 240, 3);
    const std::vector<float> expected = reference(picture(cv::Rect(10, 20, 100, 50)).clone());
    std::atomic_int wrong{0};
    std::atomic_int succeeded{0};
    std::atomic_bool done{false};
    std::thread reloader([&] {
        for (int i = 0; i < 10; ++i) {
            // Every third pass, at i = 2, 5 and 8, loads a missing file, so workers may see an
            // inactive interface for a while.
            yalo_init(0, 0, 0, i % 3 == 2 ? "missing.onnx" : convModel.constData(), false, false);
            // Each init resets the level to 1; setting it back to 4 keeps the workers' inactive
            // lines quiet.
            silence();
        }
        // Ends active, so the final call below succeeds.
        initConv();
        silence();
        done = true;
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            std::vector<float> feature(1024);
            while (!done) {
                std::fill(feature.begin(), feature.end(), sentinel);
                const int result = getFeature(picture, feature);
                // A result of 0 with the expected feature counts as success, and -1 is tolerated.
                // A 0 with a different feature, or any other result, counts as wrong.
                if (result == 0 && close(feature, expected))
                    ++succeeded;
                else if (result != -1)
                    ++wrong;
            }
        });
    }
    reloader.join();
    for (auto &worker : workers)
        worker.join();
    QCOMPARE(wrong.load(), 0);
    std::vector<float> feature(1024);
    QCOMPARE(getFeature(picture, feature), 0);
    QVERIFY(close(feature, expected));
}

QTEST_GUILESS_MAIN(TstFeatureCore)
#include "tst_featurecore.moc"
