#pragma once

#include <QByteArray>
#include <QJsonObject>

#include "labelprint.h"

// Reads the template JSON (LabelPrint::toJson) back into a record, taking
// what it finds: a missing key or a value of another JSON kind gives an empty
// text, 0 or false. Numbers read as integers must be JSON numbers; "w", "h",
// "x", "y", "barcodeHeight" and "scale" must be JSON strings, as written.
class LabelTemplateReader
{
public:
    // A new record (id -1, public 0, apply 0) from the document; false and
    // an untouched `label` when the text is not one JSON document.
    static bool read(const QByteArray &json, LabelPrint &label);
    // A record from the document's object; without elements and sizes when
    // "bq" is not a JSON document.
    static LabelPrint fromObject(const QJsonObject &object);
    // One element of "el".
    static LabelPrintItem readItem(const QJsonObject &object);
};
