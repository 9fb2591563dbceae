#pragma once

#include <QString>

// Whether `offered` is a later program version than `current`, compared part
// by part as numbers ("3.10.0" is later than "3.5.0"); a leading "v" or "V"
// is ignored. False when either text holds no version.
bool isNewerVersion(const QString &current, const QString &offered);
