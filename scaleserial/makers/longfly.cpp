// 龙飞: 19-byte binary frames AA 5A <tare int16 LE> <flags> ... <net int16 LE> ...
#include "serialport.h"

#include "framescan.h"
#include "makerstate.h"

#include <cstdint>

namespace {

using framescan::ByteStyle;
using framescan::byteAt;

constexpr std::size_t frameSize = 19;

long int16At(const std::string &src, std::size_t offset)
{
    return static_cast<int16_t>(byteAt(src, offset) | (byteAt(src, offset + 1) << 8));
}

bool parse(std::string &src, SerialData &out)
{
    const std::size_t start = framescan::findPair(src, '\xAA', '\x5A');
    if (start == std::string::npos) {
        framescan::reject(src, "is_real : false ============== ", ByteStyle::TwoDigits);
        if (src.size() >= 2)
            src.erase(0, src.size() - 1);
        return false;
    }
    src.erase(0, start);
    if (src.size() < frameSize) {
        framescan::reject(src, "len_check : false ============== ", ByteStyle::SignExtended);
        return false;
    }
    out.status = 3;
    out.is_real = (byteAt(src, 4) & 0x01) == 0;
    out.weight = framescan::thousandths(int16At(src, 12));
    const long tare = int16At(src, 2);
    out.extra = framescan::thousandths(tare);
    makerstate::longfly_tare_active = tare != 0;
    out.unit = "kg";
    src.erase(0, frameSize);
    return true;
}

} // namespace

bool SerialPort::AnalyticalLongFlyData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetLongFlyPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        static const std::string command("\xAA\x01\xFD\x00\x00\x00\x00\xA9", 8);
        // With a tare on the scale the tare command carries its eighth byte.
        const bool full = cmd != 1 || makerstate::longfly_tare_active;
        length = full ? 8 : 7;
        out = command.substr(0, static_cast<std::size_t>(length));
        return true;
    });
}
