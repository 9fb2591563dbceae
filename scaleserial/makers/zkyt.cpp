// 中科英泰: 18-byte text frames "WGT:" <stable> <weight 6> ? <extra 5> ?
#include "serialport.h"

#include "framescan.h"

namespace {

using framescan::ByteStyle;

constexpr std::size_t frameSize = 18;
const std::string marker = "WGT:";

bool parse(std::string &src, SerialData &out)
{
    if (src.size() <= 4) {
        framescan::reject(src, "is_real : false ============== ", ByteStyle::TwoDigits);
        return false;
    }
    // A marker that ends the buffer counts; its frame follows in later chunks.
    const std::size_t start = src.find(marker);
    if (start == std::string::npos) {
        framescan::reject(src, "is_real : false ============== ", ByteStyle::TwoDigits);
        src.erase(0, src.size() - (marker.size() - 1));
        return false;
    }
    src.erase(0, start);
    if (src.size() < frameSize) {
        framescan::reject(src, "len_check : false ============== ", ByteStyle::SignExtended);
        return false;
    }
    out.status = 3;
    out.is_real = src[4] != '\0';
    out.weight = src.substr(5, 6);
    out.extra = src.substr(12, 5);
    out.unit = "kg";
    src.erase(0, frameSize);
    return true;
}

} // namespace

bool SerialPort::AnalyticalZKYTData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetZKYTPeelZeroData(std::string &out, int &length, int cmd)
{
    (void)cmd;   // tare and zero send the same bytes
    framescan::guarded([&] {
        out = "TARE\r\n";
        length = 6;
        return true;
    });
}
