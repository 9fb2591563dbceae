#include <QImage>
#include <QtTest>

#include "rulerwidget.h"

// The ruler painted into a picture: tick lengths by position and the labels.
class TstRulerWidget : public QObject
{
    Q_OBJECT

private slots:
    void minimumSizes();
    void ticks_data();
    void ticks();
    void labelsStandAboveLongTicks();

private:
    static QImage paint(RulerWidget &ruler, QSize size);
    // Length of the tick at position i, measured from the base line.
    static int tickLength(const QImage &picture, int i, bool vertical);
};

QImage TstRulerWidget::paint(RulerWidget &ruler, QSize size)
{
    ruler.resize(size);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ruler.render(&picture);
    return picture;
}

int TstRulerWidget::tickLength(const QImage &picture, int i, bool vertical)
{
    const int w = picture.width();
    const int h = picture.height();
    int length = 0;
    for (int step = 1; step < 30; ++step) {
        // An antialiased one-pixel line at a whole position shades the pixels on both sides.
        bool dark = false;
        for (int across : {i - 1, i}) {
            const QPoint at = vertical ? QPoint(w - 1 - step, across) : QPoint(across, h - 1 - step);
            if (picture.rect().contains(at) && qGray(picture.pixel(at)) < 200)
                dark = true;
        }
        if (!dark)
            break;
        length = step;
    }
    return length;
}

void TstRulerWidget::minimumSizes()
{
    RulerWidget ruler;
    QCOMPARE(ruler.minimumHeight(), 40);
    QVERIFY(ruler.setVertical(true));
    QCOMPARE(ruler.minimumWidth(), 40);
    QCOMPARE(ruler.minimumHeight(), 40);   // the other minimum stays
}

void TstRulerWidget::ticks_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    for (bool vertical : {false, true}) {
        const char *side = vertical ? "vertical" : "horizontal";
        QTest::addRow("%s 10 mm", side) << vertical << 80 << 15;
        QTest::addRow("%s 5 mm", side) << vertical << 40 << 10;
        QTest::addRow("%s 1 mm", side) << vertical << 8 << 5;
        QTest::addRow("%s 15 mm", side) << vertical << 120 << 10;
        QTest::addRow("%s 31 mm", side) << vertical << 248 << 5;
        QTest::addRow("%s between", side) << vertical << 252 << 0;
    }
}

void TstRulerWidget::ticks()
{
    QFETCH(bool, vertical);
    QFETCH(int, position);
    QFETCH(int, length);
    RulerWidget ruler;
    ruler.setVertical(vertical);
    const QImage picture = paint(ruler, vertical ? QSize(40, 400) : QSize(400, 40));
    // Within a pixel: antialiasing may shade the end of a tick.
    QVERIFY2(qAbs(tickLength(picture, position, vertical) - length) <= 1,
             qPrintable(QString::number(tickLength(picture, position, vertical))));
}

void TstRulerWidget::labelsStandAboveLongTicks()
{
    RulerWidget ruler;
    const QImage picture = paint(ruler, QSize(400, 40));
    auto inked = [&](QRect box) {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // "10" over the tick at 80; nothing over position 0 or the 5 mm tick.
    QVERIFY(inked(QRect(65, 4, 30, 20)));
    QVERIFY(!inked(QRect(0, 4, 10, 20)));
    QVERIFY(!inked(QRect(30, 4, 20, 20)));
}

QTEST_MAIN(TstRulerWidget)
#include "tst_rulerwidget.moc"
