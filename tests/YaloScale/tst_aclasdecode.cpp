/*
 * Tests the Aclas decoder, on its own and inside a loopback ScaleServer. The frame rows give a raw
 * frame, the exact reply bytes and the records as describe strings. frames checks them through
 * ScaleFixtures::run. framesOverLoopback sends the same frame to UDP port B and then checks
 * whether a DaHua record is refused, which shows whether Aclas took the chain's lock. Other tests
 * check the fixed device description, that changing the default unit affects only later decodes,
 * and that DaHua is answered again once the Aclas batch has been emitted.
 */
#include <QtTest>

#include "aclasdecode.h"
#include "scalefixtures.h"
#include "yaloscale.h"

using namespace ScaleFixtures;

Q_DECLARE_METATYPE(Unit)

namespace {

// A PLU download (command 0x98) of the given size with its fields in place.
QByteArray download(const char *plu, const char *id, const QByteArray &name, quint8 unit,
                    const char *price, const char *ddl = "00 0A", int size = 206,
                    quint8 b7 = 0x01, quint8 b8 = 0x03)
{
    // A zero-filled buffer, so any byte not placed below stays 0.
    QByteArray bytes(size, '\0');
    auto put = [&bytes](int offset, const QByteArray &run) {
        // The bound check lets short sizes drop later fields instead of writing past the end. At
        // 157 bytes the price at 154 just fits and the shelf life at 204 is lost; at 156 even the
        // price is cut.
        for (int i = 0; i < run.size() && offset + i < bytes.size(); ++i)
            bytes[offset + i] = run.at(i);
    };
    put(0, hex("AA"));
    put(5, hex("98"));
    // The reply echoes b7 and b8 at offsets 7 and 8, and its last byte moves with b8: 0x3B with
    // 0x02, 0x3C with 0x03.
    bytes[7] = char(b7);
    bytes[8] = char(b8);
    put(14, hex(plu));
    put(23, hex(id));
    put(26, name);
    // By the rows below, unit code 4 is a weighed price per kg, 7 a weighed price per 500 g, and 1
    // a counted item.
    bytes[150] = char(unit);
    put(154, hex(price));
    put(204, hex(ddl));
    return bytes;
}

const QString kWeighed = QStringLiteral("称重");
const QString kCounted = QStringLiteral("计件");

} // namespace

class TstAclasDecode : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void frames_data();
    void frames();
    void framesOverLoopback_data() { frames_data(); }
    void framesOverLoopback();
    void deviceDescription();
    void defaultUnit_data();
    void defaultUnit();
    void lockedDecoderAnswersNothingElse();
};

// The default unit is process-wide, and defaultUnit changes it. Restoring kilograms after each
// test keeps the other rows' prices valid.
void TstAclasDecode::cleanup()
{
    YaloScale::setDefaultUnit(Unit::Kilogram);
}

void TstAclasDecode::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("records");

    const QByteArray apple = gbk(QStringLiteral("苹果"));
    // Command 0x70 gets only the 13 bytes that also open the full 271-byte reply to 0x71.
    QTest::newRow("short query") << hex("AA 00 00 00 00 70") << hex("AA 00 00 00 00 71 03 00 00 00 01 00 1F")
                                 << QStringList();
    QTest::newRow("download acknowledged")
        << download("12 34", "01 23 45", apple, 4, "00 12 50", "00 0A", 206, 0x01, 0x02)
        << hex("AA 00 00 00 00 80 0E 01 02 00 00 00 3B")
        << QStringList{"1234|12345|苹果|12.5|" + kWeighed + "|10||"};
    // The BCD id 00 01 23 reads as 000123 and comes out as 00123. Exactly one leading zero goes,
    // as 01 23 45 giving 12345 above also shows.
    QTest::newRow("item code loses one zero")
        << download("00 07", "00 01 23", apple, 1, "00 03 00")
        << hex("AA 00 00 00 00 80 0E 01 03 00 00 00 3C")
        << QStringList{"0007|00123|苹果|3|" + kCounted + "|10||"};
    // Unit code 7 doubles the price: 00 12 50 reads as 12.5 and is reported as 25.
    QTest::newRow("price per 500 g doubled")
        << download("00 08", "12 34 56", apple, 7, "00 12 50")
        << hex("AA 00 00 00 00 80 0E 01 03 00 00 00 3C")
        << QStringList{"0008|123456|苹果|25|" + kWeighed + "|10||"};
    // One nibble above 9 (0x1A) zeroes the whole price, not just that digit, and the record is
    // still kept.
    QTest::newRow("bad BCD price is zero")
        << download("00 09", "12 34 56", apple, 4, "00 1A 50")
        << hex("AA 00 00 00 00 80 0E 01 03 00 00 00 3C")
        << QStringList{"0009|123456|苹果|0|" + kWeighed + "|10||"};
    // At 157 bytes the shelf-life bytes are never written, so ddl reads 0, yet the record is still
    // acknowledged.
    QTest::newRow("157 bytes: no shelf life")
        << download("00 10", "12 34 56", apple, 4, "00 01 00", "00 0A", 157)
        << hex("AA 00 00 00 00 80 0E 01 03 00 00 00 3C")
        << QStringList{"0010|123456|苹果|1|" + kWeighed + "|0||"};
    // 124 bytes from offset 26 fill the name field up to the unit byte at 150 with no terminator.
    // The record is kept, with an empty name.
    QTest::newRow("name without terminator in its field")
        << download("00 11", "12 34 56", QByteArray(124, 'A'), 4, "00 01 00")
        << hex("AA 00 00 00 00 80 0E 01 03 00 00 00 3C")
        << QStringList{"0011|123456||1|" + kWeighed + "|10||"};
    // One byte shorter is not taken as a download at all: no reply and no records.
    QTest::newRow("156 bytes not acknowledged")
        << download("00 12", "12 34 56", apple, 4, "00 01 00", "00 0A", 156) << QByteArray() << QStringList();
    // Frames that are rejected get no reply bytes, which framesOverLoopback sees as an empty
    // datagram.
    QTest::newRow("start byte not first") << hex("00 AA 00 00 00 71") << QByteArray() << QStringList();
    QTest::newRow("unknown command") << hex("AA 00 00 00 00 55 00") << QByteArray() << QStringList();
    QTest::newRow("lone start byte") << hex("AA") << QByteArray() << QStringList();
}

void TstAclasDecode::frames()
{
    QFETCH(QByteArray, frame);
    AclasDecode decoder;
    const DecodeResult result = run(decoder, frame);
    QTEST(result.reply, "reply");
    QTEST(describe(result.records), "records");
}

void TstAclasDecode::framesOverLoopback()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    LoopbackScale scale;
    // Aclas frames go to UDP port B. The reply must match the direct decode byte for byte.
    QCOMPARE(scale.exchange(frame, true).data(), reply);
    // A row that produced records leaves the chain locked to Aclas. The DaHua record sent next is
    // then refused, and the batch holds only the Aclas records. Without records, the DaHua record
    // is answered and its normalised fields follow.
    const bool locked = !records.isEmpty();
    QCOMPARE(scale.exchange(dahuaStandard()).data().isEmpty(), locked);
    QStringList expected = normalised(records);
    if (!locked)
        expected << "00001|00123|啊阿|12.500|称重|7||";
    QCOMPARE(describe(scale.nextBatch()), expected);
}

void TstAclasDecode::deviceDescription()
{
    AclasDecode decoder;
    // The query needs no earlier frame; a fresh decoder returns the full description.
    const QByteArray reply = run(decoder, hex("AA 00 00 00 00 71")).reply;
    // A fixed 271-byte reply. Only 82 of its bytes are non-zero, as the zero count below checks.
    QCOMPARE(reply.size(), 271);
    QCOMPARE(reply.left(13), hex("AA 00 00 00 00 71 03 00 00 00 01 00 1F"));
    QCOMPARE(reply.mid(20, 13), QByteArray("ETLA010000000"));
    QCOMPARE(reply.mid(55, 10), QByteArray("TRACE   V3"));
    QCOMPARE(reply.mid(143, 6), hex("41 43 4C 41 53 AE"));
    QCOMPARE(reply.mid(171, 6), QByteArray("LS3CMX"));
    QCOMPARE(reply.mid(126, 13), hex("E0 07 F8 27 10 27 10 27 10 27 10 27 10"));
    QCOMPARE(reply.right(2), hex("51 69"));
    QCOMPARE(reply.count('\0'), 271 - 82);
}

void TstAclasDecode::defaultUnit_data()
{
    QTest::addColumn<int>("unitCode");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("pricing");
    QTest::newRow("per kg, kg") << 4 << Unit::Kilogram << "12.5" << kWeighed;
    QTest::newRow("per kg, jin") << 4 << Unit::Jin << "6.25" << kWeighed;
    QTest::newRow("per 500 g, kg") << 7 << Unit::Kilogram << "25" << kWeighed;
    QTest::newRow("per 500 g, jin") << 7 << Unit::Jin << "12.5" << kWeighed;
    QTest::newRow("piece, jin") << 1 << Unit::Jin << "12.5" << kCounted;
}

void TstAclasDecode::defaultUnit()
{
    QFETCH(int, unitCode);
    QFETCH(Unit, unit);
    AclasDecode decoder;
    // The same frame is decoded before and after the unit changes. Its price bytes 00 12 50 read
    // as 12.5.
    const QByteArray frame = download("00 01", "12 34 56", "x", quint8(unitCode), "00 12 50");
    const QList<ScaleData> before = run(decoder, frame).records;
    // With jin as the default, a per-kg price is halved (12.5 to 6.25), a per-500 g price stays
    // 12.5 instead of doubling, and a counted item keeps 12.5.
    YaloScale::setDefaultUnit(unit);
    const QList<ScaleData> after = run(decoder, frame).records;
    QCOMPARE(after.size(), 1);
    QTEST(after.at(0).unitprice, "price");
    QTEST(after.at(0).pricing, "pricing");
    // A record decoded earlier keeps its price.
    QCOMPARE(before.at(0).unitprice, unitCode == 7 ? QStringLiteral("25") : QStringLiteral("12.5"));
}

// While Aclas holds the batch, a DaHua record is not decoded; after the
// flush it is.
void TstAclasDecode::lockedDecoderAnswersNothingElse()
{
    LoopbackScale scale;
    // Any non-empty answer is enough here; the exact bytes are covered by frames.
    QVERIFY(!scale.exchange(download("00 01", "12 34 56", "x", 4, "00 12 50")).data().isEmpty());
    // Refused while Aclas holds the lock; this costs the five-second wait in exchange.
    QVERIFY(scale.exchange(dahuaStandard()).data().isEmpty());
    QCOMPARE(scale.exchange(hex("AA 00 00 00 00 71")).data().size(), 271);
    // The one downloaded record arrives as its own batch, and only after that is DaHua answered
    // again.
    QCOMPARE(scale.nextBatch().size(), 1);
    QCOMPARE(scale.exchange(dahuaStandard()).data(), QByteArray("0v0001a0\r\n\x03", 11));
    QCOMPARE(describe(scale.nextBatch()), (QStringList{"00001|00123|啊阿|12.500|称重|7||"}));
}

QTEST_GUILESS_MAIN(TstAclasDecode)
#include "tst_aclasdecode.moc"
