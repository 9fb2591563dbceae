/*
 * Checks that MyCenterWidget takes over a child, makes it half the holder's width and that width
 * times the ratio tall, and centres it with integer division. Each data row gives the holder size,
 * the ratio and the expected geometry. Giving a new child deletes the previous one, setRatio
 * places the current child again, and a child deleted elsewhere is tolerated.
 */
#include <QPointer>
#include <QtTest>

#include "mycenterwidget.h"

class TstMyCenterWidget : public QObject
{
    Q_OBJECT

private slots:
    void centresChild_data();
    void centresChild();
    void newChildDeletesOld();
    void childDeletedElsewhere();
};

void TstMyCenterWidget::centresChild_data()
{
    QTest::addColumn<QSize>("holder");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("expected");
    // Width 300/2 = 150, height 150 × 0.9 = 135, x (300-150)/2 = 75, and y (400-135)/2 = 132, with
    // 132.5 cut to 132.
    QTest::newRow("300 x 400, 0.9") << QSize(300, 400) << 0.9 << QRect(75, 132, 150, 135);
    // 301/2 gives width 150 and (301-150)/2 gives x 75. The height is 75, and y is (100-75)/2 =
    // 12.
    QTest::newRow("odd width") << QSize(301, 100) << 0.5 << QRect(75, 12, 150, 75);
    // A child 200 tall in a holder 50 tall gets y (50-200)/2 = -75. It is not clamped and sticks
    // out above and below.
    QTest::newRow("child taller than holder") << QSize(200, 50) << 2.0 << QRect(50, -75, 100, 200);
}

void TstMyCenterWidget::centresChild()
{
    QFETCH(QSize, holder);
    QFETCH(double, ratio);
    QFETCH(QRect, expected);
    MyCenterWidget centre;
    centre.resize(holder);
    auto *child = new QWidget;
    centre.setWidget(child, ratio);
    QCOMPARE(child->geometry(), expected);
    // setWidget also reparents the child to the holder.
    QCOMPARE(child->parentWidget(), &centre);
}

void TstMyCenterWidget::newChildDeletesOld()
{
    MyCenterWidget centre;
    centre.resize(300, 400);
    QPointer<QWidget> first = new QWidget;
    centre.setWidget(first, 0.9);
    auto *second = new QWidget;
    centre.setWidget(second, 0.5);
    QVERIFY(first.isNull());
    // Ratio 0.5 makes the child 75 tall, and y is (400-75)/2 = 162 after truncation.
    QCOMPARE(second->geometry(), QRect(75, 162, 150, 75));
    centre.setRatio(1.0);
    // setRatio re-places the current child: 150 × 1.0 = 150 tall at y (400-150)/2 = 125.
    QCOMPARE(second->geometry(), QRect(75, 125, 150, 150));
}

void TstMyCenterWidget::childDeletedElsewhere()
{
    MyCenterWidget centre;
    centre.resize(300, 400);
    auto *child = new QWidget;
    centre.setWidget(child, 0.9);
    delete child;
    centre.setRatio(0.5);   // no child left: nothing to place, nothing to delete twice
    // After the child was deleted elsewhere, setting a new one must not touch the old pointer.
    centre.setWidget(new QWidget, 0.9);
}

QTEST_MAIN(TstMyCenterWidget)
#include "tst_mycenterwidget.moc"
