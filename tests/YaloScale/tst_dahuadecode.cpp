/*
 * Tests the DaHua decoder and the validators it builds on. StandardValidator and YunGuoValidator
 * are checked for the positions they return for a record's start and end, and decodeAreaCodes for
 * turning four-digit area codes into text. DaHuaDecode is run through ScaleFixtures::run for each
 * layout and the reply each layout gives. Other tests follow state that lasts past one run: a
 * reply set by an earlier message, a record split across chunks, and several records in one chunk,
 * each giving one record and one reply. Two tests send the same records to a loopback server over
 * TCP.
 */
#include <QtTest>
#include <QTcpSocket>

#include "dahuadecode.h"
#include "owvalidator.h"
#include "scalefixtures.h"
#include "scaleserver.h"
#include "standardvalidator.h"
#include "yunguovalidator.h"

using ScaleFixtures::dahuaStandard;

namespace {
// The standard acknowledgement, 11 bytes ending in 0x03. The chunk tests expect it repeated once
// per decoded record.
const QByteArray kStandardReply = QByteArray("0v0001a0\r\n\x03", 11);
const QString kWeighed = QStringLiteral("称重");
const QString kCounted = QStringLiteral("计件");

// Four records as a back-office program downloads them one after another,
// each with its own code, price and name. The messages follow the public
// description of the DaHua scale protocol ("大华电子秤客户端开发详解",
// download.csdn.net/download/xie1015/10259478): every message begins with "!0"
// and a command letter and ends with its own end string, and a sender writes
// the next message without waiting, so one TCP read can hold several.
QList<QByteArray> fourRecords()
{
    // Names 16011602, 1603, 16041605 and 160616071608 decode to two, one, two and three
    // characters. Pricing digits 0, 1, 0 and 2 give weighed, counted, weighed and counted, as
    // kFourDecoded lists.
    return {dahuaStandard("0001", "0000101", "001250", '0', "007", "16011602"),
            dahuaStandard("0002", "0000102", "000300", '1', "010", "1603"),
            dahuaStandard("0003", "0000103", "009990", '0', "002", "16041605"),
            dahuaStandard("0004", "0000104", "000050", '2', "030", "160616071608")};
}

// Fields as the decoder returns them, before normalisation: price 001250 shows as 12.5 and ddl 007
// as 7.
const QStringList kFourDecoded{
    QStringLiteral("0001|0000101|啊阿|12.5|称重|7||"), QStringLiteral("0002|0000102|埃|3|计件|10||"),
    QStringLiteral("0003|0000103|挨哎|99.9|称重|2||"), QStringLiteral("0004|0000104|唉哀皑|0.5|计件|30||")};
}

class TstDaHuaDecode : public QObject
{
    Q_OBJECT
private slots:
    void standardEnd();
    void yunGuoEnd_data();
    void yunGuoEnd();
    void areaCodes_data();
    void areaCodes();
    void frames_data();
    void frames();
    void replyFollowsEarlierFrame();
    void failedFrameKeepsCurrent();
    void chunks_data();
    void chunks();
    void fourRecordsInOneTcpWrite();
    void splitRecordOverTcp();
};

void TstDaHuaDecode::standardEnd()
{
    StandardValidator validator;
    const QByteArray frame = dahuaStandard();
    // isMatch returns the offset of "!0V", here 0.
    QCOMPARE(validator.isMatch(frame), 0);
    // The name starts at 82 and its eight digits fill 82 to 89, so 90 is where the "C00D00E" end
    // mark starts. As the next lines show, analysis returns the position of that end mark's "C".
    QCOMPARE(validator.analysis(frame), 90);
    QCOMPARE(validator.analysis("C00D00E\r\n"), -1);       // too short to hold more
    QCOMPARE(validator.analysis("!0C00D00E\r\n"), 2);      // lowest position taken
    QCOMPARE(validator.isMatch("!0V"), -1);                // shorter than four bytes
    QCOMPARE(validator.isMatch("xx!0V"), -1);              // header in the last three bytes
    // A header with at least one byte after it is found at its offset, here 1.
    QCOMPARE(validator.isMatch("x!0Vx"), 1);
}

// Where the YunGuo layout's record ends (where its repeated name begins),
// for isMatch and analysis alike.
void TstDaHuaDecode::yunGuoEnd_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("end");
    // The end mark is left empty so each row adds its own YunGuo tail. The name 1601 ends at 82 +
    // 4 = 86, which is the position the valid rows expect.
    const QByteArray record = dahuaStandard("0003", "0000789", "000990", '0', "012", "1601", "");
    QTest::newRow("record") << QByteArray(record + "00C160100D160100E\r\n") << 86;
    // Zero bytes after the tail, and anything after the first of them, do not move the end.
    QTest::newRow("zero bytes after it") << QByteArray(record + "00C160100D160100E\r\n" + QByteArray(4, '\0')) << 86;
    QTest::newRow("text after a zero byte")
        << QByteArray(record + "00C160100D160100E\r\n" + QByteArray(1, '\0') + "junk") << 86;
    // Each of these breaks the tail: the end string is cut short, the C and D names differ, or a
    // zero byte sits inside.
    QTest::newRow("end string cut short") << QByteArray(record + "00C160100D160100E\r") << -1;
    QTest::newRow("names differ") << QByteArray(record + "00C160100D160200E\r\n") << -1;
    QTest::newRow("zero byte inside") << QByteArray(record + "00C1601" + QByteArray(1, '\0') + "00D160100E\r\n")
                                      << -1;
    // Bytes that are not valid UTF-8 still match. The two-byte name moves the end to 82 + 2 = 84.
    QTest::newRow("invalid UTF-8 in the name")
        << QByteArray(dahuaStandard("0003", "0000789", "000990", '0', "012", "\xe5\x95", "")
                      + "00C\xe5\x95" "00D\xe5\x95" "00E\r\n")
        << 84;
    QTest::newRow("end string only") << QByteArray("00E\r\n") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TstDaHuaDecode::yunGuoEnd()
{
    QFETCH(QByteArray, frame);
    YunGuoValidator validator;
    QTEST(validator.isMatch(frame), "end");
    QTEST(validator.analysis(frame), "end");
}

void TstDaHuaDecode::areaCodes_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("name");
    // Codes are read in four-digit groups. 1601 gives 啊, and the full-width rows show 0317 and
    // 0333 coming out as the ASCII characters 1 and A.
    QTest::newRow("two hanzi") << "16011602" << QStringLiteral("啊阿");
    QTest::newRow("full-width digit") << "0317" << "1";
    QTest::newRow("full-width letter") << "0333" << "A";
    QTest::newRow("space") << "0101" << " ";
    // Fewer than four digits give nothing, and a leftover part after whole groups is ignored.
    QTest::newRow("three characters") << "160" << "";
    QTest::newRow("trailing part ignored") << "160116" << QStringLiteral("啊");
    // A group that decodes to nothing is skipped without stopping the rest, so 9601 then 1601
    // still gives 啊.
    QTest::newRow("zone 96 adds nothing") << "96011601" << QStringLiteral("啊");
    QTest::newRow("mixed") << "1601010103170333" << QStringLiteral("啊 1A");
}

void TstDaHuaDecode::areaCodes()
{
    QFETCH(QString, codes);
    QTEST(StandardValidator::decodeAreaCodes(codes), "name");
}

// One frame through the decoder in the chain's order; fields as decoded,
// before the chain normalises them.
void TstDaHuaDecode::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("plu");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("pricing");
    QTest::addColumn<int>("ddl");
    QTest::addColumn<QString>("name");

    // The default record: price 001250 becomes 12.5, ddl 007 becomes 7, and the name 16011602
    // becomes 啊阿.
    QTest::newRow("standard record")
        << dahuaStandard() << true << true << kStandardReply
        << "0001" << "0000123" << "12.5" << kWeighed << 7 << QStringLiteral("啊阿");
    // Pricing digit 0, digit 1 and other letters are weighed; 2 is counted; 3 leaves pricing
    // empty.
    QTest::newRow("pricing digit 2 counted")
        << dahuaStandard("0001", "0000123", "001250", '2') << true << true << kStandardReply
        << "0001" << "0000123" << "12.5" << kCounted << 7 << QStringLiteral("啊阿");
    QTest::newRow("pricing digit 3 empty")
        << dahuaStandard("0001", "0000123", "001250", '3') << true << true << kStandardReply
        << "0001" << "0000123" << "12.5" << "" << 7 << QStringLiteral("啊阿");
    QTest::newRow("pricing letter weighed")
        << dahuaStandard("0001", "0000123", "001250", 'q') << true << true << kStandardReply
        << "0001" << "0000123" << "12.5" << kWeighed << 7 << QStringLiteral("啊阿");
    // A non-numeric price or shelf life becomes 0, and the record is still decoded.
    QTest::newRow("price and shelf life not numbers")
        << dahuaStandard("0002", "0000124", "12x4yy", '0', "abc") << true << true << kStandardReply
        << "0002" << "0000124" << "0" << kWeighed << 0 << QStringLiteral("啊阿");
    // A seven-digit name keeps only its first whole four-digit group.
    QTest::newRow("name rounded down to whole groups")
        << dahuaStandard("0001", "0000123", "000300", '1', "007", "1601160") << true << true << kStandardReply
        << "0001" << "0000123" << "3" << kCounted << 7 << QStringLiteral("啊");
    // Matched but not analysed, so no records and no reply. The field columns are unused for such
    // rows, since frames returns early.
    QTest::newRow("header without any C: not analysed")
        << QByteArray("!0V0001A0000123001250") << true << false << QByteArray()
        << "" << "" << "" << "" << -1 << "";
    QTest::newRow("empty frame not matched")
        << QByteArray() << false << false << QByteArray() << "" << "" << "" << "" << -1 << "";
    QTest::newRow("other text not matched")
        << QByteArray("hello scale") << false << false << QByteArray() << "" << "" << "" << "" << -1 << "";
    // In the "!0W" layout the id, price, pricing digit and shelf life follow the letters A to D,
    // and the name comes after EFGH, as the expected columns show.
    QTest::newRow("ow record")
        << QByteArray("!0W0001A0000456B001250C1D010EFGH1601160200I00J") << true << true << kStandardReply
        << "0001" << "0000456" << "12.5" << kCounted << 10 << QStringLiteral("啊阿");
    // Text before the header is skipped. The id 77 keeps its short length here because padding
    // happens only in the chain's normalisation.
    QTest::newRow("ow record after other text")
        << QByteArray("junk!0W0002A77B000500C0D003EFGH160100I00J") << true << true << kStandardReply
        << "0002" << "77" << "5" << kWeighed << 3 << QStringLiteral("啊");
    QTest::newRow("yunguo record")
        << QByteArray(dahuaStandard("0003", "0000789", "000990", '0', "012", "1601", "")
                      + "00C160100D160100E\r\n")
        << true << true << kStandardReply
        << "0003" << "0000789" << "9.9" << kWeighed << 12 << QStringLiteral("啊");
    // A record that ends at its last "C". The name is read after the "B", so xB1602 gives 阿.
    QTest::newRow("hui record ending at last C")
        << QByteArray(dahuaStandard("0004", "0000321", "000100", '0', "001", "xB1602", "C"))
        << true << true << kStandardReply
        << "0004" << "0000321" << "1" << kWeighed << 1 << QStringLiteral("阿");
    // With the end "CDE\r\n" and 0x03, the reply changes to "0v0001a\r\n".
    QTest::newRow("hui record ending with CDE and 03")
        << QByteArray(dahuaStandard("0005", "0000555", "000200", '0', "002", "B1601", "CDE\r\n\x03"))
        << true << true << QByteArray("0v0001a\r\n")
        << "0005" << "0000555" << "2" << kWeighed << 2 << QStringLiteral("啊");
    // A C..D..E tail after an empty name is read by the Hui layout, so the name stays empty.
    QTest::newRow("zhonglun record taken by hui")
        << QByteArray(dahuaStandard("0006", "0000666", "000300", '0', "003", "", "") + "C1601D1601E\r\n")
        << true << true << kStandardReply
        << "0006" << "0000666" << "3" << kWeighed << 3 << QStringLiteral("");
    // Control messages are analysed and answered, and give one record with every field empty and
    // ddl -1; normalize would reject it for its empty id.
    QTest::newRow("zhonglun Z message")
        << QByteArray("!0Z01") << true << true << QByteArray("!0v0001a")
        << "" << "" << "" << "" << -1 << "";
    QTest::newRow("zhonglun N message")
        << QByteArray("!0N01") << true << true << QByteArray("!0v0001a")
        << "" << "" << "" << "" << -1 << "";
    QTest::newRow("hui O message")
        << QByteArray("!0O01") << true << true << QByteArray("0o01")
        << "" << "" << "" << "" << -1 << "";
}

void TstDaHuaDecode::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, analysed);
    DaHuaDecode decoder;
    const DecodeResult result = ScaleFixtures::run(decoder, frame);
    QTEST(result.matched, "matched");
    QCOMPARE(result.analysed, analysed);
    QTEST(result.reply, "reply");
    if (!analysed) {
        QVERIFY(result.records.isEmpty());
        return;
    }
    QCOMPARE(result.records.size(), 1);
    const ScaleData &data = result.records.first();
    QTEST(data.plu, "plu");
    QTEST(data.id, "id");
    QTEST(data.unitprice, "price");
    QTEST(data.pricing, "pricing");
    QTEST(data.ddl, "ddl");
    QTEST(data.name, "name");
    // After run the decoder no longer reports a match, so reset clears the matched state even
    // though the reply survives.
    QVERIFY(!decoder.isMatched());
}

// The Hui reply set by an "!0O" query stays for its later "!0V" records.
void TstDaHuaDecode::replyFollowsEarlierFrame()
{
    DaHuaDecode decoder;
    // The "!0O" message yields the reply 0o01.
    QCOMPARE(ScaleFixtures::run(decoder, "!0O01").reply, QByteArray("0o01"));
    const DecodeResult record = ScaleFixtures::run(
        decoder, dahuaStandard("0004", "0000321", "000100", '0', "001", "B1602", "C"));
    QVERIFY(record.analysed);
    QCOMPARE(record.reply, QByteArray("0o01"));
    // The standard layout still answers with its own reply.
    QCOMPARE(ScaleFixtures::run(decoder, dahuaStandard()).reply, kStandardReply);
}

void TstDaHuaDecode::failedFrameKeepsCurrent()
{
    DaHuaDecode decoder;
    QCOMPARE(decoder.response(), QString::fromLatin1(kStandardReply));  // before any frame
    QVERIFY(ScaleFixtures::run(decoder, "!0Z01").analysed);
    // A matched but unanalysed frame leaves the reply from the Z message in place; it does not
    // restore the standard reply.
    const DecodeResult failed = ScaleFixtures::run(decoder, "!0V0001A0000123001250");
    QVERIFY(failed.matched && !failed.analysed);
    QCOMPARE(decoder.response(), QStringLiteral("!0v0001a"));
}

// Records as they come off a TCP connection: several in one read, or one
// read ending inside a record. Each record is decoded with its own fields
// and answered once.
void TstDaHuaDecode::chunks_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("recordsPerChunk");
    QTest::addColumn<QStringList>("records");

    const QList<QByteArray> four = fourRecords();
    const QByteArray all = four.at(0) + four.at(1) + four.at(2) + four.at(3);
    using L = QList<QByteArray>;
    using N = QList<int>;
    QTest::newRow("four records in one chunk") << L{all} << N{4} << kFourDecoded;
    // The cut at 84 falls inside the name (82 to 89). Nothing is decoded until the rest arrives,
    // and then exactly one record is.
    QTest::newRow("split inside the name")
        << L{four.at(0).left(84), four.at(0).mid(84)} << N{0, 1} << QStringList(kFourDecoded.mid(0, 1));
    // A record that ends at its last "C" is a layout of its own, so a read
    // that ends after the name's "C" already holds a whole record.
    QTest::newRow("split inside the end mark")
        << L{four.at(0).left(91), four.at(0).mid(91)} << N{1, 0} << QStringList(kFourDecoded.mid(0, 1));
    // Only "!0V" arrives first; the decoder waits and decodes the record once the remainder comes.
    QTest::newRow("split after the header")
        << L{four.at(0).left(3), four.at(0).mid(3)} << N{0, 1} << QStringList(kFourDecoded.mid(0, 1));
    // The cut falls 40 bytes into the third record. The first chunk gives two records, and the
    // second completes the third and adds the fourth.
    const int cut = four.at(0).size() + four.at(1).size() + 40;
    QTest::newRow("two and a half, then the rest")
        << L{all.left(cut), all.mid(cut)} << N{2, 2} << kFourDecoded;
    // A chunk of unrelated data drops the partial first record, so only the second record ever
    // comes out.
    QTest::newRow("unfinished record given up for other data")
        << L{four.at(0).left(60), "<Message>", four.at(1)} << N{0, 0, 1} << QStringList(kFourDecoded.mid(1, 1));
    // A new header drops the unfinished record and starts over with the one it begins.
    QTest::newRow("unfinished record ended by the next header")
        << L{four.at(0).left(60), four.at(1)} << N{0, 1} << QStringList(kFourDecoded.mid(1, 1));
}

void TstDaHuaDecode::chunks()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, recordsPerChunk);
    DaHuaDecode decoder;
    QList<ScaleData> records;
    for (int i = 0; i < chunks.size(); ++i) {
        const DecodeResult result = ScaleFixtures::run(decoder, chunks.at(i));
        QCOMPARE(result.records.size(), recordsPerChunk.at(i));
        // One standard reply per record decoded from this chunk, and an empty reply when the chunk
        // completes nothing.
        QCOMPARE(result.reply, kStandardReply.repeated(recordsPerChunk.at(i)));
        records += result.records;
    }
    QTEST(ScaleFixtures::describe(records), "records");
}

void TstDaHuaDecode::fourRecordsInOneTcpWrite()
{
    LoopbackScale scale;
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), scale.server().listeningTcpPorts().at(0));
    QVERIFY(client.waitForConnected(3000));
    const QList<QByteArray> four = fourRecords();
    client.write(four.at(0) + four.at(1) + four.at(2) + four.at(3));
    QByteArray replies;
    // The replies may come in several reads, so they are gathered until four replies' worth of
    // bytes is in.
    QTRY_VERIFY_WITH_TIMEOUT((replies += client.readAll()).size() >= 4 * kStandardReply.size(), 10000);
    QCOMPARE(replies, kStandardReply.repeated(4));
    client.disconnectFromHost();
    // All four records must arrive in one emitted batch, in normalised form.
    QCOMPARE(ScaleFixtures::describe(scale.nextBatch()), ScaleFixtures::normalised(kFourDecoded));
}

void TstDaHuaDecode::splitRecordOverTcp()
{
    LoopbackScale scale;
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), scale.server().listeningTcpPorts().at(0));
    QVERIFY(client.waitForConnected(3000));
    const QByteArray record = fourRecords().at(2);
    client.write(record.left(50));
    // Waiting for the first 50 bytes to go out makes the halves separate writes. Still only one
    // reply and one record must result.
    QVERIFY(client.waitForBytesWritten(3000));
    client.write(record.mid(50));
    QByteArray reply;
    QTRY_VERIFY_WITH_TIMEOUT((reply += client.readAll()).size() >= kStandardReply.size(), 10000);
    QCOMPARE(reply, kStandardReply);
    client.disconnectFromHost();
    QCOMPARE(ScaleFixtures::describe(scale.nextBatch()), ScaleFixtures::normalised(QStringList(kFourDecoded.mid(2, 1))));
}

QTEST_GUILESS_MAIN(TstDaHuaDecode)
#include "tst_dahuadecode.moc"
