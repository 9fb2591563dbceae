// 大华: text frames after LF CR; stable when two frames in a row agree.
#include "serialport.h"

#include "framescan.h"
#include "makerstate.h"

namespace {

bool parse(std::string &src, SerialData &out)
{
    if (src.empty())
        return false;
    const std::size_t start = src.find("\n\r");
    if (start == std::string::npos) {
        // A trailing LF may be the first half of the start pair.
        src.erase(0, src.size() - 1);
        return false;
    }
    src.erase(0, start);
    if (src.size() <= 7)
        return false;
    const std::size_t blank = src.find(' ', 7);
    if (blank == std::string::npos)
        return false;

    // Offsets 2 through the blank; the last three digits are grams.
    std::string weight = src.substr(2, blank - 1);
    if (weight.size() > 3)
        weight.insert(weight.size() - 4, ".");
    out.is_real = weight == makerstate::lastDahuaWeight();
    out.weight = weight;
    out.unit = "kg";
    src.erase(0, blank);
    makerstate::setLastDahuaWeight(weight);
    return true;
}

} // namespace

bool SerialPort::AnalyticalDaHuaData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetDaHuaPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "<TK>\t" : "<ZK>\t";
        length = 5;
        return true;
    });
}
