#pragma once

#include <QString>

// The places the scale reader gives weights to (its division): none while
// the weight shows in grams (`weight_set` `show_unit` 4: 克, 5: g), else the
// stored `decimal_type`, a whole 0 to 3, and 3 when it names none. The hub
// sets the reader up by it at a start and after a sync, and the weighing page
// and the windows when the unit or the division changes, so that all agree.
namespace ScaleDivision {

inline bool isGramUnit(int showUnit)
{
    return showUnit == 4 || showUnit == 5;
}

inline int storedDecimals(const QString &decimalType)
{
    bool whole = false;
    const int places = decimalType.toInt(&whole);
    return whole && places >= 0 && places <= 3 ? places : 3;
}

inline int readerDecimals(int showUnit, const QString &decimalType)
{
    return isGramUnit(showUnit) ? 0 : storedDecimals(decimalType);
}

inline int readerDecimals(const QString &showUnit, const QString &decimalType)
{
    return readerDecimals(showUnit.toInt(), decimalType);
}

} // namespace ScaleDivision
