#include "aclasdecode.h"

#include "framebytes.h"
#include "scaleconstants.h"

namespace {

const quint8 kStart = 0xAA;
const int kMinimumDownload = 157;
const int kNameOffset = 26;
const int kUnitOffset = 150;      // the name field ends here

QByteArray deviceDescription()
{
    QByteArray bytes(271, '\0');
    auto put = [&bytes](int offset, const char *hex) {
        const QByteArray run = QByteArray::fromHex(hex);
        bytes.replace(offset, run.size(), run);
    };
    put(0, "AA");
    put(5, "7103");
    put(10, "01001FAA4D330121EAC045544C41303130303030303030");
    put(36, "73280A");
    put(43, "02000300140006000400040054524143452020205633");
    put(89, "4D33");
    put(93, "A803");
    put(126, "E007F827102710271027102710");
    put(143, "41434C4153AE");
    put(159, "A106");
    put(171, "4C5333434D58");
    put(180, "C8");
    put(189, "0130");
    put(193, "08");
    put(198, "01");
    put(269, "5169");
    return bytes;
}

} // namespace

AclasDecode::AclasDecode()
{
    const QByteArray description = deviceDescription();
    infoReply = FrameBytes::latin1Text(description);
    shortReply = FrameBytes::latin1Text(description.left(13));
}

int AclasDecode::protocolType()
{
    return 1;
}

QString AclasDecode::response()
{
    return reply;
}

void AclasDecode::reset()
{
    matched = false;
    index = -1;
}

bool AclasDecode::isMatch(QByteArray data)
{
    if (matched)
        return true;
    const int start = data.indexOf(char(kStart));
    if (start >= 0) {
        index = start;
        matched = true;
    }
    return matched;
}

bool AclasDecode::analysis(QByteArray data)
{
    if (FrameBytes::at(data, 0) != kStart || data.isEmpty())
        return false;
    switch (FrameBytes::at(data, 5)) {
    case 0x71:
        reply = infoReply;
        return true;
    case 0x70:
        reply = shortReply;
        return true;
    case 0x98: {
        if (data.size() < kMinimumDownload)
            return false;
        const quint8 b7 = FrameBytes::at(data, 7);
        const quint8 b8 = FrameBytes::at(data, 8);
        QByteArray ack = QByteArray::fromHex("AA00000000800E");
        ack.append(char(b7)).append(char(b8)).append(3, '\0');
        quint8 sum = 0;
        for (char byte : qAsConst(ack))
            sum = quint8(sum + quint8(byte));
        ack.append(char(sum));
        reply = FrameBytes::latin1Text(ack);
        return true;
    }
    default:
        return false;
    }
}

QList<ScaleData> AclasDecode::parseData(QByteArray data)
{
    using namespace FrameBytes;
    if (at(data, 5) != 0x98)
        return {};
    ScaleData record;
    record.plu = hexText(data, 14, 2);
    QString id = hexText(data, 23, 3);
    if (id.startsWith(QLatin1Char('0')))
        id.remove(0, 1);
    record.id = id;

    double price = bcdValue(data, 154, 3) / 100.0;
    switch (at(data, kUnitOffset)) {
    case 4:     // per kilogram
        if (defaultUnit == Unit::Jin)
            price *= 0.5;
        record.pricing = kPricingWeighed;
        break;
    case 7:     // per 500 g
        if (defaultUnit == Unit::Kilogram)
            price *= 2;
        record.pricing = kPricingWeighed;
        break;
    default:
        record.pricing = kPricingCounted;
        break;
    }
    record.unitprice = priceText(price);
    record.ddl = data.size() >= 206 ? int(bigEndian(data, 204, 2)) : 0;

    // A name without its terminator inside its field is not taken.
    const QByteArray field = slice(data, kNameOffset, kUnitOffset - kNameOffset);
    if (field.contains('\0'))
        record.name = gbkText(field);
    return {record};
}
