/*
 * Drives YaloLabelPrinter end to end through a private CUPS scheduler. initTestCase starts
 * CupsFixture, sets two FilePrinter devices listening, and adds a queue for each, the second one
 * refusing jobs, plus a fax queue. Each test builds a YaloLabelPrinter on a queue and acts on it;
 * nextJob then returns the next job the device records, which is compared with bytes written in
 * the test or built with PrinterCommands. The device's job count keeps growing across tests, so
 * every check indexes from the count taken before acting. Tests that change a queue's state
 * restore it, and tests that open a queue close the printer when done.
 */
#include <QScopeGuard>
#include <QtTest>

#include <QFont>
#include <QTemporaryDir>

#include "cupsfixture.h"
#include "fileprinter.h"
#include "pixelpacker.h"
#include "printercommands.h"
#include "yalolabelprinter.h"

namespace {

// Joins the buffers of a PrinterCommands job into one array, so it can be compared with one
// received job.
QByteArray joined(const QList<QByteArray> &job)
{
    QByteArray out;
    for (const QByteArray &buffer : job)
        out += buffer;
    return out;
}

// Only width, height and rotate are set, so the label prints as a bitmap of blank bytes.
LabelPrint blankLabel(int rotate = 0)
{
    LabelPrint label;
    label.width = 40;
    label.height = 30;
    label.rotate = rotate;
    return label;
}

} // namespace

// Prints through a private cupsd to a raw socket printer on loopback and
// compares the bytes that arrive.
class TstYaloLabelPrinter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void printerNames();
    void optionLists_data();
    void optionLists();
    void settersCheckTheirRange();
    void labelJob_data();
    void labelJob();
    void renderedLabelArrivesAsBuilt_data();
    void renderedLabelArrivesAsBuilt();
    void feedJob_data();
    void feedJob();
    void optionCommand_data();
    void optionCommand();
    void openSendsStoredOptions();
    void optionSetterReportsFailedJob();
    void failedJobKeepsPrinterOpen();
    void stoppedQueueTakesNoLabel();
    void noPrinterOpen();
    void testPrinter_data();
    void testPrinter();
    void testPrinterKeepsSettingsOnRangeErrors();

private:
    // The next job the device receives after running action.
    QByteArray nextJob(const std::function<void()> &action);

    // Holds the device files and the fax PPD; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir folder;
    CupsFixture cups;
    // Created in initTestCase with the test object as QObject parent, which deletes them.
    FilePrinter *device = nullptr;
    FilePrinter *refusingDevice = nullptr;
    const QString queue = QStringLiteral("label");
    const QString refusingQueue = QStringLiteral("refusing");
    const QString faxQueue = QStringLiteral("fax");
};

void TstYaloLabelPrinter::initTestCase()
{
    // Set before any label is rendered, so text asking for that family is drawn with WenQuanYi
    // Micro Hei.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    if (!cups.start())
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler here: ") + cups.errorString()));
    device = new FilePrinter(folder.filePath(QStringLiteral("label")), this);
    refusingDevice = new FilePrinter(folder.filePath(QStringLiteral("refusing")), this);
    QVERIFY(device->listen());
    QVERIFY(refusingDevice->listen());
    QVERIFY2(cups.addQueue(queue, device->deviceUri()), qPrintable(cups.errorString()));
    QVERIFY2(cups.addQueue(refusingQueue, refusingDevice->deviceUri()), qPrintable(cups.errorString()));
    // The refusing queue stays closed to new jobs, except inside failedJobKeepsPrinterOpen, which
    // restores it.
    QVERIFY2(cups.setAcceptingJobs(refusingQueue, false), qPrintable(cups.errorString()));

    // A fax queue, which the printer list leaves out.
    const QString ppd = folder.filePath(QStringLiteral("fax.ppd"));
    QFile file(ppd);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The PPD's cupsFax line marks the queue as a fax.
    file.write("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"FAX.PPD\"\n"
               "*Manufacturer: \"Test\"\n*Product: \"(Fax)\"\n*ModelName: \"Test Fax\"\n"
               "*ShortNickName: \"Test Fax\"\n*NickName: \"Test Fax\"\n*PSVersion: \"(3010.000) 0\"\n"
               "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n"
               "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsFax: True\n"
               "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
               "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
               "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");
    file.close();
    // The fax queue uses refusingDevice's URI, so nothing sent to it can reach device.
    QVERIFY2(cups.addQueue(faxQueue, refusingDevice->deviceUri(), ppd), qPrintable(cups.errorString()));
}

void TstYaloLabelPrinter::cleanupTestCase()
{
    cups.stop();
}

QByteArray TstYaloLabelPrinter::nextJob(const std::function<void()> &action)
{
    // Takes the count first, so the job returned is the first one to arrive after action, even if
    // earlier tests left jobs on the device.
    const int before = device->jobCount();
    action();
    if (!device->waitForJobs(before + 1))
        return QByteArray("no job arrived");
    return device->job(before);
}

void TstYaloLabelPrinter::printerNames()
{
    // With an empty name the printer is built without opening any queue.
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    QStringList names{QStringLiteral("kept")};
    // Names are appended after what the list already holds, so "kept" stays first.
    QVERIFY(printer.getPrinterNameList(names));
    QCOMPARE(names.first(), QStringLiteral("kept"));
    QVERIFY(names.contains(queue));
    QVERIFY(names.contains(refusingQueue));
    QVERIFY(!names.contains(faxQueue));
}

void TstYaloLabelPrinter::optionLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    // Each list starts with a default entry followed by values: TSPL speeds 1 to 6, TSPL densities
    // and ESC speeds 0 to 15 (17 entries), and ESC densities 0 to 7 (9 entries).
    const QStringList tsplSpeedEn{"Default", "1", "2", "3", "4", "5", "6"};
    QStringList tsplDensityZh{"默认"};
    QStringList escSpeedEn{"Default"};
    for (int i = 0; i <= 15; ++i) {
        tsplDensityZh << QString::number(i);
        escSpeedEn << QString::number(i);
    }
    const QStringList escDensityZh{"默认", "0", "1", "2", "3", "4", "5", "6", "7"};
    // Language 0 gives Chinese and 1 gives English; any other value still fills the English list
    // but returns false.
    QTest::newRow("modes in Chinese") << "mode" << 0 << 0 << QStringList{"TSPL图片指令", "ESC图片指令", "ESC票据指令"} << true;
    QTest::newRow("modes, language 7 gives English")
            << "mode" << 0 << 7 << QStringList{"TSPL Bitmap", "ESC/POS Bitmap", "ESC/POS Command"} << false;
    QTest::newRow("types in Chinese") << "type" << 0 << 0 << QStringList{"通用", "宁致"} << true;
    QTest::newRow("types, language 2 gives English") << "type" << 0 << 2 << QStringList{"General", "NINZET"} << false;
    QTest::newRow("types, negative language gives English") << "type" << 0 << -1 << QStringList{"General", "NINZET"} << false;
    // The speed and density lists depend on the mode: mode 0 uses the TSPL lists, modes 1 and 2
    // the ESC ones.
    QTest::newRow("TSPL speeds") << "speed" << 0 << 1 << tsplSpeedEn << true;
    QTest::newRow("ESC speeds in ESC/POS mode") << "speed" << 1 << 1 << escSpeedEn << true;
    QTest::newRow("TSPL densities") << "density" << 0 << 0 << tsplDensityZh << true;
    QTest::newRow("ESC densities in receipt mode") << "density" << 2 << 0 << escDensityZh << true;
}

void TstYaloLabelPrinter::optionLists()
{
    QFETCH(QString, list);
    QFETCH(int, mode);
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    YaloLabelPrinter printer(QString(), 0, mode, 0, 0);
    // This entry is missing from every expected list, so these getters clear the list first,
    // unlike getPrinterNameList.
    QStringList out{QStringLiteral("replaced")};
    bool ok = false;
    if (list == QLatin1String("mode"))
        ok = printer.getPrinterModeList(language, out);
    else if (list == QLatin1String("type"))
        ok = printer.getPrinterTypeList(language, out);
    else if (list == QLatin1String("speed"))
        ok = printer.getPrinterSpeedList(language, out);
    else
        ok = printer.getPrinterDensityList(language, out);
    QCOMPARE(ok, result);
    QCOMPARE(out, expected);
}

void TstYaloLabelPrinter::settersCheckTheirRange()
{
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    // Valid indexes are positions in the lists above: modes 0 to 2, types 0 and 1.
    QVERIFY(!printer.setPrinterMode(3));
    QVERIFY(!printer.setPrinterMode(-1));
    QVERIFY(!printer.setPrinterType(2));
    QVERIFY(!printer.setPrinterSpeed(7));      // TSPL speeds end at 6
    QVERIFY(!printer.setPrinterDensity(17));
    QVERIFY(!printer.setPrinterSpeed(-1));
    QVERIFY(printer.setPrinterSpeed(0));       // printer default: nothing to send
    QVERIFY(printer.setPrinterDensity(0));
    QVERIFY(printer.setPrinterMode(1));
    // After the switch to mode 1, the ESC limits apply, and the speed list grows to 17 entries.
    QVERIFY(!printer.setPrinterDensity(9));    // ESC densities end at 8
    QVERIFY(printer.setPrinterType(1));
    QStringList speeds;
    printer.getPrinterSpeedList(1, speeds);
    QCOMPARE(speeds.size(), 17);
}

void TstYaloLabelPrinter::labelJob_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QByteArray>("expected");
    // 9600 bytes = 40 bytes per row × 240 rows, i.e. 320 dots across 40 mm and 240 rows down 30
    // mm; a blank label is all 0xFF in TSPL and all 0x00 in ESC/POS.
    const QByteArray blankTspl(9600, char(0xFF));
    const QByteArray blankEsc(9600, char(0x00));
    QTest::newRow("TSPL 40 x 30 mm")
            << 0 << 0 << 0
            << QByteArray("SIZE 40 mm,30 mm\nGAP 2 mm, 0 mm\nCLS\nBITMAP 0,0,40,240,0,") + blankTspl + "\nPRINT 1\n";
    // A quarter turn swaps the SIZE values and makes the bitmap 30 bytes by 320 rows, still 9600
    // bytes.
    QTest::newRow("TSPL turned a quarter")
            << 0 << 0 << 90
            << QByteArray("SIZE 30 mm,40 mm\nGAP 2 mm, 0 mm\nCLS\nBITMAP 0,0,30,320,0,") + blankTspl + "\nPRINT 1\n";
    QTest::newRow("ESC/POS label") << 1 << 0 << 0
                                   << QByteArray::fromHex("1b401d7630002800f000") + blankEsc + QByteArray::fromHex("1d0c");
    // A NINZET label gets three extra bytes after the first two and three more at the end; in
    // receipt mode (2), NINZET adds bytes only at the start.
    QTest::newRow("ESC/POS label, NINZET")
            << 1 << 1 << 0
            << QByteArray::fromHex("1b401f11811d7630002800f000") + blankEsc + QByteArray::fromHex("1d0c1f1180");
    QTest::newRow("ESC/POS receipt") << 2 << 0 << 0
                                     << QByteArray::fromHex("1b401d7630002800f000") + blankEsc + QByteArray::fromHex("1b640b");
    QTest::newRow("ESC/POS receipt, NINZET")
            << 2 << 1 << 0
            << QByteArray::fromHex("1b401f11811d7630002800f000") + blankEsc + QByteArray::fromHex("1b640b");
}

void TstYaloLabelPrinter::labelJob()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(int, rotate);
    QFETCH(QByteArray, expected);
    YaloLabelPrinter printer(queue, type, mode, 0, 0);
    bool ok = false;
    const QByteArray job = nextJob([&] { ok = printer.printLabel(blankLabel(rotate)); });
    QVERIFY(ok);
    // Sizes are compared first, so a length mismatch is reported as two numbers rather than as a
    // 9.6 KB byte dump.
    QCOMPARE(job.size(), expected.size());
    QCOMPARE(job, expected);
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::renderedLabelArrivesAsBuilt_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("TSPL") << 0;
    QTest::newRow("ESC/POS") << 1;
}

void TstYaloLabelPrinter::renderedLabelArrivesAsBuilt()
{
    QFETCH(int, mode);
    YaloLabelPrinter printer(queue, 0, mode, 0, 0);
    // Starts from the built-in test label, then shifts it by offsetX and sets item 7 as below
    // before printing.
    LabelPrint label = printer.getTestTempLabel();
    label.offsetX = 1;
    label.items[7].tmlx = QStringLiteral("QR");
    label.items[7].w_wrap = 0;
    label.items[7].width = 64;
    bool ok = false;
    const QByteArray job = nextJob([&] { ok = printer.printLabel(label); });
    QVERIFY(ok);

    int length = 0;
    // Returns the bitmap of the label just printed in a new[] buffer that the caller must free
    // with delete[].
    char *data = printer.getPixmapData(length);
    const QByteArray bits(data, length);
    delete[] data;
    // Expects 41 bytes per row over 240 rows; 41 × 8 gives the 328-dot width passed to the
    // builders below.
    QCOMPARE(length, 41 * 240);
    // The blank byte is chosen per mode as in labelJob; fewer blank bytes than the total means
    // something was drawn.
    QVERIFY(bits.count(char(mode == 0 ? 0xFF : 0x00)) < length);   // something was drawn
    // escLabel also takes the mode and the type, here 0.
    const QByteArray built = joined(mode == 0 ? PrinterCommands::tsplLabel(328, 240, bits)
                                              : PrinterCommands::escLabel(328, 240, bits, mode, 0));
    QCOMPARE(job, built);
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::feedJob_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expected");
    // The feed uses "GAP 2mm" while a label uses "GAP 2 mm, 0 mm"; comparisons are byte exact, so
    // the spacing matters.
    QTest::newRow("TSPL blank label") << 0 << QByteArray("SIZE 40 mm,30 mm\nGAP 2mm\nCLS\nPRINT 1\n");
    QTest::newRow("ESC/POS next label") << 1 << QByteArray::fromHex("1b401d0c");
    QTest::newRow("ESC/POS line feed") << 2 << QByteArray::fromHex("1b401b6408");
}

void TstYaloLabelPrinter::feedJob()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, expected);
    YaloLabelPrinter printer(queue, 0, mode, 0, 0);
    bool ok = false;
    QCOMPARE(nextJob([&] { ok = printer.feed(); }), expected);
    QVERIFY(ok);
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::optionCommand_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("command");   // empty: nothing is sent
    // The index picks an entry in the lists from optionLists, and that entry's value is sent. TSPL
    // density 3 sends 2 because its values start at 0; ESC speed 7, speed 16 and density 8 send 6,
    // 15 and 7 as the last byte.
    QTest::newRow("TSPL speed 3") << 0 << "speed" << 3 << true << QByteArray("SPEED 3\n");
    QTest::newRow("TSPL density 3 is DENSITY 2") << 0 << "density" << 3 << true << QByteArray("DENSITY 2\n");
    QTest::newRow("TSPL speed 7 is out of range") << 0 << "speed" << 7 << false << QByteArray();
    QTest::newRow("ESC speed 7") << 1 << "speed" << 7 << true << QByteArray::fromHex("1f600106");
    QTest::newRow("ESC speed 16") << 1 << "speed" << 16 << true << QByteArray::fromHex("1f60010f");
    QTest::newRow("ESC density 8") << 1 << "density" << 8 << true << QByteArray::fromHex("1f700107");
    // Index 0 is the default entry: the setter succeeds but sends nothing.
    QTest::newRow("density 0 sends nothing") << 0 << "density" << 0 << true << QByteArray();
    QTest::newRow("speed 0 sends nothing") << 2 << "speed" << 0 << true << QByteArray();
}

void TstYaloLabelPrinter::optionCommand()
{
    QFETCH(int, mode);
    QFETCH(QString, setter);
    QFETCH(int, index);
    QFETCH(bool, result);
    QFETCH(QByteArray, command);
    YaloLabelPrinter printer(queue, 0, mode, 0, 0);
    bool ok = false;
    const auto set = [&] {
        ok = setter == QLatin1String("speed") ? printer.setPrinterSpeed(index) : printer.setPrinterDensity(index);
    };
    // With no command there is no job to wait for, so the feed that follows shows that nothing was
    // queued before it.
    if (command.isEmpty()) {
        set();
        // Jobs arrive in order: the feed is next when the setter sent nothing.
        QByteArray job = nextJob([&] { printer.feed(); });
        const QByteArray feed = joined(mode == 0 ? PrinterCommands::tsplFeed()
                                                 : (mode == 1 ? PrinterCommands::escFeed()
                                                              : PrinterCommands::escLineFeed()));
        QCOMPARE(job, feed);
    } else {
        QCOMPARE(nextJob(set), command);
    }
    QCOMPARE(ok, result);
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::openSendsStoredOptions()
{
    const int before = device->jobCount();
    // A named queue is opened by the constructor, which sends speed 2 as "SPEED 2" and density 5
    // as "DENSITY 4", as two separate jobs in that order.
    YaloLabelPrinter printer(queue, 0, 0, 2, 5);
    QVERIFY(device->waitForJobs(before + 2));
    QCOMPARE(device->job(before), QByteArray("SPEED 2\n"));
    QCOMPARE(device->job(before + 1), QByteArray("DENSITY 4\n"));

    // Reopening sends them again.
    QVERIFY(printer.closePrinterDevice());
    QVERIFY(printer.openPrinterDevice(queue));
    QVERIFY(device->waitForJobs(before + 4));
    QCOMPARE(device->job(before + 2), QByteArray("SPEED 2\n"));
    QCOMPARE(device->job(before + 3), QByteArray("DENSITY 4\n"));
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::optionSetterReportsFailedJob()
{
    YaloLabelPrinter refused(refusingQueue, 0, 0, 0, 0);
    // The refusing queue rejects each option job, so both setters return false.
    QVERIFY(!refused.setPrinterDensity(3));
    QVERIFY(!refused.setPrinterSpeed(2));
    refused.closePrinterDevice();

    // Without a printer the value is kept for the next open, but nothing was set.
    YaloLabelPrinter closed(QString(), 0, 0, 0, 0);
    // With no printer open the setter returns false, yet openPrinterDevice later sends the stored
    // index 3 as DENSITY 2.
    QVERIFY(!closed.setPrinterDensity(3));
    const QByteArray job = nextJob([&] { QVERIFY(closed.openPrinterDevice(queue)); });
    QCOMPARE(job, QByteArray("DENSITY 2\n"));
    closed.closePrinterDevice();
}

void TstYaloLabelPrinter::failedJobKeepsPrinterOpen()
{
    YaloLabelPrinter printer(refusingQueue, 0, 0, 0, 0);
    // Both jobs fail, and none reaches the refusing device.
    QVERIFY(!printer.printLabel(blankLabel()));
    QVERIFY(!printer.feed());
    QCOMPARE(refusingDevice->jobCount(), 0);

    QVERIFY2(cups.setAcceptingJobs(refusingQueue, true), qPrintable(cups.errorString()));
    // Once the queue accepts again, the same printer feeds without being reopened.
    QVERIFY(printer.feed());
    QVERIFY(refusingDevice->waitForJobs(1));
    QCOMPARE(refusingDevice->job(0), QByteArray("SIZE 40 mm,30 mm\nGAP 2mm\nCLS\nPRINT 1\n"));
    // Refusing is restored for the tests that expect it.
    QVERIFY2(cups.setAcceptingJobs(refusingQueue, false), qPrintable(cups.errorString()));
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::stoppedQueueTakesNoLabel()
{
    // A queue stopped at the spooler still takes jobs and holds them: a label
    // sent there would come out long after its goods have gone.
    FilePrinter stoppedDevice(folder.filePath(QStringLiteral("stopped")));
    QVERIFY(stoppedDevice.listen());
    const QString stopped = QStringLiteral("stopped");
    QVERIFY2(cups.addQueue(stopped, stoppedDevice.deviceUri()), qPrintable(cups.errorString()));
    // The guard removes the queue on any exit, including an early return from a failed QVERIFY.
    const auto removeQueue = qScopeGuard([&] { cups.removeQueue(stopped); });
    QVERIFY2(cups.setEnabled(stopped, false), qPrintable(cups.errorString()));
    YaloLabelPrinter printer(stopped, 0, 0, 0, 0);
    QVERIFY(!printer.printLabel(blankLabel()));
    QVERIFY(!printer.feed());

    // Started again, it prints what comes next, and no label was held.
    QVERIFY2(cups.setEnabled(stopped, true), qPrintable(cups.errorString()));
    QVERIFY(printer.feed());
    QVERIFY(stoppedDevice.waitForJobs(1));
    const QByteArray feed("SIZE 40 mm,30 mm\nGAP 2mm\nCLS\nPRINT 1\n");
    // Retries for up to 20 s until the newest job is the feed, then checks that no job contains
    // "BITMAP", which every TSPL label job carries.
    QTRY_VERIFY_WITH_TIMEOUT(stoppedDevice.job(stoppedDevice.jobCount() - 1) == feed, 20000);
    for (int i = 0; i < stoppedDevice.jobCount(); ++i)
        QVERIFY2(!stoppedDevice.job(i).contains("BITMAP"), qPrintable(QStringLiteral("job %1 is a label").arg(i)));
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::noPrinterOpen()
{
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    QVERIFY(!printer.printLabel(blankLabel()));
    QVERIFY(!printer.feed());
    // Closing returns false when nothing is open.
    QVERIFY(!printer.closePrinterDevice());
    // Without an open printer, sendPrinterCommond returns -1.
    QCOMPARE(printer.sendPrinterCommond({"x"}, {1}), -1);
    QVERIFY(!printer.openPrinterDevice(QStringLiteral("no-such-printer")));
    // Neither an unknown name nor an empty one opens, and feeding still fails afterwards.
    QVERIFY(!printer.openPrinterDevice(QString()));
    QVERIFY(!printer.feed());
    QCOMPARE(printer.GetVersion(), QStringLiteral("1.0.2"));
}

void TstYaloLabelPrinter::testPrinter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("start");   // how the printed job begins
    // testPrinter returns 0 once the test label is printed, -1 for an unknown printer, -2 for a
    // type out of range, -3 for a mode out of range and -4 when the queue refuses the job.
    QTest::newRow("printed in TSPL") << "label" << 0 << 0 << 0 << QByteArray("SIZE 40 mm,30 mm\nGAP 2 mm, 0 mm\nCLS\nBITMAP 0,0,40,240,0,");
    QTest::newRow("printed on a NINZET") << "label" << 1 << 1 << 0 << QByteArray::fromHex("1b401f11811d7630002800f000");
    QTest::newRow("unknown printer") << "no-such-printer" << 0 << 0 << -1 << QByteArray();
    QTest::newRow("type out of range") << "label" << 2 << 0 << -2 << QByteArray();
    QTest::newRow("mode out of range") << "label" << 0 << 3 << -3 << QByteArray();
    QTest::newRow("printer refuses the job") << "refusing" << 0 << 0 << -4 << QByteArray();
}

void TstYaloLabelPrinter::testPrinter()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(QByteArray, start);
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    if (start.isEmpty()) {
        QCOMPARE(printer.testPrinter(name, type, mode, 0, 0), result);
    } else {
        // Starts at 1, which no row expects, so a call that never ran cannot pass.
        int got = 1;
        const QByteArray job = nextJob([&] { got = printer.testPrinter(name, type, mode, 0, 0); });
        QCOMPARE(got, result);
        QCOMPARE(job.left(start.size()), start);
        // After the 9600-byte bitmap, TSPL adds "\nPRINT 1\n" (9 bytes); an ESC/POS label adds 5
        // bytes on a NINZET and 2 otherwise.
        QCOMPARE(job.size(), start.size() + 9600 + (mode == 0 ? 9 : (type == 1 ? 5 : 2)));
    }
    printer.closePrinterDevice();
}

void TstYaloLabelPrinter::testPrinterKeepsSettingsOnRangeErrors()
{
    YaloLabelPrinter printer(QString(), 1, 1, 0, 0);
    // The range errors return -2 and -3, and the printer keeps the type and mode it was built
    // with.
    QCOMPARE(printer.testPrinter(queue, 2, 0, 0, 0), -2);
    QCOMPARE(printer.testPrinter(queue, 1, 3, 0, 0), -3);
    // Still a NINZET in ESC/POS label mode, and the printer is open.
    const QByteArray job = nextJob([&] { QVERIFY(printer.printLabel(blankLabel())); });
    QCOMPARE(job.left(5), QByteArray::fromHex("1b401f1181"));
    QCOMPARE(job.right(5), QByteArray::fromHex("1d0c1f1180"));
    printer.closePrinterDevice();
}

QTEST_MAIN(TstYaloLabelPrinter)
#include "tst_yalolabelprinter.moc"
