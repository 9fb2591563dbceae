/*
 * Lays tiles out row by row in a fixed number of columns: computeCellSize derives the cell width
 * from the grid's width and the height by a ratio, and layoutTile places one tile and resizes the
 * grid to end after that tile's row. The tiles list gives the grid's order; adopt, removeWidget,
 * takeAll and the destroyed handler keep it in step with the children. resizeEvent recomputes the
 * cells and lays out every tile again, and inLayout keeps the resizes made during that pass from
 * starting another.
 */
#include "mytablewidget.h"

#include <QResizeEvent>

MyTableWidget::MyTableWidget(QWidget *parent)
    : QWidget(parent)
{
}

MyTableWidget::~MyTableWidget()
{
    clear();
}

void MyTableWidget::addWidget(QWidget *tile, double tileRatio)
{
    if (!tile)
        return;
    // The ratio belongs to the whole grid: this tile gets it at once, the others at the next full
    // layout.
    setRatioFrom(tile, tileRatio);
    adopt(tile);
    layoutTile(tiles.size() - 1);
}

void MyTableWidget::addWidgets(const QList<QWidget *> &newTiles, double tileRatio)
{
    if (newTiles.isEmpty())
        return;
    // The ratio comes from the first entry, even a null one (then only a positive tileRatio
    // counts); null tiles are skipped and only the added ones are laid out.
    setRatioFrom(newTiles.first(), tileRatio);
    const int first = tiles.size();
    for (QWidget *tile : newTiles) {
        if (tile)
            adopt(tile);
    }
    for (int i = first; i < tiles.size(); ++i)
        layoutTile(i);
}

int MyTableWidget::removeWidget(QWidget *tile)
{
    const int index = tiles.indexOf(tile);
    if (index >= 0) {
        // Without this the destroyed handler would search the list and lay the grid out again when
        // the tile is deleted.
        disconnect(tile, &QObject::destroyed, this, nullptr);
        tile->close();
        tiles.removeAt(index);
        // Later, so that a tile may ask for its own removal from its click.
        tile->deleteLater();
    }
    // Runs even when the tile was not in the grid.
    layoutAll();
    return index;
}

void MyTableWidget::clear()
{
    for (QWidget *tile : takeAll())
        tile->deleteLater();
}

QList<QWidget *> MyTableWidget::takeAll()
{
    const QList<QWidget *> taken = tiles;
    for (QWidget *tile : taken) {
        disconnect(tile, &QObject::destroyed, this, nullptr);
        tile->hide();
    }
    tiles.clear();
    setMinimumHeight(bottomMargin);
    resize(width(), bottomMargin);
    return taken;
}

QWidget *MyTableWidget::widgetAt(int index) const
{
    return tiles.value(index);
}

int MyTableWidget::count() const
{
    return tiles.size();
}

int MyTableWidget::columnCount() const
{
    return columns;
}

void MyTableWidget::setColumnCount(int n)
{
    // The column count divides the width: fewer than one column means one.
    columns = qMax(1, n);
}

void MyTableWidget::setHorizontalSpacing(int px)
{
    horizontalSpacing = px;
}

void MyTableWidget::setVerticalSpacing(int px)
{
    verticalSpacing = px;
}

void MyTableWidget::setHeightColumnCount(int n)
{
    heightColumnCount = n;
}

void MyTableWidget::layoutTile(int index)
{
    QWidget *tile = tiles.value(index);
    if (!tile)
        return;
    if (cellWidth == 0)
        computeCellSize();
    tile->show();
    // With width 430, four columns, spacing 10 and no margins, cells are 100 wide and 156 tall;
    // tile 5 goes to row 1, column 1, at x 110, y 166.
    cellHeight = int(heightBase * ratio);
    const int row = index / columns;
    const int column = index % columns;
    const int x = leftMargin + column * (horizontalSpacing + cellWidth);
    const int y = row * (verticalSpacing + cellHeight);
    tile->setGeometry(x, y, cellWidth, cellHeight);

    const int gridHeight = height();
    // Kept only when this tile's row is the last that fits; otherwise the grid is resized to end
    // bottomMargin below it, which can also shrink it, so laying tiles out in order leaves the
    // height set by the last one (tile 5 above: 332).
    if (y + cellHeight <= gridHeight && y >= gridHeight - cellHeight)
        return;
    resize(width(), y + cellHeight + bottomMargin);
}

void MyTableWidget::resizeEvent(QResizeEvent *e)
{
    if (!inLayout) {
        // Clears the minimum that takeAll set, so the grid can shrink again.
        setMinimumHeight(0);
        computeCellSize();
        layoutAll();
    }
    QWidget::resizeEvent(e);
}

void MyTableWidget::computeCellSize()
{
    const int used = (columns - 1) * horizontalSpacing + leftMargin + rightMargin;
    const int free = qMax(0, width() - used);
    cellWidth = free / columns;
    // With heightColumnCount 5 and 400 px free, cells stay 100 wide but become 80 × 1.56 = 124
    // tall.
    heightBase = heightColumnCount > 0 ? free / heightColumnCount : cellWidth;
    cellHeight = int(heightBase * ratio);
}

void MyTableWidget::layoutAll()
{
    // Only the outermost pass clears the flag, so a nested call leaves it set.
    const bool outer = !inLayout;
    inLayout = true;
    for (int i = 0; i < tiles.size(); ++i)
        layoutTile(i);
    if (outer)
        inLayout = false;
}

void MyTableWidget::adopt(QWidget *tile)
{
    // Setting the same parent again would still redo the widget's parenting.
    if (tile->parentWidget() != this)
        tile->setParent(this);
    tiles.append(tile);
    // A tile deleted by its own code leaves the grid instead of dangling.
    connect(tile, &QObject::destroyed, this, [this, tile] {
        const int index = tiles.indexOf(tile);
        if (index >= 0) {
            tiles.removeAt(index);
            layoutAll();
        }
    });
}

void MyTableWidget::setRatioFrom(QWidget *tile, double tileRatio)
{
    if (tileRatio > 0)
        ratio = tileRatio;
    else if (tile && tile->width() > 0)
        ratio = double(tile->height()) / tile->width();
}
