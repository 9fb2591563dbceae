#include "framescan.h"

#include <cstdio>

namespace framescan {

void dumpBytes(const std::string &buffer, ByteStyle style)
{
    for (const char byte : buffer) {
        if (style == ByteStyle::TwoDigits)
            std::printf("%x ", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        else
            std::printf("%x ", static_cast<unsigned>(static_cast<int>(static_cast<signed char>(byte))));
    }
}

void reject(const std::string &buffer, const char *text, ByteStyle style)
{
    dumpBytes(buffer, style);
    std::printf("%s\n", text);
}

std::size_t findPair(const std::string &buffer, char first, char second)
{
    for (std::size_t i = 0; i + 1 < buffer.size(); ++i) {
        if (buffer[i] == first && buffer[i + 1] == second)
            return i;
    }
    return std::string::npos;
}

std::string trimmedField(const std::string &buffer, std::size_t offset, std::size_t count)
{
    if (offset >= buffer.size())
        return {};
    std::string field = buffer.substr(offset, count);
    const std::size_t start = field.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : field.substr(start);
}

std::string thousandths(long value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value) / 1000.0);
    return text;
}

} // namespace framescan
