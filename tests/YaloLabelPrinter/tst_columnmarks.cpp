#include <QtTest>

#include <QImage>

#include "columnmarks.h"

namespace {

// A white 30 x 10 picture with one pixel of the given colour in each listed column.
QImage picture(const QList<int> &columns, QRgb colour)
{
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x : columns)
        image.setPixel(x, 7, colour);
    return image;
}

bool columnBlack(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != qRgb(0, 0, 0))
            return false;
    return true;
}

} // namespace

class TstColumnMarks : public QObject
{
    Q_OBJECT
private slots:
    void markedColumns_data();
    void markedColumns();
};

void TstColumnMarks::markedColumns_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QList<int>>("black");
    // Width 30: left third 0-9, right third 20-29, centre columns 12-17.
    QTest::newRow("left third") << QList<int>{0, 9} << qRgb(0, 200, 200) << QList<int>{0, 9};
    QTest::newRow("right third") << QList<int>{20, 29} << qRgb(0, 255, 0) << QList<int>{20, 29};
    QTest::newRow("around the centre") << QList<int>{12, 17} << qRgb(0, 0, 255) << QList<int>{12, 17};
    QTest::newRow("between centre and thirds") << QList<int>{10, 11, 18, 19} << qRgb(0, 0, 0) << QList<int>{};
    QTest::newRow("red not zero") << QList<int>{0, 15, 29} << qRgb(1, 0, 0) << QList<int>{};
    QTest::newRow("pure red is not a mark") << QList<int>{0, 15, 29} << qRgb(255, 0, 0) << QList<int>{};
}

void TstColumnMarks::markedColumns()
{
    QFETCH(QList<int>, marked);
    QFETCH(QRgb, colour);
    QFETCH(QList<int>, black);
    QImage image = picture(marked, colour);
    const QSize size = image.size();
    ColumnMarks::blacken(image);
    QCOMPARE(image.size(), size);
    for (int x = 0; x < image.width(); ++x) {
        if (black.contains(x))
            QVERIFY2(columnBlack(image, x), qPrintable(QString::number(x)));
        else
            QVERIFY2(image.pixel(x, 0) == qRgb(255, 255, 255), qPrintable(QString::number(x)));
    }
}

QTEST_MAIN(TstColumnMarks)
#include "tst_columnmarks.moc"
