#include <QTest>
#include <memory>

#include "pinyininitials.h"
#include "productrows.h"
#include "tempstore.h"

// Completing product rows from the POS import and the scale transfer.
class TstProductRows : public QObject
{
    Q_OBJECT

private slots:
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup() { store.reset(); }

    void complete_data();
    void complete();
    void indexMap_positions();
    void noNameColumn_givesNothing();

private:
    std::unique_ptr<TempStore> store;
};

void TstProductRows::complete_data()
{
    QTest::addColumn<QString>("scaleType");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("completed");
    // columns: bh,mc,zjf,tp,jzfs,dw
    QTest::newRow("mnemonic") << "0" << "\"1\",\"苹果\",\"\",\"x\",\"计件\",\"个\""
                              << "\"1\",\"苹果\",\"PG\",\"x\",\"计件\",\"个\"";
    QTest::newRow("mnemonic kept") << "0" << "\"1\",\"苹果\",\"AB\",\"x\",\"计件\",\"个\""
                                   << "\"1\",\"苹果\",\"AB\",\"x\",\"计件\",\"个\"";
    QTest::newRow("picture, keyword removed, custom wins") << "0" << "\"1\",\"特价苹果\",\"a\",\"\",\"计件\",\"个\""
                                                            << "\"1\",\"特价苹果\",\"a\",\"CustomPic/苹果.png\",\"计件\",\"个\"";
    QTest::newRow("picture from img") << "0" << "\"1\",\"梨\",\"a\",\"\",\"计件\",\"个\""
                                      << "\"1\",\"梨\",\"a\",\"梨\",\"计件\",\"个\"";
    QTest::newRow("no picture") << "0" << "\"1\",\"桃\",\"a\",\"\",\"计件\",\"个\""
                                << "\"1\",\"桃\",\"a\",\"\",\"计件\",\"个\"";
    QTest::newRow("forced unit jin") << "1" << "\"1\",\"桃\",\"a\",\"b\",\"称重\",\"\""
                                     << "\"1\",\"桃\",\"a\",\"b\",\"称重\",'斤'";
    QTest::newRow("fixed unit kg") << "0" << "\"1\",\"桃\",\"a\",\"b\",\"称重\",\"\""
                                   << "\"1\",\"桃\",\"a\",\"b\",\"称重\",'kg'";
    QTest::newRow("piece unit") << "1" << "\"1\",\"桃\",\"a\",\"b\",\"计件\",\"\""
                                << "\"1\",\"桃\",\"a\",\"b\",\"计件\",'个'";
}

void TstProductRows::complete()
{
    QFETCH(QString, scaleType);
    QFETCH(QString, row);
    QFETCH(QString, completed);
    (*store)->setKeyValue("k = 'weight_set'", "scale_type", scaleType);
    (*store)->setKeyValue("k = 'weight_set'", "scale_unit", "1");
    store->touch("img/CustomPic/苹果.png");
    store->touch("img/苹果.jpg");
    store->touch("img/梨");
    QCOMPARE(buildProductRows("bh,mc,zjf,tp,jzfs,dw", {row}, false, {}), QStringList{completed});
}

void TstProductRows::indexMap_positions()
{
    const QHash<QString, int> map{{"mc", 0}, {"zjf", 1}, {"tp", -1}, {"jzfs", -1}, {"dw", 2}};
    QCOMPARE(buildProductRows("ignored", {"\"香蕉\",\"\",\"\""}, true, map),
             QStringList{"\"香蕉\",\"XJ\",'kg'"});
}

void TstProductRows::noNameColumn_givesNothing()
{
    QVERIFY(buildProductRows("bh,zjf", {"\"1\",\"\""}, false, {}).isEmpty());
}

QTEST_GUILESS_MAIN(TstProductRows)
#include "tst_productrows.moc"
