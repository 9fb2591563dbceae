#pragma once

#include <ctime>

// Formats a moment as "yyyyMMddhhmmss" using only arithmetic, so that a
// signal handler may call it. gmtOffset is the local zone's offset from UTC in
// seconds; out receives 14 digits and a terminating zero. Returns false when
// the year does not fit in four digits.
bool formatCrashTime(std::time_t utc, long gmtOffset, char out[15]);
