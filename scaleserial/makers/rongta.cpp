// 容大: STX frames of 12 bytes, or 19 with a tare field:
// 02 <sign> <weight 5> <unit> <flags: decimals, stable, tare follows> ...
#include "serialport.h"

#include "framescan.h"

namespace {

using framescan::byteAt;
using framescan::trimmedField;

bool parse(std::string &src, SerialData &out)
{
    if (src.empty())
        return false;
    const std::size_t start = src.find('\x02');
    if (start == std::string::npos)
        return false;
    src.erase(0, start);
    if (src.size() < 12)
        return false;

    const unsigned flags = byteAt(src, 8);
    const std::size_t decimals = flags & 0x07;
    out.status = 3;
    out.is_real = (flags & 0x10) != 0;
    std::string weight = trimmedField(src, 2, 5);
    if (weight.size() < decimals) {
        out.status = 0;
        return false;
    }
    if (decimals > 0)
        weight.insert(weight.size() - decimals, ".");
    out.weight = src[1] + weight;
    out.unit = src[7] == 'K' ? "kg" : "lb";
    if ((flags & 0x20) == 0) {
        src.erase(0, 12);
        return true;
    }

    if (src.size() < 19)
        return false;
    std::string tare = trimmedField(src, 13, 5);
    if (tare.size() < decimals) {
        out.status = 0;
        return false;
    }
    tare.insert(tare.size() - decimals, ".");
    out.extra = tare;
    src.erase(0, 19);
    return true;
}

} // namespace

bool SerialPort::AnalyticalRongTaData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetRongTaPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "\x02T\x03\r" : "\x02Z\x03\r";
        length = 4;
        return true;
    });
}
