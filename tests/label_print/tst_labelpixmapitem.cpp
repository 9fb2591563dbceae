/*
 * Tests LabelPixmapItem, a graphics item that draws a barcode for one label element and keeps its
 * geometry in a LabelPrintItem record. Each test builds an item from a text, sometimes from a
 * stored record as well. It then drives the item through width, height, rotation, kind, scale and
 * position setters, and compares getItem(), the pixmap size and the scene position. Tests that
 * need edge clamping or scene mapping add a heap item to a QGraphicsScene, which then owns and
 * deletes it; the others use a stack item with no scene.
 */
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QtTest>

#include "labelpixmapitem.h"

// Barcode elements on a real scene of a 40 x 30 mm label (320 x 240 dots).
class TstLabelPixmapItem : public QObject
{
    Q_OBJECT

private slots:
    void newElementDefaults();
    void rotationOffset_data();
    void rotationOffset();
    void dragStopsAtEdges_data();
    void dragStopsAtEdges();
    void dragKeepsPicture();
    void scaleSteps_data();
    void scaleSteps();
    void storedScaleOffTheSteps();
    void widthAndHeight();
    void storedKinds_data();
    void storedKinds();
    void kindChange();
    void unencodableTextKeepsPicture();
};

// A bare 13-digit text with no record is expected to give a Code 128 element of 240 by 68 dots at
// scale 1, placed at the origin.
void TstLabelPixmapItem::newElementDefaults()
{
    LabelPixmapItem item(QStringLiteral("2210001005159"));
    const LabelPrintItem record = item.getItem();
    QCOMPARE(record.width, 240);
    QCOMPARE(record.height, 68);
    QCOMPARE(record.scale, 1.0f);
    QCOMPARE(record.tmlx, QStringLiteral("Code128"));
    QCOMPARE(record.type, QStringLiteral("tm"));
    QCOMPARE(item.getBarcodeType(), Code128);
    // 123 modules of Code 128 at a whole dot each fit the 240-dot element.
    QCOMPARE(item.pixmap().size(), QSize(123, 68));
    QCOMPARE(item.pos(), QPointF(0, 0));
}

// For a quarter turn the offset is half the gap between width and height: (246 - 68) / 2 = 89. It
// moves pos() by minus that in x and plus that in y, so record (10, 20) gives (-79, 109). The rows
// expect -90 and 270 to act like 90, and 180 like 0.
void TstLabelPixmapItem::rotationOffset_data()
{
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QSize>("shown");
    // The element is 246 dots wide: its 123 modules take two dots each.
    QTest::newRow("0") << 0 << 0 << QPointF(10, 20) << QSize(246, 68);
    QTest::newRow("90") << 90 << 89 << QPointF(-79, 109) << QSize(68, 246);
    QTest::newRow("-90") << -90 << 89 << QPointF(-79, 109) << QSize(68, 246);
    QTest::newRow("270") << 270 << 89 << QPointF(-79, 109) << QSize(68, 246);
    QTest::newRow("180") << 180 << 0 << QPointF(10, 20) << QSize(246, 68);
}

void TstLabelPixmapItem::rotationOffset()
{
    QFETCH(int, rotate);
    QFETCH(int, offset);
    QFETCH(QPointF, position);
    QFETCH(QSize, shown);
    // The 800-dot scene is larger than any rotated box, so no edge clamping alters the expected
    // positions.
    QGraphicsScene scene(0, 0, 800, 800);
    auto *item = new LabelPixmapItem(QStringLiteral("2210001005159"));
    scene.addItem(item);
    // The width is set before the rotation, so the 89-dot offset checked next is derived from the
    // 246-dot width.
    item->setItemWidth(246);
    item->setItemRotation(rotate);
    QCOMPARE(item->getOffset(), offset);
    item->setItemX(10);
    item->setItemY(20);
    QCOMPARE(item->pos(), position);
    QCOMPARE(QSize(item->getShowWidth(), item->getShowHeight()), shown);
    // The visual box on the scene is where the record says.
    const QRectF box = item->mapRectToScene(QRectF(QPointF(0, 0), item->pixmap().size()));
    QCOMPARE(box.topLeft(), QPointF(10, 20));
}

// On the 320 by 240 scene an upright 246 by 68 element can reach x = 320 - 246 = 74 and y = 240 -
// 68 = 172. Turned 90 degrees it shows 68 by 246, so x can reach 252; 246 is taller than the
// scene, so the "90 bottom" row expects y to stay 0.
void TstLabelPixmapItem::dragStopsAtEdges_data()
{
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<QPoint>("record");
    QTest::newRow("left") << 0 << QPointF(-500, 50) << QPoint(0, 50);
    QTest::newRow("right") << 0 << QPointF(900, 50) << QPoint(74, 50);
    QTest::newRow("top") << 0 << QPointF(30, -500) << QPoint(30, 0);
    QTest::newRow("bottom") << 0 << QPointF(30, 900) << QPoint(30, 172);
    QTest::newRow("inside") << 0 << QPointF(30, 40) << QPoint(30, 40);
    QTest::newRow("90 left") << 90 << QPointF(-500, 0) << QPoint(0, 0);
    QTest::newRow("90 right") << 90 << QPointF(900, 0) << QPoint(252, 0);
    QTest::newRow("90 bottom") << 90 << QPointF(-500, 900) << QPoint(0, 0);
}

void TstLabelPixmapItem::dragStopsAtEdges()
{
    QFETCH(int, rotate);
    QFETCH(QPoint, record);
    QFETCH(QPointF, target);
    QGraphicsScene scene(0, 0, 320, 240);
    auto *item = new LabelPixmapItem(QStringLiteral("2210001005159"));
    scene.addItem(item);
    item->setItemWidth(246);
    item->setItemRotation(rotate);
    // setPos is the move a drag makes; the test expects the record's x and y to come back clamped
    // to the label.
    item->setPos(target);
    QCOMPARE(QPoint(item->getItem().x, item->getItem().y), record);
    const QRectF box = item->mapRectToScene(QRectF(QPointF(0, 0), item->pixmap().size()));
    // The only case allowed to leave the scene is a box taller than it, which is the rotated
    // 246-dot element.
    QVERIFY2(scene.sceneRect().contains(box) || box.height() > scene.height(),
             qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    QCOMPARE(box.topLeft().toPoint(), record);
}

void TstLabelPixmapItem::dragKeepsPicture()
{
    QGraphicsScene scene(0, 0, 320, 240);
    auto *item = new LabelPixmapItem(QStringLiteral("2210001005159"));
    scene.addItem(item);
    // An unchanged cacheKey shows that moving, even past the scene edge, reuses the pixmap instead
    // of drawing a new one.
    const qint64 picture = item->pixmap().cacheKey();
    item->setPos(40, 30);
    item->setPos(400, 300);
    QCOMPARE(item->pixmap().cacheKey(), picture);
}

void TstLabelPixmapItem::scaleSteps_data()
{
    // Kind 0 is Code 128, 1 is EAN and 2 is QR, as kindChange and storedKinds also expect.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("texts");
    // Linear codes step by 0.125 between 0.875 and 1.375, and QR steps by 0.2 between 0.8 and 2.0.
    // A repeated last entry means a step past the bound returns the bound again.
    QTest::newRow("code128 down") << 0 << false << QStringList{"0.875", "0.875"};
    QTest::newRow("code128 up") << 0 << true << QStringList{"1.125", "1.250", "1.375", "1.375"};
    QTest::newRow("ean up") << 1 << true << QStringList{"1.125", "1.250", "1.375", "1.375"};
    QTest::newRow("qr down") << 2 << false << QStringList{"0.800", "0.800"};
    QTest::newRow("qr up") << 2 << true << QStringList{"1.200", "1.400", "1.600", "1.800", "2.000", "2.000"};
}

void TstLabelPixmapItem::scaleSteps()
{
    QFETCH(int, kind);
    QFETCH(bool, up);
    QFETCH(QStringList, texts);
    LabelPixmapItem item(QStringLiteral("2210001005159"));
    item.setBarcodeKind(kind);
    const QSize base = item.pixmap().size();
    QStringList got;
    // Each call moves one step and returns the new scale as text with three decimals.
    for (int i = 0; i < texts.size(); ++i)
        got << item.changeScale(up);
    QCOMPARE(got, texts);
    const float scale = texts.last().toFloat();
    QCOMPARE(item.getItem().scale, scale);
    // The record width stays unscaled, so the scaled width is worked out here and truncated. For
    // example, Code 128 up gives 240 * 1.375 = 330, and QR down gives 96 * 0.8 = 76.8, which
    // becomes 76.
    const int width = item.getItem().width * scale;
    if (kind == 2) {
        // QR may round its module size, so it only has to land within 2 dots of the scaled width.
        QVERIFY2(qAbs(item.pixmap().width() - width) <= 2, qPrintable(QString::number(item.pixmap().width())));
    } else {   // a linear code keeps whole dots per module within the scaled width
        QVERIFY2(item.pixmap().width() <= width, qPrintable(QString::number(item.pixmap().width())));
    }
    QVERIFY(item.pixmap().size() != base);
}

// A stored scale between steps is kept as loaded. The next step up goes to the first step above
// it, 1.125, and not to 1.05 + 0.125.
void TstLabelPixmapItem::storedScaleOffTheSteps()
{
    LabelPrintItem stored;
    stored.tmlx = QStringLiteral("Code128");
    stored.scale = 1.05f;
    LabelPixmapItem item(QStringLiteral("2210001005159"), stored);
    QCOMPARE(item.getItem().scale, 1.05f);
    QCOMPARE(item.changeScale(true), QStringLiteral("1.125"));
    QCOMPARE(item.getItem().scale, 1.125f);
}

// A QR width also sets its height. Width 0 means automatic: it sets w_wrap to 1 and falls back to
// the 96-dot default.
void TstLabelPixmapItem::widthAndHeight()
{
    LabelPixmapItem qr(QStringLiteral("2210001005159"));
    qr.setBarcodeKind(2);
    qr.setItemWidth(150);
    QCOMPARE(qr.getItem().width, 150);
    QCOMPARE(qr.getItem().height, 150);
    QCOMPARE(qr.getItem().w_wrap, 0);
    qr.setItemWidth(0);
    QCOMPARE(qr.getItem().width, 96);
    QCOMPARE(qr.getItem().height, 96);
    QCOMPARE(qr.getItem().w_wrap, 1);

    // The Code 128 height is independent of its width. Setting the height writes barcode_height
    // and redraws the pixmap. Height 0 restores the 68-dot default and sets h_wrap, while
    // barcode_height keeps its last value of 100.
    LabelPixmapItem code(QStringLiteral("2210001005159"));
    code.setItemWidth(300);
    QCOMPARE(code.getItem().width, 300);
    QCOMPARE(code.getItem().height, 68);
    code.setItemHeight(100);
    QCOMPARE(code.getItem().height, 100);
    QCOMPARE(code.getItem().barcode_height, 100);
    QCOMPARE(code.getItem().h_wrap, 0);
    QCOMPARE(code.pixmap().height(), 100);
    code.setItemHeight(0);
    QCOMPARE(code.getItem().height, 68);
    QCOMPARE(code.getItem().barcode_height, 100);
    QCOMPARE(code.getItem().h_wrap, 1);
}

// Every row stores width 300 and height 90. Eleven EAN digits fall back to Code 128 at index 0,
// while 12 or 13 digits give EAN13 at index 1. A kept height comes from barcode_height rather than
// the stored height, as the Code 128 row that gets 120 shows. QR stays square at its width unless
// w_wrap makes it automatic.
void TstLabelPixmapItem::storedKinds_data()
{
    QTest::addColumn<QString>("tmlx");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("wWrap");
    QTest::addColumn<int>("hWrap");
    QTest::addColumn<int>("storedBarcodeHeight");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");   // the record's width and height after loading
    // Stored: width 300, height 90. The size the shop set is kept; where it
    // set none (w_wrap / h_wrap, or no height stored) the default shows.
    QTest::newRow("ean 11") << "EAN" << "22100010051" << 0 << 0 << 1 << 90 << int(Code128) << 0 << QSize(300, 68);
    QTest::newRow("ean 13") << "EAN" << "2210001005159" << 0 << 0 << 1 << 90 << int(EAN13) << 1 << QSize(300, 68);
    QTest::newRow("ean 12") << "EAN" << "221000100515" << 0 << 0 << 1 << 90 << int(EAN13) << 1 << QSize(300, 68);
    QTest::newRow("ean set height") << "EAN" << "2210001005159" << 0 << 0 << 0 << 90 << int(EAN13) << 1
                                    << QSize(300, 90);
    QTest::newRow("code128 set height") << "Code128" << "2210001005159" << 0 << 1 << 0 << 120 << int(Code128) << 0
                                        << QSize(240, 120);
    QTest::newRow("code128 rotated keeps its width") << "Code128" << "2210001005159" << 90 << 0 << 0 << 90
                                                     << int(Code128) << 0 << QSize(300, 90);
    QTest::newRow("code128 without a stored height") << "Code128" << "2210001005159" << 0 << 0 << 0 << 0
                                                     << int(Code128) << 0 << QSize(300, 68);
    QTest::newRow("qr set width") << "QR" << "2210001005159" << 0 << 0 << 1 << 0 << int(QRCode) << 2
                                  << QSize(300, 300);
    QTest::newRow("qr automatic") << "QR" << "2210001005159" << 0 << 1 << 1 << 0 << int(QRCode) << 2
                                  << QSize(96, 96);
}

void TstLabelPixmapItem::storedKinds()
{
    QFETCH(QString, tmlx);
    QFETCH(QString, text);
    QFETCH(int, rotate);
    QFETCH(int, wWrap);
    QFETCH(int, hWrap);
    QFETCH(int, storedBarcodeHeight);
    QFETCH(int, format);
    QFETCH(int, index);
    QFETCH(QSize, size);
    LabelPrintItem stored;
    stored.tmlx = tmlx;
    stored.rotate = rotate;
    stored.width = 300;
    stored.height = 90;
    stored.barcode_height = storedBarcodeHeight;
    stored.w_wrap = wWrap;
    stored.h_wrap = hWrap;
    stored.x = 12;
    stored.y = 34;
    // Loading from a record runs the same geometry and offset rules as the setters.
    LabelPixmapItem item(text, stored);
    QCOMPARE(int(item.getBarcodeType()), format);
    QCOMPARE(item.getItem().barcode_index, index);
    QCOMPARE(item.getItem().tmlx, tmlx);
    QCOMPARE(QSize(item.getItem().width, item.getItem().height), size);
    QCOMPARE(item.getItem().barcode_height, storedBarcodeHeight);   // never overwritten
    QCOMPARE(item.getItem().w_wrap, wWrap);
    QCOMPARE(item.getItem().h_wrap, hWrap);
    // The picture is that high (QR: that wide); a linear code fits whole dots per module in the width.
    QCOMPARE(item.pixmap().height(), size.height());
    if (tmlx == QLatin1String("QR"))
        QCOMPARE(item.pixmap().width(), size.width());
    else
        QVERIFY(item.pixmap().width() <= size.width() && item.pixmap().width() > size.width() / 2);
    // For the rotated row the offset is (300 - 90) / 2 = 105, so pos() is (12 - 105, 34 + 105) =
    // (-93, 139).
    QCOMPARE(item.pos(), QPointF(12 - item.getOffset(), 34 + item.getOffset()));
}

void TstLabelPixmapItem::kindChange()
{
    QGraphicsScene scene(0, 0, 320, 240);
    auto *item = new LabelPixmapItem(QStringLiteral("2210001005159"));
    scene.addItem(item);
    item->setItemX(20);
    item->setItemY(30);
    // Scaling up before the change checks that a change of kind resets the scale to 1.0.
    item->changeScale(true);
    // Switching to QR sets the value to "qrcode" and the width to the 96-dot QR default. With no
    // rotation there is no offset, so the position stays at (20, 30).
    item->setBarcodeKind(2);
    QCOMPARE(item->getItem().tmlx, QStringLiteral("QR"));
    QCOMPARE(item->getItem().value, QStringLiteral("qrcode"));
    QCOMPARE(item->getItem().scale, 1.0f);
    QCOMPARE(item->getBarcodeType(), QRCode);
    QCOMPARE(item->pos(), QPointF(20, 30));
    QCOMPARE(item->getItem().width, 96);
    item->setBarcodeKind(1);
    QCOMPARE(item->getItem().tmlx, QStringLiteral("EAN"));
    QCOMPARE(item->getBarcodeType(), EAN13);
}

void TstLabelPixmapItem::unencodableTextKeepsPicture()
{
    // Letters still give a Code 128 picture, so the size before the change is not empty.
    LabelPixmapItem item(QStringLiteral("ABC"));
    const QSize before = item.pixmap().size();
    QVERIFY(!before.isEmpty());
    item.setBarcodeKind(1);   // EAN of letters falls back to Code 128 in the library
    // The height setter still updates the record after a kind change that the text cannot encode.
    item.setItemHeight(90);
    QCOMPARE(item.getItem().height, 90);

    // An empty text gives a null pixmap. Geometry setters still update the record without
    // producing a picture.
    LabelPixmapItem empty{QString()};
    QVERIFY(empty.pixmap().isNull());
    empty.setItemWidth(300);
    QVERIFY(empty.pixmap().isNull());
    QCOMPARE(empty.getItem().width, 300);
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstLabelPixmapItem)
#include "tst_labelpixmapitem.moc"
