/*
 * Tests MyTime. weekdayName maps 1 to 7 (Monday to Sunday) to Chinese day names and gives an empty
 * string outside that range. The widget shows the current date and time as yyyy-MM-dd hh:mm:ss
 * text that refreshes by itself.
 */
#include <QDateTime>
#include <QtTest>

#include "mytime.h"

class TstMyTime : public QObject
{
    Q_OBJECT

private slots:
    void weekdayName_data();
    void weekdayName();
    void showsDateAndTime();
};

void TstMyTime::weekdayName_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");
    QTest::newRow("Monday") << 1 << QStringLiteral("星期一");
    QTest::newRow("Thursday") << 4 << QStringLiteral("星期四");
    QTest::newRow("Sunday") << 7 << QStringLiteral("星期日");
    // 0 and 8 sit just outside the valid range at each end.
    QTest::newRow("0 is empty") << 0 << QString();
    QTest::newRow("8 is empty") << 8 << QString();
}

void TstMyTime::weekdayName()
{
    QFETCH(int, day);
    QFETCH(QString, name);
    QCOMPARE(MyTime::weekdayName(day), name);
}

void TstMyTime::showsDateAndTime()
{
    MyTime clock;
    const QDateTime shown = QDateTime::fromString(clock.text(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(shown.isValid(), qPrintable(clock.text()));
    // Allows two seconds between the shown time and now.
    QVERIFY(qAbs(shown.secsTo(QDateTime::currentDateTime())) <= 2);
    const QString first = clock.text();
    // The text must change within 3 s with no call from the test, so it updates on its own.
    QTRY_VERIFY_WITH_TIMEOUT(clock.text() != first, 3000);
}

QTEST_MAIN(TstMyTime)
#include "tst_mytime.moc"
