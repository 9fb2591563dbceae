#pragma once

#include <QString>
#include <QStringList>

// Maps the COM port names the system stores ("COM2", "\\.\COMYALO",
// "ttyUSB0") to device paths, and lists the ports a user may choose.
//
// A name resolves, in this order, to:
//   1. the entry of that name in the ports folder ("ports/" beside the
//      program; links made there, e.g. by socat, stand in for virtual ports);
//   2. the system location of the port QSerialPortInfo lists under that name;
//   3. for "COMn" (any case, n from 1), /dev/ttyS{n-1}.
// Names holding a path separator, "." or ".." resolve to nothing.
class ComPortResolver
{
public:
    // The device path for a stored name; empty when the name maps to nothing.
    static QString devicePath(const QString &name);
    // The name without the Win32 device prefix "\\.\".
    static QString portName(const QString &name);
    // QSerialPortInfo's port names, then the entries of the ports folder
    // that lead to a character device; each name once.
    static QStringList availablePorts();

    // The ports folder: the one set here, else the environment variable
    // YALO_PORTS_DIR, else "ports" beside the program file.
    static QString portsDirectory();
    // Tests point this at a temporary folder; an empty path restores the
    // default.
    static void setPortsDirectory(const QString &directory);
};
