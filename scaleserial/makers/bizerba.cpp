// 碧彩: the weight frame is not decoded; only the commands are sent.
#include "serialport.h"

#include "framescan.h"

bool SerialPort::AnalyticalBizerbaData(std::string &src_data, SerialData &out)
{
    (void)src_data;
    (void)out;
    return false;
}

void SerialPort::GetBizerbaPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "QuPi" : "ZhiL";
        length = 4;
        return true;
    });
}
