#include "sigangdecode.h"

#include "framebytes.h"
#include "scaleconstants.h"

namespace {

const quint8 kTextBlock = 0x17;

// Bytes of the item code for a code type, and how many hex digits to keep;
// 0 bytes: the type is not one of the table and the record is in layout B.
struct CodeLength
{
    int bytes;
    int digits;
};

CodeLength codeLength(quint8 codeType)
{
    switch (codeType) {
    case 0x0B: case 0x12:
        return {1, 2};
    case 0x11: case 0x13:
        return {2, 3};
    case 0x09: case 0x0F:
        return {2, 4};
    case 1: case 3: case 5: case 7: case 10: case 16: case 21: case 26:
        return {3, 5};
    case 2: case 4: case 6:
        return {3, 6};
    case 0x21: case 0x22:
        return {4, 7};
    case 8:
        return {5, 10};
    default:
        return {0, 0};
    }
}

} // namespace

bool SiGangDecode::isComplete()
{
    return complete;
}

int SiGangDecode::protocolType()
{
    return 0;
}

QString SiGangDecode::response()
{
    return reply;
}

void SiGangDecode::reset()
{
    matched = false;
    index = -1;
}

bool SiGangDecode::isMatch(QByteArray data)
{
    if (matched)
        return true;
    const int start = data.indexOf("\xF1\x25");
    if (start < 0)
        return false;
    index = start;
    matched = true;
    return true;
}

bool SiGangDecode::analysis(QByteArray data)
{
    if (data.size() < 4 || !data.endsWith(QByteArray("\x0C\x00", 2)))
        return false;
    reply = QChar(0x06);
    return true;
}

QList<ScaleData> SiGangDecode::parseData(QByteArray data)
{
    using namespace FrameBytes;
    if (data.size() <= 5)
        return {};
    ScaleData record;
    record.plu = hexText(data, 2, 4);
    record.unitprice = priceText(bcdValue(data, 14, 3) / 100.0);
    const quint8 saleMode = at(data, 8);
    const CodeLength code = codeLength(at(data, 18));
    if (code.bytes > 0) {
        record.id = hexText(data, 20, code.bytes).left(code.digits);
        record.pricing = saleMode == 0x54 ? kPricingWeighed : kPricingCounted;
        record.ddl = int(bcdValue(data, 28, 2));
        record.name = nameBlocks(data, 34);
    } else {
        record.id = record.plu;
        record.pricing = saleMode == 0x5C ? kPricingWeighed : kPricingCounted;
        record.ddl = int(bcdValue(data, 31, 2));
        const int length = data.size() > 135 ? at(data, 135) : 0;
        record.name = gbkField(data, 136, length);
    }
    return {record};
}

// Blocks of 0x17, a length byte, that many bytes of GBK text and one byte
// more, back to back.
QString SiGangDecode::nameBlocks(const QByteArray &frame, int start)
{
    QString name;
    qint64 x = start;
    while (x < frame.size() && FrameBytes::at(frame, x) == kTextBlock) {
        const int length = FrameBytes::at(frame, x + 1);
        name += FrameBytes::gbkField(frame, x + 2, length);
        x += length + 3;
    }
    return name;
}
