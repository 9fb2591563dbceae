#pragma once

#include <QList>
#include <QWidget>

// A grid of equal cells with a fixed number of columns: the cell width
// follows the grid's width, the cell height the cell width by a ratio, and
// the grid grows to hold its last row. Tiles are its children, so Qt's
// parent-child ownership alone deletes them.
class MyTableWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MyTableWidget(QWidget *parent = nullptr);
    ~MyTableWidget() override;

    void addWidget(QWidget *tile, double ratio);
    void addWidgets(const QList<QWidget *> &tiles, double ratio);
    // The tile's former index, or -1 when it is not in the grid.
    int removeWidget(QWidget *tile);
    void clear();
    // Empties the grid like clear() but hides its tiles instead of deleting
    // them: they stay children of the grid and go to the caller.
    QList<QWidget *> takeAll();
    QWidget *widgetAt(int index) const;
    int count() const;

    int columnCount() const;
    void setColumnCount(int n);
    void setHorizontalSpacing(int px);
    void setVerticalSpacing(int px);
    void setHeightColumnCount(int n);

    void layoutTile(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void computeCellSize();
    void layoutAll();
    void adopt(QWidget *tile);
    void setRatioFrom(QWidget *tile, double ratio);

    int horizontalSpacing = 10;
    int verticalSpacing = 10;
    int leftMargin = 0;
    int rightMargin = 0;
    int bottomMargin = 10;        // below the last row; the height after clear
    int columns = 4;              // at least 1
    double ratio = 1.56;          // cell height / cell width
    int cellWidth = 0;            // 0 until the first layout
    int cellHeight = 0;
    int heightBase = 0;           // the width the cell height is taken from
    int heightColumnCount = 0;    // > 0: cell height as if there were this many columns
    QList<QWidget *> tiles;       // in order; children of the grid
    bool inLayout = false;        // set while every tile is laid out
};
