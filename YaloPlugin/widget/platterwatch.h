#pragma once

#include <cmath>

// Follows the goods on the platter through the scale's readings, so that a
// screen knows when the goods of a weighing are gone: when the platter
// empties (a reading within the tolerance of nothing), when goods lie on
// the emptied platter (a reading above it), and when the steady weight moves
// by more than the tolerance from the steady weight before it (goods added,
// taken off or swapped without emptying the platter). A moving reading
// changes nothing by itself: goods that settle after being laid are the
// same goods. Light goods below the recognition weight are a weighing of
// their own like any other. GUI thread only.
class PlatterWatch
{
public:
    enum Change {
        Same,      // the goods of the weighing still lie there
        Emptied,   // the goods were lifted: nothing lies there now
        Laid       // other goods lie there now
    };

    // The tolerance is what a steady reading of the same goods wanders by:
    // one step of the scale, and no less than 5 g (the step of a 15 kg
    // scale). A scale of a larger capacity steps by more: its capacity over
    // 3000 steps (10 g at 30 kg). Weights are compared in whole grams, so
    // that one step is one step whatever the reading's rounding.
    void setCapacityKg(double capacityKg);

    // A reading of `kg` (net), steady or moving.
    Change reading(double kg, bool stable);

private:
    int tolerance = 5;   // grams
    bool empty = true;
    double steadyKg = std::nan("");   // the last steady weight of the goods; not a number until they settle
};
