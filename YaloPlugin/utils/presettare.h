#pragma once

#include <QString>

// The preset tare of the weighing settings (`weight_set` `preset_tare`): whole
// grams from 0 up to the scale's capacity (`max_weight`). The weighing page
// checks, shows and stores a typed tare by this rule, and every reader of the
// stored one (the scale reader at a start and after a sync, the weighing page,
// the panels) runs what it names, so that all of them agree.
namespace PresetTare {

// The grams a typed or stored text names; -1 when it names none: not a whole
// number of grams ("12.5"), below 0 or above capacityGrams. An empty text is 0 g.
int grams(const QString &text, int capacityGrams);

// The grams a stored tare runs at: 0 when it names none.
int storedGrams(const QString &stored, int capacityGrams);

// The same under a stored `max_weight` index, in the reader's kilograms.
double storedKilograms(const QString &stored, const QString &maxWeight);

// Grams as the scale reader takes them.
inline double kilograms(int grams)
{
    return grams / 1000.0;
}

} // namespace PresetTare
