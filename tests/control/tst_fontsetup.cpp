/*
 * Checks that FontSetup::install returns an installed family that covers Simplified Chinese. It
 * also checks that asking for the Windows family names 微软雅黑 or 宋体 resolves to that family, which
 * has glyphs for common dialog words and gives them a nonzero width.
 */
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include "fontsetup.h"

class TstFontSetup : public QObject
{
    Q_OBJECT

private slots:
    void windowsFamiliesMapToCjkFont_data();
    void windowsFamiliesMapToCjkFont();
};

void TstFontSetup::windowsFamiliesMapToCjkFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("微软雅黑") << QStringLiteral("微软雅黑");
    QTest::newRow("宋体") << QStringLiteral("宋体");
}

void TstFontSetup::windowsFamiliesMapToCjkFont()
{
    QFETCH(QString, family);
    const QString installed = FontSetup::install();
    // An empty name means no CJK font was found, and the message names the package the test
    // expects.
    QVERIFY2(!installed.isEmpty(), "no CJK font installed (fonts-wqy-microhei)");
    QVERIFY(QFontDatabase().writingSystems(installed).contains(QFontDatabase::SimplifiedChinese));
    QFont font(family);
    font.setPixelSize(20);
    // QFontInfo reports the family actually matched, not the one requested, so this shows the
    // Windows name was mapped.
    QCOMPARE(QFontInfo(font).family(), installed);
    const QFontMetrics metrics(font);
    for (const QChar c : QStringLiteral("提示确定取消"))
        QVERIFY(metrics.inFont(c));
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("提示")) > 0);
}

QTEST_MAIN(TstFontSetup)
#include "tst_fontsetup.moc"
