// 映拓: length-prefixed binary frames 55 AA <len> <kind> <flags> <sign> <grams 24-bit BE> ...
#include "serialport.h"

#include "framescan.h"

#include <cstdio>

namespace {

using framescan::ByteStyle;
using framescan::byteAt;

bool parse(std::string &src, SerialData &out)
{
    const std::size_t start = framescan::findPair(src, '\x55', '\xAA');
    if (start == std::string::npos) {
        framescan::reject(src, "is_real : false ============== ", ByteStyle::TwoDigits);
        if (src.size() >= 2)
            src.erase(0, src.size() - 1);
        return false;
    }
    src.erase(0, start);
    // Length and kind not here yet.
    if (src.size() < 4) {
        framescan::reject(src, "len_check : false ============== ", ByteStyle::SignExtended);
        return false;
    }
    const unsigned length = byteAt(src, 2);
    const unsigned kind = byteAt(src, 3);
    const std::size_t needed = kind == 0 ? 10 : 18;
    if (src.size() < needed) {
        framescan::reject(src, "len_check : false ============== ", ByteStyle::SignExtended);
        return false;
    }
    const bool known = (kind == 0 && length == 0x07) || (kind == 1 && length == 0x0F);
    if (!known) {
        framescan::dumpBytes(src, ByteStyle::SignExtended);
        std::printf("cmd_check == false; cmd: %c: len: %c\n", src[3], src[2]);
        src.erase(0, 3);
        return false;
    }

    const unsigned flags = byteAt(src, 4);
    const long grams = static_cast<long>(byteAt(src, 6)) * 65536 + byteAt(src, 7) * 256 + byteAt(src, 8);
    out.status = 3;
    out.is_real = (flags & 0x01) == 0;
    out.weight = (byteAt(src, 5) == 0x80 ? "-" : "") + framescan::thousandths(grams);
    switch ((flags >> 2) & 0x07) {
    case 0: out.unit = "kg"; break;
    case 1: out.unit = "斤"; break;
    case 2: out.unit = "磅"; break;
    case 4: out.unit = "盎司"; break;
    default: out.unit.clear(); break;
    }
    src.erase(0, length + 3);
    return true;
}

} // namespace

bool SerialPort::AnalyticalYingTuoData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetYingTuoPeelZeroData(std::string &out, int &length, int cmd)
{
    (void)cmd;   // tare and zero send the same bytes
    framescan::guarded([&] {
        out.assign("\x55\xAA\x02\x03\x05", 5);
        length = 5;
        return true;
    });
}
