// 七华: 31-byte text frames "=" <extra 8> ? <weight 8> ... "N" at offset 25.
#include "serialport.h"

#include "framescan.h"

namespace {

constexpr std::size_t frameSize = 31;

bool parse(std::string &src, SerialData &out)
{
    if (src.size() <= 1)
        return false;
    // "=" as the last byte waits for the next chunk.
    const std::size_t start = src.find('=');
    if (start == std::string::npos || start + 1 >= src.size())
        return false;
    src.erase(0, start);
    if (src.size() < frameSize)
        return false;
    if (src[25] != 'N') {
        src.erase(0, frameSize);
        return false;
    }
    out.extra = src.substr(1, 8);
    out.weight = src.substr(10, 8);
    out.is_real = true;
    src.erase(0, frameSize);
    return true;
}

} // namespace

bool SerialPort::AnalyticalQiHuaData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetQiHuaPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "T\r\n" : "Z\r\n";
        length = 3;
        return true;
    });
}
