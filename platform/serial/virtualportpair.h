#pragma once

#include <QString>

// The virtual port pair the POS software reads the scale through: socat,
// started detached, links two pseudo-terminals as "COMYALO" (which the scale
// reader mirrors its frames to) and a numbered "COMn" (which the POS opens),
// both in the ports folder (ComPortResolver::portsDirectory). The socat we
// started is remembered in a pid file there; removal ends only that socat
// and deletes only the links it recorded, never another program's.
class VirtualPortPair
{
public:
    static QString mirrorName() { return QStringLiteral("COMYALO"); }
    // True when socat can be found on this system.
    static bool isAvailable();
    // Starts the pair with the POS end named `portName`. Returns false when
    // the name is not a plain port name or socat could not be started; the
    // links appear shortly after a true return.
    static bool install(const QString &portName);
    // Ends our socat (checked to be socat by its /proc entry) and deletes
    // the links it recorded. True when nothing of ours is left.
    static bool uninstall();
    // The file that records our socat: its pid and the POS end's name.
    static QString pidFilePath();
};
