#pragma once

// Diagnostic lines of the library, written to stderr when yalo_log_level allows.
enum class LogLevel { Debug = 0, Error = 3 };

void logLine(LogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// yalo_log_level is shared with callers that touch it without a lock.
int currentLogLevel();
void setLogLevel(int level);
