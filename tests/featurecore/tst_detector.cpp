/*
 * Tests how Detector handles a region of interest. set_roi refuses a zero width or height and logs
 * an exact error line. apply cuts an accepted region into a separate buffer and fills the result
 * box. With no region it copies the whole picture, and a region that leaves the picture, even
 * through wrapped unsigned values, gives an empty cut. Copies keep their own regions.
 * StderrCapture checks the log text byte for byte, and init() sets yalo_log_level to 1 before each
 * test so the lines are written.
 */
#include <QtTest>

#include <opencv2/core.hpp>

#include "detector.h"
#include "featurecore.h"
#include "stderrcapture.h"

namespace {

// Every pixel different enough that a shifted or transposed cut shows.
cv::Mat patternPicture(int width, int height, int channels)
{
    // Pixel value is (7x + 13y + 61c) mod 256, e.g. x=1, y=2, c=1 gives 7+26+61 = 94, so
    // neighbouring pixels and channels differ.
    cv::Mat picture(height, width, CV_8UC(channels));
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.ptr<uchar>(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                row[x * channels + c] = uchar((x * 7 + y * 13 + c * 61) % 256);
    }
    return picture;
}

bool samePixels(const cv::Mat &a, const cv::Mat &b)
{
    // Size and type are compared first because cv::norm needs matching matrices; an infinity norm
    // of 0 means no element differs.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Sentinel values: if they are still in the result after apply, apply did not write it.
const DetectResult untouched{-7, -8, -9, -10, 42.0f};

bool isUntouched(const DetectResult &r)
{
    return r.x0 == untouched.x0 && r.y0 == untouched.y0 && r.x1 == untouched.x1
           && r.y1 == untouched.y1 && r.score == untouched.score;
}

// The exact bytes apply logs each time it cuts a region at log level 1, compared byte for byte.
const QByteArray roiLine("[detector][E]: ROI \xB2\xC3\xBC\xF4\n");

} // namespace

class TstDetector : public QObject
{
    Q_OBJECT

private slots:
    void init() { yalo_log_level = 1; }

    void setRoi_data();
    void setRoi();
    void cropsRegion_data();
    void cropsRegion();
    void wholePictureWithoutRegion();
    void regionOutsidePicture_data();
    void regionOutsidePicture();
    void copiesDoNotShareRegion();
};

void TstDetector::setRoi_data()
{
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("valid") << 100u << 50u << true << QByteArray();
    QTest::newRow("zero width") << 0u << 50u << false << QByteArray("[detector][E]: invalid roi w(0) or h(50)\n");
    QTest::newRow("zero height") << 100u << 0u << false << QByteArray("[detector][E]: invalid roi w(100) or h(0)\n");
}

void TstDetector::setRoi()
{
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, line);

    // A new Detector is not ready until a region is accepted, and a refused region leaves it not
    // ready.
    Detector fresh;
    QVERIFY(!fresh.ready());
    StderrCapture capture;
    QCOMPARE(fresh.set_roi(10, 20, width, height), accepted);
    // An accepted region logs nothing; a refused one logs exactly the row's line.
    QCOMPARE(capture.take(), line);
    QCOMPARE(fresh.ready(), accepted);

    // A refused region leaves an earlier one in use.
    Detector used;
    QVERIFY(used.set_roi(10, 20, 100, 50));
    // Set after a valid region: when accepted it replaces the region, and when refused the earlier
    // 10,20,100,50 stays in use.
    QCOMPARE(used.set_roi(300, 200, width, height), accepted);
    const cv::Mat picture = patternPicture(640, 480, 3);
    cv::Mat cut;
    DetectResult result = untouched;
    used.apply(picture, cut, result, false, std::string());
    const cv::Rect expected = accepted ? cv::Rect(300, 200, int(width), int(height)) : cv::Rect(10, 20, 100, 50);
    QVERIFY(samePixels(cut, picture(expected)));
}

void TstDetector::cropsRegion_data()
{
    QTest::addColumn<int>("channels");
    QTest::newRow("3 channels") << 3;
    QTest::newRow("4 channels") << 4;
}

void TstDetector::cropsRegion()
{
    QFETCH(int, channels);
    cv::Mat picture = patternPicture(640, 480, channels);
    Detector detector;
    QVERIFY(detector.set_roi(10, 20, 100, 50));
    QVERIFY(detector.ready());

    cv::Mat cut;
    DetectResult result = untouched;
    StderrCapture capture;
    detector.apply(picture, cut, result);
    // One cut at log level 1 writes exactly one roiLine.
    QCOMPARE(capture.take(), roiLine);

    QCOMPARE(cut.cols, 100);
    QCOMPARE(cut.rows, 50);
    QCOMPARE(cut.type(), picture.type());
    QVERIFY(samePixels(cut, picture(cv::Rect(10, 20, 100, 50))));
    // The box is the region's corners: x1 = 10 + 100 = 110 and y1 = 20 + 50 = 70, with score 1.0.
    QCOMPARE(result.x0, 10);
    QCOMPARE(result.y0, 20);
    QCOMPARE(result.x1, 110);
    QCOMPARE(result.y1, 70);
    QCOMPARE(result.score, 1.0f);

    // The cut owns its pixels.
    const cv::Mat before = cut.clone();
    // Zeroing the source after the cut shows that the cut holds a copy, not a view into the
    // picture.
    picture.setTo(cv::Scalar::all(0));
    QVERIFY(samePixels(cut, before));

    // Silent when the caller raised the level.
    yalo_log_level = 4;
    StderrCapture quiet;
    detector.apply(picture, cut, result);
    QCOMPARE(quiet.take(), QByteArray());
}

void TstDetector::wholePictureWithoutRegion()
{
    cv::Mat picture = patternPicture(64, 48, 3);
    Detector detector;
    cv::Mat copy;
    DetectResult result = untouched;
    StderrCapture capture;
    // With no region apply logs nothing, returns an equal copy in a separate buffer and leaves the
    // result unchanged.
    detector.apply(picture, copy, result);
    QCOMPARE(capture.take(), QByteArray());
    QVERIFY(samePixels(copy, picture));
    QVERIFY(copy.data != picture.data);
    QVERIFY(isUntouched(result));
}

void TstDetector::regionOutsidePicture_data()
{
    QTest::addColumn<uint>("x");
    QTest::addColumn<uint>("y");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<bool>("inside");
    // 600 + 40 = 640 ends exactly at the right edge, so it is inside; 600 + 41 = 641 is one column
    // past it.
    QTest::newRow("touches right and bottom edges") << 600u << 440u << 40u << 40u << true;
    QTest::newRow("one column past the right edge") << 600u << 0u << 41u << 10u << false;
    QTest::newRow("one row past the bottom edge") << 0u << 470u << 10u << 11u << false;
    QTest::newRow("starts right of the picture") << 700u << 0u << 10u << 10u << false;
    // uint(-5) is 4294967291, far right of any picture.
    QTest::newRow("x from a negative number") << uint(-5) << 0u << 10u << 10u << false;
    QTest::newRow("height from a negative number") << 0u << 0u << 10u << uint(-10) << false;
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 = 16 in 32 bits, which would look inside if the sum were
    // checked in 32 bits.
    QTest::newRow("sum wraps 32 bits") << 0xFFFFFFF0u << 0u << 0x20u << 10u << false;
}

void TstDetector::regionOutsidePicture()
{
    QFETCH(uint, x);
    QFETCH(uint, y);
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(bool, inside);

    const cv::Mat picture = patternPicture(640, 480, 3);
    Detector detector;
    // set_roi accepts each row because width and height are nonzero; the picture bounds are only
    // checked in apply.
    QVERIFY(detector.set_roi(x, y, width, height));
    // The cut starts as a full clone, so an empty cut afterwards shows that apply cleared it.
    cv::Mat cut = picture.clone();
    DetectResult result = untouched;
    detector.apply(picture, cut, result);
    QCOMPARE(cut.empty(), !inside);
    QCOMPARE(isUntouched(result), !inside);
    if (inside)
        QVERIFY(samePixels(cut, picture(cv::Rect(int(x), int(y), int(width), int(height)))));
}

void TstDetector::copiesDoNotShareRegion()
{
    Detector first;
    QVERIFY(first.set_roi(0, 0, 10, 10));
    // The copy gets its own region: changing second's region leaves first cutting 10×10.
    Detector second = first;
    QVERIFY(second.set_roi(5, 5, 20, 20));
    const cv::Mat picture = patternPicture(64, 48, 3);
    cv::Mat cut;
    DetectResult result = untouched;
    first.apply(picture, cut, result);
    QCOMPARE(cut.cols, 10);
    QCOMPARE(result.x1, 10);
}

QTEST_GUILESS_MAIN(TstDetector)
#include "tst_detector.moc"
