/*
 * Exercises SerialPort end to end. Each test gets a fresh pseudo-terminal pair: the port opens one
 * end through the resolver's ports folder, while a ScaleSimulator writes frames into the other end
 * and records what comes back. Reads go through readFrame, which retries while ReadSerialData
 * reports status 4, the value the tests expect from reads that decode nothing. Data-driven rows
 * cover each maker's frame, decoded fields, and tare and zero commands. The other tests cover
 * acknowledgements, slow and junk-laden input, mirroring to a second port, refused makers and
 * names, exclusive opening and the scale type list.
 */
#include <QtTest>

#include "comportresolver.h"
#include "ptypair.h"
#include "scalesimulator.h"
#include "serialport.h"

#include <memory>

// SerialPort against a simulated scale on a socat pseudo-terminal pair: the
// port opens the link "COMSCALE" in the ports folder, the simulator sits on
// "COMSIM" and sends frames at about 9600 baud.
class TstSerialPort : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before all test functions and cleanupTestCase once after
    // them. It runs init and cleanup around every test function, and around each data row, so each
    // row gets its own pair and simulator.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readsEachMaker_data();
    void readsEachMaker();
    void dingJiangAcknowledgesTare();
    void oneReadWaitsForASlowFrame();
    void mirrorReceivesEveryChunk();
    void closeTwice();
    void invalidMakerRefused_data();
    void invalidMakerRefused();
    void unopenablePorts_data();
    void unopenablePorts();
    void closedPortReadsNothing();
    void portIsExclusive();
    void scaleTypeList_data();
    void scaleTypeList();

private:
    // Reads up to attempts times and returns the first result whose status is not 4, or else the
    // last one read. With attempts 1 it is a single read, which is what the undecoded maker rows
    // use.
    SerialData readFrame(SerialPort &port, int attempts = 10);

    // Lives for the whole run; the resolver is pointed at it, so every port name the tests pass to
    // OpenSerial is looked up among the links created here.
    QTemporaryDir ports;
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<ScaleSimulator> scale;
};

namespace {

// Each value is narrowed to one char, so frames can carry zero bytes and values above 0x7F; a
// QByteArray built from a plain string literal would stop at the first zero byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// 顶尖 frame; the byte before 03 04 is the exclusive or of "S  1.234kg".
QByteArray dingjiangFrame()
{
    const QByteArray body = "S  1.234kg";
    char check = 0;
    for (char c : body)
        check ^= c;
    // Layout is 01 02, the ten-byte body, the check byte, 03 04 and a trailing y: 2 + 10 + 1 + 2 +
    // 1 = 16 bytes. The slow-frame and mirror tests count on that length.
    return bytes({0x01, 0x02}) + body + check + bytes({0x03, 0x04}) + "y";
}

} // namespace

void TstSerialPort::initTestCase()
{
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
}

void TstSerialPort::init()
{
    pair = std::make_unique<PtyPair>(ports.path(), QStringLiteral("COMSCALE"), QStringLiteral("COMSIM"));
    QVERIFY2(pair->isReady(), qPrintable(pair->errorString()));
    scale = std::make_unique<ScaleSimulator>(pair->secondPath());
    QVERIFY(scale->start());
}

void TstSerialPort::cleanup()
{
    scale.reset();
    pair.reset();
}

void TstSerialPort::cleanupTestCase()
{
    ComPortResolver::setPortsDirectory(QString());
}

SerialData TstSerialPort::readFrame(SerialPort &port, int attempts)
{
    SerialData data;
    for (int i = 0; i < attempts; ++i) {
        data = port.ReadSerialData();
        if (data.status != 4)
            break;
    }
    return data;
}

void TstSerialPort::readsEachMaker_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QByteArray>("weight");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("tare");
    QTest::addColumn<QByteArray>("zero");

    const QByteArray longflyTare = bytes({0xAA, 0x01, 0xFD, 0, 0, 0, 0});
    // Each row gives the frame the simulator repeats, then the weight, unit, tare and zero bytes
    // the port must produce. For example, the DH frame's digits 001234 come back as "001.234 ",
    // and the QH row decodes the second number and gives no unit.
    QTest::newRow("TLD") << int(MakerTuoLiDuo) << QByteArray("\x02+001.234kg 1\r\n") << true
                         << QByteArray("+001.234") << QByteArray("kg") << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("DBG") << int(MakerDiBaoG) << QByteArray("\x02  1.23\r") << true
                         << QByteArray(" 1.23") << QByteArray("kg") << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("DH") << int(MakerDaHua) << QByteArray("\n\r001234 ") << true
                        << QByteArray("001.234 ") << QByteArray("kg") << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    QTest::newRow("DJ") << int(MakerDingJiang) << dingjiangFrame() << true
                        << QByteArray("  1.234") << QByteArray("kg") << QByteArray("<TK>\t") << QByteArray("<ZK>\t");
    // The LF and YT frames are binary and hold zero bytes, so they are built with bytes. The LF
    // zero command is the seven tare bytes with one more byte appended.
    QTest::newRow("LF") << int(MakerLongFly) << bytes({0xAA, 0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0})
                        << true << QByteArray("1.234000") << QByteArray("kg") << longflyTare << longflyTare + char(0xA9);
    QTest::newRow("YT") << int(MakerYingTuo) << bytes({0x55, 0xAA, 0x07, 0x00, 0x00, 0x00, 0x00, 0x04, 0xD2, 0x00})
                        << true << QByteArray("1.234000") << QByteArray("kg")
                        << bytes({0x55, 0xAA, 0x02, 0x03, 0x05}) << bytes({0x55, 0xAA, 0x02, 0x03, 0x05});
    QTest::newRow("ZKYT") << int(MakerZKYT) << QByteArray("WGT:\x01" "01.234,00.50\r") << true
                          << QByteArray("01.234") << QByteArray("kg") << QByteArray("TARE\r\n") << QByteArray("TARE\r\n");
    QTest::newRow("WD") << int(MakerVanDin) << QByteArray("VA,00119,S,NT+   1.234 kg,\r\n") << true
                        << QByteArray("+1.234") << QByteArray("kg") << QByteArray("TARE") << QByteArray("ZERO");
    QTest::newRow("RD") << int(MakerRongTa) << QByteArray("\x02+ 1234K\x13" "abc") << true
                        << QByteArray("+1.234") << QByteArray("kg") << QByteArray("\x02T\x03\r") << QByteArray("\x02Z\x03\r");
    // These rows set decoded false, so the test expects status 4 and an empty weight from a single
    // read, yet the tare and zero commands must still go out in full.
    QTest::newRow("TH frames not decoded") << int(MakerTaiHang) << QByteArray("{1.234kg}\r\n") << false
                                           << QByteArray() << QByteArray() << QByteArray("QuPi") << QByteArray("ZhiL");
    QTest::newRow("SS frames not decoded") << int(MakerSensSun) << QByteArray("1.234kg\r\n") << false
                                           << QByteArray() << QByteArray() << QByteArray("<TAR@>") << QByteArray("<ZER@>");
    QTest::newRow("BC frames not decoded") << int(MakerBizerba) << QByteArray("1.234kg\r\n") << false
                                           << QByteArray() << QByteArray() << QByteArray("QuPi") << QByteArray("ZhiL");
    QTest::newRow("QH") << int(MakerQiHua) << QByteArray("=0000.100,0001.234,000000N00000") << true
                        << QByteArray("0001.234") << QByteArray() << QByteArray("T\r\n") << QByteArray("Z\r\n");
}

void TstSerialPort::readsEachMaker()
{
    QFETCH(int, maker);
    QFETCH(QByteArray, frame);
    QFETCH(bool, decoded);
    QFETCH(QByteArray, weight);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, tare);
    QFETCH(QByteArray, zero);

    scale->repeat(frame);
    SerialPort port;
    QVERIFY(port.OpenSerial("COMSCALE", 9600, 0, 8, 1, maker));

    const SerialData data = readFrame(port, decoded ? 10 : 1);
    if (decoded) {
        QCOMPARE(data.status == 4, false);
        QCOMPARE(QByteArray::fromStdString(data.weight), weight);
        QCOMPARE(QByteArray::fromStdString(data.unit), unit);
        if (maker == MakerDaHua)   // stable once a second frame repeats the text
            QVERIFY(readFrame(port).is_real);
    } else {
        QCOMPARE(data.status, 4);
        QVERIFY(data.weight.empty());
    }

    // The test expects each write call to return the byte count of the whole command.
    // waitForReceived then gives the bytes five seconds to reach the simulator.
    QCOMPARE(port.WriteSerialPeelData(), tare.size());
    QVERIFY(scale->waitForReceived(tare, 5000));
    // YT and ZKYT send identical tare and zero bytes. Clearing between the two checks keeps bytes
    // left over from the tare from passing as the zero command.
    scale->clearReceived();
    QCOMPARE(port.WriteSerialZeroData(), zero.size());
    QVERIFY(scale->waitForReceived(zero, 5000));
}

void TstSerialPort::dingJiangAcknowledgesTare()
{
    SerialPort port;
    QVERIFY(port.OpenSerial("\\\\.\\COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    QCOMPARE(port.WriteSerialPeelData(), 5);
    QVERIFY(scale->waitForReceived("<TK>\t", 5000));
    scale->send("<TK>\t");
    // After the simulator echoes the tare command back, a read reports status 1; an echoed zero
    // command gives status 2.
    QCOMPARE(readFrame(port).status, 1);
    scale->send("<ZK>\t");
    QCOMPARE(readFrame(port).status, 2);
}

void TstSerialPort::oneReadWaitsForASlowFrame()
{
    // 40 bytes at 9600 baud take longer than 21 reads with 1 ms pauses; the
    // read window is long enough for them all the same.
    SerialPort port;
    QVERIFY(port.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    // 24 filler bytes plus the 16-byte frame make the 40 bytes named above. At 9600 baud each byte
    // needs more than 0.8 ms, so over 33 ms in all. A single ReadSerialData must keep reading past
    // the filler to return status 3.
    scale->send(QByteArray(24, '#') + dingjiangFrame());
    const SerialData data = port.ReadSerialData();
    QCOMPARE(data.status, 3);
    QCOMPARE(data.weight, std::string("  1.234"));
}

void TstSerialPort::mirrorReceivesEveryChunk()
{
    // A second pair gives the mirror a far end: the port writes to COMYALO, and a second
    // simulator, pos, on COMPOS records what arrives.
    PtyPair mirrorPair(ports.path(), QStringLiteral("COMYALO"), QStringLiteral("COMPOS"));
    QVERIFY2(mirrorPair.isReady(), qPrintable(mirrorPair.errorString()));
    ScaleSimulator pos(mirrorPair.secondPath());
    QVERIFY(pos.start());

    SerialPort port;
    QVERIFY(port.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    QVERIFY(port.OpenVirtualSerialPort("\\\\.\\COMYALO", 9600, 0, 8, 1));

    // Junk the parser rejects is mirrored as well as the frames. Each frame
    // goes out once the one before was read: a read keeps only the first
    // frame of what arrives together.
    const QByteArray first = QByteArray("\x05zz") + dingjiangFrame() + "junk\x04";
    // first is 3 + 16 + 5 = 24 bytes and second is 16 + 4 = 20, so pos must record all 44 bytes,
    // junk included, in the order sent.
    const QByteArray second = dingjiangFrame() + "tail";
    const QByteArray sent = first + second;
    for (const QByteArray &part : {first, second}) {
        scale->send(part);
        QCOMPARE(readFrame(port, 100).status, 3);
    }
    // The tail must have left the simulator before the last read, which consumes it without
    // decoding a frame.
    QVERIFY(scale->waitUntilSent(5000));
    QCOMPARE(port.ReadSerialData().status, 4);   // reads the tail

    QVERIFY(pos.waitForReceivedCount(sent.size(), 5000));
    QCOMPARE(pos.received(), sent);

    // Closing the mirror succeeds once and reports false the second time. The scale link stays
    // open: the next frame still decodes, while pos must receive nothing new.
    QVERIFY(port.CloseVirtualSerialPort());
    QVERIFY(!port.CloseVirtualSerialPort());
    scale->send(dingjiangFrame());
    QCOMPARE(readFrame(port).status, 3);
    QCOMPARE(pos.received(), sent);   // nothing more after closing
}

void TstSerialPort::closeTwice()
{
    SerialPort port;
    QVERIFY(!port.CloseSerial());
    QVERIFY(port.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    QVERIFY(port.CloseSerial());
    QVERIFY(!port.CloseSerial());
}

void TstSerialPort::invalidMakerRefused_data()
{
    QTest::addColumn<int>("maker");
    QTest::newRow("minus one") << -1;
    QTest::newRow("thirteen") << 13;
}

void TstSerialPort::invalidMakerRefused()
{
    QFETCH(int, maker);
    SerialPort port;
    // -1 and 13 are refused, and the refused call must leave nothing held, so a second object can
    // open COMSCALE right after.
    QVERIFY(!port.OpenSerial("COMSCALE", 9600, 0, 8, 1, maker));
    // Nothing was opened: another object can take the port.
    SerialPort other;
    QVERIFY(other.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    QVERIFY(other.SetSerialManufacturers(MakerDingJiang));
    // The refused value must leave the maker as DingJiang, which the decoded frame and the
    // five-byte tare below confirm.
    QVERIFY(!other.SetSerialManufacturers(maker));

    // The maker stays DingJiang: its frames still decode, its tare is sent.
    scale->repeat(dingjiangFrame());
    QCOMPARE(readFrame(other).status, 3);
    QCOMPARE(other.WriteSerialPeelData(), 5);
    QVERIFY(scale->waitForReceived("<TK>\t", 5000));
}

void TstSerialPort::unopenablePorts_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("unknown name") << QByteArray("NOSUCHPORT");
    QTest::newRow("regular file in the ports folder") << QByteArray("PLAINFILE");
    QTest::newRow("dangling link in the ports folder") << QByteArray("GONE");
    QTest::newRow("path outside the folder") << QByteArray("../COMSCALE");
}

void TstSerialPort::unopenablePorts()
{
    QFETCH(QByteArray, name);
    // A regular file and a link to a missing target are created in the folder, so those two rows
    // name something that exists but must still be refused.
    QFile plain(QDir(ports.path()).filePath("PLAINFILE"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile::link(QDir(ports.path()).filePath("missing"), QDir(ports.path()).filePath("GONE"));

    SerialPort port;
    QVERIFY(!port.OpenSerial(name.constData(), 9600, 0, 8, 1, MakerDingJiang));
    // After a failed open the object behaves as never opened. Closing, a null name and opening the
    // mirror all fail, and the tare write returns 0.
    QVERIFY(!port.CloseSerial());
    QVERIFY(!port.OpenSerial(nullptr, 9600, 0, 8, 1, MakerDingJiang));
    QVERIFY(!port.OpenVirtualSerialPort(name.constData(), 9600, 0, 8, 1));
    QCOMPARE(port.WriteSerialPeelData(), 0);
}

void TstSerialPort::closedPortReadsNothing()
{
    SerialPort port;
    // Frames are flowing on the link, yet an object that never opened it must read status 4 with
    // all fields empty.
    scale->repeat(dingjiangFrame());
    const SerialData data = port.ReadSerialData();
    QCOMPARE(data.status, 4);
    QVERIFY(data.weight.empty());
    QVERIFY(data.unit.empty());
    QVERIFY(data.extra.empty());
    QVERIFY(!data.is_real);
    QCOMPARE(port.WriteSerialZeroData(), 0);
    QCOMPARE(port.WriteVirtualSerialPort("abc", 3), 0);
}

void TstSerialPort::portIsExclusive()
{
    SerialPort first;
    SerialPort second;
    QVERIFY(first.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    // A second object cannot open a link the first one holds; only after first closes may second
    // open it.
    QVERIFY(!second.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
    // Opening again on the same object takes the port over without a leak.
    QVERIFY(first.OpenSerial("COMSCALE", 19200, 0, 8, 1, MakerDingJiang));
    QVERIFY(first.CloseSerial());
    QVERIFY(second.OpenSerial("COMSCALE", 9600, 0, 8, 1, MakerDingJiang));
}

void TstSerialPort::scaleTypeList_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Language 0 gives the Chinese names, while 1 and any other value, such as 5, give the English
    // short names. Both lists hold 13 entries, with the ZKYT entry at index 6.
    QTest::newRow("Chinese") << 0 << QStringLiteral("托利多") << QStringLiteral("七华");
    QTest::newRow("English") << 1 << QStringLiteral("TLD") << QStringLiteral("QH");
    QTest::newRow("any other value") << 5 << QStringLiteral("TLD") << QStringLiteral("QH");
}

void TstSerialPort::scaleTypeList()
{
    QFETCH(int, language);
    QFETCH(QString, first);
    QFETCH(QString, last);
    SerialPort port;
    const std::vector<std::string> names = port.GetScaleTypeList(static_cast<LanguageType>(language));
    QCOMPARE(int(names.size()), 13);
    QCOMPARE(QString::fromStdString(names.front()), first);
    QCOMPARE(QString::fromStdString(names.back()), last);
    QCOMPARE(QString::fromStdString(names[6]), language == 0 ? QStringLiteral("中科英泰") : QStringLiteral("ZKYT"));
    QCOMPARE(port.GetVersion(), std::string("1.0.4"));
}

QTEST_GUILESS_MAIN(TstSerialPort)
#include "tst_serialport.moc"
