#include <QtTest>

#include "libyalo.h"

#include <cstring>
#include <utility>

class TstYaloRecords : public QObject
{
    Q_OBJECT
    QStringList programSymbols;   // demangled dynamic symbols of YALOService

private slots:
    void initTestCase();
    void exportedByProgram_data();
    void exportedByProgram();
    void isReadyStateArgDefaults();
    void productCopiesBothArrays();
};

void TstYaloRecords::initTestCase()
{
    const QString program = QDir(qEnvironmentVariable("YALO_BUILD_DIR")).filePath("bin/YALOService");
    QProcess nm;
    nm.start("nm", {"-D", "-C", "--defined-only", program});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        programSymbols << line.section(' ', 2);
}

// The program exports the special members of the core's records.
void TstYaloRecords::exportedByProgram_data()
{
    QTest::addColumn<QString>("symbol");
    const QStringList symbols{
        "yalo::FeatureInfo::FeatureInfo()",
        "yalo::FeatureInfo::FeatureInfo(yalo::FeatureInfo const&)",
        "yalo::FeatureInfo::FeatureInfo(yalo::FeatureInfo&&)",
        "yalo::FeatureInfo::~FeatureInfo()",
        "yalo::FeatureInfo::operator=(yalo::FeatureInfo const&)",
        "yalo::FeatureInfo::operator=(yalo::FeatureInfo&&)",
        "yalo::ImageData::ImageData(yalo::ImageData const&)",
        "yalo::ImageData::ImageData(yalo::ImageData&&)",
        "yalo::ImageData::~ImageData()",
        "yalo::ImageData::operator=(yalo::ImageData const&)",
        "yalo::ImageData::operator=(yalo::ImageData&&)",
        "yalo::IsReadyStateArg::IsReadyStateArg()",
        "yalo::IsReadyStateArg::operator=(yalo::IsReadyStateArg const&)",
        "yalo::IsReadyStateArg::operator=(yalo::IsReadyStateArg&&)",
        "yalo::Product::Product()",
        "yalo::Product::Product(yalo::Product const&)",
        "yalo::Product::Product(yalo::Product&&)",
        "yalo::Product::operator=(yalo::Product const&)",
        "yalo::Product::operator=(yalo::Product&&)",
        "yalo::CameraInfo::operator=(yalo::CameraInfo const&)",
        "yalo::CameraInfo::operator=(yalo::CameraInfo&&)",
        "yalo::DeviceInfo::operator=(yalo::DeviceInfo const&)",
        "yalo::DeviceInfo::operator=(yalo::DeviceInfo&&)",
        "yalo::XYWHArea::operator=(yalo::XYWHArea const&)",
        "yalo::XYWHArea::operator=(yalo::XYWHArea&&)",
    };
    for (const QString &symbol : symbols)
        QTest::newRow(qPrintable(symbol)) << symbol;
}

void TstYaloRecords::exportedByProgram()
{
    QFETCH(QString, symbol);
    QVERIFY(programSymbols.contains(symbol));
}

void TstYaloRecords::isReadyStateArgDefaults()
{
    const yalo::IsReadyStateArg arg;
    QCOMPARE(arg.force, false);
    QCOMPARE(arg.waitStable, true);
    QCOMPARE(arg.timeoutSeconds, 120);
    QCOMPARE(arg.intervalMs, 20);
}

void TstYaloRecords::productCopiesBothArrays()
{
    yalo::Product source;
    std::memset(source.code, 0, sizeof source.code);
    std::memset(source.name, 0, sizeof source.name);
    std::strcpy(source.code, "2001");
    std::strcpy(source.name, "苹果");
    source.name[127] = 'z';   // the whole array, not up to the first zero

    yalo::Product copy(source);
    QCOMPARE(std::memcmp(copy.name, source.name, sizeof copy.name), 0);
    yalo::Product moved(std::move(copy));
    QCOMPARE(QByteArray(moved.code), QByteArray("2001"));
    QCOMPARE(moved.name[127], 'z');
    QVERIFY(moved.match("2001", 0));
    QVERIFY(!moved.match("2002", 0));
}

QTEST_APPLESS_MAIN(TstYaloRecords)
#include "tst_yalorecords.moc"
