// The texts of a label template record (LabelPrint, LabelPrintItem): the
// insert and SET texts in their documented layout, and the template JSON.
// The store never runs the SQL texts; LabelTemplateStore writes the same
// columns through bound values, so that any character of a name or element
// text is stored as typed.

#include "labelprint.h"
#include "jsonobjectwriter.h"

#include <QStringList>

namespace {

// Fills the places %1 … %99 of `layout` with `values` in one pass, so a value
// holding "%2" is never taken for a place.
QString fillPlaces(const QString &layout, const QStringList &values)
{
    QString out;
    for (int i = 0; i < layout.size(); ++i) {
        if (layout.at(i) == QLatin1Char('%') && i + 1 < layout.size() && layout.at(i + 1).isDigit()) {
            int number = layout.at(i + 1).digitValue();
            int end = i + 2;
            if (end < layout.size() && layout.at(end).isDigit()) {
                number = number * 10 + layout.at(end).digitValue();
                ++end;
            }
            if (number >= 1 && number <= values.size()) {
                out += values.at(number - 1);
                i = end - 1;
                continue;
            }
        }
        out += layout.at(i);
    }
    return out;
}

} // namespace

QString LabelPrint::getInsertValues(QString &columns) const
{
    columns = QStringLiteral("rid, grid, device_id, name, type, size, width, height, language, image_path, "
                             "image_base64, format, public, rotate, offsetX, offsetY");
    return fillPlaces(QStringLiteral("\"%1\", \"%2\", \"%3\", \"%4\", %5, \"%6\", %7, %8, %9, \"%10\", \"%11\", "
                                     "'%12', %13, %14, %15, %16"),
                      {rid, grid, device_id, name, QString::number(type), size, QString::number(width),
                       QString::number(height), QString::number(language), image_path, image_base64, format,
                       QString::number(isPublic), QString::number(rotate), QString::number(offsetX),
                       QString::number(offsetY)});
}

QString LabelPrint::getUpdateSet() const
{
    return fillPlaces(QStringLiteral("name = \"%1\", type = %2, size = \"%3\", width = %4, height = %5, "
                                     "language = %6, image_path = \"%7\", image_base64 = \"%8\", format = '%9', "
                                     "apply = %10, rotate = %11, offsetX = %12, offsetY = %13"),
                      {name, QString::number(type), size, QString::number(width), QString::number(height),
                       QString::number(language), image_path, image_base64, format, QString::number(apply),
                       QString::number(rotate), QString::number(offsetX), QString::number(offsetY)});
}

QString LabelPrint::toJson() const
{
    QStringList elements;
    for (const LabelPrintItem &item : items)
        elements << item.toJson();
    const QString inner = JsonObjectWriter()
                              .text(QStringLiteral("mc"), name)
                              .text(QStringLiteral("w"), QString::number(width))
                              .text(QStringLiteral("h"), QString::number(height))
                              .text(QStringLiteral("x"), QString::number(offsetX))
                              .text(QStringLiteral("y"), QString::number(offsetY))
                              .raw(QStringLiteral("el"), QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']'))
                              .toString();
    // "bq" carries the inner object as a JSON string: escaped once more.
    return JsonObjectWriter()
        .text(QStringLiteral("bh"), barcode)
        .text(QStringLiteral("bq"), inner)
        .number(QStringLiteral("lang"), language)
        .text(QStringLiteral("mc"), name)
        .number(QStringLiteral("rotation"), rotate)
        .number(QStringLiteral("source"), isPublic)
        .number(QStringLiteral("type"), type)
        .toString();
}

QString LabelPrintItem::toJson() const
{
    JsonObjectWriter json;
    json.text(QStringLiteral("lx"), type)
        .number(QStringLiteral("width"), width)
        .number(QStringLiteral("rotate"), rotate)
        .boolean(QStringLiteral("w_wrap"), w_wrap != 0)
        .boolean(QStringLiteral("h_wrap"), h_wrap != 0)
        .number(QStringLiteral("x"), x)
        .number(QStringLiteral("y"), y)
        .text(QStringLiteral("v"), value);
    if (!field.isEmpty())
        json.text(QStringLiteral("field"), field);
    if (type == QLatin1String("txt")) {
        json.number(QStringLiteral("size"), font_size).number(QStringLiteral("height"), height);
    } else if (type == QLatin1String("tm")) {
        json.text(QStringLiteral("scale"), QString::number(double(scale), 'f', 3))
            .text(QStringLiteral("tmlx"), tmlx);
        if (value == QLatin1String("qrcode")) {
            json.boolean(QStringLiteral("enable"), enable != 0).number(QStringLiteral("height"), height);
        } else if (value == QLatin1String("barcode")) {
            json.number(QStringLiteral("size"), font_size)
                .number(QStringLiteral("hri"), hri)
                .text(QStringLiteral("barcodeHeight"), QString::number(barcode_height));
            if (height > 0)
                json.number(QStringLiteral("height"), height);
        }
    }
    return json.toString();
}
