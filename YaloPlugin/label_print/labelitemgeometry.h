#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

#include "labelprintitem.h"

// Where a label element stands on the canvas. An element keeps its stored
// x/y as the top-left corner of what shows after rotation; an item turned by
// 90° or 270° about its centre is moved by the rotation offset so that the
// turned box lands there (LabelElementLayout, which the printer follows too).
// The editor's own part: the shown size, and a drag held inside the label.
// Shared by the text and the barcode items.
namespace LabelItemGeometry {

// The size the element shows on the label: sides swapped when it is turned.
inline QSize shownSize(const QRectF &box, int offset)
{
    return offset != 0 ? QSize(static_cast<int>(box.height()), static_cast<int>(box.width()))
                       : QSize(static_cast<int>(box.width()), static_cast<int>(box.height()));
}

// A proposed scene position held so that the element's visual box (the item's
// own `box`, turned about its centre by `offset`) stays inside `area`.
inline QPointF clampedPosition(const QPointF &proposed, const QRectF &area, const QRectF &box, int offset)
{
    const qreal x = qMax(area.x() - offset, qMin(proposed.x(), area.x() + area.width() - box.width() + offset));
    const qreal y = qMax(area.y() + offset, qMin(proposed.y(), area.y() + area.height() - box.height() - offset));
    return QPointF(x, y);
}

// The stored corner for an item at scene position `position`.
inline void storeCorner(LabelPrintItem &item, const QPointF &position, int offset)
{
    item.x = static_cast<int>(position.x() + offset);
    item.y = static_cast<int>(position.y() - offset);
}

} // namespace LabelItemGeometry
