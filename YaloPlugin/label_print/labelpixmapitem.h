#pragma once

#include <QGraphicsPixmapItem>
#include <QList>
#include <QObject>
#include <QString>

#include "labelprintitem.h"
#include "labeltypes.h"

// A barcode element (Code 128, EAN-13 or QR Code) on the label editor's
// scene, in printer dots. The record's x and y are the visual top-left corner
// after rotation; the scene position differs from it by the rotation offset.
class LabelPixmapItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT
public:
    explicit LabelPixmapItem(QString text);
    LabelPixmapItem(QString text, const LabelPrintItem &item);

    LabelPrintItem getItem() const { return item; }
    void setOrder(int value) { order = value; }
    int getOrder() const { return order; }
    void emitClicked() { emit clickedSig(order); }
    BarcodeType getBarcodeType() const { return format; }
    int getShowWidth() const;
    int getShowHeight() const;
    int getOffset() const { return offset; }

    void setItemX(int x);
    void setItemY(int y);
    void setItemRotation(int degrees);
    void setItemWidth(int width);
    void setItemHeight(int height);
    void setFontSize(int size);
    void setHri(int hri);
    void setEnable(bool on);
    void setBarcodeKind(int kind);
    // One scale step up or down; the current step as text ("1.125").
    QString changeScale(bool up);

signals:
    void clickedSig(int order);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void initItem();
    void redraw();
    QRectF pictureRect() const;
    void updateOffset();
    void place();
    void useLinearSteps();
    void useQrSteps();

    LabelPrintItem item;
    int order = 0;
    int offset = 0;
    int pressed = 0;
    QString text;
    BarcodeType format = Code128;
    QList<float> scaleList;
    int scaleIndex = 1;
};
