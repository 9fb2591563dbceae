#include "labeltemplatereader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include "jsontext.h"

namespace {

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
    item.type = jsonTextMember(object, "lx");
    item.font_size = intOf(object, "size");
    item.value = jsonTextMember(object, "v");
    item.width = intOf(object, "width");
    item.height = intOf(object, "height");
    item.rotate = intOf(object, "rotate");
    item.w_wrap = boolOf(object, "w_wrap") ? 1 : 0;
    item.h_wrap = boolOf(object, "h_wrap") ? 1 : 0;
    item.x = intOf(object, "x");
    item.y = intOf(object, "y");
    item.field = jsonTextMember(object, "field");
    item.enable = boolOf(object, "enable") ? 1 : 0;
    item.tmlx = jsonTextMember(object, "tmlx");
    item.barcode_height = jsonTextMember(object, "barcodeHeight").toInt();
    item.hri = intOf(object, "hri");
    item.scale = jsonTextMember(object, "scale").toFloat();
    item.is_public = 0;
    item.barcode_index = 0;
    return item;
}

LabelPrint LabelTemplateReader::fromObject(const QJsonObject &object)
{
    LabelPrint label;
    label.barcode = jsonTextMember(object, "bh");
    label.rotate = intOf(object, "rotation");
    label.name = jsonTextMember(object, "mc");
    label.language = intOf(object, "lang");
    label.type = intOf(object, "type");
    label.isPublic = 0;

    QJsonParseError error;
    const QJsonDocument inner = QJsonDocument::fromJson(jsonTextMember(object, "bq").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return label;
    const QJsonObject bq = inner.object();
    label.width = jsonTextMember(bq, "w").toInt();
    label.height = jsonTextMember(bq, "h").toInt();
    label.offsetX = jsonTextMember(bq, "x").toInt();
    label.offsetY = jsonTextMember(bq, "y").toInt();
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
