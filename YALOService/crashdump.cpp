#include "crashdump.h"

#include "crashhandler.h"
#include "libyalo.h"

#include <string>

namespace {

// Left beside the dump until the next start has handed the dump on.
constexpr const char *markerName = "error_dump.pending";

} // namespace

bool CrashDump::install()
{
    try {
        CrashFiles files;
        files.dumpName = std::string("error_%T_") + BuildId + ".dmp";
        files.markerName = markerName;
        files.tag = std::string("YALOService build ") + BuildId;
        return CrashHandler::install(files);
    } catch (...) {
        return false;
    }
}

void CrashDump::handOver()
{
    try {
        std::string dumpPath;
        if (CrashHandler::takeMarker(markerName, &dumpPath))
            yalo::UploadCrashFile(dumpPath.c_str());
    } catch (...) {
    }
}
