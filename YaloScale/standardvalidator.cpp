/*
 * Recognizes and parses "!0V" fixed-column records. isMatch finds where the header starts and
 * analysis finds the last end mark. parseData reads the text up to the first zero byte by fixed
 * columns. The name arrives as four-digit zone and position codes and is decoded to GBK text.
 * Subclasses swap in their own marks through initMarks and their own name start through nameStart.
 */
#include "standardvalidator.h"

#include <QHash>

#include "framebytes.h"
#include "scaleconstants.h"

namespace {
const int kNameStart = 82;
}

StandardValidator::StandardValidator()
{
    // The qualified call runs this class's marks; a derived constructor then sets its own.
    StandardValidator::initMarks();
}

void StandardValidator::initMarks()
{
    header = QStringLiteral("!0V");
    endMark = QStringLiteral("C00D00E\r\n");
}

QString StandardValidator::className() const
{
    return QStringLiteral("StandardValidator");
}

int StandardValidator::nameStart(const QString &text)
{
    Q_UNUSED(text)
    return kNameStart;
}

int StandardValidator::isMatch(QByteArray frame)
{
    if (frame.size() < 4)
        return -1;
    auto headerByte = [this](int i) -> char {
        // If the header is shorter than three characters, the missing positions only match a zero
        // byte.
        return i < header.size() ? header.at(i).toLatin1() : '\0';
    };
    const char h0 = headerByte(0), h1 = headerByte(1), h2 = headerByte(2);
    const char *bytes = frame.constData();
    const int last = frame.size() - 4;
    // Found by the first header byte: most chunks are long and hold few.
    for (int i = FrameBytes::find(frame, h0); i >= 0 && i <= last; i = FrameBytes::find(frame, h0, i + 1)) {
        if (bytes[i + 1] == h1 && bytes[i + 2] == h2)
            return i;
    }
    return -1;
}

int StandardValidator::analysis(QByteArray frame)
{
    const QByteArray mark = endMark.toLatin1();
    const int length = mark.size();
    // The frame needs at least mark length + 2 bytes; a 9-byte mark needs 11.
    if (frame.size() - 1 - length <= 0)
        return -1;
    // The last end mark in the frame, never at position 0 or 1.
    for (int k = frame.size() - length; k >= 2; --k) {
        if (memcmp(frame.constData() + k, mark.constData(), size_t(length)) == 0)
            return k;
    }
    return -1;
}

ScaleData StandardValidator::parseData(QByteArray frame, int end)
{
    return readFixedFields(frameText(frame), end);
}

ScaleData StandardValidator::readFixedFields(const QString &text, int end)
{
    ScaleData data;
    data.plu = text.mid(3, 4);
    data.id = text.mid(8, 7);
    // Six digits in hundredths: "001234" gives 12.34.
    data.unitprice = FrameBytes::priceText(text.mid(15, 6).toInt() / 100.0);
    data.pricing = pricingFor(text.mid(21, 1));
    data.ddl = text.mid(28, 3).toInt();
    const int start = nameStart(text);
    // The length is rounded down to whole four-digit codes: start 82 and end 95 give 13, which
    // becomes 12, or three codes.
    const int length = qMax(0, end - start) / 4 * 4;
    data.name = decodeAreaCodes(span(text, start, start + length));
    return data;
}

QString StandardValidator::frameText(const QByteArray &frame)
{
    // Everything from the first zero byte on is ignored.
    return QString::fromUtf8(FrameBytes::untilZero(frame));
}

QString StandardValidator::pricingFor(const QString &digit)
{
    int value = 0;
    // Anything that is not a single digit counts as 0, so it is weighed; 1 and 2 are counted, and
    // 3 to 9 give empty text.
    if (digit.size() == 1 && digit.at(0) >= QLatin1Char('0') && digit.at(0) <= QLatin1Char('9'))
        value = digit.at(0).unicode() - '0';
    if (value == 0)
        return kPricingWeighed;
    if (value <= 2)
        return kPricingCounted;
    return QString();
}

QString StandardValidator::span(const QString &text, int start, int end)
{
    // Returns empty for an empty or reversed range or a start past the text; an end past the text
    // is clipped.
    if (start < 0 || end <= start || start >= text.size())
        return QString();
    return text.mid(start, end - start);
}

QString StandardValidator::decodeAreaCodes(const QString &codes)
{
    QString name;
    // Fewer than four characters hold no whole code.
    if (codes.size() <= 3)
        return name;
    // The text of each zone/position pair, kept per thread: there are at
    // most 10,000 of them, and converting each again through the codec
    // would cost more than the rest of the record.
    static thread_local QHash<quint16, QString> pairTexts;
    name.reserve(codes.size() / 4);
    for (int i = 0; i + 4 <= codes.size(); i += 4) {
        const int zone = codes.midRef(i, 2).toInt();
        const int cell = codes.midRef(i + 2, 2).toInt();
        const quint8 first = quint8((zone + 0xA0) % 256);
        const quint8 second = quint8((cell + 0xA0) % 256);
        // Zone 96 wraps to 0 and is skipped; digits that do not parse read as 0, which gives A0.
        if (first == 0)
            continue;
        if (first == 0xA3) {
            // Full-width ASCII row.
            name.append(QChar::fromLatin1(char(quint8(second - 0x80))));
        } else if (first == 0xA1 && second == 0xA1) {
            // Code "0101" becomes a plain space.
            name.append(QLatin1Char(' '));
        } else {
            // Zone 16, cell 01 gives B0 A1, which is converted once per thread and then taken from
            // the cache.
            const quint16 pair = quint16(first << 8 | second);
            auto text = pairTexts.constFind(pair);
            if (text == pairTexts.constEnd()) {
                const char bytes[2] = {char(first), char(second)};
                text = pairTexts.insert(pair, FrameBytes::gbkText(QByteArray(bytes, 2)));
            }
            name.append(*text);
        }
    }
    return name;
}
