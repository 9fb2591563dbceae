#pragma once

#include <QGraphicsPixmapItem>
#include <QList>
#include <QObject>
#include <QString>

#include "labelelementitem.h"
#include "labelprintitem.h"
#include "labeltypes.h"

// A barcode element (Code 128, EAN-13 or QR Code) on the label editor's
// scene, in printer dots (see LabelElementItem).
class LabelPixmapItem : public QObject, public LabelElementItem<QGraphicsPixmapItem>
{
    Q_OBJECT
public:
    explicit LabelPixmapItem(QString text);
    LabelPixmapItem(QString text, const LabelPrintItem &item);

    void emitClicked() override { emit clickedSig(order); }
    BarcodeType getBarcodeType() const { return format; }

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
    QRectF elementBox() const override { return pictureRect(); }

private:
    void redraw();
    QRectF pictureRect() const;
    void useLinearSteps();
    void useQrSteps();

    QString text;
    BarcodeType format = Code128;
    QList<float> scaleList;
    int scaleIndex = 1;
};
