/*
 * Tests MyTableWidget, a grid that lays tiles out row by row with 10 px gaps. Tile width is the
 * grid width less the gaps, divided by the column count. Tile height is that width times the
 * ratio. The grid's height grows to cover the last row plus 10. The cases cover geometry for
 * several column settings, layout on a grid never shown, removal with re-layout, tiles deleted
 * from outside, clearing and out-of-range indexes.
 */
#include <QPointer>
#include <QtTest>

#include "mytablewidget.h"

class TstMyTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void firstTileOnNeverLaidOutGrid();
    void removeInTheMiddle();
    void removeUnknownTile();
    void addWidgetsPlacesAll();
    void ratioFromTile();
    void clearDeletesTiles();
    void tileDeletedByItsOwnCode();
    void zeroColumnsDoNotDivideByZero();
    void outOfRange();

private:
    // Tiles start without a parent; adding them reparents them to the grid, as
    // firstTileOnNeverLaidOutGrid checks.
    static QList<QWidget *> makeTiles(int n)
    {
        QList<QWidget *> tiles;
        for (int i = 0; i < n; ++i)
            tiles << new QWidget;
        return tiles;
    }
};

void TstMyTableWidget::geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("heightColumns");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("gridHeight");
    // used = 30, cell 97 x 151 (97 x 1.56 = 151.32)
    QTest::newRow("default grid, tile 5") << 420 << 4 << 0 << 1.56 << 5 << QRect(107, 161, 97, 151) << 322;
    QTest::newRow("default grid, tile 0") << 420 << 4 << 0 << 1.56 << 0 << QRect(0, 0, 97, 151) << 322;
    // 320 wide with three columns gives (320 − 20) / 3 = 100 by 75. Tile 4 sits in row 1, column
    // 1, at 110, 85. Two rows give 170.
    QTest::newRow("three columns, ratio 0.75") << 320 << 3 << 0 << 0.75 << 4 << QRect(110, 85, 100, 75) << 170;
    // Width still comes from four columns (97), but height is (420 − 30) / 2 = 195 at ratio 1.
    // Rows are 205 apart, and two make 410.
    QTest::newRow("height as if two columns") << 420 << 4 << 2 << 1.0 << 5 << QRect(107, 205, 97, 195) << 410;
}

void TstMyTableWidget::geometry()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, heightColumns);
    QFETCH(double, ratio);
    QFETCH(int, tile);
    QFETCH(QRect, expected);
    QFETCH(int, gridHeight);
    MyTableWidget grid;
    grid.setColumnCount(columns);
    grid.setHeightColumnCount(heightColumns);
    grid.resize(width, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Six tiles fill exactly two rows in every data row, so gridHeight covers two rows.
    for (QWidget *t : makeTiles(6))
        grid.addWidget(t, ratio);
    QCOMPARE(grid.widgetAt(tile)->geometry(), expected);
    QCOMPARE(grid.height(), gridHeight);
}

void TstMyTableWidget::firstTileOnNeverLaidOutGrid()
{
    QWidget page;
    auto *grid = new MyTableWidget(&page);
    // The grid is never shown, so the tile must be placed from its current width at once.
    grid->resize(420, 30);
    auto *tile = new QWidget;
    grid->addWidget(tile, 1.56);
    QCOMPARE(tile->geometry(), QRect(0, 0, 97, 151));
    QCOMPARE(grid->height(), 151 + 10);
    QCOMPARE(tile->parentWidget(), grid);
}

void TstMyTableWidget::removeInTheMiddle()
{
    MyTableWidget grid;
    grid.resize(420, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QList<QWidget *> tiles = makeTiles(5);
    grid.addWidgets(tiles, 1.56);
    QCOMPARE(grid.height(), 322);
    QPointer<QWidget> removed = tiles.at(2);
    // Returns the index the tile had; the later tiles move up one place.
    QCOMPARE(grid.removeWidget(tiles.at(2)), 2);
    QCOMPARE(grid.count(), 4);
    QCOMPARE(grid.widgetAt(2), tiles.at(3));
    // With four tiles left, all sit in row 0, at x = 2 × 107 and 3 × 107.
    QCOMPARE(tiles.at(3)->geometry(), QRect(214, 0, 97, 151));
    QCOMPARE(tiles.at(4)->geometry(), QRect(321, 0, 97, 151));
    QCOMPARE(grid.height(), 161);   // shrinks to the new last row
    QVERIFY(!removed->isVisible());
    // The removed tile is hidden at once and deleted later through the event loop.
    QTRY_VERIFY(removed.isNull());
}

void TstMyTableWidget::removeUnknownTile()
{
    MyTableWidget grid;
    grid.resize(420, 100);
    grid.addWidgets(makeTiles(2), 1.0);
    QWidget stranger;
    grid.widgetAt(1)->move(300, 300);   // moved by hand; a removal lays everything out again
    // An unknown widget yields −1 and leaves the count alone. Tile 1 is still back at 107, 0
    // afterwards.
    QCOMPARE(grid.removeWidget(&stranger), -1);
    QCOMPARE(grid.count(), 2);
    QCOMPARE(grid.widgetAt(1)->pos(), QPoint(107, 0));
}

void TstMyTableWidget::addWidgetsPlacesAll()
{
    MyTableWidget grid;
    grid.resize(420, 10);
    // An empty list adds nothing.
    grid.addWidgets({}, 1.0);
    QCOMPARE(grid.count(), 0);
    const QList<QWidget *> tiles = makeTiles(3);
    grid.addWidgets(tiles, 0.618);
    QCOMPARE(grid.count(), 3);
    for (int i = 0; i < 3; ++i) {
        // 0.618 × 97 = 59.9, truncated to 59.
        QCOMPARE(tiles.at(i)->geometry(), QRect(i * 107, 0, 97, 59));
        QVERIFY(!tiles.at(i)->isHidden());
    }
}

void TstMyTableWidget::ratioFromTile()
{
    MyTableWidget grid;
    grid.resize(420, 10);
    auto *tile = new QWidget;
    tile->resize(200, 100);
    // A ratio of 0 takes the tile's own height over its width: 100 / 200 = 0.5. Then 97 × 0.5 =
    // 48.5 becomes 48.
    grid.addWidget(tile, 0);
    QCOMPARE(tile->size(), QSize(97, 48));   // 97 x 0.5
}

void TstMyTableWidget::clearDeletesTiles()
{
    MyTableWidget grid;
    grid.resize(420, 10);
    const QList<QWidget *> tiles = makeTiles(6);
    QList<QPointer<QWidget>> watched;
    for (QWidget *t : tiles)
        watched << t;
    grid.addWidgets(tiles, 1.0);
    grid.clear();
    QCOMPARE(grid.count(), 0);
    QCOMPARE(grid.height(), 10);
    QCOMPARE(grid.minimumHeight(), 10);
    // Tiles are released through deferred deletion, so those events must be processed before the
    // pointers become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget> &t : qAsConst(watched))
        QVERIFY(t.isNull());
}

void TstMyTableWidget::tileDeletedByItsOwnCode()
{
    MyTableWidget grid;
    grid.resize(420, 10);
    const QList<QWidget *> tiles = makeTiles(3);
    grid.addWidgets(tiles, 1.0);
    // Deleting a tile directly drops it from the grid and moves the next tile into its place.
    delete tiles.at(0);
    QCOMPARE(grid.count(), 2);
    QCOMPARE(grid.widgetAt(0), tiles.at(1));
    QCOMPARE(tiles.at(1)->pos(), QPoint(0, 0));
}

void TstMyTableWidget::zeroColumnsDoNotDivideByZero()
{
    MyTableWidget grid;
    grid.setColumnCount(0);
    // A column count of zero is raised to one.
    QCOMPARE(grid.columnCount(), 1);
    grid.resize(200, 10);
    grid.addWidgets(makeTiles(2), 0.5);
    // With one column, each tile is 200 wide and 100 high at ratio 0.5, so tile 1 starts at 100 +
    // 10.
    QCOMPARE(grid.widgetAt(1)->geometry(), QRect(0, 110, 200, 100));
}

void TstMyTableWidget::outOfRange()
{
    MyTableWidget grid;
    grid.addWidget(new QWidget, 1.0);
    QVERIFY(!grid.widgetAt(-1));
    QVERIFY(!grid.widgetAt(1));
    // An index past the last tile is ignored.
    grid.layoutTile(5);   // nothing to place
    QCOMPARE(grid.count(), 1);
}

QTEST_MAIN(TstMyTableWidget)
#include "tst_mytablewidget.moc"
