#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QRectF>
#include <QVariant>

#include "labelelementlayout.h"
#include "labelitemgeometry.h"
#include "labelprintitem.h"

// What the label editor's text and barcode items share, on top of the Qt item
// that draws them (`GraphicsItem`): the element's record, its order among the
// label's elements, where it stands on the scene in printer dots (the
// record's x and y are the visual top-left corner after rotation; the scene
// position differs from it by the rotation offset), the drag held inside the
// label, and the click that reports it to the editor.
template <class GraphicsItem>
class LabelElementItem : public GraphicsItem
{
public:
    LabelPrintItem getItem() const { return item; }
    void setOrder(int value) { order = value; }
    int getOrder() const { return order; }
    int getShowWidth() const { return LabelItemGeometry::shownSize(elementBox(), offset).width(); }
    int getShowHeight() const { return LabelItemGeometry::shownSize(elementBox(), offset).height(); }
    int getOffset() const { return offset; }

    void setItemX(int x)
    {
        item.x = x;
        this->setX(x - offset);
    }

    void setItemY(int y)
    {
        item.y = y;
        this->setY(y + offset);
    }

    // Turns the element about its centre; its top-left corner stays at the
    // stored x and y, where the printer puts it (held inside the label).
    void setItemRotation(int degrees)
    {
        item.rotate = degrees;
        this->setRotation(degrees);
        refit();
    }

    // Reports the element as clicked (its order) to the editor.
    virtual void emitClicked() = 0;

protected:
    // The element's own box in dots, before rotation.
    virtual QRectF elementBox() const = 0;

    // Movable and selectable, with the record's defaults.
    void initItem()
    {
        this->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable
                       | QGraphicsItem::ItemSendsGeometryChanges);
        item = LabelPrintItem();
        item.font_size = 11;
        item.w_wrap = 1;
        item.h_wrap = 1;
        item.scale = 1.0f;
    }

    void updateOffset() { offset = LabelElementLayout::rotationOffset(item.rotate, elementBox()); }
    void place() { this->setPos(LabelElementLayout::itemPosition(item, offset)); }
    // After a change of the element's size or turn: the transform origin at
    // the new centre and the item where the printer puts the element, so the
    // canvas keeps showing what prints.
    void refit()
    {
        this->setTransformOriginPoint(elementBox().center());
        updateOffset();
        place();
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (event->buttons() == Qt::LeftButton)
            pressed = 1;
        GraphicsItem::mousePressEvent(event);
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (pressed == 1)
            emitClicked();
        pressed = 0;
        GraphicsItem::mouseReleaseEvent(event);
    }

    QVariant itemChange(QGraphicsItem::GraphicsItemChange change, const QVariant &value) override
    {
        if (change == QGraphicsItem::ItemPositionChange && this->scene()) {
            const QPointF position = LabelItemGeometry::clampedPosition(value.toPointF(), this->scene()->sceneRect(),
                                                                        elementBox(), offset);
            LabelItemGeometry::storeCorner(item, position, offset);
            return position;
        }
        return GraphicsItem::itemChange(change, value);
    }

    LabelPrintItem item;
    int order = 0;
    int offset = 0;
    int pressed = 0;
};
