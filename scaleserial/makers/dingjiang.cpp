// 顶尖: acknowledgements of tare and zero, and 16-byte frames
// 01 02 <state> <weight 7> <unit 2> <check> 03 04 ?.
//
// The weight frame is the one published for these scales' serial output as
// "SOH STX STA SIGN WEIGHT UNIT BCC ETX EOT" (for example the Gram ZFOC
// series manual, "Read current weight", and the CAS SW-II manual, "RS-232C
// Protocol"): BCC is the exclusive or of every byte from STA up to the byte
// before BCC, that is offsets 2 to 11 here, and stands at offset 12, before
// ETX (03) and EOT (04).
#include "serialport.h"

#include "framescan.h"

namespace {

using framescan::ByteStyle;

unsigned char zeroAckBinary[] = {0x80, 0x0E, 0x3E, 0x00, 0x09, 0x00, 0x00, 0xF7};
unsigned char zeroAckText[] = {'<', 'Z', 'K', '>', '\t'};
unsigned char tareAckText[] = {'<', 'T', 'K', '>', '\t'};

unsigned checkByte(const std::string &frame)
{
    unsigned bcc = 0;
    for (std::size_t i = 2; i < 12; ++i)
        bcc ^= framescan::byteAt(frame, i);
    return bcc;
}

bool parse(std::string &src, SerialData &out)
{
    if (SerialPort::FindUnChar(src, zeroAckBinary, sizeof zeroAckBinary)
        || SerialPort::FindUnChar(src, zeroAckText, sizeof zeroAckText)) {
        out.status = 2;
        src.clear();
        return true;
    }
    if (SerialPort::FindUnChar(src, tareAckText, sizeof tareAckText)) {
        out.status = 1;
        src.clear();
        return true;
    }
    if (src.size() <= 1)
        return false;
    if (src.find('\x04', 1) == std::string::npos)
        return false;

    const std::size_t start = framescan::findPair(src, '\x01', '\x02');
    if (start == std::string::npos) {
        framescan::reject(src, "is_real : false ============== ", ByteStyle::SignExtended);
        src.erase(0, src.size() - 1);
        return false;
    }
    src.erase(0, start);
    if (src.size() <= 14) {
        framescan::reject(src, "len < 16===============", ByteStyle::SignExtended);
        return false;
    }
    if (src[13] != '\x03' || src[14] != '\x04') {
        framescan::reject(src, "src_data[13] != 0x03 || src_data[14] != 0x04 ===============",
                          ByteStyle::SignExtended);
        src.erase(0, 15);
        return false;
    }
    if (src[2] == 'F') {
        src.erase(0, 15);
        return false;
    }
    if (checkByte(src) != framescan::byteAt(src, 12)) {
        framescan::reject(src, "bcc check : false ===============", ByteStyle::SignExtended);
        src.erase(0, 15);
        return false;
    }
    out.status = 3;
    out.is_real = src[2] == 'S';
    out.weight = src.substr(3, 7);
    out.unit = src.substr(10, 2);
    src.erase(0, 16);
    return true;
}

} // namespace

bool SerialPort::FindUnChar(std::string text, unsigned char *pattern, int length)
{
    if (pattern == nullptr || length < 0)
        return false;
    const auto count = static_cast<std::size_t>(length);
    if (text.size() < count)
        return false;
    return text.compare(text.size() - count, count, reinterpret_cast<const char *>(pattern), count) == 0;
}

bool SerialPort::AnalyticalDingJiangData(std::string &src_data, SerialData &out)
{
    return framescan::guarded([&] { return parse(src_data, out); });
}

void SerialPort::GetDingJiangPeelZeroData(std::string &out, int &length, int cmd)
{
    framescan::guarded([&] {
        out = cmd == 1 ? "<TK>\t" : "<ZK>\t";
        length = 5;
        return true;
    });
}
