/*
 * A flow layout that places items in rows from left to right. An item that would cross the right
 * edge starts a new row below the tallest item of the current row. `doLayout` places the items
 * when called from `setGeometry` and only measures when called from `heightForWidth` with
 * `testOnly` set. Spacing is the value given to the constructor, or, when that is negative, the
 * spacing of the parent's style or layout. The layout owns its items and deletes them on
 * destruction; `clear` also deletes their widgets.
 */
#include "cusflowlayout.h"

#include <QWidget>

CusFlowLayout::CusFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace(hSpacing), vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

CusFlowLayout::CusFlowLayout(int margin, int hSpacing, int vSpacing)
    : hSpace(hSpacing), vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

CusFlowLayout::~CusFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void CusFlowLayout::addItem(QLayoutItem *item)
{
    items.append(item);
}

int CusFlowLayout::horizontalSpacing() const
{
    // `smartSpacing` can still return -1 when there is no parent; `doLayout` then asks each
    // widget's style.
    return hSpace >= 0 ? hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int CusFlowLayout::verticalSpacing() const
{
    return vSpace >= 0 ? vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

Qt::Orientations CusFlowLayout::expandingDirections() const
{
    // Items never grow beyond their size hints.
    return {};
}

bool CusFlowLayout::hasHeightForWidth() const
{
    return true;
}

int CusFlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

int CusFlowLayout::count() const
{
    return items.size();
}

QLayoutItem *CusFlowLayout::itemAt(int index) const
{
    // `value()` gives nullptr for an index out of range, which ends QLayout's iteration over the
    // items.
    return items.value(index);
}

QLayoutItem *CusFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    return items.takeAt(index);
}

QSize CusFlowLayout::minimumSize() const
{
    // The minimum is the largest single item plus the margins, so the layout can shrink to one
    // item per row. Items of 80x30 and 120x20 with margins of 9 give 138x48.
    QSize size;
    for (const QLayoutItem *item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CusFlowLayout::sizeHint() const
{
    return minimumSize();
}

void CusFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

void CusFlowLayout::clear()
{
    while (QLayoutItem *item = takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Later, so that a tile may clear the layout from its own click.
            widget->deleteLater();
        }
        delete item;
    }
}

int CusFlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    for (QLayoutItem *item : items) {
        const QWidget *widget = item->widget();
        int spaceX = horizontalSpacing();
        if (spaceX == -1 && widget)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);

        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // Wraps only when the item's right edge passes the area and the row already has height, so
        // an item wider than the area still gets a row of its own. For an area 200 wide, spacing 6
        // and items 100 wide: the second item gives nextX 212, and 206 > 199, so it wraps to x 0.
        if (nextX - spaceX > area.right() && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The height used: the last row's bottom relative to the rectangle's top (the top margin is
    // already in y) plus the bottom margin.
    return y + lineHeight - rect.y() + bottom;
}

int CusFlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    // A widget parent gives its style's pixel metric, a layout parent gives its own spacing, and
    // no parent gives -1.
    QObject *parentObject = parent();
    if (!parentObject)
        return -1;
    if (parentObject->isWidgetType()) {
        auto *parentWidget = static_cast<QWidget *>(parentObject);
        return parentWidget->style()->pixelMetric(pm, nullptr, parentWidget);
    }
    return static_cast<QLayout *>(parentObject)->spacing();
}
