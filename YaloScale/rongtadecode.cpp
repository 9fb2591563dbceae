/*
 * Decodes RongTa transfers. isMatch locks onto a chunk once a command byte 0E, D2 or 0B appears.
 * analysis picks the reply for that command and updates continueFlag and layoutVersion. parseData
 * cuts fixed-size records out of 0B frames and D2 02 frames, using the layout that layoutVersion
 * selects. reset clears matched, index and continueFlag, but layoutVersion survives until the next
 * 0E 01 command.
 */
#include "rongtadecode.h"

#include "framebytes.h"
#include "scaleconstants.h"

namespace {

// Compared at offset 15 of a 0E 01 command; a match selects the second record layout.
const QByteArray kVersionText("RONGTA_PV2.0");

bool isCommandByte(char byte)
{
    const quint8 value = quint8(byte);
    return value == 0x0E || value == 0xD2 || value == 0x0B;
}

// first is the offset of the first record in the frame, size the distance between records and
// count the most records per frame. The remaining fields are offsets inside one record.
struct Layout
{
    int first;
    int size;
    int count;
    int plu;
    int specific;
    int whole;
    int hundredths;
    int saleKind;
    int ddl;
    int id;
};

// In layout 0, record 2 starts at 3 + 2 * 64 = 131 and its PLU at 131 + 36 = 167.
const Layout kLayouts[2] = {
    {3, 64, 4, 36, 39, 43, 46, 47, 48, 59},
    {7, 124, 2, 72, 98, 81, 84, 85, 90, 75},
};

} // namespace

RongTaDecode::RongTaDecode()
    : ackReply(QChar(0x02))
{
    // 3 header bytes, 12 text bytes and 244 zero bytes: a 259-byte reply.
    QByteArray version = QByteArray::fromHex("0E0100") + kVersionText;
    version.append(QByteArray(244, '\0'));
    versionReply = FrameBytes::latin1Text(version);
}

int RongTaDecode::protocolType()
{
    return 1;
}

QString RongTaDecode::response()
{
    return reply;
}

void RongTaDecode::reset()
{
    matched = false;
    index = -1;
    continueFlag = false;
}

bool RongTaDecode::isMatch(QByteArray data)
{
    if (matched)
        return true;
    if (data.isEmpty())
        return false;
    // After a 0E 04 or D2 command, the next chunk is taken from offset 0 even without a command
    // byte.
    if (isCommandByte(data.at(0)) || continueFlag) {
        index = 0;
        matched = true;
        return true;
    }
    // Offset 0 was already checked; index becomes the offset of the first command byte found.
    for (int i = 1; i < data.size(); ++i) {
        if (isCommandByte(data.at(i))) {
            index = i;
            matched = true;
            return true;
        }
    }
    return false;
}

bool RongTaDecode::analysis(QByteArray data)
{
    const quint8 first = FrameBytes::at(data, 0);
    const quint8 second = FrameBytes::at(data, 1);
    if (data.isEmpty())
        return false;
    if (first == 0x0E) {
        switch (second) {
        case 0x02:
            reply = ackReply;
            continueFlag = false;
            return true;
        case 0x04:
            reply = ackReply;
            continueFlag = true;
            return true;
        case 0x01:
            // 27 bytes are needed to hold offset 15 plus 12 text bytes; anything shorter just gets
            // the plain acknowledgement and layout 0.
            if (data.size() >= 27 && data.mid(15, 12) == kVersionText) {
                reply = versionReply;
                layoutVersion = 1;
            } else {
                reply = ackReply;
                layoutVersion = 0;
            }
            return true;
        default:
            return false;
        }
    }
    // D2 01 and D2 02 are both acknowledged, but parseData reads records only from D2 02.
    if (first == 0xD2) {
        if (second != 0x01 && second != 0x02)
            return false;
        reply = ackReply;
        continueFlag = true;
        return true;
    }
    // 0B: the previous reply is sent again.
    return first == 0x0B;
}

QList<ScaleData> RongTaDecode::parseData(QByteArray data)
{
    using namespace FrameBytes;
    const quint8 first = at(data, 0);
    if (data.isEmpty() || !(first == 0x0B || (first == 0xD2 && at(data, 1) == 0x02)))
        return {};
    // Any version other than 1 uses layout 0.
    const Layout &layout = kLayouts[layoutVersion == 1 ? 1 : 0];
    QList<ScaleData> records;
    for (int i = 0; i < layout.count; ++i) {
        const int base = layout.first + i * layout.size;
        // A blank name ends the list, so the unused slots of a frame are skipped.
        const QString name = gbkField(data, base, 36).trimmed();
        if (name.isEmpty())
            break;
        ScaleData record;
        record.name = name;
        record.plu = hexText(data, base + layout.plu, 3);
        record.specific = specificCode(at(data, base + layout.specific));
        const double whole = double(bcdValue(data, base + layout.whole, 3));
        const double hundredths = double(bcdValue(data, base + layout.hundredths, 1));
        // Whole units come from three BCD bytes and hundredths from one; 12 and 34 give 12.34.
        record.unitprice = priceText(whole + hundredths / 100);
        // The byte is compared as signed: 9 to 127 are counted, while 0 to 8 and 128 to 255 are
        // weighed.
        record.pricing = qint8(at(data, base + layout.saleKind)) > 8 ? kPricingCounted : kPricingWeighed;
        record.ddl = int(littleEndian(data, base + layout.ddl, 2));
        record.id = hexText(data, base + layout.id, 5);
        records << record;
    }
    return records;
}

// Values not listed, 0 included, give "D0".
QString RongTaDecode::specificCode(quint8 byte)
{
    switch (byte) {
    case 1: return QStringLiteral("A0");
    case 2: return QStringLiteral("A1");
    case 3: return QStringLiteral("E0");
    case 4: return QStringLiteral("B0");
    case 8: return QStringLiteral("B1");
    case 12: return QStringLiteral("E1");
    case 16: return QStringLiteral("C0");
    case 32: return QStringLiteral("C1");
    case 128: return QStringLiteral("D1");
    default: return QStringLiteral("D0");
    }
}
