#include <QLabel>
#include <QtTest>

#include "fontsetup.h"
#include "screenshot.h"
#include "title.h"

class TstTitle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void textFromWhatsThis_data();
    void textFromWhatsThis();
};

void TstTitle::textFromWhatsThis_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no help keeps the form text") << QString() << QStringLiteral("门店信息");
    QTest::newRow("help shown") << QStringLiteral("称重设置") << QStringLiteral("称重设置");
    QTest::newRow("line breaks become blanks") << QStringLiteral("标签\n打印\n设置") << QStringLiteral("标签 打印 设置");
}

void TstTitle::textFromWhatsThis()
{
    QFETCH(QString, help);
    QFETCH(QString, shown);
    Title title;
    QCOMPARE(title.size(), QSize(787, 40));
    title.setWhatsThis(help);
    title.grab();   // a paint
    QCOMPARE(title.findChild<QLabel *>(QStringLiteral("label_title"))->text(), shown);
    if (!help.isEmpty())
        QVERIFY(!saveScreenshot(&title, QStringLiteral("title")).isEmpty());
}

QTEST_MAIN(TstTitle)
#include "tst_title.moc"
