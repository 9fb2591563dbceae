#include "framebytes.h"

#include <QTextCodec>

#include <cstring>

namespace FrameBytes {

quint8 at(const QByteArray &frame, qint64 pos)
{
    if (pos < 0 || pos >= frame.size())
        return 0;
    return static_cast<quint8>(frame.at(static_cast<int>(pos)));
}

QByteArray slice(const QByteArray &frame, qint64 pos, qint64 length)
{
    if (pos < 0 || length <= 0 || pos >= frame.size())
        return QByteArray();
    const qint64 end = qMin<qint64>(frame.size(), pos + length);
    return frame.mid(static_cast<int>(pos), static_cast<int>(end - pos));
}

QString hexText(const QByteArray &frame, qint64 pos, int length)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(length * 2);
    for (int i = 0; i < length; ++i) {
        const quint8 byte = at(frame, pos + i);
        text.append(QLatin1Char(digits[byte >> 4]));
        text.append(QLatin1Char(digits[byte & 0x0f]));
    }
    return text;
}

qint64 bcdValue(const QByteArray &frame, qint64 pos, int length)
{
    qint64 value = 0;
    for (int i = 0; i < length; ++i) {
        const quint8 byte = at(frame, pos + i);
        const int high = byte >> 4;
        const int low = byte & 0x0f;
        if (high > 9 || low > 9)
            return 0;
        value = value * 100 + high * 10 + low;
    }
    return value;
}

quint32 littleEndian(const QByteArray &frame, qint64 pos, int length)
{
    quint32 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | at(frame, pos + i);
    return value;
}

quint32 bigEndian(const QByteArray &frame, qint64 pos, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | at(frame, pos + i);
    return value;
}

QString latin1Text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

int find(const QByteArray &bytes, char ch, int from)
{
    if (from < 0 || from >= bytes.size())
        return -1;
    const char *data = bytes.constData();
    const void *hit = memchr(data + from, ch, size_t(bytes.size() - from));
    return hit ? int(static_cast<const char *>(hit) - data) : -1;
}

QByteArray untilZero(const QByteArray &bytes)
{
    const int zero = find(bytes, '\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString gbkText(const QByteArray &bytes)
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    const QByteArray text = untilZero(bytes);
    if (!codec)
        return latin1Text(text);
    return codec->toUnicode(text);
}

QString gbkField(const QByteArray &frame, qint64 pos, qint64 length)
{
    return gbkText(slice(frame, pos, length));
}

QString priceText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace FrameBytes
