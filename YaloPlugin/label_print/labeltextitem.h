#pragma once

#include <QGraphicsTextItem>
#include <QHash>
#include <QString>

#include "labelelementitem.h"
#include "labelprintitem.h"

// A text element (free text or a data field) on the label editor's scene, in
// printer dots (see LabelElementItem).
class LabelTextItem : public LabelElementItem<QGraphicsTextItem>
{
    Q_OBJECT
public:
    // A new element for a row of the field table (0 free text, 1 to 28 fields).
    explicit LabelTextItem(int fieldIndex);
    explicit LabelTextItem(const LabelPrintItem &item);

    void emitClicked() override { emit clickedSig(order); }
    int getFieldIndex() const { return fieldIndex; }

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
    QRectF elementBox() const override { return boundingRect(); }

private:
    void fillTables();
    void refresh();
    // The sample of a unit field (rows 7, 8, 10) with or without its unit.
    static QString unitSample(int row, bool withUnit);

    int fieldIndex = 0;
    QHash<int, QString> sampleTexts;
    QHash<int, QString> fieldCodes;
    QHash<QString, int> fieldIndexes;
};
