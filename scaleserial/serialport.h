#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "serialdata.h"
#include "serialdevice.h"

// The scale makers, in the order of every table of the library.
enum SerialManufacturer : int {
    MakerTuoLiDuo = 0,
    MakerDiBaoG,
    MakerDaHua,
    MakerDingJiang,
    MakerLongFly,
    MakerYingTuo,
    MakerZKYT,
    MakerVanDin,
    MakerRongTa,
    MakerTaiHang,
    MakerSensSun,
    MakerBizerba,
    MakerQiHua,
    MakerCount
};

// The language of the maker list: 0 Chinese names, any other value codes.
enum LanguageType : int {
    LanguageChinese = 0,
    LanguageEnglish = 1
};

// A weighing scale on a serial port: reads its continuous output, decodes one
// reading per call with the selected maker's frame parser, sends the maker's
// tare and zero commands, and can copy every byte read to a second (virtual)
// port for another program. No threads of its own: the caller's scale thread
// reads; tare and zero may be sent from another thread meanwhile.
class SerialPort
{
public:
    using Parser = std::function<bool(std::string &src_data, SerialData &out)>;
    using Builder = std::function<void(std::string &out, int &length, int cmd)>;

    SerialPort();
    ~SerialPort();   // closes the scale port
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // parity in Win32 values (0 none, 1 odd, 2 even, 3 mark, 4 space);
    // stopBits 1 one, 2 two, 3 one and a half. False for a maker index
    // outside 0..12 (nothing changes) or when the port cannot be opened.
    bool OpenSerial(const char *port, unsigned int baud, char parity, char byteSize, char stopBits,
                    int manufacturer);
    // True when an open port was closed.
    bool CloseSerial();
    bool ChangeSerialAttr(unsigned int baud, char parity, char byteSize, char stopBits);
    // One reading; status 4 when no complete frame came within the maker's
    // read window.
    SerialData ReadSerialData();
    // Bytes of the tare / zero command written to the scale (0 for none).
    int WriteSerialPeelData();
    int WriteSerialZeroData();
    bool SetSerialManufacturers(int manufacturer);

    bool OpenVirtualSerialPort(const char *port, unsigned int baud, char parity, char byteSize,
                               char stopBits);
    bool CloseVirtualSerialPort();
    int WriteVirtualSerialPort(const char *data, unsigned int length);

    std::vector<std::string> GetScaleTypeList(LanguageType language) const;
    std::string GetVersion() const;

    // True when text ends with the length bytes of pattern (length 0: true).
    static bool FindUnChar(std::string text, unsigned char *pattern, int length);

    // Frame parsers: consume what they examined from the front of src_data,
    // fill out and return true for an accepted frame.
    static bool AnalyticalTuoLiDuoData(std::string &src_data, SerialData &out);
    static bool AnalyticalDiBaoGData(std::string &src_data, SerialData &out);
    static bool AnalyticalDaHuaData(std::string &src_data, SerialData &out);
    static bool AnalyticalDingJiangData(std::string &src_data, SerialData &out);
    static bool AnalyticalLongFlyData(std::string &src_data, SerialData &out);
    static bool AnalyticalYingTuoData(std::string &src_data, SerialData &out);
    static bool AnalyticalZKYTData(std::string &src_data, SerialData &out);
    static bool AnalyticalVanDinData(std::string &src_data, SerialData &out);
    static bool AnalyticalRongTaData(std::string &src_data, SerialData &out);
    static bool AnalyticalTaiHangData(std::string &src_data, SerialData &out);
    static bool AnalyticalSensSunData(std::string &src_data, SerialData &out);
    static bool AnalyticalBizerbaData(std::string &src_data, SerialData &out);
    static bool AnalyticalQiHuaData(std::string &src_data, SerialData &out);

    // Command builders: cmd 1 the tare command, any other value zero.
    static void GeTuoLiDuotPeelZeroData(std::string &out, int &length, int cmd);
    static void GetDiBaoGtPeelZeroData(std::string &out, int &length, int cmd);
    static void GetDaHuaPeelZeroData(std::string &out, int &length, int cmd);
    static void GetDingJiangPeelZeroData(std::string &out, int &length, int cmd);
    static void GetLongFlyPeelZeroData(std::string &out, int &length, int cmd);
    static void GetYingTuoPeelZeroData(std::string &out, int &length, int cmd);
    static void GetZKYTPeelZeroData(std::string &out, int &length, int cmd);
    static void GetVanDinPeelZeroData(std::string &out, int &length, int cmd);
    static void GetRongTaPeelZeroData(std::string &out, int &length, int cmd);
    static void GetTaiHangPeelZeroData(std::string &out, int &length, int cmd);
    static void GetSensSunPeelZeroData(std::string &out, int &length, int cmd);
    static void GetBizerbaPeelZeroData(std::string &out, int &length, int cmd);
    static void GetQiHuaPeelZeroData(std::string &out, int &length, int cmd);

private:
    // The read window of one ReadSerialData for a maker, in milliseconds:
    // the Win32 try limit (21, 101 or 201 tries) times the 15 ms that a 1 ms
    // sleep lasts there, so a slow scale has as long to send a frame.
    static int readWindowMs(int manufacturer);
    int writeCommand(int cmd);

    SerialDevice serial_handle;
    std::atomic_int manufacturer{0};
    std::string receive_buffer;          // only touched by the reading thread
    std::vector<Parser> analytical_funcs;
    std::vector<Builder> peel_zero_funcs;
    SerialDevice virtual_handle;
    std::atomic_bool virtual_open{false};
};
