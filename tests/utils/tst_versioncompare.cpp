/*
 * Checks isNewerVersion with the offered version first and the running one second, which is the
 * reverse of the order in tst_versioncheck. Each row gives the expected answer. The rows pin
 * number-wise parts, a part missing on either side read as zero, a higher major part outweighing
 * larger later parts, and empty or non-numeric offers, which are never newer.
 */
#include <QtTest>

#include "versioncompare.h"

// Offered program versions against the running one, part by part.
class TstVersionCompare : public QObject
{
    Q_OBJECT
private slots:
    void newer_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("minor up") << "3.6.0" << "3.5.0" << true;
        QTest::newRow("two-digit minor") << "3.10.0" << "3.5.0" << true;
        QTest::newRow("equal") << "3.5.0" << "3.5.0" << false;
        QTest::newRow("older patch") << "3.4.9" << "3.5.0" << false;
        // "3.4.10" is the longer text, yet it is older: the second part, 4 against 5, decides
        // before the third is looked at.
        QTest::newRow("older, longer text") << "3.4.10" << "3.5.0" << false;
        QTest::newRow("extra part") << "3.5.0.1" << "3.5.0" << true;
        QTest::newRow("missing part is zero") << "3.5.0" << "3.5" << false;
        QTest::newRow("major up") << "4.0.0" << "3.99.99" << true;
        QTest::newRow("empty offer") << "" << "3.5.0" << false;
        QTest::newRow("not a version") << "abc" << "3.5.0" << false;
    }
    void newer()
    {
        QFETCH(QString, offered);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(offered, current), newer);
    }
};

QTEST_GUILESS_MAIN(TstVersionCompare)
#include "tst_versioncompare.moc"
