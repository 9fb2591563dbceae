#pragma once

#include <QStringList>

// The stored unit words, in their fixed order. Products and price groups keep
// their unit as one of these (Chinese) words whatever the interface language;
// each is shown as its translation in the context "ManagerWidget".

// All 17 words: those sold by count, then those sold by weight.
const QStringList &storedUnitWords();

// The first nine: sold by count.
const QStringList &pieceUnitWords();

// The last eight: sold by weight.
const QStringList &weighedUnitWords();
