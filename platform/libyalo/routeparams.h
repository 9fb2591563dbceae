#pragma once

#include <cstdlib>
#include <httplib.h>
#include <string>

// Query items of a request: a missing or non-numeric integer gives `fallback`.
inline int intParam(const httplib::Request &request, const char *name, int fallback = 0)
{
    if (!request.has_param(name))
        return fallback;
    const std::string text = request.get_param_value(name);
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? fallback : int(value);
}

inline std::string textParam(const httplib::Request &request, const char *name)
{
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}
