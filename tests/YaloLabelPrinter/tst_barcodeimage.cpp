#include <QtTest>

#include <QApplication>
#include <QFont>
#include <QPainter>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "barcodeimage.h"
#include "labelprint.h"
#include "yalolabelprinter.h"

namespace {

struct Decoded
{
    QString text;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
};

// Reads a symbol back with zxing, inside a white quiet zone.
Decoded decode(const QImage &image)
{
    QImage padded(image.width() + 40, image.height() + 40, QImage::Format_RGB32);
    padded.fill(Qt::white);
    {
        QPainter painter(&padded);
        painter.drawImage(20, 20, image);
    }
    const QImage gray = padded.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                gray.bytesPerLine());
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    Decoded decoded;
    if (result.isValid()) {
        decoded.text = QString::fromStdString(result.text());
        decoded.format = result.format();
    }
    return decoded;
}

bool dark(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qRed(p) + qGreen(p) + qBlue(p) < 600;
}

bool anyDark(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(image, x, y))
                return true;
    return false;
}

} // namespace

class TstBarcodeImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ean13Geometry_data();
    void ean13Geometry();
    void ean13DigitGroups();
    void twelveDigitsCarryCheckDigit();
    void refusedEan13FallsBackToCode128_data();
    void refusedEan13FallsBackToCode128();
    void code128Size_data();
    void code128Size();
    void linearCodesWholeDotsPerModule_data();
    void linearCodesWholeDotsPerModule();
    void qrSize_data();
    void qrSize();
    void emptyTextLeavesPictureAlone();
    void elementFormat_data();
    void elementFormat();
    void recordDefaults();
};

void TstBarcodeImage::initTestCase()
{
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
}

void TstBarcodeImage::ean13Geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("hri");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("barTop");
    QTest::addColumn<int>("barHeight");
    // Font size 15 throughout: left margin 15, digit band 17.
    QTest::newRow("digits below, default height") << 200 << 0 << 2 << QSize(205, 68) << 0 << 51;
    QTest::newRow("digits above") << 200 << 0 << 1 << QSize(205, 68) << 17 << 51;
    QTest::newRow("digits above and below") << 200 << 100 << 3 << QSize(205, 100) << 17 << 66;
    QTest::newRow("no digits, no margin") << 200 << 0 << 0 << QSize(190, 68) << 0 << 68;
    QTest::newRow("three pixels per module") << 300 << 80 << 2 << QSize(300, 80) << 0 << 63;
}

void TstBarcodeImage::ean13Geometry()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, hri);
    QFETCH(QSize, size);
    QFETCH(int, barTop);
    QFETCH(int, barHeight);

    const QImage image = BarcodeImage::draw(QStringLiteral("2210001005159"), BarcodeType::EAN13, width, height, hri, 15);
    QCOMPARE(image.size(), size);
    const int left = hri ? 15 : 0;
    const int u = (image.width() - left) / 95;
    QCOMPARE(u * 95 + left, image.width());

    // Every module is u whole pixels wide.
    for (int module = 0; module < 95; ++module)
        for (int k = 1; k < u; ++k)
            QCOMPARE(dark(image, left + module * u + k, barTop), dark(image, left + module * u, barTop));

    // Guard bars run over the whole height; other bars stop at the digit band.
    for (int module : {0, 2, 46, 48, 92, 94}) {
        QVERIFY2(dark(image, left + module * u, 0), qPrintable(QString::number(module)));
        QVERIFY2(dark(image, left + module * u, image.height() - 1), qPrintable(QString::number(module)));
    }
    int dataBar = -1;
    for (int module = 3; module < 45 && dataBar < 0; ++module)
        if (dark(image, left + module * u, barTop))
            dataBar = module;
    QVERIFY(dataBar > 0);
    QVERIFY(dark(image, left + dataBar * u, barTop + barHeight - 1));
    if (barTop > 0)
        QVERIFY(!dark(image, left + dataBar * u, barTop - 1));
    if (barTop + barHeight < image.height())
        QVERIFY(!dark(image, left + dataBar * u, barTop + barHeight));

    const Decoded decoded = decode(image.copy(left, barTop, image.width() - left, barHeight));
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::EAN13);
    QCOMPARE(decoded.text, QStringLiteral("2210001005159"));
}

void TstBarcodeImage::ean13DigitGroups()
{
    const int font = 15;
    const QImage image = BarcodeImage::draw(QStringLiteral("2210001005159"), BarcodeType::EAN13, 200, 0, 2, font);
    const int left = font;
    const int u = 2;
    const int bandTop = 51;
    const int bandHeight = image.height() - bandTop;
    // Groups 1-6-6: the first digit left of the bars, then each half between its guards.
    QVERIFY(anyDark(image, QRect(0, bandTop, left, bandHeight)));
    QVERIFY(anyDark(image, QRect(left + 4 * u, bandTop, 42 * u, bandHeight)));
    QVERIFY(anyDark(image, QRect(left + 50 * u, bandTop, 42 * u, bandHeight)));
    // Nothing between the halves but the centre guard.
    QVERIFY(!anyDark(image, QRect(left + 47 * u, bandTop, u, bandHeight)));
}

void TstBarcodeImage::twelveDigitsCarryCheckDigit()
{
    const QImage image = BarcodeImage::draw(QStringLiteral("221000100515"), BarcodeType::EAN13, 190, 0, 0, 15);
    QCOMPARE(image.size(), QSize(190, 68));
    QCOMPARE(decode(image).text, QStringLiteral("2210001005159"));
    // The digits under the bars show the check digit too.
    QCOMPARE(BarcodeImage::draw(QStringLiteral("221000100515"), BarcodeType::EAN13, 190, 0, 3, 15),
             BarcodeImage::draw(QStringLiteral("2210001005159"), BarcodeType::EAN13, 190, 0, 3, 15));
}

void TstBarcodeImage::refusedEan13FallsBackToCode128_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "22100010051A";
    QTest::newRow("bad check digit") << "2210001005158";
    QTest::newRow("too short") << "12345";
    QTest::newRow("too long") << "22100010051591";
}

void TstBarcodeImage::refusedEan13FallsBackToCode128()
{
    QFETCH(QString, text);
    QPixmap picture;
    QVERIFY(YaloLabelPrinter::createBarcode(text, BarcodeType::EAN13, 240, 0, picture, 0, 15));
    const int modules = BarcodeImage::draw(text, BarcodeType::Code128, 0, 0, 0, 15).width();
    QCOMPARE(picture.size(), QSize(240 / modules * modules, 68));
    const Decoded decoded = decode(picture.toImage());
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::Code128);
    QCOMPARE(decoded.text, text);
}

void TstBarcodeImage::code128Size_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("hri");
    QTest::addColumn<QSize>("size");
    // "2210001005159" takes 123 modules, "A" 46 and "ABC" 68: the bars take
    // the most whole dots per module that fit in the width.
    QTest::newRow("no digits, default height") << "2210001005159" << 240 << 0 << 0 << QSize(123, 68);
    QTest::newRow("digits below") << "2210001005159" << 250 << 0 << 2 << QSize(248, 85);
    QTest::newRow("digits above") << "2210001005159" << 250 << 50 << 1 << QSize(248, 67);
    QTest::newRow("digits above and below") << "2210001005159" << 400 << 0 << 3 << QSize(371, 102);
    QTest::newRow("one character with digits") << "A" << 100 << 40 << 2 << QSize(94, 57);
    QTest::newRow("unknown hri value, no band") << "ABC" << 100 << 40 << 7 << QSize(70, 40);
    QTest::newRow("no width, narrowest") << "ABC" << 0 << 40 << 0 << QSize(68, 40);
}

void TstBarcodeImage::code128Size()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, hri);
    QFETCH(QSize, size);
    const QImage image = BarcodeImage::draw(text, BarcodeType::Code128, width, height, hri, 15);
    QCOMPARE(image.size(), size);
    // The symbol starts and ends with a bar.
    const int barLeft = hri ? 1 : 0;
    const int barWidth = hri ? image.width() - 2 : image.width();
    const int barRow = (hri == 1 || hri == 3) ? 17 + 5 : 5;
    QVERIFY(dark(image, barLeft, barRow));
    QVERIFY(dark(image, barLeft + barWidth - 1, barRow));
    if (hri == 0)
        QCOMPARE(decode(image).text, text);
    if (hri == 2)
        QVERIFY(anyDark(image, QRect(0, image.height() - 17, image.width(), 17)));
}

void TstBarcodeImage::linearCodesWholeDotsPerModule_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const int code128 = int(BarcodeType::Code128);
    const int ean13 = int(BarcodeType::EAN13);
    const QString digits = QStringLiteral("2210001005159");           // 123 modules as Code 128
    const QString long21 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");   // 266 modules
    for (int width : {95, 123, 200, 240, 300, 500}) {
        QTest::addRow("EAN-13 at %d", width) << ean13 << digits << width;
        QTest::addRow("Code 128 digits at %d", width) << code128 << digits << width;
        QTest::addRow("Code 128, 21 characters at %d", width) << code128 << long21 << width;
    }
    // Below one dot per module the narrowest symbol is drawn: wider than
    // asked, but it scans (nothing drawn would print an empty label).
    QTest::newRow("EAN-13 narrower than its modules") << ean13 << digits << 94;
    QTest::newRow("EAN-13 at 8 dots") << ean13 << digits << 8;
    QTest::newRow("Code 128 at one dot") << code128 << digits << 1;
    QTest::newRow("Code 128, 21 characters at 0.9 dots") << code128 << long21 << 240;
    QTest::newRow("Code 128, 21 characters at 2 dots") << code128 << long21 << 532;
    QTest::newRow("letters for EAN drawn as Code 128") << ean13 << "22100010051A" << 240;
    QTest::newRow("letters for EAN, narrower than their modules") << ean13 << "22100010051A" << 40;
}

void TstBarcodeImage::linearCodesWholeDotsPerModule()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(int, width);

    QPixmap picture(7, 3);
    QVERIFY(YaloLabelPrinter::createBarcode(text, BarcodeType(format), width, 60, picture, 0, 15));

    // The narrowest symbol has one dot per module; the drawn one repeats each
    // module k times, the most that fit in the width and at least once.
    const QImage narrow = BarcodeImage::draw(text, BarcodeType(format), 0, 60, 0, 15);
    const int modules = narrow.width();
    const int k = qMax(1, width / modules);
    const QImage image = picture.toImage();
    QCOMPARE(image.size(), QSize(k * modules, 60));
    for (int module = 0; module < modules; ++module)
        for (int dot = 0; dot < k; ++dot)
            QVERIFY2(dark(image, module * k + dot, 30) == dark(narrow, module, 30),
                     qPrintable(QStringLiteral("module %1 dot %2").arg(module).arg(dot)));

    const Decoded decoded = decode(image);
    QCOMPARE(decoded.text, text);
    // The bit values of BarcodeType are zxing's own; a refused EAN text comes back as Code 128.
    const bool ean = format == int(BarcodeType::EAN13) && text.at(text.size() - 1).isDigit();
    QCOMPARE(int(decoded.format), ean ? int(ZXing::BarcodeFormat::EAN13) : int(ZXing::BarcodeFormat::Code128));
}

void TstBarcodeImage::qrSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("size");
    QTest::newRow("height follows width") << 96 << 0 << QSize(96, 96);
    QTest::newRow("given height, stretched") << 120 << 60 << QSize(120, 60);
    // Below one dot per module the narrowest symbol (an empty size here) is
    // drawn: larger than asked, but it scans.
    QTest::newRow("narrower than its modules") << 16 << 0 << QSize();
}

void TstBarcodeImage::qrSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, size);
    const QString text = QStringLiteral("https://example.com/红心火龙果");
    const QImage image = BarcodeImage::draw(text, BarcodeType::QRCode, width, height, 2, 15);
    if (size.isEmpty()) {
        const QImage narrow = BarcodeImage::draw(text, BarcodeType::QRCode, 0, 0, 2, 15);
        QVERIFY(narrow.width() > 16 && narrow.width() == narrow.height());
        size = narrow.size();
    }
    QCOMPARE(image.size(), size);
    if (size.width() == size.height()) {
        const Decoded decoded = decode(image);
        QCOMPARE(decoded.format, ZXing::BarcodeFormat::QRCode);
        QCOMPARE(decoded.text, text);
    }
}

void TstBarcodeImage::emptyTextLeavesPictureAlone()
{
    QPixmap picture(7, 3);
    picture.fill(Qt::red);
    const qint64 key = picture.cacheKey();
    for (BarcodeType format : {BarcodeType::Code128, BarcodeType::EAN13, BarcodeType::QRCode})
        QVERIFY(!YaloLabelPrinter::createBarcode(QString(), format, 240, 68, picture, 2, 15));
    QCOMPARE(picture.cacheKey(), key);
    // Code 128 cannot carry these characters.
    QVERIFY(!YaloLabelPrinter::createBarcode(QStringLiteral("火龙果"), BarcodeType::Code128, 240, 68, picture, 0, 15));
    QCOMPARE(picture.cacheKey(), key);
}

void TstBarcodeImage::elementFormat_data()
{
    QTest::addColumn<QString>("tmlx");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::newRow("EAN, 13 characters") << "EAN" << "2210001005159" << int(BarcodeType::EAN13);
    QTest::newRow("EAN, 12 characters") << "EAN" << "221000100515" << int(BarcodeType::EAN13);
    QTest::newRow("EAN, 11 characters") << "EAN" << "22100010051" << int(BarcodeType::Code128);
    QTest::newRow("EAN, 14 characters") << "EAN" << "22100010051591" << int(BarcodeType::Code128);
    QTest::newRow("ean in lower case") << "ean" << "2210001005159" << int(BarcodeType::Code128);
    QTest::newRow("QR") << "QR" << "2210001005159" << int(BarcodeType::QRCode);
    QTest::newRow("qr in lower case") << "qr" << "2210001005159" << int(BarcodeType::Code128);
    QTest::newRow("Code128") << "Code128" << "2210001005159" << int(BarcodeType::Code128);
    QTest::newRow("no kind") << "" << "2210001005159" << int(BarcodeType::Code128);
}

void TstBarcodeImage::elementFormat()
{
    QFETCH(QString, tmlx);
    QFETCH(QString, text);
    QFETCH(int, format);
    QCOMPARE(int(BarcodeImage::formatFor(tmlx, text)), format);
}

void TstBarcodeImage::recordDefaults()
{
    const LabelPrintItem item;
    QCOMPARE(item.font_size, 11);
    QCOMPARE(item.w_wrap, 1);
    QCOMPARE(item.h_wrap, 1);
    QCOMPARE(item.scale, 1.0f);
    QCOMPARE(item.x + item.y + item.width + item.height + item.rotate + item.hri + item.reserved1 + item.reserved2, 0);
    const LabelPrint label;
    QCOMPARE(label.id, -1);
    QVERIFY(label.items.isEmpty());
    QVERIFY(label.barcode.isEmpty());
}

QTEST_MAIN(TstBarcodeImage)
#include "tst_barcodeimage.moc"
