/*
 * Formats a crash time without library calls: the offset-adjusted seconds split into whole days
 * and seconds of day, the days become a civil date, and fixed-width digits fill the buffer.
 */
#include "crashtime.h"

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void civilFromDays(long long days, long long *year, unsigned *month, unsigned *day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Traced for days 0: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, monthIndex 10,
    // giving 1 January 1970; months count from March, so January and February add one to the year.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    *year = static_cast<long long>(yearOfEra) + era * 400 + (*month <= 2 ? 1 : 0);
}

void putDigits(char *out, long long value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

bool formatCrashTime(std::time_t utc, long gmtOffset, char out[15])
{
    const long long local = static_cast<long long>(utc) + gmtOffset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division truncates toward zero: local -1 gives days 0 and seconds -1, which become 86399 in
    // day -1, that is 1969-12-31 23:59:59.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    long long year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, &year, &month, &day);
    if (year < 0 || year > 9999) {
        out[0] = '\0';
        return false;
    }
    putDigits(out, year, 4);
    putDigits(out + 4, month, 2);
    putDigits(out + 6, day, 2);
    putDigits(out + 8, seconds / 3600, 2);
    putDigits(out + 10, seconds / 60 % 60, 2);
    putDigits(out + 12, seconds % 60, 2);
    out[14] = '\0';
    return true;
}
