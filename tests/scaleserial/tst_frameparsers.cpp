#include <QtTest>

#include "makerstate.h"
#include "serialport.h"

// The makers' frame parsers and command builders, fed the way ReadSerialData
// feeds them: bytes appended chunk by chunk, the parser called after each
// chunk, stopping at the first accepted frame.
class TstFrameParsers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void parse_data();
    void parse();
    void anyReadAlignment_data();
    void anyReadAlignment();
    void dahuaStability();
    void longFlyTareCommand();
    void commands_data();
    void commands();
    void findUnChar_data();
    void findUnChar();
};

namespace {

using Parser = bool (*)(std::string &, SerialData &);

const Parser parsers[MakerCount] = {
    SerialPort::AnalyticalTuoLiDuoData, SerialPort::AnalyticalDiBaoGData,
    SerialPort::AnalyticalDaHuaData, SerialPort::AnalyticalDingJiangData,
    SerialPort::AnalyticalLongFlyData, SerialPort::AnalyticalYingTuoData,
    SerialPort::AnalyticalZKYTData, SerialPort::AnalyticalVanDinData,
    SerialPort::AnalyticalRongTaData, SerialPort::AnalyticalTaiHangData,
    SerialPort::AnalyticalSensSunData, SerialPort::AnalyticalBizerbaData,
    SerialPort::AnalyticalQiHuaData};

using Builder = void (*)(std::string &, int &, int);

const Builder builders[MakerCount] = {
    SerialPort::GeTuoLiDuotPeelZeroData, SerialPort::GetDiBaoGtPeelZeroData,
    SerialPort::GetDaHuaPeelZeroData, SerialPort::GetDingJiangPeelZeroData,
    SerialPort::GetLongFlyPeelZeroData, SerialPort::GetYingTuoPeelZeroData,
    SerialPort::GetZKYTPeelZeroData, SerialPort::GetVanDinPeelZeroData,
    SerialPort::GetRongTaPeelZeroData, SerialPort::GetTaiHangPeelZeroData,
    SerialPort::GetSensSunPeelZeroData, SerialPort::GetBizerbaPeelZeroData,
    SerialPort::GetQiHuaPeelZeroData};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

QList<QByteArray> inReads(const QByteArray &data, int size)
{
    QList<QByteArray> result;
    for (int i = 0; i < data.size(); i += size)
        result << data.mid(i, size);
    return result;
}

struct Fed
{
    bool accepted = false;
    SerialData out;
    std::string rest;
};

Fed feed(int maker, const QList<QByteArray> &chunks)
{
    Fed fed;
    for (const QByteArray &chunk : chunks) {
        fed.rest.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        if (parsers[maker](fed.rest, fed.out)) {
            fed.accepted = true;
            break;
        }
    }
    return fed;
}

// Frames of each maker, built by their field layout.
const QByteArray toledo = QByteArray("\x02+001.234kg 1\r\n");
const QByteArray dibao = QByteArray("\x02  1.23\r");
const QByteArray dahua = QByteArray("\n\r001234 ");

// SOH STX STA SIGN WEIGHT UNIT BCC ETX EOT and one byte more; BCC is the
// exclusive or of STA up to the unit (offsets 2 to 11).
QByteArray dingjiang(char state, const QByteArray &weight = "  1.234")
{
    const QByteArray body = state + weight + "kg";
    char check = 0;
    for (char c : body)
        check ^= c;
    return bytes({0x01, 0x02}) + body + check + bytes({0x03, 0x04}) + "y";
}

// A good frame with one weight digit changed on the way.
QByteArray dingjiangCorrupted()
{
    QByteArray frame = dingjiang('S');
    frame[7] = '5';
    return frame;
}

QByteArray longfly(int flags, int tareLow, int tareHigh, int netLow, int netHigh)
{
    return bytes({0xAA, 0x5A, tareLow, tareHigh, flags, 0, 0, 0, 0, 0, 0, 0, netLow, netHigh,
                  0, 0, 0, 0, 0});
}

QByteArray yingtuo(int flags, int sign, int kind = 0, int length = 7)
{
    QByteArray frame = bytes({0x55, 0xAA, length, kind, flags, sign, 0x00, 0x04, 0xD2, 0x00});
    if (kind != 0)
        frame += QByteArray(8, '\0');
    return frame;
}

QByteArray zkyt(char stable)
{
    return QByteArray("WGT:") + stable + QByteArray("01.234,00.50\r");
}

const QByteArray vandin28 = QByteArray("VA,00119,S,NT+   1.234 kg,\r\n");
const QByteArray vandin37 = QByteArray("VA,00120,U,NT-   0.500,   0.100 kg,\r\n");

QByteArray rongta(char sign, const QByteArray &weight, char unit, int flags, const QByteArray &tail)
{
    return QByteArray(1, '\x02') + sign + weight + unit + static_cast<char>(flags) + tail;
}

QByteArray qihua(char mark)
{
    return QByteArray("=0000.100,0001.234,000000") + mark + QByteArray("00000");
}

} // namespace

void TstFrameParsers::init()
{
    makerstate::setLastDahuaWeight("0");
    makerstate::longfly_tare_active = false;
}

void TstFrameParsers::parse_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("weight");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("stable");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("rest");

    using L = QList<QByteArray>;
    auto row = [](const char *name, int maker, const L &chunks, bool accepted, const QByteArray &weight,
                  const QByteArray &unit, const QByteArray &extra, bool stable, int status,
                  const QByteArray &rest) {
        QTest::newRow(name) << maker << chunks << accepted << weight << unit << extra << stable
                            << status << rest;
    };

    // 托利多
    row("TLD whole line", MakerTuoLiDuo, {toledo}, true, "+001.234", "kg", "", true, 0, "\n");
    row("TLD line in 8-byte reads", MakerTuoLiDuo, inReads(toledo, 8), true, "+001.234", "kg", "", true, 0, "\n");
    row("TLD junk before", MakerTuoLiDuo, inReads("ab" + toledo, 8), true, "+001.234", "kg", "", true, 0, "\n");
    row("TLD lead byte in the read before", MakerTuoLiDuo, L{"junk\x02", toledo.mid(1)}, true, "+001.234", "kg", "", true, 0, "\n");
    row("TLD unstable", MakerTuoLiDuo, {"\x02+001.234kg 0\r\n"}, true, "+001.234", "kg", "", false, 0, "\n");
    row("TLD no unit", MakerTuoLiDuo, {"\x02+000500 1\r\n"}, true, "+000500", "", "", true, 0, "\n");
    row("TLD line without a number", MakerTuoLiDuo, {"\x02+kg 1\r\n"}, false, "", "", "", true, 0, "\n");
    row("TLD plus first", MakerTuoLiDuo, {"+001.234kg 1\r\n"}, false, "", "", "", false, 0, "");
    row("TLD no plus keeps last byte", MakerTuoLiDuo, {"abc"}, false, "", "", "", false, 0, "c");

    // 迪宝G系列
    row("DBG frame", MakerDiBaoG, {dibao}, true, " 1.23", "kg", "", true, 0, "");
    row("DBG split in 3-byte reads", MakerDiBaoG, inReads(dibao, 3), true, " 1.23", "kg", "", true, 0, "");
    row("DBG split after the lead byte", MakerDiBaoG, L{"xy\x02", dibao.mid(1)}, true, " 1.23", "kg", "", true, 0, "");
    row("DBG junk before", MakerDiBaoG, {"ab" + dibao}, true, " 1.23", "kg", "", true, 0, "");
    row("DBG blanks first skipped", MakerDiBaoG, L{" 1.23\r", dibao}, true, " 1.23", "kg", "", true, 0, "");
    row("DBG bad end dropped", MakerDiBaoG, L{"\x02  1.23X", dibao}, true, " 1.23", "kg", "", true, 0, "");
    row("DBG short waits", MakerDiBaoG, {dibao.left(6)}, false, "", "", "", false, 0, dibao.left(6));

    // 大华 (stability in its own test)
    row("DH frame", MakerDaHua, {dahua}, true, "001.234 ", "kg", "", false, 0, " ");
    row("DH split in 3-byte reads", MakerDaHua, inReads(dahua, 3), true, "001.234 ", "kg", "", false, 0, " ");
    row("DH split inside the start pair", MakerDaHua, L{"xx\n", dahua.mid(1)}, true, "001.234 ", "kg", "", false, 0, " ");
    row("DH blank at offset 7", MakerDaHua, {"\n\r12345 "}, true, "12.345 ", "kg", "", false, 0, " ");
    row("DH no blank yet waits", MakerDaHua, {"\n\r001234"}, false, "", "", "", false, 0, "\n\r001234");

    // 顶尖
    row("DJ stable frame", MakerDingJiang, {dingjiang('S')}, true, "  1.234", "kg", "", true, 3, "");
    row("DJ frame in 8-byte reads", MakerDingJiang, inReads(dingjiang('S'), 8), true, "  1.234", "kg", "", true, 3, "");
    row("DJ 15 bytes accepted", MakerDingJiang, {dingjiang('S').left(15)}, true, "  1.234", "kg", "", true, 3, "");
    row("DJ unstable", MakerDingJiang, {dingjiang('U')}, true, "  1.234", "kg", "", false, 3, "");
    row("DJ junk before", MakerDingJiang, inReads("\x05zz" + dingjiang('S'), 8), true, "  1.234", "kg", "", true, 3, "");
    row("DJ rejected state F", MakerDingJiang, {dingjiang('F')}, false, "", "", "", false, 0, "y");
    row("DJ bad end bytes", MakerDingJiang, {dingjiang('S').replace(13, 1, "\x07")}, false, "", "", "", false, 0, "y");
    row("DJ corrupted weight digit refused", MakerDingJiang, {dingjiangCorrupted()}, false, "", "", "", false, 0, "y");
    row("DJ good frame after a corrupted one", MakerDingJiang, L{dingjiangCorrupted(), dingjiang('S', " 12.500")}, true, " 12.500", "kg", "", true, 3, "");
    row("DJ tare done", MakerDingJiang, {"xx<TK>\t"}, true, "", "", "", false, 1, "");
    row("DJ zero done", MakerDingJiang, {"<ZK>\t"}, true, "", "", "", false, 2, "");
    row("DJ binary zero done", MakerDingJiang, {bytes({0x80, 0x0E, 0x3E, 0x00, 0x09, 0x00, 0x00, 0xF7})}, true, "", "", "", false, 2, "");
    row("DJ ack not at the end", MakerDingJiang, {"<TK>\tX"}, false, "", "", "", false, 0, "<TK>\tX");

    // 龙飞
    row("LF frame", MakerLongFly, {longfly(0, 0, 0, 0xD2, 0x04)}, true, "1.234000", "kg", "0.000000", true, 3, "");
    row("LF frame in 8-byte reads", MakerLongFly, inReads(longfly(0, 0, 0, 0xD2, 0x04), 8), true, "1.234000", "kg", "0.000000", true, 3, "");
    row("LF junk before", MakerLongFly, inReads(bytes({1, 2, 0xAA}) + longfly(0, 0, 0, 0xD2, 0x04), 8), true, "1.234000", "kg", "0.000000", true, 3, "");
    row("LF unstable with tare", MakerLongFly, {longfly(1, 0xF4, 0x01, 0xD2, 0x04)}, true, "1.234000", "kg", "0.500000", false, 3, "");
    row("LF negative", MakerLongFly, {longfly(0, 0, 0, 0xFF, 0xFF)}, true, "-0.001000", "kg", "0.000000", true, 3, "");
    row("LF no start keeps last byte", MakerLongFly, {bytes({1, 2, 0xAA})}, false, "", "", "", false, 0, bytes({0xAA}));

    // 映拓
    row("YT short frame", MakerYingTuo, {yingtuo(0, 0)}, true, "1.234000", "kg", "", true, 3, "");
    row("YT frame in 8-byte reads", MakerYingTuo, inReads(yingtuo(0, 0), 8), true, "1.234000", "kg", "", true, 3, "");
    row("YT long frame", MakerYingTuo, {yingtuo(0, 0, 1, 0x0F)}, true, "1.234000", "kg", "", true, 3, "");
    row("YT junk before", MakerYingTuo, {"ab" + yingtuo(0, 0)}, true, "1.234000", "kg", "", true, 3, "");
    row("YT negative", MakerYingTuo, {yingtuo(0, 0x80)}, true, "-1.234000", "kg", "", true, 3, "");
    row("YT unstable jin", MakerYingTuo, {yingtuo(0x05, 0)}, true, "1.234000", "斤", "", false, 3, "");
    row("YT pound", MakerYingTuo, {yingtuo(0x08, 0)}, true, "1.234000", "磅", "", true, 3, "");
    row("YT ounce", MakerYingTuo, {yingtuo(0x10, 0)}, true, "1.234000", "盎司", "", true, 3, "");
    row("YT unit code 3 leaves unit empty", MakerYingTuo, {yingtuo(0x0C, 0)}, true, "1.234000", "", "", true, 3, "");
    row("YT unknown kind dropped", MakerYingTuo, {yingtuo(0, 0, 2, 0x0F)}, false, "", "", "", false, 0, yingtuo(0, 0, 2, 0x0F).mid(3));
    row("YT marker alone waits", MakerYingTuo, {bytes({0x55, 0xAA})}, false, "", "", "", false, 0, bytes({0x55, 0xAA}));

    // 中科英泰
    row("ZKYT frame", MakerZKYT, {zkyt('\x01')}, true, "01.234", "kg", "00.50", true, 3, "");
    row("ZKYT frame in 8-byte reads", MakerZKYT, inReads(zkyt('\x01'), 8), true, "01.234", "kg", "00.50", true, 3, "");
    row("ZKYT marker ends a read", MakerZKYT, L{"junkWGT:", zkyt('\x01').mid(4)}, true, "01.234", "kg", "00.50", true, 3, "");
    row("ZKYT marker split over reads", MakerZKYT, L{"junkjWG", zkyt('\x01').mid(2)}, true, "01.234", "kg", "00.50", true, 3, "");
    row("ZKYT unstable", MakerZKYT, {zkyt('\0')}, true, "01.234", "kg", "00.50", false, 3, "");

    // 万鼎
    row("WD 28-byte frame", MakerVanDin, {vandin28}, true, "+1.234", "kg", "", true, 3, "");
    row("WD 28-byte frame in 8-byte reads", MakerVanDin, inReads(vandin28, 8), true, "+1.234", "kg", "", true, 3, "");
    row("WD 37-byte frame", MakerVanDin, {vandin37}, true, "-0.500", "kg", "0.100", false, 3, "");
    row("WD junk before", MakerVanDin, inReads("zz" + vandin37, 8), true, "-0.500", "kg", "0.100", false, 3, "");
    row("WD 28 bytes of a 37-byte kind wait", MakerVanDin, {vandin37.left(28)}, false, "", "", "", false, 0, vandin37.left(28));

    // 容大
    row("RD frame", MakerRongTa, {rongta('+', " 1234", 'K', 0x13, "abc")}, true, "+1.234", "kg", "", true, 3, "");
    row("RD frame in 8-byte reads", MakerRongTa, inReads(rongta('+', " 1234", 'K', 0x13, "abc"), 8), true, "+1.234", "kg", "", true, 3, "");
    row("RD junk before, pounds, unstable", MakerRongTa, {"zz" + rongta('-', "  567", 'L', 0x02, "abc")}, true, "-5.67", "lb", "", false, 3, "");
    row("RD tare field", MakerRongTa, {rongta('+', " 1234", 'K', 0x33, "abc, 0500x")}, true, "+1.234", "kg", "0.500", true, 3, "");
    row("RD tare field without decimals", MakerRongTa, {rongta('+', " 1234", 'K', 0x30, "abc,  500x")}, true, "+1234", "kg", "500.", true, 3, "");
    row("RD weight shorter than its decimals", MakerRongTa, {rongta('+', "   12", 'K', 0x13, "abc")}, false, "", "", "", true, 0, rongta('+', "   12", 'K', 0x13, "abc"));

    // 太航, 香山, 碧彩
    row("TH aligns on the start byte", MakerTaiHang, {"xx{abc"}, false, "", "", "", false, 0, "{abc");
    row("TH no start byte", MakerTaiHang, {"abc"}, false, "", "", "", false, 0, "abc");
    row("SS accepts nothing", MakerSensSun, {dingjiang('S')}, false, "", "", "", false, 0, dingjiang('S'));
    row("BC accepts nothing", MakerBizerba, {toledo}, false, "", "", "", false, 0, toledo);

    // 七华
    row("QH frame", MakerQiHua, {qihua('N')}, true, "0001.234", "", "0000.100", true, 0, "");
    row("QH frame in 8-byte reads", MakerQiHua, inReads(qihua('N'), 8), true, "0001.234", "", "0000.100", true, 0, "");
    row("QH frame without N dropped, next accepted", MakerQiHua, L{"x" + qihua('X'), qihua('N')}, true, "0001.234", "", "0000.100", true, 0, "");
    row("QH start as last byte waits", MakerQiHua, {"ab="}, false, "", "", "", false, 0, "ab=");
}

void TstFrameParsers::parse()
{
    QFETCH(int, maker);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, weight);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, extra);
    QFETCH(bool, stable);
    QFETCH(int, status);
    QFETCH(QByteArray, rest);

    const Fed fed = feed(maker, chunks);
    QCOMPARE(fed.accepted, accepted);
    QCOMPARE(QByteArray::fromStdString(fed.out.weight), weight);
    QCOMPARE(QByteArray::fromStdString(fed.out.unit), unit);
    QCOMPARE(QByteArray::fromStdString(fed.out.extra), extra);
    QCOMPARE(fed.out.is_real, stable);
    QCOMPARE(fed.out.status, status);
    QCOMPARE(QByteArray::fromStdString(fed.rest), rest);
}

void TstFrameParsers::anyReadAlignment_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("weight");

    QTest::newRow("TLD") << int(MakerTuoLiDuo) << toledo << QByteArray("+001.234");
    QTest::newRow("DBG") << int(MakerDiBaoG) << dibao << QByteArray(" 1.23");
    QTest::newRow("DH") << int(MakerDaHua) << dahua << QByteArray("001.234 ");
    QTest::newRow("DJ") << int(MakerDingJiang) << dingjiang('S') << QByteArray("  1.234");
    QTest::newRow("LF") << int(MakerLongFly) << longfly(0, 0, 0, 0xD2, 0x04) << QByteArray("1.234000");
    QTest::newRow("YT") << int(MakerYingTuo) << yingtuo(0, 0) << QByteArray("1.234000");
    QTest::newRow("ZKYT") << int(MakerZKYT) << zkyt('\x01') << QByteArray("01.234");
    QTest::newRow("WD") << int(MakerVanDin) << vandin37 << QByteArray("-0.500");
    QTest::newRow("RD") << int(MakerRongTa) << rongta('+', " 1234", 'K', 0x33, "abc, 0500x") << QByteArray("+1.234");
    QTest::newRow("QH") << int(MakerQiHua) << qihua('N') << QByteArray("0001.234");
}

void TstFrameParsers::anyReadAlignment()
{
    // Wherever the reads cut the stream, the frame is found.
    QFETCH(int, maker);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, weight);
    for (int junk = 0; junk < 8; ++junk) {
        for (int size = 1; size <= 8; ++size) {
            const Fed fed = feed(maker, inReads(QByteArray(junk, '#') + frame, size));
            QVERIFY2(fed.accepted && QByteArray::fromStdString(fed.out.weight) == weight,
                     qPrintable(QStringLiteral("%1 junk bytes, %2-byte reads").arg(junk).arg(size)));
        }
    }
}

void TstFrameParsers::dahuaStability()
{
    // Stable only when a frame repeats the text of the one before.
    Fed first = feed(MakerDaHua, {dahua});
    QVERIFY(first.accepted);
    QVERIFY(!first.out.is_real);
    Fed second = feed(MakerDaHua, {dahua});
    QVERIFY(second.out.is_real);
    Fed other = feed(MakerDaHua, {"\n\r001500 "});
    QVERIFY(!other.out.is_real);
    QCOMPARE(other.out.weight, std::string("001.500 "));

    // The remembered text is shared by every port in the process.
    makerstate::setLastDahuaWeight("001.234 ");
    QVERIFY(feed(MakerDaHua, {dahua}).out.is_real);
}

void TstFrameParsers::longFlyTareCommand()
{
    std::string command;
    int length = 0;
    SerialPort::GetLongFlyPeelZeroData(command, length, 1);
    QCOMPARE(length, 7);   // no frame seen yet

    feed(MakerLongFly, {longfly(0, 0xF4, 0x01, 0xD2, 0x04)});
    SerialPort::GetLongFlyPeelZeroData(command, length, 1);
    QCOMPARE(length, 8);
    QCOMPARE(QByteArray::fromStdString(command), bytes({0xAA, 0x01, 0xFD, 0, 0, 0, 0, 0xA9}));

    feed(MakerLongFly, {longfly(0, 0, 0, 0xD2, 0x04)});
    SerialPort::GetLongFlyPeelZeroData(command, length, 1);
    QCOMPARE(length, 7);
    QCOMPARE(QByteArray::fromStdString(command), bytes({0xAA, 0x01, 0xFD, 0, 0, 0, 0}));
}

void TstFrameParsers::commands_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QByteArray>("tare");
    QTest::addColumn<QByteArray>("zero");

    QTest::newRow("TLD") << int(MakerTuoLiDuo) << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("DBG") << int(MakerDiBaoG) << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("DH") << int(MakerDaHua) << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("DJ") << int(MakerDingJiang) << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("LF without tare") << int(MakerLongFly) << bytes({0xAA, 0x01, 0xFD, 0, 0, 0, 0})
                                     << bytes({0xAA, 0x01, 0xFD, 0, 0, 0, 0, 0xA9});
    QTest::newRow("YT same bytes") << int(MakerYingTuo) << bytes({0x55, 0xAA, 0x02, 0x03, 0x05})
                                   << bytes({0x55, 0xAA, 0x02, 0x03, 0x05});
    QTest::newRow("ZKYT same bytes") << int(MakerZKYT) << QByteArray("TARE\r\n") << QByteArray("TARE\r\n");
    QTest::newRow("WD") << int(MakerVanDin) << QByteArray("TARE") << QByteArray("ZERO");
    QTest::newRow("RD") << int(MakerRongTa) << QByteArray("\x02T\x03\r") << QByteArray("\x02Z\x03\r");
    QTest::newRow("TH") << int(MakerTaiHang) << QByteArray("QuPi") << QByteArray("ZhiL");
    QTest::newRow("SS") << int(MakerSensSun) << QByteArray("<TAR@>") << QByteArray("<ZER@>");
    QTest::newRow("BC") << int(MakerBizerba) << QByteArray("QuPi") << QByteArray("ZhiL");
    QTest::newRow("QH") << int(MakerQiHua) << QByteArray("T\r\n") << QByteArray("Z\r\n");
}

void TstFrameParsers::commands()
{
    QFETCH(int, maker);
    QFETCH(QByteArray, tare);
    QFETCH(QByteArray, zero);

    std::string command;
    int length = -1;
    builders[maker](command, length, 1);
    QCOMPARE(QByteArray::fromStdString(command), tare);
    QCOMPARE(length, tare.size());
    builders[maker](command, length, 2);
    QCOMPARE(QByteArray::fromStdString(command), zero);
    QCOMPARE(length, zero.size());
}

void TstFrameParsers::findUnChar_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("found");

    QTest::newRow("at the end") << QByteArray("ab<TK>\t") << QByteArray("<TK>\t") << true;
    QTest::newRow("earlier only") << QByteArray("<TK>\tab") << QByteArray("<TK>\t") << false;
    QTest::newRow("text shorter") << QByteArray("K>\t") << QByteArray("<TK>\t") << false;
    QTest::newRow("empty pattern") << QByteArray("abc") << QByteArray() << true;
    QTest::newRow("binary with zero bytes") << bytes({1, 0x80, 0, 0xF7}) << bytes({0x80, 0, 0xF7}) << true;
}

void TstFrameParsers::findUnChar()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, found);

    QByteArray patternBytes = pattern;
    QCOMPARE(SerialPort::FindUnChar(text.toStdString(),
                                    reinterpret_cast<unsigned char *>(patternBytes.data()),
                                    pattern.size()),
             found);
    QVERIFY(!SerialPort::FindUnChar("abc", nullptr, 1));
}

QTEST_GUILESS_MAIN(TstFrameParsers)
#include "tst_frameparsers.moc"
