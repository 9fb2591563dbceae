#pragma once

#include <QGraphicsTextItem>
#include <QHash>
#include <QString>

#include "labelprintitem.h"

// A text element (free text or a data field) on the label editor's scene, in
// printer dots. The record's x and y are the visual top-left corner after
// rotation; the scene position differs from it by the rotation offset.
class LabelTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // A new element for a row of the field table (0 free text, 1 to 28 fields).
    explicit LabelTextItem(int fieldIndex);
    explicit LabelTextItem(const LabelPrintItem &item);

    LabelPrintItem getItem() const { return item; }
    void setOrder(int value) { order = value; }
    int getOrder() const { return order; }
    void emitClicked() { emit clickedSig(order); }
    int getFieldIndex() const { return fieldIndex; }
    int getShowWidth() const;
    int getShowHeight() const;
    int getOffset() const { return offset; }

    void setItemX(int x);
    void setItemY(int y);
    void setItemRotation(int degrees);
    void setItemWidth(int width);
    void setFontSize(int size);
    void setShowUnit(bool on);
    void setText(const QString &text);

    // The field table: row -> field code, row -> sample text, code -> row.
    static QString fieldCode(int row);
    static QString sampleText(int row);
    static int fieldRow(const QString &code);

signals:
    void clickedSig(int order);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void initItem();
    void fillTables();
    void applyWrap();
    void recentre();
    void updateOffset();
    void place();

    int pressed = 0;
    int order = 0;
    int fieldIndex = 0;
    LabelPrintItem item;
    int offset = 0;
    QHash<int, QString> sampleTexts;
    QHash<int, QString> fieldCodes;
    QHash<QString, int> fieldIndexes;
};
