/*
 * Tests the Extractor class against small ONNX models generated in a temporary folder in
 * initTestCase. The "conv" model checks unit-length output and agreement with a direct OpenCV
 * network run. The "passthrough" model reads back the network input, exposing channel order,
 * resizing and value scaling. The remaining models and files cover load failures, loading from
 * memory, the default model path and pictures the extractor refuses. Each test builds its own
 * Extractor. The only state shared between tests is the temporary folder and yalo_log_level, which
 * init resets to 1 before every test.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "extractor.h"
#include "featurecore.h"
#include "onnxtestmodel.h"
#include "stderrcapture.h"

// Lets cv::Mat be a column type in unusablePictures_data; QTest needs the type registered with the
// meta-type system.
Q_DECLARE_METATYPE(cv::Mat)

namespace {

// Model sizes as the generator writes them by default.
const int convHeight = 40;
// The conv model's input is 40 rows by 64 columns, so a 64x40 picture reaches the network without
// resizing.
const int convWidth = 64;
// The pass-through input holds 3 x 16 x 24 = 1152 values, more than the 1024 outputs, so only the
// first 1023 elements are checked as inputs.
const int passHeight = 16;
const int passWidth = 24;

// Fills each byte with (x*7 + y*13 + c*61 + seed*29) mod 256, so neighbouring pixels and channels
// differ. For example x=2, y=1, c=1, seed=0 gives 14+13+61 = 88. A different seed shifts every
// byte, giving pictures with different features.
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

// Sums in double so a 1024-element unit vector comes out within the 1e-5 tolerance that unitLength
// allows.
double sumOfSquares(const std::vector<float> &feature)
{
    double sum = 0;
    for (float v : feature)
        sum += double(v) * v;
    return sum;
}

// Load failures write this line followed by an empty line. Tests match it as a substring of the
// captured stderr.
const QByteArray fromFileLine("[extractor][E]: error: failed to load extractor model from file.\n\n");
const QByteArray fromMemoryLine("[extractor][E]: error: failed to load extractor model from memory.\n\n");

} // namespace

class TstExtractor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // loadFailures raises the level to 4, so each test starts again from level 1, where error
    // lines are printed.
    void init() { yalo_log_level = 1; }

    void unitLength_data();
    void unitLength();
    void matchesNetworkOnNonSquareInput();
    void rawInputValues_data();
    void rawInputValues();
    void resizesToInputWithoutKeepingAspect_data();
    void resizesToInputWithoutKeepingAspect();
    void fourthChannelIgnored();
    void zeroOutputGivesZeros();
    void loadFailures_data();
    void loadFailures();
    void loadFromMemory();
    void defaultModelPath();
    void unusablePictures_data();
    void unusablePictures();

private:
    // Path of a generated model inside the temporary folder, for example "conv" gives
    // "<dir>/conv.onnx".
    QString model(const QString &name) const { return dir.filePath(name + ".onnx"); }
    // Returns an empty array when the file cannot be opened. loadFailures relies on this to skip
    // the memory load for the "missing" row.
    QByteArray readModel(const QString &name) const;
    // Raw network input element i (NCHW) read back through the pass-through model.
    static float rawValue(const std::vector<float> &feature, int i) { return feature[i] / feature[1023]; }

    // Holds every model for the whole run. It is created once in initTestCase and removed when the
    // test object is destroyed.
    QTemporaryDir dir;
};

void TstExtractor::initTestCase()
{
    // The generated models, with the options each one needs. "zero" sets the pass-through constant
    // to 0, "outputs1000" gives the wrong output count, and "dynamic" leaves the input size
    // symbolic.
    QVERIFY(dir.isValid());
    const struct { const char *name; const char *kind; QStringList options; } models[] = {
        {"conv", "conv", {}},
        {"passthrough", "passthrough", {}},
        {"zero", "passthrough", {"--constant", "0"}},
        {"outputs1000", "conv", {"--outputs", "1000"}},
        {"dynamic", "conv", {"--dynamic"}},
        {"mobilenet", "mobilenet", {}},
    };
    for (const auto &m : models) {
        const QString error = makeOnnxModel(m.kind, model(m.name), m.options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A file that exists but holds text, so loading fails at parsing rather than at opening.
    QFile garbage(model("garbage"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not an ONNX model at all");
    garbage.close();
    // Opening for writing creates a zero-length file, which is closed when the QFile goes out of
    // scope.
    QFile empty(model("empty"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

QByteArray TstExtractor::readModel(const QString &name) const
{
    QFile file(model(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstExtractor::unitLength_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("previousSize");
    // previousSize fills the output vector with 9.0 beforehand, so a pass checks that apply
    // replaces the old contents. It covers shorter, longer and empty vectors, 4 channels, a 1x1
    // picture and a tall picture.
    QTest::newRow("conv, camera picture, empty vector") << "conv" << 640 << 480 << 3 << 0;
    QTest::newRow("conv, 4 channels, longer vector") << "conv" << 640 << 480 << 4 << 3000;
    QTest::newRow("conv, tall picture, short vector") << "conv" << 30 << 200 << 3 << 5;
    QTest::newRow("conv, one pixel") << "conv" << 1 << 1 << 3 << 0;
    QTest::newRow("mobilenet-size model") << "mobilenet" << 640 << 480 << 3 << 0;
}

void TstExtractor::unitLength()
{
    QFETCH(QString, modelName);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, channels);
    QFETCH(int, previousSize);

    Extractor extractor;
    QVERIFY(!extractor.ready());
    QVERIFY(extractor.loadModel(model(modelName).toStdString()));
    QVERIFY(extractor.ready());
    // Pre-filled with 9.0 so that any stale value would break the unit-length check.
    std::vector<float> feature(size_t(previousSize), 9.0f);
    extractor.apply(patternPicture(width, height, channels), feature);
    QCOMPARE(feature.size(), size_t(1024));
    QVERIFY(qAbs(sumOfSquares(feature) - 1.0) < 1e-5);
}

// The reference blob is built here element by element from the model's
// declared [1,3,40,64]; a width/height swap in the library would not match.
void TstExtractor::matchesNetworkOnNonSquareInput()
{
    // The picture already has the model's input size, so the blob copies bytes with no resize, no
    // scaling and no channel swap. Channel c of the buffer becomes plane c.
    const cv::Mat picture = patternPicture(convWidth, convHeight, 3, 5);
    const int dims[] = {1, 3, convHeight, convWidth};
    cv::Mat blob(4, dims, CV_32F);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < convHeight; ++y)
            for (int x = 0; x < convWidth; ++x)
                blob.ptr<float>()[(c * convHeight + y) * convWidth + x] = picture.at<cv::Vec3b>(y, x)[c];
    cv::dnn::Net net = cv::dnn::readNetFromONNX(model("conv").toStdString());
    net.setInput(blob);
    // The extractor's output is expected to equal this raw output divided by its Euclidean norm.
    const cv::Mat out = net.forward();
    QCOMPARE(out.total(), size_t(1024));
    double norm = 0;
    for (int i = 0; i < 1024; ++i)
        norm += double(out.ptr<float>()[i]) * out.ptr<float>()[i];
    norm = std::sqrt(norm);

    Extractor extractor;
    QVERIFY(extractor.loadModel(model("conv").toStdString()));
    // size[2] and size[3] of the NCHW input tensor must be height 40 and width 64 in that order.
    QCOMPARE(extractor.getInputTensor()->size[2], convHeight);
    QCOMPARE(extractor.getInputTensor()->size[3], convWidth);
    std::vector<float> feature;
    extractor.apply(picture, feature);
    QCOMPARE(feature.size(), size_t(1024));
    for (int i = 0; i < 1024; ++i)
        QVERIFY2(qAbs(feature[i] - out.ptr<float>()[i] / norm) < 1e-5, qPrintable(QString::number(i)));
}

void TstExtractor::rawInputValues_data()
{
    QTest::addColumn<int>("channels");
    // -1 keeps the pattern. Any other value fills every channel, including a fourth one, with that
    // byte.
    QTest::addColumn<int>("fill");     // -1: pattern
    QTest::newRow("pattern, 3 channels in buffer order, planar") << 3 << -1;
    QTest::newRow("pattern, 4 channels, fourth dropped") << 4 << -1;
    // 255 and 1 check that pixel values reach the network unscaled and without any offset.
    QTest::newRow("all 255 stays 255") << 3 << 255;
    QTest::newRow("all 1 stays 1") << 4 << 1;
}

void TstExtractor::rawInputValues()
{
    QFETCH(int, channels);
    QFETCH(int, fill);
    cv::Mat picture = patternPicture(passWidth, passHeight, channels);
    if (fill >= 0)
        picture.setTo(cv::Scalar::all(fill));

    Extractor extractor;
    QVERIFY(extractor.loadModel(model("passthrough").toStdString()));
    std::vector<float> feature;
    extractor.apply(picture, feature);
    QCOMPARE(feature.size(), size_t(1024));
    // Index i maps to NCHW position c = i / 384, y = (i / 24) mod 16, x = i mod 24. For example i
    // = 400 gives c 1, y 0, x 16, which is compared with byte x*channels + c of row y.
    for (int i = 0; i < 1023; ++i) {
        const int c = i / (passHeight * passWidth);
        const int y = i / passWidth % passHeight;
        const int x = i % passWidth;
        const float expected = picture.ptr<uchar>(y)[x * channels + c];
        // The relative tolerance scales with the value, so 255 may differ by 0.255 and small
        // values by 0.001.
        QVERIFY2(qAbs(rawValue(feature, i) - expected) < 1e-3f * qMax(1.0f, expected),
                 qPrintable(QStringLiteral("element %1 (c %2, y %3, x %4): %5, expected %6")
                                .arg(i).arg(c).arg(y).arg(x).arg(rawValue(feature, i)).arg(expected)));
    }
}

void TstExtractor::resizesToInputWithoutKeepingAspect_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The expected input is cv::resize with bilinear interpolation straight to 24x16. A 96x16
    // picture is therefore squeezed horizontally, not padded.
    QTest::newRow("camera picture shrunk") << 640 << 480;
    QTest::newRow("wide picture, aspect not kept") << 96 << 16;
    QTest::newRow("small picture enlarged") << 12 << 8;
}

void TstExtractor::resizesToInputWithoutKeepingAspect()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const cv::Mat picture = patternPicture(width, height, 3, 3);
    cv::Mat expected;
    // Bilinear resize straight to 24 wide by 16 high; this must match the extractor for every
    // checked element.
    cv::resize(picture, expected, cv::Size(passWidth, passHeight), 0, 0, cv::INTER_LINEAR);

    Extractor extractor;
    QVERIFY(extractor.loadModel(model("passthrough").toStdString()));
    std::vector<float> feature;
    extractor.apply(picture, feature);
    QCOMPARE(feature.size(), size_t(1024));
    for (int i = 0; i < 1023; ++i) {
        const int c = i / (passHeight * passWidth);
        const int y = i / passWidth % passHeight;
        const int x = i % passWidth;
        // The resized picture is read as 3-channel bytes, so channel c at (y, x) is the expected
        // input value.
        const float value = expected.at<cv::Vec3b>(y, x)[c];
        QVERIFY2(qAbs(rawValue(feature, i) - value) < 1e-3f * qMax(1.0f, value),
                 qPrintable(QStringLiteral("element %1: %2, expected %3").arg(i).arg(rawValue(feature, i)).arg(value)));
    }
}

void TstExtractor::fourthChannelIgnored()
{
    // The second picture differs from the first only in its fourth channel, which gets random
    // bytes.
    cv::Mat first = patternPicture(640, 480, 4);
    cv::Mat second = first.clone();
    // Copies channel 0 of the one-channel alpha into channel 3 of the four-channel copy.
    const int toAlpha[] = {0, 3};
    cv::Mat alpha(480, 640, CV_8UC1);
    cv::randu(alpha, 0, 256);
    cv::mixChannels(&alpha, 1, &second, 1, toAlpha, 1);
    // Confirms the two pictures really differ before requiring identical features.
    QVERIFY(cv::norm(first, second, cv::NORM_INF) > 0);

    Extractor extractor;
    QVERIFY(extractor.loadModel(model("conv").toStdString()));
    std::vector<float> a, b;
    extractor.apply(first, a);
    extractor.apply(second, b);
    QCOMPARE(a.size(), size_t(1024));
    // Exact equality: the fourth channel must not influence any value, even by rounding.
    QVERIFY(a == b);
}

void TstExtractor::zeroOutputGivesZeros()
{
    Extractor extractor;
    QVERIFY(extractor.loadModel(model("zero").toStdString()));
    std::vector<float> feature;
    // A zero picture through the constant-0 model gives an all-zero output with no length to
    // normalise. The extractor is expected to return zeros; a NaN would fail the QCOMPARE.
    extractor.apply(cv::Mat::zeros(passHeight, passWidth, CV_8UC3), feature);
    QCOMPARE(feature.size(), size_t(1024));
    for (float v : feature)
        QCOMPARE(v, 0.0f);
}

void TstExtractor::loadFailures_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("missing file") << "missing" << fromFileLine;
    QTest::newRow("not a model") << "garbage" << fromFileLine;
    QTest::newRow("empty file") << "empty" << fromFileLine;
    // A wrong output count has its own message, followed by a single newline.
    QTest::newRow("1000 outputs") << "outputs1000"
                                  << QByteArray("[extractor][E]: error: model gives 1000 values, not 1024.\n");
    QTest::newRow("symbolic input size") << "dynamic" << fromFileLine;
}

void TstExtractor::loadFailures()
{
    QFETCH(QString, modelName);
    QFETCH(QByteArray, line);

    Extractor extractor;
    // A working model is loaded first, so the test shows that a failed load also drops it.
    QVERIFY(extractor.loadModel(model("conv").toStdString()));
    StderrCapture capture;
    QVERIFY(!extractor.loadModel(model(modelName).toStdString()));
    const QByteArray written = capture.take();
    QVERIFY2(written.contains(line), written.constData());
    // The earlier model is gone too.
    QVERIFY(!extractor.ready());
    // apply on a non-ready extractor is expected to clear the vector, not leave the three old
    // values.
    std::vector<float> feature(3, 1.0f);
    extractor.apply(patternPicture(64, 40, 3), feature);
    QVERIFY(feature.empty());

    const QByteArray bytes = readModel(modelName);
    // Missing and empty files give no bytes, so only "garbage", "outputs1000" and "dynamic" are
    // also tried from memory.
    if (!bytes.isEmpty())
        QVERIFY(!extractor.loadModel(bytes.constData(), size_t(bytes.size())));

    // Silent at level 4, and still refused.
    yalo_log_level = 4;
    StderrCapture quiet;
    QVERIFY(!extractor.loadModel(model(modelName).toStdString()));
    QVERIFY(!quiet.take().contains("[extractor]"));
}

void TstExtractor::loadFromMemory()
{
    const QByteArray bytes = readModel("conv");
    Extractor fromMemory;
    // The same bytes loaded from memory must give exactly the same feature as loading from the
    // file.
    QVERIFY(fromMemory.loadModel(bytes.constData(), size_t(bytes.size())));
    QVERIFY(fromMemory.ready());
    Extractor fromFile;
    QVERIFY(fromFile.loadModel(model("conv").toStdString()));
    const cv::Mat picture = patternPicture(320, 240, 3);
    std::vector<float> a, b;
    fromMemory.apply(picture, a);
    fromFile.apply(picture, b);
    QCOMPARE(a.size(), size_t(1024));
    QVERIFY(a == b);

    StderrCapture capture;
    const QByteArray garbage("not a model");
    QVERIFY(!fromMemory.loadModel(garbage.constData(), size_t(garbage.size())));
    // A null pointer with a non-zero size is refused and logged like unparsable bytes, which is
    // why the line is counted twice.
    QVERIFY(!fromMemory.loadModel(nullptr, 100));
    QVERIFY(!fromMemory.ready());
    QCOMPARE(capture.take().count(fromMemoryLine), 2);
}

void TstExtractor::defaultModelPath()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // An empty path makes loadModel look for a fixed relative path, so the test switches to a
    // fresh working directory.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QVERIFY(QDir(work.path()).mkpath("fresh_docker_pipe/trained_models"));
    const QString defaultModel = work.filePath("fresh_docker_pipe/trained_models/retrieval_v11.onnx");

    Extractor extractor;
    StderrCapture capture;
    // Results are stored, not checked at once, so the working directory is restored before a
    // QVERIFY can return early.
    const bool withoutFile = extractor.loadModel(std::string());
    QVERIFY(capture.take().contains(fromFileLine));
    QVERIFY(QFile::copy(model("conv"), defaultModel));
    const bool withFile = extractor.loadModel(std::string());
    QDir::setCurrent(previous);
    QVERIFY(!withoutFile);
    QVERIFY(withFile);
}

void TstExtractor::unusablePictures_data()
{
    QTest::addColumn<cv::Mat>("picture");
    // An empty picture, a one-channel picture and float pixels are each expected to be refused
    // with an error line.
    QTest::newRow("empty") << cv::Mat();
    QTest::newRow("one channel") << cv::Mat(40, 64, CV_8UC1, cv::Scalar(1));
    QTest::newRow("float pixels") << cv::Mat(40, 64, CV_32FC3, cv::Scalar::all(1));
}

void TstExtractor::unusablePictures()
{
    QFETCH(cv::Mat, picture);
    Extractor extractor;
    QVERIFY(extractor.loadModel(model("conv").toStdString()));
    std::vector<float> feature(5, 1.0f);
    StderrCapture capture;
    extractor.apply(picture, feature);
    // mat2Tensor is called directly as well; between them, the two calls must log an error.
    extractor.mat2Tensor(picture);
    QVERIFY(capture.take().contains("[extractor][E]"));
    QVERIFY(feature.empty());
    // The extractor stays usable.
    extractor.apply(patternPicture(64, 40, 3), feature);
    QCOMPARE(feature.size(), size_t(1024));
}

QTEST_GUILESS_MAIN(TstExtractor)
#include "tst_extractor.moc"
