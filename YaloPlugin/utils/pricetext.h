#pragma once

#include <QString>

// The price text of an amount, with the decimals (`digit`) and rounding mode
// (`rounded`) of the weighing settings.
QString formatPrice(double value);

// The same with the settings given: digit and rounded as stored (texts).
QString formatPrice(double value, const QString &digit, const QString &rounded);

// How many of the unit's price units make one kilogram: 2 for "斤" and
// "500g", 1000 for "g" and "克", 20 for "两" and "50g", 2.20462262185 for
// "磅" and "lb", 1 for any other text (exact, case-sensitive).
double unitFactor(const QString &unit);
