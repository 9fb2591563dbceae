#pragma once

// Crash dumps of the host: "error_<local time>_<build>.dmp" in the working
// directory, written by the crash handler; the dump is handed to the core at
// the next start, because the core cannot be called from a signal handler.
class CrashDump
{
public:
    static constexpr const char *BuildId = "3fe1991d";

    // CrashDumpFilter: installs the handler for this process.
    static bool install();

    // Hands the dump of an earlier crash to yalo::UploadCrashFile, once.
    static void handOver();
};
