#include <QSignalSpy>
#include <QtTest>

#include "settingslider.h"

class TstSettingSlider : public QObject
{
    Q_OBJECT

private slots:
    void setValueClamps_data();
    void setValueClamps();
    void pressAndDrag_data();
    void pressAndDrag();
    void paintsWithoutFault();
};

void TstSettingSlider::setValueClamps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("inside") << 40 << 40;
    QTest::newRow("below the minimum") << -5 << 0;
    QTest::newRow("above the maximum") << 150 << 100;
}

void TstSettingSlider::setValueClamps()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    SettingSlider slider(0, 100, 50);
    QSignalSpy reports(&slider, &SettingSlider::settingValueSignal);
    slider.setValue(value);
    QCOMPARE(slider.value(), expected);
    QCOMPARE(reports.count(), 0);
}

void TstSettingSlider::pressAndDrag_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("dragX");
    QTest::addColumn<int>("afterPress");
    QTest::addColumn<int>("reported");
    QTest::newRow("middle, no drag") << 100 << 116 << -1 << 50 << 50;
    QTest::newRow("dragged beyond the right edge") << 100 << 116 << 300 << 50 << 100;
    QTest::newRow("maximum below 100 caps") << 80 << 116 << 300 << 50 << 80;
    QTest::newRow("dragged beyond the left edge") << 100 << 116 << -40 << 50 << 0;
    QTest::newRow("truncated, not rounded") << 100 << 3 << -1 << 1 << 1;
}

void TstSettingSlider::pressAndDrag()
{
    QFETCH(int, maximum);
    QFETCH(int, pressX);
    QFETCH(int, dragX);
    QFETCH(int, afterPress);
    QFETCH(int, reported);
    SettingSlider slider(0, maximum, 10);
    slider.resize(232, 32);
    QSignalSpy reports(&slider, &SettingSlider::settingValueSignal);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(pressX, 16));
    QCOMPARE(slider.value(), afterPress);
    QCOMPARE(reports.count(), 0);   // only the release reports
    if (dragX != -1) {
        QMouseEvent move(QEvent::MouseMove, QPointF(dragX, 16), slider.mapToGlobal(QPoint(dragX, 16)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(qBound(0, dragX, 231), 16));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toInt(), reported);
}

void TstSettingSlider::paintsWithoutFault()
{
    for (int value : {0, 5, 60, 100}) {
        SettingSlider slider(0, 100, value);
        slider.resize(232, 32);
        const QImage picture = slider.grab().toImage();
        QVERIFY(!picture.isNull());
        // The track's fill is green up to the knob.
        QCOMPARE(picture.pixelColor(10, 30).green() > 100 && picture.pixelColor(10, 30).red() < 50, true);
    }
}

QTEST_MAIN(TstSettingSlider)
#include "tst_settingslider.moc"
