// 迪宝G系列: 8-byte frames "?  <5 chars>\r" (two blanks after the first byte).
#include "serialport.h"

#include "framescan.h"

namespace {

constexpr std::size_t frameSize = 8;

bool parse(std::string &src, SerialData &out)
{
    if (src.size() <= 1)
        return false;
    // The two blanks follow the frame's first byte, so they are looked for
    // from offset 1; the last two bytes may start the next frame.
    const std::size_t blanks = src.find("  ", 1);
    if (blanks == std::string::npos) {
        src.erase(0, src.size() - 2);
        return false;
    }
    src.erase(0, blanks - 1);
    if (src.size() < frameSize)
        return false;
    if (src[7] != '\r') {
        src.erase(0, frameSize);
        return false;
    }
    out.is_real = true;
    out.weight = src.substr(2, 5);
    out.unit = "kg";
    src.erase(0, frameSize);
    return true;
}

} // namespace

bool SerialPort::AnalyticalDiBaoGData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetDiBaoGtPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "<TK>\t" : "<ZK>\t";
        length = 5;
        return true;
    });
}
