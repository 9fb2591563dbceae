#include "labeltextitem.h"

#include <QCoreApplication>

namespace {

const char *const fieldCodeTable[] = {
    "",          "mc",         "bh",         "tm",        "dysj",          "rq",
    "sj",        "lsj",        "cz",         "tare",      "zj",            "dw",
    "bzq",       "yxq",        "mdmc",       "plu",       "AddUpCount",    "AddUpPrice",
    "scaleName", "originalPrice", "originalAmount", "part1", "part2", "part3",
    "part4",     "part5",      "part6",      "part7",     "part8",
};
constexpr int fieldCount = 29;

QString tr(const char *text)
{
    return QCoreApplication::translate("LabelTextItem", text);
}

} // namespace

QString LabelTextItem::fieldCode(int row)
{
    if (row < 0 || row >= fieldCount)
        return QString();
    return QString::fromLatin1(fieldCodeTable[row]);
}

QString LabelTextItem::sampleText(int row)
{
    switch (row) {
    case 0: return tr("文本");
    case 1: return tr("红心火龙果");
    case 2: return QStringLiteral("100001");
    case 3: return QStringLiteral("2210001005159");
    case 4: return QStringLiteral("1997-01-01 00:00:00");
    case 5: return QStringLiteral("1997-01-01");
    case 6: return QStringLiteral("00:00:00");
    case 7: return tr("6.89元/kg");
    case 8: return QStringLiteral("12.555kg");
    case 9: return QStringLiteral("3.12");
    case 10: return tr("86.54元");
    case 11: return QStringLiteral("kg");
    case 12: return QStringLiteral("20");
    case 13: return QStringLiteral("2021-11-23");
    case 14: return tr("门店名称");
    case 15: return QStringLiteral("0001");
    case 16: return QStringLiteral("99");
    case 17: return QStringLiteral("999");
    case 18: return QStringLiteral("01");
    case 19: return QStringLiteral("8.8");
    case 20: return QStringLiteral("88.8");
    case 21: return tr("段落1");
    case 22: return tr("段落2");
    case 23: return tr("段落3");
    case 24: return tr("段落4");
    case 25: return tr("段落5");
    case 26: return tr("段落6");
    case 27: return tr("段落7");
    case 28: return tr("段落8");
    default: return QString();
    }
}

int LabelTextItem::fieldRow(const QString &code)
{
    if (code.isEmpty())
        return 0;
    for (int row = 1; row < fieldCount; ++row) {
        if (code == QLatin1String(fieldCodeTable[row]))
            return row;
    }
    return 0;
}

LabelTextItem::LabelTextItem(int row)
    : fieldIndex(row)
{
    initItem();
    fillTables();
    item.value = sampleTexts.value(row);
    item.field = fieldCodes.value(row);
    item.type = QStringLiteral("txt");
    item.font_size = 15;
    item.width = 0;
    item.w_wrap = 1;
    if (row == 7 || row == 8 || row == 10)
        item.enable = 1;
    refresh();
}

LabelTextItem::LabelTextItem(const LabelPrintItem &stored)
{
    initItem();
    fillTables();
    item = stored;
    fieldIndex = fieldIndexes.value(item.field, 0);
    if (fieldIndex == 7 || fieldIndex == 8 || fieldIndex == 10)
        item.value = unitSample(fieldIndex, item.enable != 0);
    if (item.rotate != 0)
        setRotation(item.rotate);
    refresh();
}

void LabelTextItem::fillTables()
{
    for (int row = 0; row < fieldCount; ++row) {
        sampleTexts.insert(row, sampleText(row));
        fieldCodes.insert(row, fieldCode(row));
        if (row > 0)
            fieldIndexes.insert(fieldCode(row), row);
    }
}

// Shows the record the way the printer sets it, and stands where it prints.
void LabelTextItem::refresh()
{
    LabelElementLayout::setUpText(this, item);
    refit();
}

QString LabelTextItem::unitSample(int row, bool withUnit)
{
    switch (row) {
    case 7: return withUnit ? tr("6.89元/kg") : QStringLiteral("6.89");
    case 8: return withUnit ? QStringLiteral("12.555kg") : QStringLiteral("12.555");
    case 10: return withUnit ? tr("86.54元") : QStringLiteral("86.54");
    default: return QString();
    }
}

void LabelTextItem::setItemWidth(int width)
{
    if (width <= 0) {
        item.width = 0;
        item.w_wrap = 1;
    } else {
        item.width = width;
        item.w_wrap = 0;
    }
    refresh();
}

void LabelTextItem::setFontSize(int size)
{
    item.font_size = size;
    refresh();
}

void LabelTextItem::setShowUnit(bool on)
{
    item.enable = on ? 1 : 0;
    if (fieldIndex == 7 || fieldIndex == 8 || fieldIndex == 10)
        item.value = unitSample(fieldIndex, on);
    refresh();
}

void LabelTextItem::setText(const QString &text)
{
    item.value = text;
    refresh();
}
