#include "yunguovalidator.h"

#include <cstring>

#include "framebytes.h"

namespace {
const int kNameStart = 82;
}

YunGuoValidator::YunGuoValidator() = default;

QString YunGuoValidator::className() const
{
    return QStringLiteral("YunGuoValidator");
}

int YunGuoValidator::recordEnd(const QByteArray &frame)
{
    // The record's text ends with "00E\r\n"; ASCII survives the UTF-8
    // reading unchanged, so a frame whose bytes end otherwise is no record
    // of this layout, and its text need not be made.
    static const QByteArray kEnd("00E\r\n");
    const int zero = FrameBytes::find(frame, '\0');
    const int size = zero < 0 ? frame.size() : zero;
    if (size < kEnd.size() || memcmp(frame.constData() + size - kEnd.size(), kEnd.constData(), size_t(kEnd.size())) != 0)
        return -1;
    const QString text = frameText(frame);
    const int p = text.indexOf(QLatin1String("00C"));
    if (p <= kNameStart)
        return -1;
    const QString name = text.mid(kNameStart, p - kNameStart);
    const QString tail = QLatin1String("00C") + name + QLatin1String("00D") + name
                         + QLatin1String("00E\r\n");
    return text.midRef(p) == tail ? p : -1;
}

int YunGuoValidator::isMatch(QByteArray frame)
{
    return recordEnd(frame);
}

// This layout never holds the standard end mark, so its record ends where
// the repeated name begins.
int YunGuoValidator::analysis(QByteArray frame)
{
    return recordEnd(frame);
}
