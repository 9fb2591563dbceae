// 太航: frames start with "{"; the rest of the frame is not known, so the
// parser keeps the stream aligned on the start byte and accepts nothing.
#include "serialport.h"

#include "framescan.h"

bool SerialPort::AnalyticalTaiHangData(std::string &src_data, SerialData &out)
{
    (void)out;
    return framescan::guarded([&] {
        const std::size_t start = src_data.find('{');
        if (start != std::string::npos)
            src_data.erase(0, start);
        return false;
    });
}

void SerialPort::GetTaiHangPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "QuPi" : "ZhiL";
        length = 4;
        return true;
    });
}
