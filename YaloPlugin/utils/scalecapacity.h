#pragma once

#include <QString>

// The scale capacities of `weight_set` `max_weight`, by index: the text the
// windows show after "MAX:" and the capacity in kilograms. An index outside
// the table counts as the first entry.
struct ScaleCapacity
{
    const char *text;
    int grams;

    static const ScaleCapacity &at(int index)
    {
        static const ScaleCapacity table[] = {
            {"6/15kg", 15000},  {"15/30kg", 30000}, {"15kg", 15000},   {"100kg", 100000},
            {"150kg", 150000}, {"200kg", 200000},  {"300kg", 300000}, {"500kg", 500000},
        };
        constexpr int count = int(sizeof(table) / sizeof(table[0]));
        return table[index >= 0 && index < count ? index : 0];
    }
    QString label() const { return QString::fromLatin1(text); }
    double kg() const { return grams / 1000.0; }
};
