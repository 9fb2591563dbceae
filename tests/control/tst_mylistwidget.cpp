/*
 * Tests MyListWidget's drag scrolling. Each time a left-button drag has moved more than 20 px from
 * the last position that scrolled, the vertical bar moves one single step against the drag. The
 * press is at y = 100 and the bar starts at 10, so it can move either way.
 */
#include <QScrollBar>
#include <QtTest>

#include "mylistwidget.h"

class TstMyListWidget : public QObject
{
    Q_OBJECT

private slots:
    void dragScrollsOneStepAgainstIt_data();
    void dragScrollsOneStepAgainstIt();
};

void TstMyListWidget::dragScrollsOneStepAgainstIt_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("steps");   // scroll bar change in single steps
    QTest::newRow("up by more than 20 scrolls down") << QList<int>{75} << 1;
    QTest::newRow("down by more than 20 scrolls up") << QList<int>{125} << -1;
    // 120 and 80 are both exactly 20 px from the press, and the limit is strictly more than 20.
    QTest::newRow("20 px changes nothing") << QList<int>{120, 80} << 0;
    // 100→75 is 25 (+1, reference 75); 75→50 is 25 (+1, reference 50); 49 is 1 away; 30 is exactly
    // 20 from 50. Total: 2.
    QTest::newRow("each step measured from the last report") << QList<int>{75, 50, 49, 30} << 2;
}

void TstMyListWidget::dragScrollsOneStepAgainstIt()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, steps);
    MyListWidget list;
    list.resize(200, 200);
    for (int i = 0; i < 100; ++i)
        list.addItem(QStringLiteral("商品%1").arg(i));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(10);
    QWidget *viewport = list.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, 100));
    for (int y : moves) {
        // Sent directly with the left button in the buttons state, as a drag would deliver it.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, y), viewport->mapToGlobal(QPoint(50, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, moves.last()));
    QCOMPARE(bar->value(), 10 + steps * bar->singleStep());
}

QTEST_MAIN(TstMyListWidget)
#include "tst_mylistwidget.moc"
