#include "yunguovalidator.h"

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
