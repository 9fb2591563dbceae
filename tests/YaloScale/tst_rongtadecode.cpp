/*
 * Checks RongTaDecode by building frames from field values. record() lays the values out in the
 * 64-byte layout 0 or the 124-byte layout 1, and dataFrame() puts a zero-padded header in front of
 * the records. Each case runs a decoder through the fixtures' run() and compares its reply bytes
 * and its records, written out as strings. The same rows also go through a LoopbackScale, and a
 * table pins how single fields map to codes and prices. Two tests follow state across frames: the
 * layout chosen by a version command, and the reply repeated on data frames.
 */
#include <QtTest>

#include "rongtadecode.h"
#include "scalefixtures.h"

using namespace ScaleFixtures;

namespace {

// Pricing strings the decoder puts in records, used in both the expected rows and the field table.
const QString kWeighed = QStringLiteral("称重");
const QString kCounted = QStringLiteral("计件");

// Raw values of one record before layout; plu, whole, ddl and id are hex text for hex().
struct Fields
{
    QString name;
    const char *plu;
    quint8 specific;
    const char *whole;
    quint8 hundredths;
    quint8 saleKind;
    const char *ddl;
    const char *id;
};

// Overwrites run.size() bytes at offset, so the record keeps its size when the run fits.
void put(QByteArray &bytes, int offset, const QByteArray &run)
{
    bytes.replace(offset, run.size(), run);
}

// One record in layout 0 (64 bytes) or layout 1 (124 bytes).
QByteArray record(int layout, const Fields &f)
{
    // Layout 0 keeps every field within 64 bytes, while layout 1 moves each field to a higher
    // offset. The GBK name is cut to 36 bytes, so in layout 0 it ends right where plu begins.
    const bool newer = layout == 1;
    QByteArray bytes(newer ? 124 : 64, '\0');
    put(bytes, 0, gbk(f.name).left(36));
    put(bytes, newer ? 72 : 36, hex(f.plu));
    bytes[newer ? 98 : 39] = char(f.specific);
    put(bytes, newer ? 81 : 43, hex(f.whole));
    bytes[newer ? 84 : 46] = char(f.hundredths);
    bytes[newer ? 85 : 47] = char(f.saleKind);
    put(bytes, newer ? 90 : 48, hex(f.ddl));
    put(bytes, newer ? 75 : 59, hex(f.id));
    return bytes;
}

// Traced against kAppleRecord: plu 00 00 12 becomes 000012 and id becomes 0000012345. Whole 00 00
// 12 with hundredths 0x50 gives 12.5, ddl C8 00 gives 200, specific 12 gives E1, and sale kind 0
// gives weighed pricing. kBread's padded name comes back trimmed, sale kind 9 gives counted
// pricing, and specific 5 gives D0.
const Fields kApple{QStringLiteral("苹果"), "00 00 12", 12, "00 00 12", 0x50, 0, "C8 00", "00 00 01 23 45"};
const Fields kBread{QStringLiteral(" 面包 "), "00 00 13", 5, "00 00 03", 0x00, 9, "05 00", "00 00 00 00 99"};
// A name of only spaces, which ends the record list.
const Fields kBlank{QStringLiteral("   "), "00 00 14", 1, "00 00 01", 0, 0, "01 00", "00 00 00 00 01"};

// Pads the header with zeros to 3 bytes for layout 0 or to 7 for layout 1, so "0B" becomes 0B 00
// 00 before the records.
QByteArray dataFrame(const char *head, const QList<QByteArray> &records, int layout = 0)
{
    QByteArray bytes = hex(head);
    bytes.append(QByteArray((layout == 1 ? 7 : 3) - bytes.size(), '\0'));
    for (const QByteArray &r : records)
        bytes += r;
    return bytes;
}

// 15 bytes of command come before the text, so the version text starts at offset 15.
QByteArray versionCommand(const QByteArray &text)
{
    QByteArray bytes = hex("0E 01");
    bytes.append(QByteArray(13, '\0'));
    return bytes + text;
}

const QString kAppleRecord = "000012|0000012345|苹果|12.5|" + kWeighed + "|200|E1|";
const QString kBreadRecord = "000013|0000000099|面包|3|" + kCounted + "|5|D0|";

} // namespace

class TstRongTaDecode : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void framesOverLoopback_data() { frames_data(); }
    void framesOverLoopback();
    void recordFields_data();
    void recordFields();
    void versionSwitchesLayout();
    void dataFrameRepeatsLastReply();
};

// Single frames on a fresh decoder (record layout 0, no earlier reply).
void TstRongTaDecode::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("records");
    // Acknowledged commands answer with this one byte; refused frames get an empty reply and no
    // records.
    const QByteArray ack = hex("02");

    QTest::newRow("0E 02 acknowledged") << hex("0E 02") << ack << QStringList();
    QTest::newRow("0E 04 acknowledged") << hex("0E 04 00") << ack << QStringList();
    QTest::newRow("D2 01 acknowledged") << hex("D2 01") << ack << QStringList();
    QTest::newRow("0E 01 without version text") << versionCommand("RONGTA_PV1.0") << ack << QStringList();
    QTest::newRow("0E 01 too short for the text") << versionCommand("RONGTA") << ack << QStringList();
    QTest::newRow("0E 05 refused") << hex("0E 05") << QByteArray() << QStringList();
    QTest::newRow("D2 03 refused") << hex("D2 03") << QByteArray() << QStringList();
    QTest::newRow("lone 0E refused") << hex("0E") << QByteArray() << QStringList();
    // The command must start the frame; the same bytes one place later are refused.
    QTest::newRow("marker later in the frame refused") << hex("01 0E 02") << QByteArray() << QStringList();
    QTest::newRow("D2 02 with records")
        << dataFrame("D2 02", {record(0, kApple), record(0, kBread)}) << ack
        << QStringList{kAppleRecord, kBreadRecord};
    // A data frame repeats the previous reply, and a fresh decoder has none.
    QTest::newRow("0B before any command: empty reply")
        << dataFrame("0B", {record(0, kApple)}) << QByteArray() << QStringList{kAppleRecord};
    QTest::newRow("blank name ends the list")
        << dataFrame("0B", {record(0, kApple), record(0, kBlank), record(0, kBread), record(0, kBread)})
        << QByteArray() << QStringList{kAppleRecord};
    QTest::newRow("at most four records")
        << dataFrame("0B", {record(0, kApple), record(0, kApple), record(0, kApple), record(0, kApple),
                            record(0, kBread)})
        << QByteArray() << QStringList{kAppleRecord, kAppleRecord, kAppleRecord, kAppleRecord};
    // Ten trailing zero bytes, shorter than a record and with no name, add no record.
    QTest::newRow("missing name ends a short frame")
        << dataFrame("0B", {record(0, kBread)}).append(QByteArray(10, '\0'))
        << QByteArray() << QStringList{kBreadRecord};
}

void TstRongTaDecode::frames()
{
    QFETCH(QByteArray, frame);
    RongTaDecode decoder;
    const DecodeResult result = run(decoder, frame);
    QTEST(result.reply, "reply");
    QTEST(describe(result.records), "records");
}

void TstRongTaDecode::framesOverLoopback()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    LoopbackScale scale;
    QCOMPARE(scale.exchange(frame).data(), reply);
    // After the test frame, a DaHua standard frame gets an empty reply exactly when the test frame
    // produced records. Otherwise it is answered, and its record joins the batch after the
    // expected ones.
    const bool locked = !records.isEmpty();
    QCOMPARE(scale.exchange(dahuaStandard()).data().isEmpty(), locked);
    QStringList expected = normalised(records);
    if (!locked)
        expected << "00001|00123|啊阿|12.500|称重|7||";
    QCOMPARE(describe(scale.nextBatch()), expected);
}

void TstRongTaDecode::recordFields_data()
{
    QTest::addColumn<quint8>("specific");
    QTest::addColumn<quint8>("saleKind");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<quint8>("hundredths");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pricing");
    QTest::addColumn<QString>("price");
    // Sale kind 9 gives counted pricing, while 8 and 0x90 give weighed. The specific byte maps
    // each listed value to one code, with 5 falling to D0. The last two rows read whole 00 10 00
    // with non-BCD hundredths 0x5A as 1000, and non-BCD whole 00 0F 00 with hundredths 0x25 as
    // 0.25.
    const quint8 counted = 9, weighed = 8, negative = 0x90;
    QTest::newRow("specific 1") << quint8(1) << weighed << QByteArray("00 00 12") << quint8(0x50) << "A0" << kWeighed << "12.5";
    QTest::newRow("specific 2") << quint8(2) << weighed << QByteArray("00 00 12") << quint8(0x50) << "A1" << kWeighed << "12.5";
    QTest::newRow("specific 3") << quint8(3) << weighed << QByteArray("00 00 12") << quint8(0x50) << "E0" << kWeighed << "12.5";
    QTest::newRow("specific 4") << quint8(4) << weighed << QByteArray("00 00 12") << quint8(0x50) << "B0" << kWeighed << "12.5";
    QTest::newRow("specific 8") << quint8(8) << weighed << QByteArray("00 00 12") << quint8(0x50) << "B1" << kWeighed << "12.5";
    QTest::newRow("specific 12") << quint8(12) << counted << QByteArray("00 00 12") << quint8(0x50) << "E1" << kCounted << "12.5";
    QTest::newRow("specific 16") << quint8(16) << weighed << QByteArray("00 00 12") << quint8(0x50) << "C0" << kWeighed << "12.5";
    QTest::newRow("specific 32") << quint8(32) << weighed << QByteArray("00 00 12") << quint8(0x50) << "C1" << kWeighed << "12.5";
    QTest::newRow("specific 128") << quint8(128) << weighed << QByteArray("00 00 12") << quint8(0x50) << "D1" << kWeighed << "12.5";
    QTest::newRow("specific 5 other") << quint8(5) << weighed << QByteArray("00 00 12") << quint8(0x50) << "D0" << kWeighed << "12.5";
    QTest::newRow("negative sale kind weighed") << quint8(1) << negative << QByteArray("00 00 12") << quint8(0x50) << "A0" << kWeighed << "12.5";
    QTest::newRow("bad BCD hundredths") << quint8(1) << weighed << QByteArray("00 10 00") << quint8(0x5A) << "A0" << kWeighed << "1000";
    QTest::newRow("bad BCD whole") << quint8(1) << weighed << QByteArray("00 0F 00") << quint8(0x25) << "A0" << kWeighed << "0.25";
}

void TstRongTaDecode::recordFields()
{
    QFETCH(quint8, specific);
    QFETCH(quint8, saleKind);
    QFETCH(QByteArray, whole);
    QFETCH(quint8, hundredths);
    // Starts from kApple so ddl stays 200. fields.whole points into the fetched array, which lives
    // until the end of this method.
    Fields fields = kApple;
    fields.specific = specific;
    fields.saleKind = saleKind;
    fields.whole = whole.constData();
    fields.hundredths = hundredths;
    RongTaDecode decoder;
    const QList<ScaleData> records = run(decoder, dataFrame("0B", {record(0, fields)})).records;
    QCOMPARE(records.size(), 1);
    QTEST(records.at(0).specific, "code");
    QTEST(records.at(0).pricing, "pricing");
    QTEST(records.at(0).unitprice, "price");
    QCOMPARE(records.at(0).ddl, 200);
}

void TstRongTaDecode::versionSwitchesLayout()
{
    RongTaDecode decoder;
    // The reply is 0E 01 00, then the 12-byte text, then 244 zeros: 3 + 12 + 244 = 259 bytes.
    const QByteArray version = run(decoder, versionCommand("RONGTA_PV2.0")).reply;
    QCOMPARE(version.size(), 259);
    QCOMPARE(version.left(15), hex("0E 01 00") + "RONGTA_PV2.0");
    QCOMPARE(version.mid(15), QByteArray(244, '\0'));

    const QByteArray newer = dataFrame("0B", {record(1, kApple), record(1, kBread)}, 1);
    QCOMPARE(describe(run(decoder, newer).records), (QStringList{kAppleRecord, kBreadRecord}));
    // The layout stays across frames until a plain 0E 01.
    QCOMPARE(run(decoder, newer).records.size(), 2);
    // The RONGTA_PV1.0 command acknowledges with 02 and brings back layout 0.
    QCOMPARE(run(decoder, versionCommand("RONGTA_PV1.0")).reply, hex("02"));
    QCOMPARE(describe(run(decoder, dataFrame("0B", {record(0, kBread)})).records), QStringList{kBreadRecord});
}

void TstRongTaDecode::dataFrameRepeatsLastReply()
{
    RongTaDecode decoder;
    // Each data frame answers with whatever the last command answered: 02 after 0E 02, and the
    // 259-byte version reply after RONGTA_PV2.0.
    QCOMPARE(run(decoder, hex("0E 02")).reply, hex("02"));
    QCOMPARE(run(decoder, dataFrame("0B", {record(0, kApple)})).reply, hex("02"));
    run(decoder, versionCommand("RONGTA_PV2.0"));
    QCOMPARE(run(decoder, dataFrame("0B", {record(1, kApple)}, 1)).reply.size(), 259);
}

QTEST_GUILESS_MAIN(TstRongTaDecode)
#include "tst_rongtadecode.moc"
