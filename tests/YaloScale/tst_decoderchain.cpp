/*
 * Tests DecoderChain, using scripted decoders that log each call as well as the chain's default
 * decoders. The static helpers are checked directly: normalizeCode and normalize on sample codes
 * and records, and cappedName on lengths around the 255-character limit. dispatch is checked for
 * the calls it makes on each decoder given what the first one answers, for the lock taken when a
 * decoder produces records and held until release, for leaving the reply null when nothing
 * matches, and for deleting the decoders it was handed. A last group sends over-long names through
 * three default decoders.
 */
#include <QtTest>

#include "decoderchain.h"
#include "scalefixtures.h"
#include "transferdecode.h"

namespace {

// Decoder whose answers are set by the test; it writes each call to a log.
class ScriptedDecoder : public TransferDecode
{
public:
    // The log is shared by all decoders in one test and is not owned, so it must outlive the
    // chain.
    ScriptedDecoder(const QString &name, QStringList *log) : name(name), log(log) {}
    // Logs its own deletion so destroysDecoders can see the order in which the chain deletes its
    // decoders.
    ~ScriptedDecoder() override { log->append(name + ":deleted"); }

    bool isMatch(QByteArray data) override
    {
        log->append(name + ":isMatch");
        // Matches any chunk that contains its name, so "ab" would match both a and b.
        return data.contains(name.toLatin1());
    }
    bool analysis(QByteArray) override
    {
        log->append(name + ":analysis");
        return analyses;
    }
    QString response() override
    {
        log->append(name + ":response");
        return QStringLiteral("reply-") + name;
    }
    void reset() override { log->append(name + ":reset"); }
    int protocolType() override { return 0; }
    QList<ScaleData> parseData(QByteArray) override
    {
        log->append(name + ":parseData");
        // Returns the same scripted list on every call.
        return produced;
    }

    QString name;
    QStringList *log;
    // Defaults to analysing successfully; the tests turn it off for b so only a can produce
    // anything.
    bool analyses = true;
    QList<ScaleData> produced;
};

ScaleData record(const QString &id, const QString &plu = QString(), const QString &price = QString())
{
    ScaleData data;
    data.id = id;
    data.plu = plu;
    data.unitprice = price;
    return data;
}

} // namespace

class TstDecoderChain : public QObject
{
    Q_OBJECT
private slots:
    void defaultRecord();
    void normalizeCode_data();
    void normalizeCode();
    void normalizeRecord_data();
    void normalizeRecord();
    void callOrder_data();
    void callOrder();
    void lockUntilRelease();
    void noDecoderKeepsNullReply();
    void destroysDecoders();
    void longNamesCapped_data();
    void longNamesCapped();
    void cappedName_data();
    void cappedName();
};

void TstDecoderChain::defaultRecord()
{
    const ScaleData data;
    QVERIFY(data.id.isEmpty() && data.name.isEmpty() && data.plu.isEmpty());
    QVERIFY(data.pricing.isEmpty() && data.specific.isEmpty() && data.unitprice.isEmpty());
    QVERIFY(data.mnemonic.isEmpty() && data.expand1.isEmpty() && data.reserved1.isEmpty());
    QCOMPARE(data.ddl, -1);
    QCOMPARE(data.reserved3, 1);
    QCOMPARE(data.reserved4, 10);
}

void TstDecoderChain::normalizeCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("normalised");
    // Blanks are simplified first. A code of five or more characters loses its leading zeros
    // unless it is all zeros, and a result shorter than five is padded with zeros if numeric or
    // replaced by 00000 if not. So 0000123 becomes 123, then 00123.
    QTest::newRow("long code loses leading zeros") << "0000123456" << "123456";
    QTest::newRow("short number padded") << "12" << "00012";
    QTest::newRow("zeros then short number") << "0012" << "00012";
    QTest::newRow("four digits padded") << "1234" << "01234";
    QTest::newRow("five letters kept") << "ABCDE" << "ABCDE";
    QTest::newRow("short letters become zero") << "ABC" << "00000";
    QTest::newRow("all zeros kept") << "00000000" << "00000000";
    QTest::newRow("blanks only") << "   " << "00000";
    QTest::newRow("empty") << "" << "00000";
    // Simplified to "12 34", five characters, so it is neither stripped nor padded.
    QTest::newRow("inner blanks simplified") << "  12  34 " << "12 34";
    QTest::newRow("plu seven") << "7" << "00007";
}

void TstDecoderChain::normalizeCode()
{
    QFETCH(QString, code);
    QFETCH(QString, normalised);
    QCOMPARE(DecoderChain::normalizeCode(code), normalised);
}

void TstDecoderChain::normalizeRecord_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("outId");
    QTest::addColumn<QString>("outName");
    QTest::addColumn<QString>("outPrice");
    QTest::newRow("empty id dropped") << "" << "x" << "1" << false << "" << "" << "";
    // Only an empty id drops a record; a blank id normalises to 00000 and the record is kept.
    QTest::newRow("blank id kept") << "  " << "x" << "1" << true << "00000" << "x" << "1.000";
    QTest::newRow("price three decimals") << "123" << " a  b " << "12.5" << true << "00123" << "a b" << "12.500";
    // The price is formatted with three decimals; text that is not a number, and infinity, give
    // 0.000, and 12345.6789 rounds to 12345.679.
    QTest::newRow("price not a number") << "123" << "" << "abc" << true << "00123" << "" << "0.000";
    QTest::newRow("price not finite") << "123" << "" << "inf" << true << "00123" << "" << "0.000";
    QTest::newRow("price rounded") << "123" << "" << "12345.6789" << true << "00123" << "" << "12345.679";
    QTest::newRow("name already simple") << "123" << "红 富士" << "1" << true << "00123" << "红 富士" << "1.000";
    // Tabs, line ends and the ideographic space U+3000 in names become single spaces, and leading
    // and trailing blanks are removed.
    QTest::newRow("name tab inside") << "123" << "a\tb" << "1" << true << "00123" << "a b" << "1.000";
    QTest::newRow("name line end at its end") << "123" << "ab\r\n" << "1" << true << "00123" << "ab" << "1.000";
    QTest::newRow("name space then tab") << "123" << "a \tb" << "1" << true << "00123" << "a b" << "1.000";
    QTest::newRow("name ideographic space") << "123" << QString::fromUtf8("西\u3000瓜") << "1" << true << "00123"
                                           << "西 瓜" << "1.000";
    QTest::newRow("name blanks only") << "123" << " \t " << "1" << true << "00123" << "" << "1.000";
    QTest::newRow("id tab inside") << "12\t345" << "x" << "1" << true << "12 345" << "x" << "1.000";
}

void TstDecoderChain::normalizeRecord()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(bool, kept);
    // plu 7 and ddl 5 are fixed, so every row also checks the padding to 00007 and that ddl passes
    // through unchanged.
    ScaleData in = record(id, QStringLiteral("7"), price);
    in.name = name;
    in.ddl = 5;
    ScaleData out;
    QCOMPARE(DecoderChain::normalize(in, &out), kept);
    if (!kept)
        return;
    QTEST(out.id, "outId");
    QTEST(out.name, "outName");
    QTEST(out.unitprice, "outPrice");
    QCOMPARE(out.plu, QStringLiteral("00007"));
    QCOMPARE(out.ddl, 5);
}

// Calls made on two decoders for one chunk, by what the first answers.
void TstDecoderChain::callOrder_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("analyses");
    QTest::addColumn<int>("produced");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("records");

    // "c" matches neither decoder, so each is reset once after its failed isMatch.
    QTest::newRow("not matched: reset once, next decoder")
        << QByteArray("c") << true << 1
        << QStringList{"a:isMatch", "a:reset", "b:isMatch", "b:reset"} << QString() << 0;
    // A failed analysis skips parseData, resets a once and moves on to b.
    QTest::newRow("not analysed: reset once, no parse")
        << QByteArray("a") << false << 1
        << QStringList{"a:isMatch", "a:analysis", "a:reset", "b:isMatch", "b:reset"} << QString() << 0;
    // a is analysed but yields no records. Its reply is still kept, a is reset twice, and b is
    // still tried.
    QTest::newRow("no records: reply kept, reset twice")
        << QByteArray("a") << true << 0
        << QStringList{"a:isMatch", "a:analysis", "a:parseData", "a:response", "a:reset", "a:reset",
                       "b:isMatch", "b:reset"}
        << "reply-a" << 0;
    // Records stop the chain at a, so b is never asked even though "ab" would match it, and the
    // lock goes to index 0.
    QTest::newRow("records: reset once, stop")
        << QByteArray("ab") << true << 2
        << QStringList{"a:isMatch", "a:analysis", "a:parseData", "a:response", "a:reset"}
        << "reply-a" << 2;
}

void TstDecoderChain::callOrder()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, analyses);
    QFETCH(int, produced);
    QFETCH(int, records);
    QStringList log;
    auto *a = new ScriptedDecoder(QStringLiteral("a"), &log);
    auto *b = new ScriptedDecoder(QStringLiteral("b"), &log);
    a->analyses = analyses;
    for (int i = 0; i < produced; ++i)
        a->produced << record(QString::number(i + 1));
    b->analyses = false;
    // The chain takes the two raw pointers; destroysDecoders shows that it deletes them.
    DecoderChain chain({a, b});
    QList<ScaleData> batch;
    QString reply;
    // dispatch returns true only when records were added.
    QCOMPARE(chain.dispatch(data, &batch, &reply), records > 0);
    QTEST(log, "calls");
    QTEST(reply, "reply");
    QCOMPARE(batch.size(), records);
    // locked() gives the index of the decoder holding the lock, or -1 when no decoder does.
    QCOMPARE(chain.locked(), records > 0 ? 0 : -1);
}

void TstDecoderChain::lockUntilRelease()
{
    QStringList log;
    auto *a = new ScriptedDecoder(QStringLiteral("a"), &log);
    auto *b = new ScriptedDecoder(QStringLiteral("b"), &log);
    b->produced << record(QStringLiteral("9"));
    DecoderChain chain({a, b});
    QList<ScaleData> records;
    QString reply;
    // b produces one record and takes the lock at index 1.
    QVERIFY(chain.dispatch("b", &records, &reply));
    QCOMPARE(chain.locked(), 1);

    // While b is locked a frame for a is not offered to a and gets no reply.
    a->produced << record(QStringLiteral("1"));
    log.clear();
    reply.clear();
    QVERIFY(!chain.dispatch("a", &records, &reply));
    // Only the locked decoder is asked. A frame it does not match is dropped after its reset, and
    // a is never called.
    QCOMPARE(log, (QStringList{"b:isMatch", "b:reset"}));
    QVERIFY(reply.isEmpty());
    QCOMPARE(records.size(), 1);

    // After release every decoder is offered frames again, starting with a.
    chain.release();
    QVERIFY(chain.dispatch("a", &records, &reply));
    QCOMPARE(reply, QStringLiteral("reply-a"));
    QCOMPARE(records.size(), 2);
    // a's record id 1 arrives as 00001, so dispatch normalises what it appends.
    QCOMPARE(records.at(1).id, QStringLiteral("00001"));
}

void TstDecoderChain::noDecoderKeepsNullReply()
{
    DecoderChain chain;
    QList<ScaleData> records;
    QString reply;
    // No default decoder matches these bytes. The reply stays a null QString, not merely an empty
    // one.
    QVERIFY(!chain.dispatch(QByteArray("\x01\x02 nothing", 11), &records, &reply));
    QVERIFY(reply.isNull());
    QVERIFY(records.isEmpty());
}

void TstDecoderChain::destroysDecoders()
{
    QStringList log;
    {
        DecoderChain chain({new ScriptedDecoder(QStringLiteral("a"), &log),
                            new ScriptedDecoder(QStringLiteral("b"), &log)});
    }
    // Both decoders are deleted in list order when the chain leaves scope.
    QCOMPARE(log, (QStringList{"a:deleted", "b:deleted"}));
}

// A name far longer than any scale's field reaches the host cut to 255
// characters, from every decoder that reads names of open length (the
// Aclas, RongTa and Toledo binary names end with their fields).
void TstDecoderChain::longNamesCapped_data()
{
    using ScaleFixtures::hex;
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("start");

    // 400 copies of 1601 would decode to 400 characters 啊; the name is cut at the limit.
    QTest::newRow("DaHua area codes")
        << ScaleFixtures::dahuaStandard("0001", "0000123", "001250", '0', "007", QByteArray("1601").repeated(400))
        << QStringLiteral("啊啊");
    QTest::newRow("Toledo xml")
        << QByteArray("<Message><Item><PLU>5</PLU><Description Type=\"ItemName\">" + QByteArray(20000, 'N')
                      + "</Description></Item></Message>")
        << "NN";
    // A binary frame with four text blocks, each 0x17, the byte 200, 200 'S' characters and a
    // zero, so 800 name characters come before the cap.
    QByteArray sigang(34, '\0');
    sigang.replace(0, 2, hex("F1 25"));
    sigang[18] = 2;
    sigang.replace(20, 3, hex("00 01 23"));
    for (int i = 0; i < 4; ++i)
        sigang += char(0x17) + (char(200) + QByteArray(200, 'S')) + '\0';
    sigang += hex("0C 00");
    QTest::newRow("Teraoka text blocks") << sigang << "SS";
}

void TstDecoderChain::longNamesCapped()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, start);
    DecoderChain chain;
    QList<ScaleData> records;
    QString reply;
    QVERIFY(chain.dispatch(frame, &records, &reply));
    QCOMPARE(records.size(), 1);
    // kNameLimit is 255, per cappedName_data below.
    QCOMPARE(records.first().name.size(), DecoderChain::kNameLimit);
    QVERIFY(records.first().name.startsWith(start));
}

void TstDecoderChain::cappedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    const QString emoji = QString::fromUcs4(U"\U0001F34E");
    QTest::newRow("short kept") << "apple" << 5;
    QTest::newRow("exactly the limit") << QString(255, QLatin1Char('x')) << 255;
    QTest::newRow("over the limit") << QString(29000, QLatin1Char('x')) << 255;
    // The limit falls between the two halves of the surrogate pair. The whole emoji is dropped
    // rather than split, leaving 254 characters.
    QTest::newRow("surrogate pair not cut") << QString(254, QLatin1Char('x')) + emoji << 254;
}

void TstDecoderChain::cappedName()
{
    QFETCH(QString, name);
    QTEST(DecoderChain::cappedName(name).size(), "size");
}

QTEST_GUILESS_MAIN(TstDecoderChain)
#include "tst_decoderchain.moc"
