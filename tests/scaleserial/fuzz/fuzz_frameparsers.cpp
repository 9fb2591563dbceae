// libFuzzer target for the makers' frame parsers. The first byte picks the
// maker, the second the read size (1..8 bytes, as the port delivers them);
// the rest is the byte stream from the scale.
#include "serialport.h"

#include <cstdint>
#include <cstdlib>

namespace {

using Parser = bool (*)(std::string &, SerialData &);

const Parser parsers[MakerCount] = {
    SerialPort::AnalyticalTuoLiDuoData, SerialPort::AnalyticalDiBaoGData,
    SerialPort::AnalyticalDaHuaData, SerialPort::AnalyticalDingJiangData,
    SerialPort::AnalyticalLongFlyData, SerialPort::AnalyticalYingTuoData,
    SerialPort::AnalyticalZKYTData, SerialPort::AnalyticalVanDinData,
    SerialPort::AnalyticalRongTaData, SerialPort::AnalyticalTaiHangData,
    SerialPort::AnalyticalSensSunData, SerialPort::AnalyticalBizerbaData,
    SerialPort::AnalyticalQiHuaData};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int maker = data[0] % MakerCount;
    const size_t chunk = data[1] % 8 + 1;
    std::string buffer;
    SerialData out;
    for (size_t at = 2; at < size; at += chunk) {
        const size_t count = size - at < chunk ? size - at : chunk;
        buffer.append(reinterpret_cast<const char *>(data + at), count);
        const size_t before = buffer.size();
        const bool accepted = parsers[maker](buffer, out);
        // A parser only ever consumes.
        if (buffer.size() > before)
            std::abort();
        if (accepted) {
            if (out.status < 0 || out.status > 3)
                std::abort();
            out = SerialData();
        }
    }

    std::string command;
    int length = 0;
    SerialPort::GetLongFlyPeelZeroData(command, length, 1);
    if (length < 0 || static_cast<size_t>(length) > command.size())
        std::abort();
    return 0;
}
