/*
 * Tests SAFLabel, which scales its point size with its width, and SAFLabel2, which scales from a
 * size given for a reference width. On first show, SAFLabel shrinks the font so the text fills 95
 * % of the width, but never grows it past the set size. Later resizes scale the size in proportion
 * to the width, with no cap. Empty text leaves the font untouched.
 */
#include <QtTest>
#include <cmath>

#include "fontsetup.h"
#include "saflabel.h"
#include "saflabel2.h"

class TstSAFLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!FontSetup::install().isEmpty()); }
    void firstShowCapsAndScales();
    void narrowTextKeepsPointSize();
    void emptyTextChangesNothing();
    void sizedTextAgainstReferenceWidth();
};

void TstSAFLabel::firstShowCapsAndScales()
{
    const QString text = QStringLiteral("今日特价商品");
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(20);
    QWidget page;
    auto *label = new SAFLabel(&page);
    label->setFont(font);
    label->setText(text);
    const int advance = QFontMetrics(label->font()).horizontalAdvance(text);
    // Width chosen so the text takes 99 % of it, above the 95 % target, which forces a shrink.
    const int width = int(advance / 0.99);   // the text fills 99 %
    label->setGeometry(0, 0, width, 40);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // An advance of 198 gives width 200, and 20 × 0.95 / 198 × 200 ≈ 19.2 rounds to 19.
    const double ratio = 20.0 * 0.95 / advance;
    QCOMPARE(label->font().pointSize(), int(std::lround(ratio * width)));
    QVERIFY(label->font().pointSize() < 20);
    // Doubling the width doubles the unrounded size, with no cap at 20.
    label->resize(2 * width, 40);
    QCOMPARE(label->font().pointSize(), int(std::lround(ratio * 2 * width)));
}

void TstSAFLabel::narrowTextKeepsPointSize()
{
    QWidget page;
    auto *label = new SAFLabel(&page);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(12);
    label->setFont(font);
    label->setText(QStringLiteral("梨"));
    label->setGeometry(0, 0, 300, 40);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // One narrow character would scale past 12, so the first show keeps 12.
    QCOMPARE(label->font().pointSize(), 12);
    label->resize(600, 40);
    // Doubling the width doubles the size to 24.
    QCOMPARE(label->font().pointSize(), 24);
}

void TstSAFLabel::emptyTextChangesNothing()
{
    QWidget page;
    auto *label = new SAFLabel(&page);
    QFont font = label->font();
    font.setPointSize(11);
    label->setFont(font);
    // Zero size and no text give the scaling nothing to measure.
    label->setGeometry(0, 0, 0, 0);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    label->resize(300, 30);
    QCOMPARE(label->font().pointSize(), 11);
}

void TstSAFLabel::sizedTextAgainstReferenceWidth()
{
    SAFLabel2 label;
    label.resize(200, 30);
    label.setSizedText(QStringLiteral("苹"), 10, 100);
    // Fills less than 95 % of 100 px: 10 pt at 100 px, so 20 pt at 200 px.
    QCOMPARE(label.font().pointSize(), 20);
    label.resize(50, 30);
    // The label is never shown, so Qt delivers no resize event for it. One is sent by hand with
    // 200 as the old width, and 50 is a quarter of 200, so 20 pt becomes 5.
    QResizeEvent resize(label.size(), QSize(200, 30));
    QCoreApplication::sendEvent(&label, &resize);
    QCOMPARE(label.font().pointSize(), 5);
}

QTEST_MAIN(TstSAFLabel)
#include "tst_saflabel.moc"
