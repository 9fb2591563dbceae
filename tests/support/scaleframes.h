#pragma once

// Frames a simulated scale sends. Header-only.

#include <QByteArray>

// A 顶尖 ("DJ") frame: 01 02, S (stable) or U (moving), the weight in 7
// characters, "kg", the exclusive or of offsets 2 to 11, 03 04 and one more
// byte.
inline QByteArray dingjiangFrame(const QByteArray &weight, bool stable = true)
{
    const QByteArray body = (stable ? "S" : "U") + weight.rightJustified(7, ' ') + "kg";
    char check = 0;
    for (char c : body)
        check ^= c;
    return QByteArray("\x01\x02", 2) + body + check + QByteArray("\x03\x04y", 3);
}
