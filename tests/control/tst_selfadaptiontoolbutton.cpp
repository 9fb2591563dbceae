#include <QtTest>

#include "fontsetup.h"
#include "selfadaptiontoolbutton.h"

class TstSelfAdaptionToolButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!FontSetup::install().isEmpty()); }
    void shrinksOnResize();
    void tooNarrowKeepsFont();
    void proportionalAdjust();
};

namespace {
QFont pixelFont(int px)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(px);
    return font;
}
} // namespace

void TstSelfAdaptionToolButton::shrinksOnResize()
{
    const QString text = QStringLiteral("商品管理");
    SelfAdaptionToolButton button;
    button.setFont(pixelFont(24));
    button.setText(text);
    const int width = QFontMetrics(pixelFont(18)).horizontalAdvance(text) + 50;
    int expected = 24;
    while (QFontMetrics(pixelFont(expected)).horizontalAdvance(text) >= width - 49)
        --expected;
    button.resize(width, 40);
    QResizeEvent resize(button.size(), QSize());
    QCoreApplication::sendEvent(&button, &resize);
    QCOMPARE(button.font().pixelSize(), expected);
    QCOMPARE(button.styleSheet(), QStringLiteral("QToolButton{font-size:%1px;}").arg(expected));
}

void TstSelfAdaptionToolButton::tooNarrowKeepsFont()
{
    SelfAdaptionToolButton button;
    button.setFont(pixelFont(24));
    button.setStyleSheet(QStringLiteral("QToolButton{color:red;}"));
    button.setText(QStringLiteral("数据同步"));
    button.resize(60, 40);
    QResizeEvent resize(button.size(), QSize());
    QCoreApplication::sendEvent(&button, &resize);
    QCOMPARE(button.font().pixelSize(), 24);
    QCOMPARE(button.styleSheet(), QStringLiteral("QToolButton{color:red;}"));
}

void TstSelfAdaptionToolButton::proportionalAdjust()
{
    SelfAdaptionToolButton button;
    button.setFont(pixelFont(20));
    button.setText(QStringLiteral("标签设置"));
    const int advance = QFontMetrics(pixelFont(20)).horizontalAdvance(button.text());
    button.setGeometry(0, 0, 40 + advance / 2, 40);
    button.adjustFontSize();
    QCOMPARE(button.font().pixelSize(), 20 * (advance / 2) / advance);
    // Narrower than 40 px: nothing to scale by, the font stays.
    SelfAdaptionToolButton narrow;
    narrow.setFont(pixelFont(20));
    narrow.setGeometry(0, 0, 30, 40);
    narrow.adjustFontSize();
    QCOMPARE(narrow.font().pixelSize(), 20);
}

QTEST_MAIN(TstSelfAdaptionToolButton)
#include "tst_selfadaptiontoolbutton.moc"
