#include "scalefixtures.h"

#include "transferdecode.h"

namespace ScaleFixtures {

DecodeResult run(TransferDecode &decoder, const QByteArray &frame)
{
    DecodeResult result;
    result.matched = decoder.isMatch(frame);
    if (result.matched) {
        result.analysed = decoder.analysis(frame);
        if (result.analysed) {
            result.records = decoder.parseData(frame);
            result.reply = decoder.response().toLatin1();
        }
    }
    decoder.reset();
    return result;
}

QByteArray dahuaStandard(const QByteArray &plu, const QByteArray &id, const QByteArray &price,
                         char pricing, const QByteArray &ddl, const QByteArray &name,
                         const QByteArray &endMark)
{
    QByteArray frame = "!0V" + plu + "A" + id + price + pricing + "XXXXXX" + ddl;
    frame.append(QByteArray(82 - frame.size(), 'x'));
    return frame + name + endMark;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace ScaleFixtures
