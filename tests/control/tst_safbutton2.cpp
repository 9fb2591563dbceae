/*
 * Tests SAFButton2's font fitting. On show, the button lowers its style-sheet font size until the
 * widest line of its text is narrower than the button width minus 9, stopping at 10 px. It then
 * writes that size back into the style sheet. An existing font-size declaration is replaced in
 * place; otherwise a QPushButton rule is appended. advanceAt and expectedSize compute the size the
 * button should reach.
 */
#include <QSignalSpy>
#include <QtTest>

#include "fontsetup.h"
#include "safbutton2.h"

namespace {

int advanceAt(const QString &text, int px)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(px);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The size the rule must reach: from start down while the text is not
// narrower than width - 9, stopping at 10.
int expectedSize(const QString &text, int start, int width)
{
    int size = start;
    // The loop mirrors the rule under test, so the expectation follows whatever font metrics the
    // platform gives.
    while (size > 10 && advanceAt(text, size) >= width - 9)
        --size;
    return size;
}

} // namespace

class TstSAFButton2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!FontSetup::install().isEmpty()); }
    void fits_data();
    void fits();
    void doubleClick();
};

void TstSAFButton2::fits_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("expectedSheet");
    const QString rec = QStringLiteral("重新识别");
    // At 20 px the limit width − 9 is advance + 1, so 20 px always fits and fitting from 24 stops
    // at 20 or above.
    const int tight = advanceAt(rec, 20) + 10;   // 20 px fits, 21 px may not
    const int fitted = expectedSize(rec, 24, tight);
    QTest::newRow("declared size replaced in place")
        << QStringLiteral("QPushButton{font-size:24px;color:white;}") << rec << tight << fitted
        << QStringLiteral("QPushButton{font-size:%1px;color:white;}").arg(fitted);
    // Only a font-size property is replaced. The font shorthand is left as is, and the new rule
    // follows after a space.
    QTest::newRow("no declaration: rule appended, old rules kept")
        << QStringLiteral("QPushButton{color:white;font:24px;}") << rec << tight << fitted
        << QStringLiteral("QPushButton{color:white;font:24px;} QPushButton{font-size: %1px;}").arg(fitted);
    // At 20 px wide even 10 px text cannot fit, and the floor is kept.
    QTest::newRow("smallest size is 10") << QStringLiteral("QPushButton{font-size:24px;}") << rec << 20 << 10
                                         << QStringLiteral("QPushButton{font-size:10px;}");
    // The width fits the longer second line at 24 px plus 10, so 24 is kept and the sheet is
    // unchanged; only the longest line is measured.
    QTest::newRow("longest line measured")
        << QStringLiteral("QPushButton{font-size:24px;}") << QStringLiteral("上一\n下一页") << advanceAt(QStringLiteral("下一页"), 24) + 10
        << 24 << QStringLiteral("QPushButton{font-size:24px;}");
}

void TstSAFButton2::fits()
{
    QFETCH(QString, sheet);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, expected);
    QFETCH(QString, expectedSheet);
    QWidget page;
    auto *button = new SAFButton2(&page);
    button->setStyleSheet(sheet);
    button->setText(text);
    button->setGeometry(0, 0, width, 40);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The widget's pixel font size must equal the fitted size, not just the sheet text.
    QCOMPARE(button->font().pixelSize(), expected);
    QCOMPARE(button->styleSheet(), expectedSheet);
}

void TstSAFButton2::doubleClick()
{
    SAFButton2 button;
    button.resize(80, 40);
    QSignalSpy doubles(&button, &SAFButton2::doubleClicked);
    // A double click emits doubleClicked exactly once.
    QTest::mouseDClick(&button, Qt::LeftButton);
    QCOMPARE(doubles.count(), 1);
}

QTEST_MAIN(TstSAFButton2)
#include "tst_safbutton2.moc"
