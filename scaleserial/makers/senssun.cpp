// 香山: the weight frame is not decoded; only the commands are sent.
#include "serialport.h"

#include "framescan.h"

bool SerialPort::AnalyticalSensSunData(std::string &src_data, SerialData &out)
{
    (void)src_data;
    (void)out;
    return false;
}

void SerialPort::GetSensSunPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "<TAR@>" : "<ZER@>";
        length = 6;
        return true;
    });
}
