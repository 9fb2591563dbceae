#include <QTest>
#include <memory>

#include "pricetext.h"
#include "tempstore.h"

class TstPriceText : public QObject
{
    Q_OBJECT

private slots:
    void formatPrice_data();
    void formatPrice();
    void formatPrice_readsWeighingSettings();
};

void TstPriceText::formatPrice_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("rounded");
    QTest::addColumn<QString>("text");
    QTest::newRow("nearest") << 12.345 << "2" << "0" << "12.35";
    QTest::newRow("down") << 12.345 << "2" << "1" << "12.34";
    QTest::newRow("up") << 12.345 << "2" << "2" << "12.35";
    QTest::newRow("cut") << 12.345 << "2" << "3" << "12.34";
    QTest::newRow("no decimals") << 12.345 << "0" << "0" << "12";
    QTest::newRow("binary error absorbed") << 2.3 << "2" << "1" << "2.30";
    QTest::newRow("up a little") << 1.001 << "2" << "2" << "1.01";
    QTest::newRow("up within error") << 1.000001 << "2" << "2" << "1.00";
    QTest::newRow("half way lifted") << 2.675 << "2" << "0" << "2.68";
    QTest::newRow("half way down") << 2.675 << "2" << "1" << "2.67";
    QTest::newRow("defaults") << 3.5 << "" << "" << "3.50";
    QTest::newRow("one decimal") << 7.37932 << "1" << "0" << "7.4";
    QTest::newRow("not a number mode") << 1.234 << "2" << "x" << "1.23";
}

void TstPriceText::formatPrice()
{
    QFETCH(double, value);
    QFETCH(QString, digit);
    QFETCH(QString, rounded);
    QFETCH(QString, text);
    QCOMPARE(::formatPrice(value, digit, rounded), text);
}

void TstPriceText::formatPrice_readsWeighingSettings()
{
    TempStore store;
    QCOMPARE(::formatPrice(12.345), QString("12.34"));
    store->setKeyValue("k = 'weight_set'", "digit", "1");
    store->setKeyValue("k = 'weight_set'", "rounded", "2");
    QCOMPARE(::formatPrice(12.345), QString("12.4"));
}

QTEST_GUILESS_MAIN(TstPriceText)
#include "tst_pricetext.moc"
