/*
 * Feeds hand-built frames to SiGangDecode and checks the reply bytes and the decoded records. Each
 * frame is checked twice: once on a bare decoder, and once through LoopbackScale. Records come in
 * two layouts, built by layoutA and layoutB, with text blocks from block(). frames_data holds the
 * one table that both test slots share through framesOverLoopback_data. Each expected record is
 * the pipe-joined string from describe, and an empty expected reply means the decoder answers
 * nothing.
 */
#include <QtTest>

#include "scalefixtures.h"
#include "sigangdecode.h"

using namespace ScaleFixtures;

namespace {

// Sale-type words as describe writes them. The rows fix which sale byte maps to which word, and
// the mapping differs by layout: 0x54 is weighed in layout A rows but counted in layout B rows.
const QString kWeighed = QStringLiteral("称重");
const QString kCounted = QStringLiteral("计件");

// Writes run at offset, first growing bytes with zero bytes if the run would pass its end. For
// example, a 34-byte array taking a 2-byte run at 33 grows to 35.
void put(QByteArray &bytes, int offset, const QByteArray &run)
{
    if (bytes.size() < offset + run.size())
        bytes.resize(offset + run.size());
    bytes.replace(offset, run.size(), run);
}

// Layout A record: fields at their offsets, text blocks from byte 34, 0C 00.
QByteArray layoutA(const char *plu, quint8 sale, const char *price, quint8 codeType,
                   const char *code, const char *ddl, const QByteArray &blocks)
{
    // The 34 zero bytes are the fixed header. Fields not set stay zero, and the text blocks start
    // right after the header.
    QByteArray bytes(34, '\0');
    put(bytes, 0, hex("F1 25"));
    put(bytes, 2, hex(plu));
    bytes[8] = char(sale);
    put(bytes, 14, hex(price));
    bytes[18] = char(codeType);
    put(bytes, 20, hex(code));
    put(bytes, 28, hex(ddl));
    return bytes + blocks + hex("0C 00");
}

// Layout B record: shelf life at 31, name length at 135, name from 136.
QByteArray layoutB(const char *plu, quint8 sale, const char *price, quint8 codeType,
                   const char *ddl, const QByteArray &name, int size = 0)
{
    // The name starts at 136, so the zero header is sized to end just before it.
    QByteArray bytes(136, '\0');
    put(bytes, 0, hex("F1 25"));
    put(bytes, 2, hex(plu));
    bytes[8] = char(sale);
    put(bytes, 14, hex(price));
    bytes[18] = char(codeType);
    put(bytes, 31, hex(ddl));
    bytes[135] = char(name.size());
    bytes += name + hex("0C 00");
    // A positive size cuts the record and puts a fresh 0C 00 at its end. For example, size 120
    // keeps 118 bytes, so byte 135 with the name length is lost.
    if (size > 0)
        bytes = bytes.left(size - 2) + hex("0C 00");
    return bytes;
}

QByteArray block(const QByteArray &text)
{
    // A text block is 0x17, a one-byte length, the text and a zero byte, so block("EF") gives 5
    // bytes.
    return char(0x17) + (char(text.size()) + text) + '\0';
}

} // namespace

class TstSiGangDecode : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void framesOverLoopback_data() { frames_data(); }
    void framesOverLoopback();
};

void TstSiGangDecode::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("records");
    const QByteArray ack = hex("06");
    // Two blocks whose texts the rows expect joined into one name, ABCDEF.
    const QByteArray names = block("ABCD") + block("EF");

    QTest::newRow("code type 2, two text blocks")
        << layoutA("00 00 12 34", 0x54, "00 12 50", 2, "00 01 23", "00 07", names) << ack
        << QStringList{"00001234|000123|ABCDEF|12.5|" + kWeighed + "|7||"};
    // The row expects the six BCD digits 123456 cut to 12345 for code type 5.
    QTest::newRow("code type 5 drops the sixth digit")
        << layoutA("00 00 00 05", 0x10, "00 03 00", 5, "12 34 56", "00 30", block(gbk(QStringLiteral("西瓜")))) << ack
        << QStringList{"00000005|12345|西瓜|3|" + kCounted + "|30||"};
    QTest::newRow("code type 0x21 keeps seven digits")
        << layoutA("00 00 00 06", 0x54, "00 00 99", 0x21, "01 23 45 67", "01 00", names) << ack
        << QStringList{"00000006|0123456|ABCDEF|0.99|" + kWeighed + "|100||"};
    QTest::newRow("code type 0x0B one byte")
        << layoutA("00 00 00 07", 0x54, "00 01 00", 0x0B, "42", "00 01", names) << ack
        << QStringList{"00000007|42|ABCDEF|1|" + kWeighed + "|1||"};
    QTest::newRow("code type 0x11 three digits")
        << layoutA("00 00 00 08", 0x54, "00 01 00", 0x11, "12 34", "00 01", names) << ack
        << QStringList{"00000008|123|ABCDEF|1|" + kWeighed + "|1||"};
    QTest::newRow("code type 0x0F four digits")
        << layoutA("00 00 00 09", 0x54, "00 01 00", 0x0F, "12 34", "00 01", names) << ack
        << QStringList{"00000009|1234|ABCDEF|1|" + kWeighed + "|1||"};
    QTest::newRow("code type 8 ten digits")
        << layoutA("00 00 00 10", 0x54, "00 01 00", 8, "01 23 45 67 89", "00 01", names) << ack
        << QStringList{"00000010|0123456789|ABCDEF|1|" + kWeighed + "|1||"};
    QTest::newRow("no text block")
        << layoutA("00 00 00 11", 0x54, "00 01 00", 2, "00 00 11", "00 01", "") << ack
        << QStringList{"00000011|000011||1|" + kWeighed + "|1||"};
    // The block claims 0x40 bytes, but only two follow before the closing 0C 00. The row expects
    // the name to take the bytes up to the frame's last byte, 0C included.
    QTest::newRow("block longer than the frame stays inside it")
        << layoutA("00 00 00 12", 0x54, "00 01 00", 2, "00 00 12", "00 01", hex("17 40 41 42")) << ack
        << QStringList{"00000012|000012|AB\x0c|1|" + kWeighed + "|1||"};
    // A nibble that is not a decimal digit, in both the price and the shelf life, makes the row
    // expect 0 for both.
    QTest::newRow("bad BCD")
        << layoutA("00 00 00 13", 0x54, "00 1F 00", 2, "00 00 13", "0A 01", names) << ack
        << QStringList{"00000013|000013|ABCDEF|0|" + kWeighed + "|0||"};
    QTest::newRow("code type 0x40 layout B")
        << layoutB("00 00 56 78", 0x5C, "00 20 00", 0x40, "00 15", gbk(QStringLiteral("西瓜"))) << ack
        << QStringList{"00005678|00005678|西瓜|20|" + kWeighed + "|15||"};
    QTest::newRow("layout B sold by count")
        << layoutB("00 00 56 79", 0x54, "00 20 00", 0x40, "00 15", "Melon") << ack
        << QStringList{"00005679|00005679|Melon|20|" + kCounted + "|15||"};
    QTest::newRow("layout B too short for a name")
        << layoutB("00 00 56 80", 0x5C, "00 20 00", 0x40, "00 15", "Melon", 120) << ack
        << QStringList{"00005680|00005680||20|" + kWeighed + "|15||"};
    // This record is 48 bytes, so left(52) keeps all of it, 0C 00 included, and the frame then
    // ends 0C 01. The row expects no reply and no record.
    QTest::newRow("ends 0C 01: no reply")
        << layoutA("00 00 12 34", 0x54, "00 12 50", 2, "00 01 23", "00 07", names).left(52) + hex("0C 01")
        << QByteArray() << QStringList();
    // A five-byte frame is still answered with the ACK byte, though no record comes out of it.
    QTest::newRow("five bytes acknowledged, no record") << hex("F1 25 00 0C 00") << ack << QStringList();
    // Thirty bytes stop inside the 34-byte header, so nothing is answered yet.
    QTest::newRow("split record: no reply")
        << layoutA("00 00 12 34", 0x54, "00 12 50", 2, "00 01 23", "00 07", names).left(30)
        << QByteArray() << QStringList();
}

void TstSiGangDecode::frames()
{
    QFETCH(QByteArray, frame);
    SiGangDecode decoder;
    const DecodeResult result = run(decoder, frame);
    QTEST(result.reply, "reply");
    QTEST(describe(result.records), "records");
}

void TstSiGangDecode::framesOverLoopback()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    LoopbackScale scale;
    QCOMPARE(scale.exchange(frame).data(), reply);
    // If the frame left records, the DaHua record sent next must go unanswered. Otherwise that
    // record is answered and is the only record of the batch.
    const bool locked = !records.isEmpty();
    QCOMPARE(scale.exchange(dahuaStandard()).data().isEmpty(), locked);
    QStringList expected = normalised(records);
    if (!locked)
        expected << "00001|00123|啊阿|12.500|称重|7||";
    QCOMPARE(describe(scale.nextBatch()), expected);
}

QTEST_GUILESS_MAIN(TstSiGangDecode)
#include "tst_sigangdecode.moc"
