#include <QtTest>

#include "libyalo.h"

#include <cstring>
#include <utility>

class TstYaloRecords : public QObject
{
    Q_OBJECT
private slots:
    void isReadyStateArgDefaults();
    void productCopiesBothArrays();
};

void TstYaloRecords::isReadyStateArgDefaults()
{
    const yalo::IsReadyStateArg arg;
    QCOMPARE(arg.force, false);
    QCOMPARE(arg.waitStable, true);
    QCOMPARE(arg.timeoutSeconds, 120);
    QCOMPARE(arg.intervalMs, 20);
}

void TstYaloRecords::productCopiesBothArrays()
{
    yalo::Product source;
    std::memset(source.code, 0, sizeof source.code);
    std::memset(source.name, 0, sizeof source.name);
    std::strcpy(source.code, "2001");
    std::strcpy(source.name, "苹果");
    source.name[127] = 'z';   // the whole array, not up to the first zero

    yalo::Product copy(source);
    QCOMPARE(std::memcmp(copy.name, source.name, sizeof copy.name), 0);
    yalo::Product moved(std::move(copy));
    QCOMPARE(QByteArray(moved.code), QByteArray("2001"));
    QCOMPARE(moved.name[127], 'z');
    QVERIFY(moved.match("2001", 0));
    QVERIFY(!moved.match("2002", 0));
}

QTEST_APPLESS_MAIN(TstYaloRecords)
#include "tst_yalorecords.moc"
