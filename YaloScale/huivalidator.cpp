/*
 * Recognizes frames that start with "!0" followed by an accepted letter, O or V, and remembers
 * which letter matched. That letter then steers the later calls, so isMatch has to run before
 * analysis and parseData on the same frame. An O query gets a fixed reply and ends at 0. A V
 * record's end is found by scanning backward from the frame's end. Its fields come from the
 * inherited fixed-column reader, with the name starting after the last 'B'.
 */
#include "huivalidator.h"

#include "framebytes.h"

namespace {
const int kNameStart = 82;
}

HuiValidator::HuiValidator()
    : letters("OV")
{
    HuiValidator::initMarks();
}

void HuiValidator::initMarks()
{
    header = QStringLiteral("!0");
}

QString HuiValidator::className() const
{
    return QStringLiteral("HuiValidator");
}

int HuiValidator::nameStart(const QString &text)
{
    const int b = text.lastIndexOf(QLatin1Char('B'));
    // With no 'B' the name starts at 82, as in the standard layout; a last 'B' at 40 gives 41.
    return b < 0 ? kNameStart : b + 1;
}

int HuiValidator::findMessage(const QByteArray &frame, const QByteArray &accepted)
{
    if (frame.size() < 4)
        return -1;
    const char *bytes = frame.constData();
    // Each candidate needs three header bytes plus one more; with size 10 the last start tried is
    // 6.
    const int last = frame.size() - 4;
    for (int i = FrameBytes::find(frame, '!'); i >= 0 && i <= last; i = FrameBytes::find(frame, '!', i + 1)) {
        if (bytes[i + 1] == '0' && accepted.contains(bytes[i + 2])) {
            // A search that finds nothing leaves the previous letter in place.
            matchedLetter = bytes[i + 2];
            return i;
        }
    }
    return -1;
}

int HuiValidator::isMatch(QByteArray frame)
{
    return findMessage(frame, letters);
}

int HuiValidator::analysis(QByteArray frame)
{
    if (matchedLetter == 'O') {
        reply = QStringLiteral("0o01");
        return 0;
    }
    if (matchedLetter != 'V')
        return -1;
    static const QByteArray tail("CDE\r\n");
    // The first hit going backward wins. Byte 03 preceded by "CDE\r\n" returns the position of
    // that 'C' and sets the reply. A bare 'C' returns its own position with no new reply.
    for (int k = frame.size() - 1; k >= 1; --k) {
        if (frame.at(k) == '\x03' && k >= 5 && frame.mid(k - 5, 5) == tail) {
            reply = QStringLiteral("0v0001a\r\n");
            return k - 5;
        }
        if (frame.at(k) == 'C')
            return k;
    }
    return -1;
}

ScaleData HuiValidator::parseData(QByteArray frame, int end)
{
    // O queries carry no fields, so they yield an empty record.
    if (matchedLetter != 'V')
        return ScaleData();
    return readFixedFields(frameText(frame), end);
}
