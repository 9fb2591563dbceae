/*
 * Checks isNewerVersion with the running version first and the offered one second, one QFETCH'd
 * table row at a time. A row expects true only when the offer is strictly newer, so equal, older,
 * empty and non-numeric offers all give false.
 */
#include <QtTest>

#include "versioncheck.h"

// Update offers compare program versions part by part as numbers.
class TstVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void newerVersion_data();
    void newerVersion();
};

void TstVersionCheck::newerVersion_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");
    // Newer only if parts compare as numbers: 10 beats 5, although as text "10" sorts before "5".
    QTest::newRow("two-digit part") << "3.5.0" << "3.10.0" << true;
    QTest::newRow("older two-digit") << "3.10.0" << "3.9.9" << false;
    QTest::newRow("same") << "3.5.0" << "3.5.0" << false;
    QTest::newRow("older") << "3.5.1" << "3.5.0" << false;
    QTest::newRow("extra part") << "3.5" << "3.5.1" << true;
    QTest::newRow("leading v") << "V3.5.0" << "v3.6.0" << true;
    QTest::newRow("empty offer") << "3.5.0" << "" << false;
    QTest::newRow("no version") << "3.5.0" << "latest" << false;
}

void TstVersionCheck::newerVersion()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(current, offered), newer);
}

QTEST_GUILESS_MAIN(TstVersionCheck)
#include "tst_versioncheck.moc"
