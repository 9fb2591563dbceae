#pragma once

#include <cmath>

// Follows the goods on the platter through the scale's readings, so that a
// screen knows when the goods of a weighing are gone: when the platter
// empties (a reading of at most `toleranceKg`), when goods lie on the
// emptied platter (a reading above it), and when the steady weight moves by
// more than `toleranceKg` from the steady weight before it (goods added,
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

    // More than a scale's reading step (1, 2 or 5 g) wanders, less than a
    // sprig of herbs weighs.
    static constexpr double toleranceKg = 0.005;

    // A reading of `kg` (net), steady or moving.
    Change reading(double kg, bool stable);

private:
    bool empty = true;
    double steadyKg = std::nan("");   // the last steady weight of the goods; not a number until they settle
};
