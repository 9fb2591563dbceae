#pragma once

#include <QList>
#include <QString>

#include "labelprintitem.h"

// One label: sizes and margins in millimetres, the barcode text shared by all
// its barcode elements, and the elements in drawing order. Field order and
// widths are shared with the front end.
class LabelPrint
{
public:
    int id = -1;
    int type = 0;
    int language = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0;         // mm; positive shifts the elements right, |offsetX| widens the bitmap
    int offsetY = 0;
    int rotate = 0;          // degrees
    int isPublic = 0;
    int apply = 0;
    QString barcode;
    QString rid;
    QString grid;
    QString device_id;
    QString name;
    QString size;
    QString image_path;
    QString image_base64;
    QString format;
    QList<LabelPrintItem> items;

    // The template's texts in their documented layouts; they only format.
    // Defined by the front end (label_print/labeltemplatetext.cpp), which
    // stores and exchanges templates; the printer never needs them.
    // Column list of an insert into `labelTemplete` goes to `columns`; the
    // result is its VALUES text (texts in double quotes, format in single).
    QString getInsertValues(QString &columns) const;
    QString getUpdateSet() const;   // SET text of an update of the row
    // The template JSON: keys "bh", "bq", "lang", "mc", "rotation", "source",
    // "type"; "bq" a JSON text of the size, offsets and elements.
    QString toJson() const;
};
