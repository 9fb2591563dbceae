// 托利多: a text line "?+<digits><unit> ...<stable flag>\r\n".
#include "serialport.h"

#include "framescan.h"

#include <cctype>

namespace {

bool isDigit(char byte)
{
    return std::isdigit(static_cast<unsigned char>(byte)) != 0;
}

bool parse(std::string &src, SerialData &out)
{
    if (src.empty())
        return false;
    const std::size_t plus = src.find('+');
    if (plus == std::string::npos) {
        // The last byte may lead the next frame.
        src.erase(0, src.size() - 1);
        return false;
    }
    if (plus == 0) {
        src.clear();
        out.is_real = false;
        return false;
    }
    // The frame starts with the byte before "+".
    src.erase(0, plus - 1);
    // A line longer than one read arrives over several: wait for its end.
    const std::size_t cr = src.find("\r\n", 1);
    if (cr == std::string::npos)
        return false;
    const std::size_t lineEnd = cr + 1;
    out.is_real = src[lineEnd - 2] == '1';

    const std::size_t blank = src.find(' ', 1);
    if (blank == std::string::npos || blank > cr) {
        // No field end inside this line: skip the line.
        src.erase(0, lineEnd);
        return false;
    }
    std::size_t lastDigit = blank - 1;
    while (lastDigit > 1 && !isDigit(src[lastDigit]))
        --lastDigit;
    if (!isDigit(src[lastDigit])) {
        // A line without a number: skip it rather than report "+" as a weight.
        src.erase(0, lineEnd);
        return false;
    }
    out.weight = src.substr(1, lastDigit);
    out.unit = src.substr(lastDigit + 1, blank - 1 - lastDigit);
    src.erase(0, lineEnd);
    return true;
}

} // namespace

bool SerialPort::AnalyticalTuoLiDuoData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GeTuoLiDuotPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "<TK>\t" : "<ZK>\t";
        length = 5;
        return true;
    });
}
