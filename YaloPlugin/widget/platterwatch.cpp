#include "platterwatch.h"

PlatterWatch::Change PlatterWatch::reading(double kg, bool stable)
{
    // Not a number is no reading of goods.
    if (std::isnan(kg))
        return Same;
    if (kg <= toleranceKg) {
        const bool wasEmpty = empty;
        empty = true;
        steadyKg = std::nan("");
        return wasEmpty ? Same : Emptied;
    }
    if (empty) {
        empty = false;
        steadyKg = stable ? kg : std::nan("");
        return Laid;
    }
    if (!stable)
        return Same;
    const bool moved = !std::isnan(steadyKg) && std::fabs(kg - steadyKg) > toleranceKg;
    steadyKg = kg;
    return moved ? Laid : Same;
}
