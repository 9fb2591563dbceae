#pragma once

#include <QByteArray>
#include <QString>

#include "yaloscale_global.h"

// Bounds-checked reading of received scale frames. Every reader treats a
// position outside the frame as a zero byte, so a short or lying frame can
// never be read past its end.
namespace FrameBytes {

YALOSCALE_EXPORT quint8 at(const QByteArray &frame, qint64 pos);

// The bytes of [pos, pos + length) that lie inside the frame.
YALOSCALE_EXPORT QByteArray slice(const QByteArray &frame, qint64 pos, qint64 length);

// Lower-case hex digits of length bytes; bytes beyond the end give "00".
YALOSCALE_EXPORT QString hexText(const QByteArray &frame, qint64 pos, int length);

// Packed BCD: the hex digits read as a decimal number; a digit A-F makes it 0.
YALOSCALE_EXPORT qint64 bcdValue(const QByteArray &frame, qint64 pos, int length);

// Unsigned little-endian and big-endian integers of up to four bytes.
YALOSCALE_EXPORT quint32 littleEndian(const QByteArray &frame, qint64 pos, int length);
YALOSCALE_EXPORT quint32 bigEndian(const QByteArray &frame, qint64 pos, int length);

// Every byte as one character 0-255, zero bytes included.
YALOSCALE_EXPORT QString latin1Text(const QByteArray &bytes);

// Position of the first byte equal to ch at or after from, -1 when none.
YALOSCALE_EXPORT int find(const QByteArray &bytes, char ch, int from = 0);

// The bytes up to the first zero byte (all of them when there is none).
YALOSCALE_EXPORT QByteArray untilZero(const QByteArray &bytes);

// GBK text of a field of at most length bytes, up to its first zero byte.
YALOSCALE_EXPORT QString gbkField(const QByteArray &frame, qint64 pos, qint64 length);
YALOSCALE_EXPORT QString gbkText(const QByteArray &bytes);

// A price in hundredths as the decoders write it: at most six significant digits.
YALOSCALE_EXPORT QString priceText(double value);

} // namespace FrameBytes
