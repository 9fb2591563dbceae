#include "zhonglunvalidator.h"

namespace {
const int kNameStart = 82;
}

ZhongLunValidator::ZhongLunValidator()
{
    letters = "OZVN";
}

QString ZhongLunValidator::className() const
{
    return QStringLiteral("ZhongLunValidator");
}

QString ZhongLunValidator::response()
{
    return QStringLiteral("!0v0001a");
}

int ZhongLunValidator::analysis(QByteArray frame)
{
    if (matchedLetter == 'O' || matchedLetter == 'Z' || matchedLetter == 'N')
        return 0;
    if (matchedLetter != 'V')
        return -1;
    int n = frame.size();
    while (n > 0 && frame.at(n - 1) == '\0')
        --n;
    const int p = frame.indexOf('C');
    if (p <= kNameStart || p > n)
        return -1;
    const QByteArray name = frame.mid(kNameStart, p - kNameStart);
    const QByteArray tail = frame.mid(p, n - p);
    return tail == "C" + name + "D" + name + "E\r\n" ? p : -1;
}
