#include "logline.h"

#include <cstdarg>
#include <cstdio>

#include "featurecore.h"

int32_t yalo_log_level = 1;

int currentLogLevel()
{
    return __atomic_load_n(&yalo_log_level, __ATOMIC_RELAXED);
}

void setLogLevel(int level)
{
    __atomic_store_n(&yalo_log_level, level, __ATOMIC_RELAXED);
}

void logLine(LogLevel level, const char *format, ...)
{
    if (currentLogLevel() > static_cast<int>(level))
        return;
    va_list args;
    va_start(args, format);
    // One call per line, so lines of different threads do not interleave.
    std::vfprintf(stderr, format, args);
    va_end(args);
}
