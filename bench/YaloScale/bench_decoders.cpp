// PLU records decoded per second for each scale maker, through the decoder
// chain the server uses (decoding plus normalisation), one batch per frame.
#include <benchmark/benchmark.h>

#include <QTextCodec>

#include "decoderchain.h"

namespace {

QByteArray gbk(const char *utf8)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8(utf8));
}

void putLittle(QByteArray &bytes, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xff);
}

void put(QByteArray &bytes, int offset, const QByteArray &run)
{
    bytes.replace(offset, run.size(), run);
}

QByteArray dahuaFrame()
{
    QByteArray frame = "!0V0001A0000123001250" "0" "XXXXXX" "007";
    frame.append(QByteArray(82 - frame.size(), 'x'));
    return frame + "16011602" + "C00D00E\r\n";
}

QByteArray toledoFrame(quint8 command, int count)
{
    const int size = command == 0xA8 ? 424 : 68;
    QByteArray frame(15 + count * size, '\0');
    frame[0] = 0x02;
    putLittle(frame, 1, quint32(frame.size() - 9), 2);
    frame[3] = char(count);
    frame[5] = char(command);
    for (int i = 0; i < count; ++i) {
        const int at = 15 + i * size;
        putLittle(frame, at, quint32(1000 + i), 4);
        if (command == 0xA8) {
            put(frame, at + 10, "0000123");
            const QString name = QString::fromUtf8("西瓜");
            for (int c = 0; c < name.size(); ++c)
                putLittle(frame, at + 20 + 2 * c, name.at(c).unicode(), 2);
            putLittle(frame, at + 76, 1250, 3);
            putLittle(frame, at + 112, 5, 4);
        } else {
            put(frame, at + 4, "1234567");
            put(frame, at + 17, gbk("苹果"));
            putLittle(frame, at + 46, 1250, 3);
            putLittle(frame, at + 64, 3, 2);
        }
    }
    return frame;
}

QByteArray toledoXml(int items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message>";
    for (int i = 0; i < items; ++i) {
        xml += "<Item><PLU>" + QByteArray::number(i + 1) + "</PLU><AlternativeItemID>0000456"
               "</AlternativeItemID><Description Type=\"ItemName\">西瓜</Description>"
               "<ItemPrice UnitOfMeasureCode=\"KGM\">12.5</ItemPrice>"
               "<DateOffset Type=\"SellBy\">3</DateOffset></Item>";
    }
    return xml + "</Message>";
}

QByteArray aclasFrame()
{
    QByteArray frame(206, '\0');
    put(frame, 0, QByteArray::fromHex("AA"));
    put(frame, 5, QByteArray::fromHex("98"));
    put(frame, 14, QByteArray::fromHex("1234"));
    put(frame, 23, QByteArray::fromHex("012345"));
    put(frame, 26, gbk("苹果"));
    frame[150] = 4;
    put(frame, 154, QByteArray::fromHex("001250"));
    put(frame, 204, QByteArray::fromHex("000A"));
    return frame;
}

QByteArray teraokaFrame()
{
    QByteArray frame(34, '\0');
    put(frame, 0, QByteArray::fromHex("F125"));
    put(frame, 2, QByteArray::fromHex("00001234"));
    frame[8] = 0x54;
    put(frame, 14, QByteArray::fromHex("001250"));
    frame[18] = 5;
    put(frame, 20, QByteArray::fromHex("123456"));
    put(frame, 28, QByteArray::fromHex("0007"));
    const QByteArray name = gbk("西瓜");
    return frame + char(0x17) + char(name.size()) + name + '\0' + QByteArray::fromHex("0C00");
}

QByteArray rongtaFrame()
{
    QByteArray frame = QByteArray::fromHex("0B0000");
    for (int i = 0; i < 4; ++i) {
        QByteArray record(64, '\0');
        put(record, 0, gbk("苹果"));
        put(record, 36, QByteArray::fromHex("000012"));
        put(record, 43, QByteArray::fromHex("000012"));
        record[46] = 0x50;
        put(record, 48, QByteArray::fromHex("C800"));
        put(record, 59, QByteArray::fromHex("0000012345"));
        frame += record;
    }
    return frame;
}

void decode(benchmark::State &state, const QByteArray &frame)
{
    DecoderChain chain;
    QList<ScaleData> records;
    QString reply;
    int64_t decoded = 0;
    for (auto _ : state) {
        chain.dispatch(frame, &records, &reply);
        decoded += records.size();
        records.clear();
        chain.release();
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(decoded);
    if (decoded == 0)
        state.SkipWithError("no records decoded");
}

} // namespace

BENCHMARK_CAPTURE(decode, DaHua, dahuaFrame());
BENCHMARK_CAPTURE(decode, ToledoShort10, toledoFrame(0x44, 10));
BENCHMARK_CAPTURE(decode, ToledoLong2, toledoFrame(0xA8, 2));
BENCHMARK_CAPTURE(decode, ToledoXml10, toledoXml(10));
BENCHMARK_CAPTURE(decode, Aclas, aclasFrame());
BENCHMARK_CAPTURE(decode, Teraoka, teraokaFrame());
BENCHMARK_CAPTURE(decode, RongTa4, rongtaFrame());

BENCHMARK_MAIN();
