/*
 * Folds each scale reading into the platter's state and tells whether its goods stayed, were
 * lifted or were replaced, comparing weights in whole grams against a tolerance derived from the
 * scale's capacity.
 */
#include "platterwatch.h"

#include <cstdlib>

namespace {

long long grams(double kg)
{
    return std::llround(kg * 1000);
}

} // namespace

void PlatterWatch::setCapacityKg(double capacityKg)
{
    // 30 kg gives ceil(10) = 10 g and 15 kg gives 5 g; the 1e-9 stops a quotient a hair above a
    // whole number from rounding up a step, and a capacity that is not a positive finite number
    // leaves the 5 g floor.
    const double step = capacityKg > 0 && std::isfinite(capacityKg) ? std::ceil(capacityKg * 1000 / 3000 - 1e-9) : 0;
    tolerance = step > 5 ? int(step) : 5;
}

PlatterWatch::Change PlatterWatch::reading(double kg, bool stable)
{
    // Not a number (nor an endless one) is no reading of goods.
    if (!std::isfinite(kg))
        return Same;
    if (grams(kg) <= tolerance) {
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
    const bool moved = !std::isnan(steadyKg) && std::llabs(grams(kg) - grams(steadyKg)) > tolerance;
    steadyKg = kg;
    return moved ? Laid : Same;
}
