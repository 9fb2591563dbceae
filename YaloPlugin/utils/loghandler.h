#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The front end's Qt message handler: every message becomes one record in
// the newest log file of the day under "./YALO_Service_gRPC/YALOLog/WinLog".
// Installed first thing at start-up and kept for the whole run.
void messageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The file the next record goes into; sets aside files named for a later
// time and deletes all but the ten newest. Called by messageOutput only,
// under its lock.
QString currentLogFile();

// The clock the handler reads (record times, file names, today's date).
// Tests set their own; nullptr restores the system clock.
using LogClock = QDateTime (*)();
void setLogClock(LogClock clock);

// A text as a log line may carry it: at most maxBytes of UTF-8 (cut on a
// character boundary), followed by the full size when it was cut.
QString logExcerpt(const QString &text, int maxBytes = 1024);
