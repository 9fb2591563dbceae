#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QtTest>

#include "labeltextitem.h"

// Text elements on a real scene of a 40 x 30 mm label (320 x 240 dots).
class TstLabelTextItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldRows_data();
    void fieldRows();
    void unitFields();
    void storedUnknownFieldIsFreeText();
    void wrapping();
    void dragStopsAtEdges_data();
    void dragStopsAtEdges();
    void clickOnlyWithLeftButtonAlone();
};

void TstLabelTextItem::initTestCase()
{
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
}

void TstLabelTextItem::fieldRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("free") << 0 << "" << "文本";
    QTest::newRow("name") << 1 << "mc" << "红心火龙果";
    QTest::newRow("barcode") << 3 << "tm" << "2210001005159";
    QTest::newRow("amount") << 10 << "zj" << "86.54元";
    QTest::newRow("original amount") << 20 << "originalAmount" << "88.8";
    QTest::newRow("part1") << 21 << "part1" << "段落1";
    QTest::newRow("part8") << 28 << "part8" << "段落8";
    QTest::newRow("outside") << 29 << "" << "";
}

void TstLabelTextItem::fieldRows()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, value);
    LabelTextItem item(row);
    QCOMPARE(item.getItem().field, field);
    QCOMPARE(item.getItem().value, value);
    QCOMPARE(item.toPlainText(), value);
    QCOMPARE(item.getItem().type, QStringLiteral("txt"));
    QCOMPARE(item.getItem().font_size, 15);
    QCOMPARE(item.font().family(), QStringLiteral("微软雅黑"));
}

void TstLabelTextItem::unitFields()
{
    LabelTextItem weight(8);
    QCOMPARE(weight.toPlainText(), QStringLiteral("12.555kg"));
    QCOMPARE(weight.getItem().enable, 1);
    weight.setShowUnit(false);
    QCOMPARE(weight.toPlainText(), QStringLiteral("12.555"));
    QCOMPARE(weight.getItem().value, QStringLiteral("12.555"));

    LabelPrintItem stored = weight.getItem();
    stored.value = QStringLiteral("something else");
    LabelTextItem loaded(stored);
    QCOMPARE(loaded.getFieldIndex(), 8);
    QCOMPARE(loaded.toPlainText(), QStringLiteral("12.555"));

    LabelTextItem price(7);
    price.setShowUnit(false);
    QCOMPARE(price.toPlainText(), QStringLiteral("6.89"));
    price.setShowUnit(true);
    QCOMPARE(price.toPlainText(), QStringLiteral("6.89元/kg"));
}

void TstLabelTextItem::storedUnknownFieldIsFreeText()
{
    LabelPrintItem stored;
    stored.type = QStringLiteral("txt");
    stored.field = QStringLiteral("nonsense");
    stored.value = QStringLiteral("Hello");
    stored.x = 15;
    stored.y = 25;
    LabelTextItem item(stored);
    QCOMPARE(item.getFieldIndex(), 0);
    QCOMPARE(item.toPlainText(), QStringLiteral("Hello"));
    QCOMPARE(item.pos(), QPointF(15, 25));
}

void TstLabelTextItem::wrapping()
{
    LabelTextItem item(0);
    item.setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    const qreal oneLine = item.boundingRect().height();
    QVERIFY(item.boundingRect().width() > 100);
    item.setItemWidth(100);
    QCOMPARE(item.getItem().w_wrap, 0);
    QVERIFY(item.boundingRect().width() <= 101);
    QVERIFY(item.boundingRect().height() > oneLine);   // wrapped inside the word
    item.setItemWidth(0);
    QCOMPARE(item.getItem().w_wrap, 1);
    QCOMPARE(item.boundingRect().height(), oneLine);
}

void TstLabelTextItem::dragStopsAtEdges_data()
{
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("target");
    QTest::newRow("left top") << 0 << QPointF(-500, -500);
    QTest::newRow("right bottom") << 0 << QPointF(900, 900);
    QTest::newRow("90 left top") << 90 << QPointF(-500, -500);
    QTest::newRow("90 right bottom") << 90 << QPointF(900, 900);
}

void TstLabelTextItem::dragStopsAtEdges()
{
    QFETCH(QPointF, target);
    QFETCH(int, rotate);
    QGraphicsScene scene(0, 0, 320, 240);
    auto *item = new LabelTextItem(1);
    scene.addItem(item);
    item->setItemRotation(rotate);
    item->setPos(target);
    const QRectF box = item->sceneBoundingRect();
    if (target.x() < 0)
        QVERIFY2(qAbs(box.left()) < 1, qPrintable(QString::number(box.left())));
    else
        QVERIFY2(qAbs(box.right() - 320) < 1, qPrintable(QString::number(box.right())));
    if (target.y() < 0)
        QVERIFY(qAbs(box.top()) < 1);
    else
        QVERIFY(qAbs(box.bottom() - 240) < 1);
    QCOMPARE(item->getItem().x, int(box.left() + 0.5));
    QCOMPARE(item->getItem().y, int(box.top() + 0.5));
}

void TstLabelTextItem::clickOnlyWithLeftButtonAlone()
{
    QGraphicsScene scene(0, 0, 320, 240);
    QGraphicsView view(&scene);
    view.setFixedSize(340, 260);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *item = new LabelTextItem(1);
    scene.addItem(item);
    item->setOrder(3);
    item->setItemX(40);
    item->setItemY(40);
    QSignalSpy clicked(item, &LabelTextItem::clickedSig);
    const QPoint at = view.mapFromScene(item->sceneBoundingRect().center());
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 3);
}

QTEST_MAIN(TstLabelTextItem)
#include "tst_labeltextitem.moc"
