// 万鼎: comma-separated text frames "VA," ... of 28 bytes (kind "19") or 37.
#include "serialport.h"

#include "framescan.h"

namespace {

using framescan::ByteStyle;
using framescan::trimmedField;

bool parse(std::string &src, SerialData &out)
{
    const std::size_t start = src.size() <= 2 ? std::string::npos : src.find("VA,");
    if (start == std::string::npos) {
        framescan::reject(src, "is_real : false ============== ", ByteStyle::TwoDigits);
        return false;
    }
    src.erase(0, start);
    // The kind at offsets 6-7 decides the length.
    if (src.size() < 8) {
        framescan::reject(src, "len_check : false ============== ", ByteStyle::SignExtended);
        return false;
    }
    const std::size_t frameSize = src.compare(6, 2, "19") == 0 ? 28 : 37;
    if (src.size() < frameSize) {
        framescan::reject(src, "len_check : false ============== ", ByteStyle::SignExtended);
        return false;
    }
    out.status = 3;
    out.is_real = src[9] == 'S';
    out.weight = src[13] + trimmedField(src, 14, 8);
    if (frameSize == 28) {
        out.unit = trimmedField(src, 22, 3);
    } else {
        out.extra = trimmedField(src, 23, 8);
        out.unit = trimmedField(src, 31, 3);
    }
    src.erase(0, frameSize);
    return true;
}

} // namespace

bool SerialPort::AnalyticalVanDinData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetVanDinPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "TARE" : "ZERO";
        length = 4;
        return true;
    });
}
