#include <QtTest>

#include "comportresolver.h"

#include <QSerialPortInfo>

// Stored COM names to device paths, and the list of ports a user may pick.
class TstComPortResolver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void devicePath_data();
    void devicePath();
    void systemPortsByName();
    void listing();
    void defaultFolderBesideProgram();

private:
    QTemporaryDir ports;
};

void TstComPortResolver::initTestCase()
{
    QVERIFY(ports.isValid());
    const QDir folder(ports.path());
    // /dev/null stands in for a pseudo-terminal: a character device.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath("COM1")));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath("COMYALO")));
    QVERIFY(QFile::link(folder.filePath("missing"), folder.filePath("COM7")));
    QFile plain(folder.filePath("NOTES"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    ComPortResolver::setPortsDirectory(ports.path());
}

void TstComPortResolver::cleanupTestCase()
{
    ComPortResolver::setPortsDirectory(QString());
}

void TstComPortResolver::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");   // "<ports>" stands for the ports folder

    QTest::newRow("link wins over COMn") << "COM1" << "<ports>/COM1";
    QTest::newRow("device prefix stripped") << "\\\\.\\COMYALO" << "<ports>/COMYALO";
    QTest::newRow("dangling link still wins") << "COM7" << "<ports>/COM7";
    QTest::newRow("COMn is ttyS n-1") << "COM3" << "/dev/ttyS2";
    QTest::newRow("COMn in any case") << "com12" << "/dev/ttyS11";
    QTest::newRow("prefixed COMn") << "\\\\.\\COM10" << "/dev/ttyS9";
    QTest::newRow("COM0 is no port") << "COM0" << "";
    QTest::newRow("COM with junk") << "COM3x" << "";
    QTest::newRow("unknown name") << "PRINTER" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("parent folder") << ".." << "";
    QTest::newRow("path with separator") << "../COM1" << "";
    QTest::newRow("absolute path") << "/dev/ttyS0" << "";
    QTest::newRow("backslash inside") << "a\\COM1" << "";
}

void TstComPortResolver::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    path.replace(QLatin1String("<ports>"), ports.path());
    QCOMPARE(ComPortResolver::devicePath(name), path);
}

void TstComPortResolver::systemPortsByName()
{
    const auto infos = QSerialPortInfo::availablePorts();
    if (infos.isEmpty())
        QSKIP("no serial port on this machine");
    for (const QSerialPortInfo &info : infos) {
        if (QFileInfo::exists(QDir(ports.path()).filePath(info.portName())))
            continue;
        QCOMPARE(ComPortResolver::devicePath(info.portName()), info.systemLocation());
    }
}

void TstComPortResolver::listing()
{
    const QStringList names = ComPortResolver::availablePorts();
    QVERIFY(names.contains("COM1"));
    QVERIFY(names.contains("COMYALO"));
    QVERIFY(!names.contains("COM7"));    // dangling
    QVERIFY(!names.contains("NOTES"));   // not a device
    QCOMPARE(names.count("COM1"), 1);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        QVERIFY(names.contains(info.portName()));
}

void TstComPortResolver::defaultFolderBesideProgram()
{
    if (qEnvironmentVariableIsSet("YALO_PORTS_DIR"))
        QSKIP("YALO_PORTS_DIR overrides the default");
    ComPortResolver::setPortsDirectory(QString());
    QCOMPARE(ComPortResolver::portsDirectory(), QCoreApplication::applicationDirPath() + "/ports");
    ComPortResolver::setPortsDirectory(ports.path());
    QCOMPARE(ComPortResolver::portsDirectory(), ports.path());
}

QTEST_GUILESS_MAIN(TstComPortResolver)
#include "tst_comportresolver.moc"
