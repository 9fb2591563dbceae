// The clerk's road at the scale, through the real programs: the front end in
// the scale mode started as a process on a private X server, with its own
// recognition service (the stand-in core, a camera folder), a simulated
// scale on a socat pty and a label queue of a private cupsd that writes each
// job to a file. A steady weight is laid on, the learned product's tile comes
// first, a real click on it prints one label, and the barcode read back from
// the label's bitmap is the text the barcode builder makes for that weight
// and price.

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "barcodeoutput.h"
#include "camerapictures.h"
#include "clerkroad.h"
#include "cupsfixture.h"
#include "fileprinter.h"
#include "labeljob.h"
#include "programfolder.h"
#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "sqlite.h"
#include "xserver.h"

namespace {

const QColor appleColour(230, 40, 200);   // the pictures of the two products' tiles
const QColor berryColour(40, 200, 230);
const QString systemRow = QStringLiteral("k = 'system_set'");

} // namespace

class TstScaleRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void steadyWeightLabelsTheLearnedProduct();

private:
    XServer screen;
    QTemporaryDir jobs;
    CupsFixture cups;
    FilePrinter *device = nullptr;
};

void TstScaleRoad::initTestCase()
{
    if (!screen.start(QSize(1024, 768)))
        QSKIP(qPrintable(screen.errorString()));
    if (!cups.start())
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler here: ") + cups.errorString()));
    device = new FilePrinter(jobs.filePath(QStringLiteral("label")), this);
    QVERIFY(device->listen());
    QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
}

void TstScaleRoad::steadyWeightLabelsTheLearnedProduct()
{
    ProgramFolder program;
    QVERIFY2(program.layOut(), qPrintable(program.errorString()));
    program.addProduct(QStringLiteral("10011"), QStringLiteral("苹果"), 12.5, QStringLiteral("kg"), appleColour);
    program.addProduct(QStringLiteral("10022"), QStringLiteral("蓝莓"), 30, QStringLiteral("kg"), berryColour);
    const QString pattern = QStringLiteral("FFWWWWWEEE.EEC");
    program.editStore([&pattern](SqLite &store) {
        store.setKeyValue(systemRow, QStringLiteral("pluginMode"), QStringLiteral("1"));
        store.setKeyValue(systemRow, QStringLiteral("cur_scale_type"), QStringLiteral("DJ"));
        store.setKeyValue(systemRow, QStringLiteral("cur_scale_port"), QStringLiteral("COM7"));
        store.setKeyValue(systemRow, QStringLiteral("cur_scale_baud"), QStringLiteral("9600"));
        store.setKeyValue(systemRow, QStringLiteral("barcode_format"), QStringLiteral("0: ") + pattern);
        store.setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerName"), QStringLiteral("label"));
        store.setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerType"), QStringLiteral("0"));
        // The applied template for weighed goods: one EAN-13 barcode.
        const int id = store.insertSqlValue(
            QStringLiteral("rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY"),
            QVariantList{"r", "d", "label", 0, 40, 30, 0, "", 1, 0, 0, 0}, QStringLiteral("labelTemplete"));
        store.insertSqlValue(QStringLiteral("label_id,field,font_size,type,value,width,height,w_wrap,h_wrap,x,y,rotate,"
                                            "scale,hri,barcode_height,enable,tmlx"),
                             QVariantList{id, "tm", 11, "tm", "barcode", 240, 68, 1, 1, 30, 60, 0, 1.0, 0, 68, 0, "EAN"},
                             QStringLiteral("labelTempleteItem"));
    });

    // The scale under the configured port name, in the program's ports/ folder.
    PtyPair pair(program.portsFolder(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("0.000"));

    QVERIFY(program.showOnCamera(firstGoods()));
    QVERIFY2(program.start(screen.displayName()), qPrintable(program.errorString()));
    QVERIFY2(program.waitForService(120000), qPrintable(program.logTail()));
    // The gallery is taught through the service's own routes.
    QVERIFY2(program.learn(QStringLiteral("10011"), QStringLiteral("苹果")), qPrintable(program.logTail()));
    QVERIFY(program.showOnCamera(secondGoods()));
    QVERIFY(program.learn(QStringLiteral("10022"), QStringLiteral("蓝莓")));
    QVERIFY(program.showOnCamera(seenAgain(firstGoods(), 7)));

    // A steady 0.5 kg: the learned product's tile comes first.
    const TilesOnScreen tiles = layGoodsUntilTiles(scale, "0.500", screen, program, appleColour, berryColour);
    const QImage shown = tiles.screen;
    QDir().mkpath(screenshotFolder());
    shown.save(QDir(screenshotFolder()).filePath(QStringLiteral("system_scalefront_tiles.png")));
    QVERIFY2(tiles.found(), qPrintable(program.logTail()));
    QVERIFY(tiles.firstComesFirst());
    const QRect apple = tiles.first;

    const int before = device->jobCount();
    QVERIFY(screen.click(apple.center()));
    QVERIFY2(device->waitForJobs(before + 1, 60000), qPrintable(program.logTail()));
    const QImage label = tsplBitmap(device->job(before));
    QVERIFY(!label.isNull());
    label.save(QDir(screenshotFolder()).filePath(QStringLiteral("system_scalefront_label.png")));

    // The text the barcode builder makes for this pick.
    analysisBarcodeFormat(pattern);
    PriceInfo pick;
    pick.code = QStringLiteral("10011");
    pick.price = 12.5;
    pick.unit = QStringLiteral("kg");
    const QString expected = getInputStr(pick, 0.5, 1.0).trimmed();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readBarcode(label), expected);

    screen.grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("system_scalefront_picked.png")));
    program.stop();
    QCOMPARE(device->jobCount(), before + 1);
}

QTEST_MAIN(TstScaleRoad)
#include "tst_scaleroad.moc"
