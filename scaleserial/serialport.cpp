#include "serialport.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

namespace {

const std::vector<std::string> chineseNames = {
    "托利多", "迪宝G系列", "大华", "顶尖", "龙飞", "映拓", "中科英泰",
    "万鼎", "容大", "太航", "香山", "碧彩", "七华"};
const std::vector<std::string> makerCodes = {
    "TLD", "DBG", "DH", "DJ", "LF", "YT", "ZKYT", "WD", "RD", "TH", "SS", "BC", "QH"};

// What one Sleep(1) between reads lasts on Windows.
constexpr int windowsTickMs = 15;
constexpr int chunkSize = 8;

bool validMaker(int manufacturer)
{
    return manufacturer >= 0 && manufacturer < MakerCount;
}

// Opens and configures a port the way the scale and the mirror port share.
// Linux tty queues have a fixed size, so the 1024-byte queues that Win32 asks
// for have no counterpart; the port is not flushed, as there.
bool openPort(SerialDevice &device, const char *port, unsigned baud, char parity, char byteSize,
              char stopBits)
{
    if (port == nullptr) {
        device.close();
        return false;
    }
    if (!device.open(port))
        return false;
    if (!device.configure(baud, parity, byteSize, stopBits))
        std::fprintf(stderr, "Serial : cannot set baudrate at %d\n\r", static_cast<int>(baud));
    return true;
}

} // namespace

SerialPort::SerialPort()
    : analytical_funcs{
          AnalyticalTuoLiDuoData, AnalyticalDiBaoGData, AnalyticalDaHuaData,
          AnalyticalDingJiangData, AnalyticalLongFlyData, AnalyticalYingTuoData,
          AnalyticalZKYTData, AnalyticalVanDinData, AnalyticalRongTaData,
          AnalyticalTaiHangData, AnalyticalSensSunData, AnalyticalBizerbaData,
          AnalyticalQiHuaData}
    , peel_zero_funcs{
          GeTuoLiDuotPeelZeroData, GetDiBaoGtPeelZeroData, GetDaHuaPeelZeroData,
          GetDingJiangPeelZeroData, GetLongFlyPeelZeroData, GetYingTuoPeelZeroData,
          GetZKYTPeelZeroData, GetVanDinPeelZeroData, GetRongTaPeelZeroData,
          GetTaiHangPeelZeroData, GetSensSunPeelZeroData, GetBizerbaPeelZeroData,
          GetQiHuaPeelZeroData}
{
}

SerialPort::~SerialPort()
{
    serial_handle.close();
}

bool SerialPort::OpenSerial(const char *port, unsigned int baud, char parity, char byteSize,
                            char stopBits, int maker)
{
    if (!validMaker(maker))
        return false;
    manufacturer = maker;
    try {
        return openPort(serial_handle, port, baud, parity, byteSize, stopBits);
    } catch (...) {
        serial_handle.close();
        return false;
    }
}

bool SerialPort::CloseSerial()
{
    return serial_handle.close();
}

bool SerialPort::ChangeSerialAttr(unsigned int baud, char parity, char byteSize, char stopBits)
{
    if (serial_handle.isOpen() && !serial_handle.configure(baud, parity, byteSize, stopBits))
        std::fprintf(stderr, "Serial : cannot set baudrate at %d\n\r", static_cast<int>(baud));
    return true;
}

int SerialPort::readWindowMs(int maker)
{
    int tryLimit = 20;
    if (maker == MakerDaHua)
        tryLimit = 200;
    else if (maker == MakerVanDin || maker == MakerRongTa)
        tryLimit = 100;
    return (tryLimit + 1) * windowsTickMs;
}

SerialData SerialPort::ReadSerialData()
{
    SerialData out;
    try {
        receive_buffer.clear();
        const int maker = manufacturer;
        const Parser &parse = analytical_funcs[static_cast<std::size_t>(maker)];
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::milliseconds(readWindowMs(maker));
        for (;;) {
            char chunk[chunkSize];
            const int got = serial_handle.read(chunk, chunkSize);
            bool accepted = false;
            if (got > 0) {
                receive_buffer.append(chunk, static_cast<std::size_t>(got));
                accepted = parse(receive_buffer, out);
                if (virtual_open)
                    WriteVirtualSerialPort(chunk, static_cast<unsigned>(got));
            } else {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
                serial_handle.waitForReadable(static_cast<int>(std::min<long long>(left.count(), windowsTickMs)));
            }
            // The window is checked before the parser's answer: a frame that
            // completes too late still counts as no frame.
            if (Clock::now() >= until) {
                out.status = 4;
                return out;
            }
            if (accepted)
                return out;
        }
    } catch (...) {
        out.status = 4;
        return out;
    }
}

int SerialPort::writeCommand(int cmd)
{
    try {
        std::string command;
        int length = 0;
        peel_zero_funcs[static_cast<std::size_t>(manufacturer.load())](command, length, cmd);
        // Never past the bytes the builder produced.
        const int size = std::min<int>(length, static_cast<int>(command.size()));
        return serial_handle.write(command.data(), size);
    } catch (...) {
        return 0;
    }
}

int SerialPort::WriteSerialPeelData()
{
    return writeCommand(1);
}

int SerialPort::WriteSerialZeroData()
{
    return writeCommand(2);
}

bool SerialPort::SetSerialManufacturers(int maker)
{
    if (!validMaker(maker))
        return false;
    manufacturer = maker;
    return true;
}

bool SerialPort::OpenVirtualSerialPort(const char *port, unsigned int baud, char parity,
                                       char byteSize, char stopBits)
{
    virtual_open = false;
    try {
        virtual_open = openPort(virtual_handle, port, baud, parity, byteSize, stopBits);
    } catch (...) {
        virtual_handle.close();
    }
    return virtual_open;
}

bool SerialPort::CloseVirtualSerialPort()
{
    virtual_open = false;
    return virtual_handle.close();
}

int SerialPort::WriteVirtualSerialPort(const char *data, unsigned int length)
{
    return virtual_handle.write(data, static_cast<int>(std::min<unsigned>(length, INT_MAX)));
}

std::vector<std::string> SerialPort::GetScaleTypeList(LanguageType language) const
{
    try {
        return language == LanguageChinese ? chineseNames : makerCodes;
    } catch (...) {
        return {};
    }
}

std::string SerialPort::GetVersion() const
{
    return "1.0.4";
}
