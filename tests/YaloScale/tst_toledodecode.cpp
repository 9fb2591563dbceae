/*
 * Drives ToledoDecode with binary frames and ARTS XML messages and checks the reply bytes and
 * decoded records. It does this on a bare decoder and through LoopbackScale, both in process and
 * over TCP. frame() wraps binary records, long 424-byte or short 68-byte, whose multi-byte fields
 * are little-endian. XML comes either compact, from message() and item(), or in the indented CR LF
 * form from pretty() and prettyWithMessageId(). Several tests feed one decoder a sequence of
 * chunks, so its state between calls matters: a message split over chunks, a cap on buffered XML,
 * and the refusal of chunks that do not begin a message.
 */
#include <QtTest>
#include <QTcpSocket>

#include "scalefixtures.h"
#include "scaleserver.h"
#include "toledodecode.h"

using namespace ScaleFixtures;

namespace {

// The reply the rows expect for an XML message that carries neither a RequestID nor a header
// MessageID.
const QByteArray kResponse("<Message><ARTSCommonHeader MessageType=\"Response\"/></Message>");

// Binary frame: 0x02, L (frame size - 9), count, command, records from byte 15.
QByteArray frame(quint8 command, int count, const QByteArray &records)
{
    // Fifteen header bytes. Count at 3 and command at 5 are single bytes, so a negative count is
    // stored as its low byte: -1 becomes 0xFF.
    QByteArray bytes(15, '\0');
    bytes[0] = 0x02;
    bytes[3] = char(count);
    bytes[5] = char(command);
    bytes += records;
    // L counts everything after the first nine bytes and is stored low byte first at 1 and 2. For
    // example, one long record gives 439 bytes, so L is 430 and bytes 1 and 2 are AE 01.
    const int length = bytes.size() - 9;
    bytes[1] = char(length & 0xff);
    bytes[2] = char(length >> 8);
    return bytes;
}

void putLittle(QByteArray &bytes, int offset, quint32 value, int size)
{
    // Little-endian, low byte first: 258 over two bytes gives 02 01. bytes must already hold
    // offset + size bytes, since nothing here grows it.
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xff);
}

QByteArray longRecord(qint32 plu, const QByteArray &id, const QString &name, quint32 price,
                      quint8 saleType, qint32 ddl)
{
    // Field layout: PLU at 0, code at 10, name as up to 28 UTF-16 units from 20 to 76, a
    // three-byte price at 76, sale type at 104 and shelf life at 112.
    QByteArray record(424, '\0');
    putLittle(record, 0, quint32(plu), 4);
    record.replace(10, id.size(), id);
    // The 28-unit limit stops the name at byte 76, where the price begins.
    for (int i = 0; i < name.size() && i < 28; ++i)
        putLittle(record, 20 + 2 * i, name.at(i).unicode(), 2);
    putLittle(record, 76, price, 3);
    record[104] = char(saleType);
    putLittle(record, 112, quint32(ddl), 4);
    return record;
}

QByteArray shortRecord(qint32 plu, const QByteArray &id, const QByteArray &name, quint32 price,
                       quint8 saleType, quint16 ddl)
{
    // Short layout: PLU at 0, code in 13 bytes from 4, name in 29 bytes from 17 to 46, price at
    // 46, sale type at 60 and a two-byte shelf life at 64. left() and qMin keep each field inside
    // its slot.
    QByteArray record(68, '\0');
    putLittle(record, 0, quint32(plu), 4);
    record.replace(4, qMin(13, id.size()), id.left(13));
    record.replace(17, qMin(29, name.size()), name.left(29));
    putLittle(record, 46, price, 3);
    record[60] = char(saleType);
    putLittle(record, 64, ddl, 2);
    return record;
}

QByteArray item(const QByteArray &body)
{
    return "<Item>" + body + "</Item>";
}

QByteArray message(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message><ARTSCommonHeader MessageType=\"Request\"/>"
           + items + "</Message>";
}

// A complete item. The row expects the KGM price with the weighed sale type, and XG, the part of
// the pinyin code before the comma, as the last field.
const QByteArray kFullItem =
    "<PLU>12</PLU><AlternativeItemID>0000456</AlternativeItemID>"
    "<Description Type=\"ItemName\">西瓜</Description>"
    "<Description Type=\"ShortPinYinCode\">XG,XIGUA</Description>"
    "<ItemPrice UnitOfMeasureCode=\"KGM\">12.5</ItemPrice>"
    "<ItemPrice UnitOfMeasureCode=\"PCE\">9</ItemPrice>"
    "<DateOffset Type=\"SellBy\">3</DateOffset>";

// A message as public bPlus senders write it: JDOM's pretty format (two
// blanks of indent, CR LF line ends, one after the closing tag too), a
// request id in the ARTS common header, and items with the shelf life as a
// BestBefore offset.
QByteArray pretty(const QByteArray &action, const QByteArray &requestId, const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<Message>\r\n"
           "  <ARTSCommonHeader MessageType=\"Request\" ActionCode=\"" + action + "\">\r\n"
           "    <RequestID>" + requestId + "</RequestID>\r\n"
           "  </ARTSCommonHeader>\r\n"
           + items +
           "</Message>\r\n";
}

// The same download from senders that name the request by the header's
// MessageID, followed by the time it was sent; the reply carries that id as
// its RequestID.
QByteArray prettyWithMessageId(const QByteArray &action, const QByteArray &messageId, const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<Message>\r\n"
           "  <ARTSCommonHeader MessageType=\"Request\" ActionCode=\"" + action + "\">\r\n"
           "    <MessageID>" + messageId + "</MessageID>\r\n"
           "    <DateTime>2026-01-01T08:30:00</DateTime>\r\n"
           "  </ARTSCommonHeader>\r\n"
           + items +
           "</Message>\r\n";
}

// Each item ends with CR LF, so items concatenate directly between the header and </Message>.
QByteArray prettyItem(const QByteArray &plu, const QByteArray &code, const QByteArray &name,
                      const QByteArray &price, const QByteArray &days)
{
    return "  <Item>\r\n"
           "    <PLU>" + plu + "</PLU>\r\n"
           "    <AlternativeItemID>" + code + "</AlternativeItemID>\r\n"
           "    <Description Type=\"ItemName\">" + name + "</Description>\r\n"
           "    <ItemPrice UnitOfMeasureCode=\"KGM\">" + price + "</ItemPrice>\r\n"
           "    <DateOffset Type=\"BestBefore\">" + days + "</DateOffset>\r\n"
           "  </Item>\r\n";
}

QByteArray okReply(const QByteArray &requestId)
{
    return "<Message><ARTSCommonHeader MessageType=\"Response\"><Response ResponseCode=\"OK\">"
           "<RequestID>" + requestId + "</RequestID></Response></ARTSCommonHeader></Message>";
}

// Both items as the Write message carries them; kWriteRecords holds their expected descriptions.
const QByteArray kWriteItems = prettyItem("12", "0000456", "西瓜", "12.50", "4")
                                + prettyItem("13", "0000457", "Pear", "3.20", "10");
const QByteArray kDeleteAll = pretty("DeleteAll", "20260101-0001", "");
const QByteArray kWrite = pretty("Write", "20260101-0002", kWriteItems);
const QByteArray kDeleteAllByMessageId = prettyWithMessageId("DeleteAll", "20260101-0001", "");
const QByteArray kWriteByMessageId = prettyWithMessageId("Write", "20260101-0002", kWriteItems);
const QStringList kWriteRecords{"12|0000456|西瓜|12.50|称重|4||", "13|0000457|Pear|3.20|称重|10||"};

} // namespace

class TstToledoDecode : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void framesOverLoopback_data() { frames_data(); }
    void framesOverLoopback();
    void xmlInThreeChunks();
    void xmlInThreeChunksOverTcp();
    void binaryAfterXmlGetsResponse();
    void chunkNotStartingMessageRefused();
    void xmlBufferCapped();
    void prettyDeleteAllThenWrite_data();
    void prettyDeleteAllThenWrite();
    void prettyDeleteAllThenWriteOverTcp_data();
    void prettyDeleteAllThenWriteOverTcp();
};

// One chunk on a fresh decoder: the reply and the records as decoded.
void TstToledoDecode::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("records");

    const QString weighed = QStringLiteral("称重");
    const QString counted = QStringLiteral("计件");

    QTest::newRow("command 01 acknowledged") << hex("02 00 00 00 00 01 02 03 04") << hex("06") << QStringList();
    QTest::newRow("command 0C acknowledged") << hex("02 00 00 00 00 0C 00 00 00") << hex("06") << QStringList();
    // Commands other than 01 and 0C are echoed behind one 0x66 byte, the same byte as the "f"
    // prefix the record frames below get.
    QTest::newRow("other command echoed") << hex("02 00 00 00 00 10 01 03 04")
                                          << hex("66 02 00 00 00 00 10 01 03 04") << QStringList();
    // Nine bytes with L 5 would need 14 bytes, so the frame is refused with no reply.
    QTest::newRow("size not L + 9 refused") << hex("02 05 00 00 00 01 00 00 00") << QByteArray() << QStringList();
    QTest::newRow("too short refused") << hex("02 00 00") << QByteArray() << QStringList();

    const QByteArray longFrame = frame(0xA8, 1, longRecord(1234, "0000123", QStringLiteral("西瓜"),
                                                           1234567, 0, 5));
    // Record frames are answered with the whole frame behind an "f" byte.
    QTest::newRow("long record") << longFrame << "f" + longFrame
                                 << QStringList{"1234|0000123|西瓜|12345.7|" + weighed + "|5||"};
    // The code is expected to stop at its first zero byte, and the three-byte price 250 to read as
    // 2.5.
    const QByteArray padded = frame(0xA8, 1, longRecord(1235, QByteArray("123\0\0\0\0", 7), QStringLiteral("梨"),
                                                        250, 4, 2));
    QTest::newRow("long record code padded with zero bytes") << padded << "f" + padded
                                                             << QStringList{"1235|123|梨|2.5|" + weighed + "|2||"};
    const QByteArray countedFrame = frame(0xA8, 1, longRecord(9, "0000009", QStringLiteral("面包"),
                                                              300, 7, -1));
    QTest::newRow("long record sold by count") << countedFrame << "f" + countedFrame
                                               << QStringList{"9|0000009|面包|3|" + counted + "|-1||"};
    // longRecord already cuts the 30-character name to 28, so the row checks that the decoder
    // keeps all 28 units that fill the field.
    const QByteArray twelve = frame(0xA8, 1, longRecord(10, "0000010", QString(28, QLatin1Char('x')) + "yy",
                                                        100, 12, 1));
    QTest::newRow("long name stops at 28 characters") << twelve << "f" + twelve
        << QStringList{"10|0000010|" + QString(28, QLatin1Char('x')) + "|1|" + weighed + "|1||"};

    // Blanks in the code and in the GBK name are expected to be removed, and the shelf life 258,
    // stored as 02 01, to read back as 258.
    const QByteArray twoShort = shortRecord(7, "  12 34  ", gbk(QStringLiteral("苹 果")), 1250, 0x20, 258)
                              + shortRecord(8, "ABC", gbk(QStringLiteral("香蕉")), 300, 0x01, 3);
    const QByteArray shortFrame = frame(0x44, 2, twoShort);
    QTest::newRow("two short records") << shortFrame << "f" + shortFrame
        << QStringList{"7|1234|苹果|12.5|" + weighed + "|258||", "8|ABC|香蕉|3|" + counted + "|3||"};
    const QByteArray lying = frame(0x44, 3, twoShort);
    // The count says three but only two records are held; the row expects those two and nothing
    // more.
    QTest::newRow("count claims more than held") << lying << "f" + lying
        << QStringList{"7|1234|苹果|12.5|" + weighed + "|258||", "8|ABC|香蕉|3|" + counted + "|3||"};
    // 68 + 40 bytes keep the first record whole and cut the second inside it, so only the first is
    // expected.
    const QByteArray partial = frame(0x44, 2, twoShort.left(68 + 40));
    QTest::newRow("last record cut short") << partial << "f" + partial
        << QStringList{"7|1234|苹果|12.5|" + weighed + "|258||"};
    const QByteArray negative = frame(0x44, -1, twoShort);
    QTest::newRow("negative count") << negative << "f" + negative << QStringList();
    // shortRecord cuts the 40-byte name to 29, leaving no zero byte, so the decoder must stop at
    // the field's end.
    const QByteArray fullName = frame(0x44, 1, shortRecord(5, "5", QByteArray(40, 'N'), 100, 0x22, 0));
    QTest::newRow("short name ends with its field") << fullName << "f" + fullName
        << QStringList{"5|5|" + QString(29, QLatin1Char('N')) + "|1|" + weighed + "|0||"};

    QTest::newRow("xml item")
        << message(item(kFullItem)) << kResponse
        << QStringList{"12|0000456|西瓜|12.5|" + weighed + "|3||XG"};
    // With no AlternativeItemID the code is expected to repeat the PLU. With no price, the price
    // and sale type are expected empty and the shelf life -1.
    QTest::newRow("xml item code from plu, no price")
        << message(item("<PLU>77</PLU><Description Type=\"ItemName\">Melon</Description>"))
        << kResponse << QStringList{"77|77|Melon|||-1||"};
    // A PCE price alone gives the counted sale type, and a SellBy offset that is not a number is
    // expected as 0.
    QTest::newRow("xml two items, piece price")
        << message(item("<PLU>1</PLU><ItemPrice UnitOfMeasureCode=\"PCE\">2</ItemPrice>")
                   + item("<PLU>2</PLU><DateOffset Type=\"SellBy\">soon</DateOffset>"))
        << kResponse << QStringList{"1|1||2|" + counted + "|-1||", "2|2||||0||"};
    // The second Item never closes and is expected to be dropped while the first is kept.
    QTest::newRow("xml unclosed item discarded")
        << message(item("<PLU>1</PLU>") + "<Item><PLU>2</PLU>")
        << kResponse << QStringList{"1|1|||" + QString() + "|-1||"};
    // An element where text belongs drops only that item; the item before it survives.
    QTest::newRow("xml children where text expected")
        << message(item("<PLU>1</PLU>") + item("<PLU>2</PLU><Description Type=\"ItemName\"><b>x</b></Description>"))
        << kResponse << QStringList{"1|1|||" + QString() + "|-1||"};
    // The declared GB2312 encoding is expected to be used for the name bytes.
    QTest::newRow("xml in gb2312")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?><Message><Item><PLU>3</PLU>"
                      "<Description Type=\"ItemName\">" + gbk(QStringLiteral("苹果")) + "</Description>"
                      "</Item></Message>")
        << kResponse << QStringList{"3|3|苹果|||-1||"};
    // 34 bytes of content, 59 blanks and the 10-byte closing tag make exactly 103 bytes. The row
    // expects the plain response but no record.
    QTest::newRow("xml of 103 bytes has no records")
        << QByteArray("<Message><Item><PLU>1</PLU></Item>").append(QByteArray(103 - 34 - 10, ' ')).append("</Message>")
        << kResponse << QStringList();
    QTest::newRow("xml with a line end after it")
        << QByteArray(message(item("<PLU>1</PLU>")) + "\r\n") << kResponse
        << QStringList{"1|1|||" + QString() + "|-1||"};
    QTest::newRow("xml shelf life as best before")
        << message(item("<PLU>1</PLU><DateOffset Type=\"BestBefore\">10</DateOffset>")) << kResponse
        << QStringList{"1|1|||" + QString() + "|10||"};
    QTest::newRow("xml sell by wins over best before")
        << message(item("<PLU>1</PLU><DateOffset Type=\"BestBefore\">10</DateOffset>"
                        "<DateOffset Type=\"SellBy\">3</DateOffset><DateOffset Type=\"BestBefore\">9</DateOffset>"))
        << kResponse << QStringList{"1|1|||" + QString() + "|3||"};
    // With a RequestID, the reply is okReply carrying the id in the same escaped form it arrived
    // in.
    QTest::newRow("xml request id answered OK")
        << QByteArray("<Message><ARTSCommonHeader MessageType=\"Request\"><RequestID>R&amp;1</RequestID>"
                      "</ARTSCommonHeader>" + item("<PLU>1</PLU>") + "</Message>")
        << okReply("R&amp;1") << QStringList{"1|1|||" + QString() + "|-1||"};
    QTest::newRow("xml header message id answered OK")
        << QByteArray("<Message><ARTSCommonHeader MessageType=\"Request\"><MessageID>M&lt;7</MessageID>"
                      "</ARTSCommonHeader>" + item("<PLU>1</PLU>") + "</Message>")
        << okReply("M&lt;7") << QStringList{"1|1|||" + QString() + "|-1||"};
    // When the header holds both ids, the RequestID is expected to be the one answered.
    QTest::newRow("xml request id wins over message id")
        << QByteArray("<Message><ARTSCommonHeader MessageType=\"Request\"><MessageID>M1</MessageID>"
                      "<RequestID>R1</RequestID></ARTSCommonHeader>" + item("<PLU>1</PLU>") + "</Message>")
        << okReply("R1") << QStringList{"1|1|||" + QString() + "|-1||"};
    // Only a MessageID inside ARTSCommonHeader counts; one inside an item leaves the plain
    // response.
    QTest::newRow("xml message id outside the header ignored")
        << message(item("<PLU>1</PLU><MessageID>M2</MessageID>")) << kResponse
        << QStringList{"1|1|||" + QString() + "|-1||"};
}

void TstToledoDecode::frames()
{
    QFETCH(QByteArray, frame);
    ToledoDecode decoder;
    const DecodeResult result = run(decoder, frame);
    QTEST(result.reply, "reply");
    QTEST(describe(result.records), "records");
    // Every row is one complete chunk, and the decoder is expected to report isMatched() false
    // afterwards.
    QVERIFY(!decoder.isMatched());
}

void TstToledoDecode::framesOverLoopback()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    LoopbackScale scale;
    QCOMPARE(scale.exchange(frame).data(), reply);
    // A DaHua record after it shows whether the frame left records and a lock.
    const QByteArray sentinel = dahuaStandard();
    const bool locked = !normalised(records).isEmpty();
    QCOMPARE(scale.exchange(sentinel).data().isEmpty(), locked);
    QStringList expected = normalised(records);
    // When nothing was decoded, the sentinel's own record is expected as the whole batch.
    if (!locked)
        expected << "00001|00123|啊阿|12.500|称重|7||";
    QCOMPARE(describe(scale.nextBatch()), expected);
}

void TstToledoDecode::xmlInThreeChunks()
{
    const QByteArray whole = message(item(kFullItem) + item("<PLU>99</PLU>"));
    // Integer division leaves any remainder to the last chunk, which takes everything from 2 *
    // third.
    const int third = whole.size() / 3;
    ToledoDecode decoder;
    const DecodeResult first = run(decoder, whole.left(third));
    const DecodeResult second = run(decoder, whole.mid(third, third));
    const DecodeResult last = run(decoder, whole.mid(2 * third));
    // Every chunk, even one that ends mid-message, is expected to get the plain response, while
    // records come only with the last.
    QCOMPARE(first.reply, kResponse);
    QCOMPARE(second.reply, kResponse);
    QCOMPARE(last.reply, kResponse);
    QVERIFY(first.records.isEmpty() && second.records.isEmpty());
    QCOMPARE(describe(last.records),
             (QStringList{"12|0000456|西瓜|12.5|称重|3||XG", "99|99|||" + QString() + "|-1||"}));
}

void TstToledoDecode::xmlInThreeChunksOverTcp()
{
    LoopbackScale scale;
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), scale.server().listeningTcpPorts().at(0));
    QVERIFY(client.waitForConnected(3000));
    const QByteArray whole = message(item(kFullItem));
    const int third = whole.size() / 3;
    for (const QByteArray &chunk : {whole.left(third), whole.mid(third, third), whole.mid(2 * third)}) {
        client.write(chunk);
        QByteArray reply;
        // A reply may come in several reads, so readAll is accumulated until a whole response is
        // in. reply starts empty for each chunk.
        QTRY_VERIFY((reply += client.readAll()).size() >= kResponse.size());
        QCOMPARE(reply, kResponse);
    }
    client.disconnectFromHost();
    // nextBatch gives the record in its normalised form, with padded PLU and code and a
    // three-decimal price.
    QCOMPARE(describe(scale.nextBatch()), (QStringList{"00012|00456|西瓜|12.500|称重|3||XG"}));
}

void TstToledoDecode::binaryAfterXmlGetsResponse()
{
    ToledoDecode decoder;
    QCOMPARE(run(decoder, message(item(kFullItem))).records.size(), 1);
    const QByteArray binary = frame(0x44, 1, shortRecord(7, "7", "x", 100, 0, 1));
    // After an XML message, a binary frame is expected to get the XML response rather than the "f"
    // echo, and to yield no record.
    const DecodeResult result = run(decoder, binary);
    QCOMPARE(result.reply, kResponse);
    QVERIFY(result.records.isEmpty());
}

void TstToledoDecode::chunkNotStartingMessageRefused()
{
    ToledoDecode decoder;
    QCOMPARE(run(decoder, message(item(kFullItem))).records.size(), 1);
    // A chunk that begins with <Item> rather than a message start is not matched and gets no
    // reply. A whole message sent afterwards still decodes.
    const DecodeResult stray = run(decoder, "<Item><PLU>5</PLU></Item></Message>");
    QVERIFY(!stray.matched);
    QVERIFY(stray.reply.isEmpty());
    QCOMPARE(run(decoder, message(item("<PLU>6</PLU>"))).records.size(), 1);
}

void TstToledoDecode::xmlBufferCapped()
{
    // The decoder is built with a 256-byte cap on buffered XML.
    ToledoDecode decoder(256);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("toledo xml message dropped"));
    // message() adds 98 bytes, so this chunk is 198 bytes, under the cap.
    QVERIFY(run(decoder, message(QByteArray(100, ' '))).matched);   // whole, no items
    // 209 bytes of a message still open are buffered. The next 100 bytes take the total to 309,
    // over 256, so the message is dropped with the warning.
    QVERIFY(run(decoder, "<Message>" + QByteArray(200, ' ')).matched);
    const DecodeResult over = run(decoder, QByteArray(100, ' '));
    QVERIFY(!over.matched);
    // The rest of the dropped message is refused; a new message decodes.
    QVERIFY(!run(decoder, item("<PLU>1</PLU>") + "</Message>").matched);
    QCOMPARE(describe(run(decoder, message(item("<PLU>2</PLU>"))).records),
             (QStringList{"2|2|||" + QString() + "|-1||"}));
}

// The DeleteAll and the Write of one download, as they reach the emulator:
// each on its own, both in one write, or the line end of the first arriving
// with the second. Each message gets its records and its own request id.
void TstToledoDecode::prettyDeleteAllThenWrite_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QStringList>("records");

    const QByteArray deleteReply = okReply("20260101-0001");
    const QByteArray writeReply = okReply("20260101-0002");
    using L = QList<QByteArray>;
    QTest::newRow("one message per chunk")
        << L{kDeleteAll, kWrite} << L{deleteReply, writeReply} << kWriteRecords;
    QTest::newRow("both in one chunk")
        << L{kDeleteAll + kWrite} << L{deleteReply + writeReply} << kWriteRecords;
    // chopped(2) strips the final CR LF, which then leads the Write chunk instead.
    QTest::newRow("line end with the next message")
        << L{kDeleteAll.chopped(2), "\r\n" + kWrite} << L{deleteReply, writeReply} << kWriteRecords;
    // Both parts of the Write are expected to be answered with writeReply.
    QTest::newRow("write split inside an item")
        << L{kDeleteAll, kWrite.left(300), kWrite.mid(300)}
        << L{deleteReply, writeReply, writeReply} << kWriteRecords;
    // The first 150 bytes of the DeleteAll are still answered with deleteReply, and the Write that
    // follows is decoded in full.
    QTest::newRow("unfinished message dropped by the next")
        << L{kDeleteAll.left(150), kWrite} << L{deleteReply, writeReply} << kWriteRecords;
    QTest::newRow("message ids, one message per chunk")
        << L{kDeleteAllByMessageId, kWriteByMessageId} << L{deleteReply, writeReply} << kWriteRecords;
    QTest::newRow("message ids, both in one chunk")
        << L{kDeleteAllByMessageId + kWriteByMessageId} << L{deleteReply + writeReply} << kWriteRecords;
    QTest::newRow("message ids, write split inside an item")
        << L{kDeleteAllByMessageId, kWriteByMessageId.left(300), kWriteByMessageId.mid(300)}
        << L{deleteReply, writeReply, writeReply} << kWriteRecords;
}

void TstToledoDecode::prettyDeleteAllThenWrite()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, replies);
    ToledoDecode decoder;
    QList<ScaleData> records;
    for (int i = 0; i < chunks.size(); ++i) {
        const DecodeResult result = run(decoder, chunks.at(i));
        // Every chunk must be analysed and answered with the reply listed at its index.
        QVERIFY(result.analysed);
        QCOMPARE(result.reply, replies.at(i));
        records += result.records;
    }
    QTEST(describe(records), "records");
    // Nothing of these messages is left to spoil the next one.
    QCOMPARE(describe(run(decoder, message(item("<PLU>6</PLU>"))).records),
             (QStringList{"6|6|||" + QString() + "|-1||"}));
}

void TstToledoDecode::prettyDeleteAllThenWriteOverTcp_data()
{
    QTest::addColumn<QByteArray>("deleteAll");
    QTest::addColumn<QByteArray>("write");
    QTest::newRow("request id") << kDeleteAll << kWrite;
    QTest::newRow("header message id") << kDeleteAllByMessageId << kWriteByMessageId;
}

// One connection per message, as public senders do it.
void TstToledoDecode::prettyDeleteAllThenWriteOverTcp()
{
    QFETCH(QByteArray, deleteAll);
    QFETCH(QByteArray, write);
    LoopbackScale scale;
    const quint16 port = scale.server().listeningTcpPorts().at(0);
    for (const QByteArray &requestId : {QByteArray("20260101-0001"), QByteArray("20260101-0002")}) {
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        QVERIFY(client.waitForConnected(3000));
        // The id ending in 1 selects the DeleteAll, so it goes first on its own connection and the
        // Write goes on the second.
        client.write(requestId.endsWith('1') ? deleteAll : write);
        const QByteArray expected = okReply(requestId);
        QByteArray reply;
        // Allows up to ten seconds for the reply, read in as many parts as arrive.
        QTRY_VERIFY_WITH_TIMEOUT((reply += client.readAll()).size() >= expected.size(), 10000);
        QCOMPARE(reply, expected);
        client.disconnectFromHost();
    }
    // Only the Write's two records reach the batch, in normalised form.
    QCOMPARE(describe(scale.nextBatch()), normalised(kWriteRecords));
}

QTEST_GUILESS_MAIN(TstToledoDecode)
#include "tst_toledodecode.moc"
