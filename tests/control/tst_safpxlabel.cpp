#include <QtTest>

#include "fontsetup.h"
#include "safpxlabel.h"

namespace {

QFont pixelFont(int px)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(px);
    return font;
}

int advanceAt(const QString &text, int px)
{
    return QFontMetrics(pixelFont(px)).horizontalAdvance(text);
}

int lineHeightAt(int px)
{
    return QFontMetrics(pixelFont(px)).height();
}

} // namespace

class TstSAFPxLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fits_data();
    void fits();
    void keepsOtherRulesWhenSizeIsDeclared();
    void emptyTextChangesOnlyTextAndStart();
    void pointFontIsLeftAlone();
    void firstResizeTakesStartFromFont();
    void refitsAfterAChange_data();
    void refitsAfterAChange();
};

void TstSAFPxLabel::initTestCase()
{
    QVERIFY(!FontSetup::install().isEmpty());
}

void TstSAFPxLabel::fits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("expected");

    // Width where "defgh" just fits at 17 px; two lines of 17 px must fit the height.
    const QString twoLines = QStringLiteral("abc\ndefgh");
    QTest::newRow("longest line measured, two line heights")
        << twoLines << 20 << QSize(advanceAt(QStringLiteral("defgh"), 17), 2 * lineHeightAt(17)) << 17;
    // The largest size whose two lines fit the height of two 15 px lines.
    int byHeight = 20;
    while (byHeight > 12 && 2 * lineHeightAt(byHeight) > 2 * lineHeightAt(15))
        --byHeight;
    QTest::newRow("height decides") << twoLines << 20 << QSize(500, 2 * lineHeightAt(15)) << byHeight;
    QTest::newRow("Chinese text fits at the start size")
        << QStringLiteral("红富士苹果") << 20 << QSize(advanceAt(QStringLiteral("红富士苹果"), 20), 40) << 20;
    QTest::newRow("cannot fit stops at 12") << QStringLiteral("红富士苹果") << 20 << QSize(20, 10) << 12;
    QTest::newRow("start of 12 or less applied unchanged") << QStringLiteral("红富士苹果") << 9 << QSize(5, 5) << 9;
}

void TstSAFPxLabel::fits()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QSize, size);
    QFETCH(int, expected);
    // Fixture check: one pixel more must not fit, or the row shows nothing.
    if (expected > 12 && expected < start) {
        const QString longest = text.split('\n').last();
        const int lines = text.count('\n') + 1;
        QVERIFY(advanceAt(longest, expected + 1) > size.width() || lines * lineHeightAt(expected + 1) > size.height());
    }
    SAFPxLabel label;
    label.setFont(pixelFont(30));
    label.resize(size);
    label.setStyleSheet(QStringLiteral("QLabel{color:#303030;}"));
    label.setPxText(text, start);
    QCOMPARE(label.font().pixelSize(), expected);
    // No font-size declaration: the sheet is replaced by the size alone.
    QCOMPARE(label.styleSheet(), QStringLiteral("QLabel{font-size: %1px;}").arg(expected));
}

void TstSAFPxLabel::keepsOtherRulesWhenSizeIsDeclared()
{
    SAFPxLabel label;
    label.setStyleSheet(QStringLiteral("QLabel{color:#303030;font-size: 20px;font-weight:600;}"));
    label.ensurePolished();
    label.resize(20, 10);
    label.setPxText(QStringLiteral("香蕉"), 20);
    QCOMPARE(label.styleSheet(), QStringLiteral("QLabel{color:#303030;font-size: 12px;font-weight:600;}"));
}

void TstSAFPxLabel::emptyTextChangesOnlyTextAndStart()
{
    SAFPxLabel label;
    label.setFont(pixelFont(18));
    label.setStyleSheet(QStringLiteral("QLabel{color:red;}"));
    label.resize(10, 10);
    label.setPxText(QString(), 25);
    QCOMPARE(label.font().pixelSize(), 18);
    QCOMPARE(label.styleSheet(), QStringLiteral("QLabel{color:red;}"));
    // The start size was kept: a later text fits from 25 px.
    label.resize(1000, 1000);
    label.setFitText(QStringLiteral("梨"));
    QCOMPARE(label.font().pixelSize(), 25);
}

void TstSAFPxLabel::pointFontIsLeftAlone()
{
    SAFPxLabel label;
    QFont points = label.font();
    points.setPointSize(14);
    label.setFont(points);
    label.resize(10, 10);
    label.setPxText(QStringLiteral("西瓜"), 20);
    QCOMPARE(label.font().pointSize(), 14);
    QVERIFY(label.styleSheet().isEmpty());
}

void TstSAFPxLabel::firstResizeTakesStartFromFont()
{
    QWidget page;
    auto *label = new SAFPxLabel(&page);
    label->setStyleSheet(QStringLiteral("QLabel{font-size:22px;}"));
    label->setText(QStringLiteral("葡萄"));
    label->resize(300, 100);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(label->font().pixelSize(), 22);
    label->resize(advanceAt(QStringLiteral("葡萄"), 16), 100);
    QCOMPARE(label->font().pixelSize(), 16);
    QCOMPARE(label->styleSheet(), QStringLiteral("QLabel{font-size:16px;}"));
}

void TstSAFPxLabel::refitsAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("narrower box") << QStringLiteral("box");
    QTest::newRow("longer text") << QStringLiteral("text");
    QTest::newRow("lower start") << QStringLiteral("start");
    QTest::newRow("size in the sheet set elsewhere") << QStringLiteral("sheet");
}

// A label fitted twice on the same text and box (a refill, then the show)
// fits again, as a new label would, once any of these changes.
void TstSAFPxLabel::refitsAfterAChange()
{
    QFETCH(QString, change);
    const QString text = QStringLiteral("红富士苹果");
    const QSize box(advanceAt(text, 20), 40);
    // Shown labels: a polished label takes a new sheet's size at once.
    QWidget page;
    page.resize(400, 200);
    auto *label = new SAFPxLabel(&page);
    label->setFont(pixelFont(30));
    label->resize(box);
    auto *fresh = new SAFPxLabel(&page);
    fresh->setFont(pixelFont(30));
    fresh->move(0, 100);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    label->setPxText(text, 20);
    label->setPxText(text, 20);
    QCOMPARE(label->font().pixelSize(), 20);

    QString finalText = text;
    QSize finalBox = box;
    int finalStart = 20;
    if (change == QLatin1String("box")) {
        finalBox = QSize(advanceAt(text, 15), 40);
        label->resize(finalBox);
    } else if (change == QLatin1String("text")) {
        finalText = QStringLiteral("红富士苹果特级");
        label->setFitText(finalText);
    } else if (change == QLatin1String("start")) {
        finalStart = 16;
        label->setPxText(text, finalStart);
    } else {
        label->setStyleSheet(QStringLiteral("QLabel{font-size: 26px;}"));
        label->fitFont();
    }

    fresh->resize(finalBox);
    fresh->setPxText(finalText, finalStart);
    QVERIFY(fresh->font().pixelSize() < 20 || change == QLatin1String("sheet"));
    QCOMPARE(label->font().pixelSize(), fresh->font().pixelSize());
    QCOMPARE(label->styleSheet(), fresh->styleSheet());
}

QTEST_MAIN(TstSAFPxLabel)
#include "tst_safpxlabel.moc"
