#pragma once

// A full disk as this process sees it: files written from here on stop
// growing at a given size (the write fails with EFBIG instead of raising
// SIGXFSZ). The old limit comes back when the returned guard goes.
// Header-only.

#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>

inline auto limitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    return qScopeGuard([before] { ::setrlimit(RLIMIT_FSIZE, &before); });
}
