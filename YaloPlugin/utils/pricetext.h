#pragma once

#include <QString>

// The price text of an amount, with the decimals (`digit`) and rounding mode
// (`rounded`) of the weighing settings.
QString formatPrice(double value);

// The same with the settings given: digit and rounded as stored (texts).
QString formatPrice(double value, const QString &digit, const QString &rounded);
