#pragma once

#include <QByteArray>
#include <QImage>

// Packs a label bitmap one bit per dot, most significant bit first, each row
// padded to whole bytes. A dot is dark when red + green + blue < 600.
class PixelPacker
{
public:
    // darkBit: the bit value of a dark dot (1 for ESC/POS, 0 for TSPL).
    static QByteArray pack(const QImage &image, bool darkBit);
};
