#include <QtTest>

#include <QFont>

#include "labelscenerenderer.h"
#include "labelwidgetrenderer.h"
#include "pixelpacker.h"
#include "yalolabelprinter.h"

namespace {

bool dark(QRgb p)
{
    return qRed(p) + qGreen(p) + qBlue(p) < 600;
}

// The smallest rectangle holding every dark pixel.
QRect inkBox(const QImage &image, const QRect &area = QRect())
{
    const QRect scan = area.isNull() ? image.rect() : area;
    QRect box;
    for (int y = scan.top(); y <= scan.bottom(); ++y)
        for (int x = scan.left(); x <= scan.right(); ++x)
            if (dark(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Both renderers' output for the test label, packed.
QByteArray testLabelBits()
{
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    QByteArray out;
    for (int renderer = 0; renderer < 2; ++renderer) {
        LabelPrint label = printer.getTestTempLabel();
        if (renderer == 0)
            printer.createLabelPixmap2(label);
        else
            printer.createLabelPixmap(label);
        int length = 0;
        char *data = printer.getPixmapData(length);
        out.append(data, length);
        delete[] data;
    }
    return out;
}

LabelPrint label40x30(const QString &barcode = QStringLiteral("2210001005159"))
{
    LabelPrint label;
    label.width = 40;
    label.height = 30;
    label.barcode = barcode;
    return label;
}

// A Code 128 element of width x height dots: it starts and ends with a bar.
// Bars take whole dots per module, so the placement tests use the text "A"
// (46 modules) at 92 dots, two dots per module.
LabelPrintItem bars(int x, int y, int width, int height, int rotate = 0)
{
    LabelPrintItem item;
    item.type = QStringLiteral("tm");
    item.tmlx = QStringLiteral("Code128");
    item.w_wrap = 0;
    item.h_wrap = 0;
    item.width = width;
    item.barcode_height = height;
    item.x = x;
    item.y = y;
    item.rotate = rotate;
    return item;
}

LabelPrintItem text(const QString &value, int x, int y, int fontSize = 18)
{
    LabelPrintItem item;
    item.type = QStringLiteral("txt");
    item.value = value;
    item.x = x;
    item.y = y;
    item.font_size = fontSize;
    return item;
}

} // namespace

class TstLabelRendering : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bitmapSize_data();
    void bitmapSize();
    void elementPlacement_data();
    void elementPlacement();
    void labelRotationTurnsContent();
    void barcodeElements_data();
    void barcodeElements();
    void barcodeElementsShareContent();
    void textWrapping();
    void textSizedInPrinterDots();
    void testLabelWidgetRenderer();
    void sameBitmapOnEveryScreen_data();
    void sameBitmapOnEveryScreen();
    void packing_data();
    void packing();
    void packingPadsRows();
    void pixmapDataFollowsMode();
};

void TstLabelRendering::initTestCase()
{
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
}

void TstLabelRendering::bitmapSize_data()
{
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QSize>("size");
    QTest::newRow("40 x 30 mm") << 0 << 0 << 0 << QSize(320, 240);
    QTest::newRow("negative margin widens") << -2 << 0 << 0 << QSize(336, 240);
    QTest::newRow("positive margin widens") << 2 << 0 << 0 << QSize(336, 240);
    QTest::newRow("vertical margin") << 0 << 1 << 0 << QSize(320, 248);
    QTest::newRow("quarter turn") << 0 << 0 << 90 << QSize(240, 320);
    QTest::newRow("three quarter turn") << 0 << 0 << 270 << QSize(240, 320);
    QTest::newRow("half turn") << 0 << 0 << 180 << QSize(320, 240);
}

void TstLabelRendering::bitmapSize()
{
    QFETCH(int, offsetX);
    QFETCH(int, offsetY);
    QFETCH(int, rotate);
    QFETCH(QSize, size);
    LabelPrint label = label40x30();
    label.offsetX = offsetX;
    label.offsetY = offsetY;
    label.rotate = rotate;
    QCOMPARE(LabelSceneRenderer::render(label).size(), size);
}

void TstLabelRendering::elementPlacement_data()
{
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QRect>("box");
    QTest::newRow("at its place") << 0 << 0 << 0 << QRect(50, 60, 92, 20);
    QTest::newRow("positive margin shifts right") << 2 << 0 << 0 << QRect(66, 60, 92, 20);
    QTest::newRow("negative margin does not shift") << -2 << 0 << 0 << QRect(50, 60, 92, 20);
    QTest::newRow("positive vertical margin shifts down") << 0 << 1 << 0 << QRect(50, 68, 92, 20);
    QTest::newRow("quarter turn keeps the top-left corner") << 0 << 0 << 90 << QRect(50, 60, 20, 92);
    QTest::newRow("three quarter turn keeps the top-left corner") << 0 << 0 << 270 << QRect(50, 60, 20, 92);
    QTest::newRow("half turn in place") << 0 << 0 << 180 << QRect(50, 60, 92, 20);
}

void TstLabelRendering::elementPlacement()
{
    QFETCH(int, offsetX);
    QFETCH(int, offsetY);
    QFETCH(int, rotate);
    QFETCH(QRect, box);
    LabelPrint label = label40x30(QStringLiteral("A"));
    label.offsetX = offsetX;
    label.offsetY = offsetY;
    label.items << bars(50, 60, 92, 20, rotate);
    QCOMPARE(inkBox(LabelSceneRenderer::render(label)), box);
}

void TstLabelRendering::labelRotationTurnsContent()
{
    LabelPrint label = label40x30(QStringLiteral("A"));
    label.items << bars(10, 20, 92, 20);
    const QImage upright = LabelSceneRenderer::render(label);
    label.rotate = 90;
    const QImage turned = LabelSceneRenderer::render(label);
    // Clockwise: the label's top edge becomes the right edge.
    QCOMPARE(inkBox(turned), QRect(240 - 40, 10, 20, 92));
    QCOMPARE(turned, upright.transformed(QTransform().rotate(90)));
}

void TstLabelRendering::barcodeElements_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QRect>("box");
    // "12345" takes 79 modules: three dots each in the 240 dots of a wrapped element.
    QTest::newRow("upper-case TXT is a barcode") << "TXT" << "12345" << QRect(10, 10, 237, 68);
    QTest::newRow("no barcode text draws nothing") << "tm" << "" << QRect();
}

void TstLabelRendering::barcodeElements()
{
    QFETCH(QString, type);
    QFETCH(QString, barcode);
    QFETCH(QRect, box);
    LabelPrint label = label40x30(barcode);
    LabelPrintItem item = text(QStringLiteral("hello"), 10, 10);
    item.type = type;
    item.tmlx = QStringLiteral("Code128");
    label.items << item;
    QCOMPARE(inkBox(LabelSceneRenderer::render(label)), box);
}

void TstLabelRendering::barcodeElementsShareContent()
{
    LabelPrint label = label40x30(QStringLiteral("ABC-123"));
    LabelPrintItem first = bars(0, 0, 150, 40);
    first.value = QStringLiteral("barcode");
    LabelPrintItem second = bars(0, 100, 150, 40);
    second.value = QStringLiteral("something else");
    label.items << first << second;
    const QImage image = LabelSceneRenderer::render(label);
    // 112 modules: one dot each in 150 dots.
    QCOMPARE(inkBox(image, QRect(0, 0, 320, 60)), QRect(0, 0, 112, 40));
    QCOMPARE(image.copy(0, 0, 150, 40), image.copy(0, 100, 150, 40));
}

void TstLabelRendering::textWrapping()
{
    const QString words = QStringLiteral("红心火龙果 新鲜水果 特价");
    LabelPrint label = label40x30();
    label.items << text(words, 0, 0);
    const QRect oneLine = inkBox(LabelSceneRenderer::render(label));

    label.items[0].w_wrap = 0;
    label.items[0].width = 100;
    const QRect wrapped = inkBox(LabelSceneRenderer::render(label));
    QVERIFY2(oneLine.width() > 200, qPrintable(QString::number(oneLine.width())));
    QVERIFY(wrapped.width() <= 100);
    QVERIFY(wrapped.height() > 2 * oneLine.height());
}

void TstLabelRendering::textSizedInPrinterDots()
{
    // 18 points are 24 dots whatever the screen: two CJK glyphs take about 48 dots.
    LabelPrint label = label40x30();
    label.items << text(QStringLiteral("重量"), 0, 0, 18);
    const QRect box = inkBox(LabelSceneRenderer::render(label));
    QVERIFY2(box.width() >= 40 && box.width() <= 50, qPrintable(QString::number(box.width())));
    QVERIFY2(box.height() >= 18 && box.height() <= 26, qPrintable(QString::number(box.height())));
}

void TstLabelRendering::testLabelWidgetRenderer()
{
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    LabelPrint label = printer.getTestTempLabel();
    QCOMPARE(label.items.size(), 8);
    const QImage image = LabelWidgetRenderer::render(label);
    QCOMPARE(image.size(), QSize(320, 240));
    // The EAN-13 element at (45, 40): a 15-dot digit margin, then 190 dots of
    // bars whose guards reach its bottom edge at 64 dots.
    const QRect code = inkBox(image, QRect(40, 38, 220, 70));
    QCOMPARE(code.top(), 40);
    QCOMPARE(code.right(), 45 + 15 + 190 - 1);
    QCOMPARE(code.bottom(), 40 + 64 - 1);
    QVERIFY(dark(image.pixel(45 + 15, 40)));
    QVERIFY(dark(image.pixel(45 + 15, 40 + 63)));
    // The name text at (98, 4).
    QVERIFY(!inkBox(image, QRect(98, 4, 135, 32)).isNull());

    // This renderer does not turn anything.
    label.barcode = QStringLiteral("A");
    label.items = {bars(50, 60, 92, 20, 90)};
    label.items[0].height = 20;
    label.rotate = 90;
    QCOMPARE(inkBox(LabelWidgetRenderer::render(label)), QRect(50, 60, 92, 20));
}

void TstLabelRendering::sameBitmapOnEveryScreen_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("high-DPI screen, scale factor 2") << "QT_SCALE_FACTOR" << "2";
    QTest::newRow("font DPI 144") << "QT_FONT_DPI" << "144";
    QTest::newRow("scale factor 1.5") << "QT_SCALE_FACTOR" << "1.5";
}

void TstLabelRendering::sameBitmapOnEveryScreen()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("bits"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(variable, value);
    environment.insert(QStringLiteral("YALO_RENDER_DUMP"), dump);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray there = file.readAll();
    QCOMPARE(there.size(), 2 * 9600);
    QVERIFY(there == testLabelBits());
}

void TstLabelRendering::packing_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<bool>("isDark");
    QTest::newRow("white sums to 765") << qRgb(255, 255, 255) << false;
    QTest::newRow("200,200,200 sums to 600") << qRgb(200, 200, 200) << false;
    QTest::newRow("200,200,199 sums to 599") << qRgb(200, 200, 199) << true;
    QTest::newRow("black") << qRgb(0, 0, 0) << true;
    QTest::newRow("transparent white counts as white") << qRgba(255, 255, 255, 0) << false;
}

void TstLabelRendering::packing()
{
    QFETCH(QRgb, pixel);
    QFETCH(bool, isDark);
    QImage image(16, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, pixel);
    image.setPixel(9, 0, qRgb(0, 0, 0));
    const char tspl[] = {char(isDark ? 0x7F : 0xFF), char(0xBF)};
    const char esc[] = {char(isDark ? 0x80 : 0x00), char(0x40)};
    QCOMPARE(PixelPacker::pack(image, false), QByteArray(tspl, 2));
    QCOMPARE(PixelPacker::pack(image, true), QByteArray(esc, 2));
}

void TstLabelRendering::packingPadsRows()
{
    // 12 dots wide: each row is two bytes, the four padding dots print nothing.
    QImage image(12, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    QCOMPARE(PixelPacker::pack(image, true), QByteArray::fromHex("fff0fff0"));
    QCOMPARE(PixelPacker::pack(image, false), QByteArray::fromHex("000f000f"));
}

void TstLabelRendering::pixmapDataFollowsMode()
{
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    printer.createLabelPixmap2(printer.getTestTempLabel());
    int length = 0;
    char *data = printer.getPixmapData(length);
    const QByteArray tspl(data, length);
    delete[] data;
    QCOMPARE(length, 40 * 240);
    QCOMPARE(quint8(tspl.at(length - 1)), quint8(0xFF));   // TSPL: blank is 1

    QVERIFY(printer.setPrinterMode(2));
    data = printer.getPixmapData(length);
    const QByteArray esc(data, length);
    delete[] data;
    QCOMPARE(length, 40 * 240);
    QCOMPARE(quint8(esc.at(length - 1)), quint8(0x00));    // ESC/POS: blank is 0
    QVERIFY(tspl.count(char(0xFF)) < length);
    for (int i = 0; i < length; ++i)
        QCOMPARE(quint8(esc.at(i)), quint8(~quint8(tspl.at(i))));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    // Child of sameBitmapOnEveryScreen: render under the screen it was given.
    const QString dump = qEnvironmentVariable("YALO_RENDER_DUMP");
    if (!dump.isEmpty()) {
        QFile file(dump);
        return file.open(QIODevice::WriteOnly) && file.write(testLabelBits()) == 2 * 9600 ? 0 : 1;
    }
    TstLabelRendering test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_labelrendering.moc"
