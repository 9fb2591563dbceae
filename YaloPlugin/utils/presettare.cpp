#include "presettare.h"

#include "scalecapacity.h"

namespace PresetTare {

int grams(const QString &text, int capacityGrams)
{
    if (text.isEmpty())
        return 0;
    bool whole = false;
    const int value = text.toInt(&whole);
    if (!whole || value < 0 || value > capacityGrams)
        return -1;
    return value;
}

int storedGrams(const QString &stored, int capacityGrams)
{
    return qMax(0, grams(stored, capacityGrams));
}

double storedKilograms(const QString &stored, const QString &maxWeight)
{
    return kilograms(storedGrams(stored, ScaleCapacity::at(maxWeight.toInt()).grams));
}

} // namespace PresetTare
