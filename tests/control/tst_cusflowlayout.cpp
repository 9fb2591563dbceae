/*
 * Checks that the flow layout places widgets of fixed size hint in rows from left to right inside
 * its margins, breaks to a new row when the next widget would pass the right edge, and moves each
 * new row down by the tallest widget of the row above. The test also covers the reported sizes,
 * index access, spacing taken from the parent's style, and clearing. Each wrapping row gives the
 * width, the hints, the expected top-left corners and the expected height for that width.
 */
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "cusflowlayout.h"

// A widget with a fixed size hint, so that placements are exact.
class Box : public QWidget
{
public:
    // The size hint and minimum hint are the same fixed value, so the layout cannot stretch or
    // shrink a box and every position can be worked out by hand.
    explicit Box(QSize hint) : hint(hint) {}
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return hint; }

private:
    QSize hint;
};

class TstCusFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void wrapping_data();
    void wrapping();
    void minimumSizeAndRange();
    void smartSpacingFromStyle();
    void clearDeletesWidgets();
};

void TstCusFlowLayout::wrapping_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QSize>>("hints");
    QTest::addColumn<QList<QPoint>>("expected");
    QTest::addColumn<int>("heightForWidth");
    const QList<QSize> three{QSize(100, 30), QSize(100, 40), QSize(100, 30)};
    // With margin 10 and spacing 10 the boxes start at x 10, 10+100+10 = 120 and 230, and the
    // third ends at 330. The height is 10 + 40 (the tallest box) + 10 = 60.
    QTest::newRow("all on one line") << 360 << three << QList<QPoint>{{10, 10}, {120, 10}, {230, 10}} << 60;
    // At width 300 the third box would end at 330, past the right margin, so it moves to y
    // 10+40+10 = 60. The height is 60+30+10 = 100.
    QTest::newRow("third wraps under the tallest") << 300 << three << QList<QPoint>{{10, 10}, {120, 10}, {10, 60}} << 100;
    // The third box ends at x 330. A width of 341 keeps it on the first row, and at 340 it wraps,
    // so these two rows fix the boundary to the pixel.
    QTest::newRow("exact fit at the right edge") << 341 << three << QList<QPoint>{{10, 10}, {120, 10}, {230, 10}} << 60;
    QTest::newRow("one pixel short wraps") << 340 << three << QList<QPoint>{{10, 10}, {120, 10}, {10, 60}} << 100;
    // A row's first widget is placed even when it is wider than the area. The next one goes to y
    // 10+30+10 = 50, and the height is 50+30+10 = 90.
    QTest::newRow("first item wider than the area stays, next wraps")
        << 200 << QList<QSize>{QSize(400, 30), QSize(50, 30)} << QList<QPoint>{{10, 10}, {10, 50}} << 90;
}

void TstCusFlowLayout::wrapping()
{
    QFETCH(int, width);
    QFETCH(QList<QSize>, hints);
    QFETCH(QList<QPoint>, expected);
    QFETCH(int, heightForWidth);
    QWidget page;
    auto *flow = new CusFlowLayout(&page, 10, 10, 10);
    QList<Box *> boxes;
    for (const QSize &hint : hints) {
        boxes << new Box(hint);
        flow->addWidget(boxes.last());
    }
    // Only the width of the rectangle decides wrapping. The height of 500 is just room enough for
    // every row.
    flow->setGeometry(QRect(0, 0, width, 500));
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes.at(i)->pos(), expected.at(i));
        QCOMPARE(boxes.at(i)->size(), hints.at(i));
    }
    QVERIFY(flow->hasHeightForWidth());
    QCOMPARE(flow->heightForWidth(width), heightForWidth);
}

void TstCusFlowLayout::minimumSizeAndRange()
{
    QWidget page;
    auto *flow = new CusFlowLayout(&page, 5, 3, 3);
    flow->addWidget(new Box(QSize(80, 20)));
    flow->addWidget(new Box(QSize(40, 60)));
    // With margin 5, 90 x 70 is the widest box (80) and the tallest box (60), each plus 5 on both
    // sides, not the size of the two boxes laid side by side.
    QCOMPARE(flow->minimumSize(), QSize(90, 70));
    QCOMPARE(flow->sizeHint(), flow->minimumSize());
    QCOMPARE(flow->expandingDirections(), Qt::Orientations());
    QCOMPARE(flow->count(), 2);
    // An index past the end or below zero gives null from itemAt and from takeAt, and the layout
    // is unchanged.
    QVERIFY(!flow->itemAt(2));
    QVERIFY(!flow->itemAt(-1));
    QVERIFY(!flow->takeAt(7));
    QLayoutItem *taken = flow->takeAt(0);
    QVERIFY(taken);
    QCOMPARE(flow->count(), 1);
    // After takeAt the caller holds the item and its widget and must delete both.
    delete taken->widget();
    delete taken;
}

void TstCusFlowLayout::smartSpacingFromStyle()
{
    QWidget page;
    // Only a margin is given, so both spacings come from the parent's style. A layout with no
    // parent has no style to ask and reports -1.
    auto *flow = new CusFlowLayout(&page, 0);
    QCOMPARE(flow->horizontalSpacing(), page.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &page));
    QCOMPARE(flow->verticalSpacing(), page.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &page));
    CusFlowLayout orphan(0);
    QCOMPARE(orphan.horizontalSpacing(), -1);
}

void TstCusFlowLayout::clearDeletesWidgets()
{
    QWidget page;
    auto *flow = new CusFlowLayout(&page, 10, 10, 10);
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("分组一"));
    flow->addWidget(button);
    flow->clear();
    QCOMPARE(flow->count(), 0);
    // clear hides the widget and schedules its deletion. Running the posted deferred deletes makes
    // that deletion happen, after which the QPointer is null.
    QVERIFY(button->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(button.isNull());
}

QTEST_MAIN(TstCusFlowLayout)
#include "tst_cusflowlayout.moc"
