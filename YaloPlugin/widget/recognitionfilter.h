#pragma once

#include <QStringList>

// The settings that keep products out of the recognition's candidates and
// out of learning: the codes of row `filter_sku` (";"-separated) and the
// keywords of row `nolearn_key` whose flag reads 1 (names containing one
// are left out).
QStringList excludedCodes();
QStringList activeKeywords();
