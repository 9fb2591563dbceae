#include "labeltemplatereader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

QString textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

int intOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toInt() : 0;
}

bool boolOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toBool(false);
}

} // namespace

LabelPrintItem LabelTemplateReader::readItem(const QJsonObject &object)
{
    LabelPrintItem item;
    item.type = textOf(object, "lx");
    item.font_size = intOf(object, "size");
    item.value = textOf(object, "v");
    item.width = intOf(object, "width");
    item.height = intOf(object, "height");
    item.rotate = intOf(object, "rotate");
    item.w_wrap = boolOf(object, "w_wrap") ? 1 : 0;
    item.h_wrap = boolOf(object, "h_wrap") ? 1 : 0;
    item.x = intOf(object, "x");
    item.y = intOf(object, "y");
    item.field = textOf(object, "field");
    item.enable = boolOf(object, "enable") ? 1 : 0;
    item.tmlx = textOf(object, "tmlx");
    item.barcode_height = textOf(object, "barcodeHeight").toInt();
    item.hri = intOf(object, "hri");
    item.scale = textOf(object, "scale").toFloat();
    item.is_public = 0;
    item.barcode_index = 0;
    return item;
}

LabelPrint LabelTemplateReader::fromObject(const QJsonObject &object)
{
    LabelPrint label;
    label.barcode = textOf(object, "bh");
    label.rotate = intOf(object, "rotation");
    label.name = textOf(object, "mc");
    label.language = intOf(object, "lang");
    label.type = intOf(object, "type");
    label.isPublic = 0;

    QJsonParseError error;
    const QJsonDocument inner = QJsonDocument::fromJson(textOf(object, "bq").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return label;
    const QJsonObject bq = inner.object();
    label.width = textOf(bq, "w").toInt();
    label.height = textOf(bq, "h").toInt();
    label.offsetX = textOf(bq, "x").toInt();
    label.offsetY = textOf(bq, "y").toInt();
    const QJsonArray elements = bq.value(QLatin1String("el")).toArray();
    for (const QJsonValue &element : elements)
        label.items << readItem(element.toObject());
    return label;
}

bool LabelTemplateReader::read(const QByteArray &json, LabelPrint &label)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    label = fromObject(document.object());
    return true;
}
