#pragma once

#include <cstddef>
#include <string>

struct SerialData;

// Helpers the makers' frame parsers share. Every accessor checks its
// bounds: a parser never reads past the bytes it was given.
namespace framescan {

// How the diagnostic dump prints bytes of 0x80 and above: sign-extended
// ("ffffff80", what printf makes of a plain char) or as two digits.
enum class ByteStyle { SignExtended, TwoDigits };

// Writes every byte of buffer to standard output with "%x ".
void dumpBytes(const std::string &buffer, ByteStyle style);
// dumpBytes, then text and a line end: the makers' record of a rejected buffer.
void reject(const std::string &buffer, const char *text, ByteStyle style);

// The first offset i (0 <= i <= buffer.size() - 2) where first and second
// stand next to each other; npos when none.
std::size_t findPair(const std::string &buffer, char first, char second);

// count bytes from offset with leading blanks removed; shorter when the
// buffer ends early.
std::string trimmedField(const std::string &buffer, std::size_t offset, std::size_t count);

// value / 1000 printed with "%f" ("-0.001000" for -1).
std::string thousandths(long value);

// The byte at offset as an unsigned value.
inline unsigned byteAt(const std::string &buffer, std::size_t offset)
{
    return static_cast<unsigned char>(buffer[offset]);
}

// Runs a parser or builder body, turning an escaping exception (only
// allocation failure can throw here) into a plain refusal. The fuzz build
// lets it escape so that a range error shows up as a finding.
template <typename Body>
bool guarded(Body body) noexcept
{
#ifdef SCALESERIAL_FUZZING
    return body();
#else
    try {
        return body();
    } catch (...) {
        return false;
    }
#endif
}

} // namespace framescan
