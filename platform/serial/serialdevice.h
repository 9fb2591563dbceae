#pragma once

#include <mutex>
#include <string>

struct termios;

// One serial port opened for exclusive use, standing in for a Win32 COM
// handle: raw mode, reads that never block, writes bounded like the Win32
// write time-outs (1 ms per byte plus 1 ms). Names are resolved through
// ComPortResolver; only character devices are opened.
//
// Reads, writes and close may come from different threads (the scale thread
// reads while the GUI thread sends tare), so the descriptor is guarded.
class SerialDevice
{
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;

    // Opens the port a stored name stands for ("COM2", "\\.\COMYALO"). A port
    // still open on this object is closed first. False when the name maps to
    // nothing, the path is not a character device, or another user holds it.
    bool open(const std::string &name);
    // Applies raw mode and the line settings. parity uses the Win32 values
    // (0 none, 1 odd, 2 even, 3 mark, 4 space); stopBits 2 gives two stop
    // bits, 3 one and a half (CSTOPB, which a UART makes 1.5 with 5 data
    // bits), anything else one. When a value has no Linux equivalent only raw
    // mode is applied and the result is false.
    bool configure(unsigned baud, int parity, int byteSize, int stopBits);
    // Up to size bytes that have already arrived; 0 when none (or closed).
    int read(char *buffer, int size);
    // Waits up to timeoutMs for input to arrive. A closed port, or one whose
    // other end went away, simply waits out the time.
    void waitForReadable(int timeoutMs);
    // Bytes written, 0 when closed.
    int write(const char *data, int size);
    // True when a port was open and is now closed.
    bool close();
    bool isOpen() const;
    // The descriptor, -1 when closed.
    int handle() const;

    // Raw mode plus the line settings of configure, written into settings.
    // False (and only raw mode applied) when a value has no Linux equivalent.
    static bool makeLineSettings(termios &settings, unsigned baud, int parity, int byteSize,
                                 int stopBits);

private:
    bool closeLocked();

    mutable std::mutex mutex;
    int fd = -1;
};
