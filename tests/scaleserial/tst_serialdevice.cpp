#include <QtTest>

#include "comportresolver.h"
#include "ptypair.h"
#include "scalesimulator.h"
#include "serialdevice.h"

#include <memory>

#include <termios.h>

// The termios layer on a socat pseudo-terminal pair.
class TstSerialDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lineSettings_data();
    void lineSettings();
    void configureAppliesToDevice();
    void unsupportedSettingsKeepRawMode_data();
    void unsupportedSettingsKeepRawMode();
    void readsAndWrites();
    void exclusiveOpen();
    void onlyCharacterDevices();
    void closedDevice();

private:
    termios settingsOf(const SerialDevice &device);

    QTemporaryDir ports;
    std::unique_ptr<PtyPair> pair;
};

void TstSerialDevice::initTestCase()
{
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
}

void TstSerialDevice::init()
{
    pair = std::make_unique<PtyPair>(ports.path(), QStringLiteral("COMDEV"), QStringLiteral("COMFAR"));
    QVERIFY2(pair->isReady(), qPrintable(pair->errorString()));
}

void TstSerialDevice::cleanup()
{
    pair.reset();
}

void TstSerialDevice::cleanupTestCase()
{
    ComPortResolver::setPortsDirectory(QString());
}

termios TstSerialDevice::settingsOf(const SerialDevice &device)
{
    termios settings {};
    ::tcgetattr(device.handle(), &settings);
    return settings;
}

void TstSerialDevice::lineSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("byteSize");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<uint>("speed");
    QTest::addColumn<uint>("cflags");   // of CSIZE | PARENB | PARODD | CMSPAR | CSTOPB

    QTest::newRow("9600 8N1") << 9600 << 0 << 8 << 1 << uint(B9600) << uint(CS8);
    QTest::newRow("two stop bits") << 9600 << 0 << 8 << 2 << uint(B9600) << uint(CS8 | CSTOPB);
    QTest::newRow("one and a half stop bits") << 9600 << 0 << 5 << 3 << uint(B9600) << uint(CS5 | CSTOPB);
    QTest::newRow("odd parity") << 19200 << 1 << 8 << 1 << uint(B19200) << uint(CS8 | PARENB | PARODD);
    QTest::newRow("even parity 7 bits") << 2400 << 2 << 7 << 1 << uint(B2400) << uint(CS7 | PARENB);
    QTest::newRow("mark parity") << 115200 << 3 << 8 << 1 << uint(B115200) << uint(CS8 | PARENB | PARODD | CMSPAR);
    QTest::newRow("space parity") << 38400 << 4 << 8 << 1 << uint(B38400) << uint(CS8 | PARENB | CMSPAR);
}

void TstSerialDevice::lineSettings()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, byteSize);
    QFETCH(int, stopBits);
    QFETCH(uint, speed);
    QFETCH(uint, cflags);

    termios settings {};
    settings.c_lflag = ICANON | ECHO | ISIG;
    QVERIFY(SerialDevice::makeLineSettings(settings, unsigned(baud), parity, byteSize, stopBits));
    QCOMPARE(uint(cfgetospeed(&settings)), speed);
    QCOMPARE(uint(cfgetispeed(&settings)), speed);
    QCOMPARE(uint(settings.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)), cflags);
    QCOMPARE(bool(settings.c_iflag & INPCK), parity != 0);
    QCOMPARE(uint(settings.c_lflag & (ICANON | ECHO | ISIG)), 0u);
    QCOMPARE(uint(settings.c_cflag & (CLOCAL | CREAD)), uint(CLOCAL | CREAD));
}

void TstSerialDevice::configureAppliesToDevice()
{
    // A pseudo-terminal keeps speed, stop bits and raw mode (it forces 8 data
    // bits without parity, so those are checked above).
    SerialDevice device;
    QVERIFY(device.open("COMDEV"));
    QVERIFY(device.configure(19200, 0, 8, 2));
    termios settings {};
    QCOMPARE(::tcgetattr(device.handle(), &settings), 0);
    QCOMPARE(uint(cfgetospeed(&settings)), uint(B19200));
    QVERIFY(settings.c_cflag & CSTOPB);
    QCOMPARE(uint(settings.c_lflag & (ICANON | ECHO | ISIG)), 0u);
    QCOMPARE(uint(settings.c_oflag & OPOST), 0u);
}

void TstSerialDevice::unsupportedSettingsKeepRawMode_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("byteSize");

    QTest::newRow("odd baud rate") << 12345 << 0 << 8;
    QTest::newRow("nine data bits") << 9600 << 0 << 9;
    QTest::newRow("unknown parity") << 9600 << 7 << 8;
}

void TstSerialDevice::unsupportedSettingsKeepRawMode()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, byteSize);

    SerialDevice device;
    QVERIFY(device.open("COMDEV"));
    QVERIFY(device.configure(19200, 0, 8, 1));
    QVERIFY(!device.configure(unsigned(baud), parity, byteSize, 1));
    const termios settings = settingsOf(device);
    QCOMPARE(uint(cfgetospeed(&settings)), uint(B19200));   // line settings untouched
    QCOMPARE(uint(settings.c_lflag & (ICANON | ECHO)), 0u);
    QVERIFY(device.isOpen());
}

void TstSerialDevice::readsAndWrites()
{
    SerialDevice device;
    QVERIFY(device.open("COMDEV"));
    QVERIFY(device.configure(9600, 0, 8, 1));
    ScaleSimulator far(pair->secondPath());
    QVERIFY(far.start());

    char buffer[8];
    QCOMPARE(device.read(buffer, sizeof buffer), 0);   // nothing there: no waiting

    const QByteArray command("\x02T\x03\r", 4);
    QCOMPARE(device.write(command.constData(), command.size()), command.size());
    QVERIFY(far.waitForReceived(command, 5000));

    far.send(QByteArray("0123456789\x80\xff", 12));
    QVERIFY(far.waitUntilSent(5000));
    QByteArray got;
    QDeadlineTimer deadline(5000);
    while (got.size() < 12 && !deadline.hasExpired()) {
        device.waitForReadable(15);
        const int count = device.read(buffer, sizeof buffer);
        QVERIFY(count <= 8);
        got.append(buffer, count);
    }
    QCOMPARE(got, QByteArray("0123456789\x80\xff", 12));
}

void TstSerialDevice::exclusiveOpen()
{
    SerialDevice first;
    SerialDevice second;
    QVERIFY(first.open("COMDEV"));
    QVERIFY(!second.open("COMDEV"));
    // Another name for the same device is refused too.
    const QString alias = QDir(ports.path()).filePath("ALIAS");
    QFile::remove(alias);
    QVERIFY(QFile::link(QFile::symLinkTarget(pair->firstPath()), alias));
    QVERIFY(!second.open("ALIAS"));
    QVERIFY(first.close());
    QVERIFY(second.open("\\\\.\\COMDEV"));
}

void TstSerialDevice::onlyCharacterDevices()
{
    const QString folderLink = QDir(ports.path()).filePath("FOLDER");
    const QString fileLink = QDir(ports.path()).filePath("FILE");
    QFile::link(QDir::tempPath(), folderLink);
    QFile::link(QCoreApplication::applicationFilePath(), fileLink);
    SerialDevice device;
    QVERIFY(!device.open("FOLDER"));
    QVERIFY(!device.open("FILE"));
    QVERIFY(!device.open("NOSUCH"));
    QVERIFY(!device.isOpen());
}

void TstSerialDevice::closedDevice()
{
    SerialDevice device;
    char buffer[8];
    QCOMPARE(device.read(buffer, sizeof buffer), 0);
    QCOMPARE(device.write("abc", 3), 0);
    QVERIFY(!device.close());
    QCOMPARE(device.handle(), -1);
    QVERIFY(!device.configure(9600, 0, 8, 1));
}

QTEST_GUILESS_MAIN(TstSerialDevice)
#include "tst_serialdevice.moc"
