/*
 * Tests buildProductRows, which fills the empty fields of product rows. It takes the mnemonic from
 * the name, a picture path from files under the store's img folder, and a unit from the sale mode
 * and the scale settings. Each test function and data row gets a fresh TempStore from init, so
 * settings and touched files never carry over. Fields are placed either by a comma-separated
 * column list or, when the third argument is true, by a name-to-position map.
 */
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
    // cleanup destroys the store, so each row starts with no settings and no picture files.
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
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QVariantList>("completed");
    // columns: bh,mc,zjf,tp,jzfs,dw
    QTest::newRow("mnemonic") << "0" << QVariantList{"1", "苹果", "", "x", "计件", "个"}
                              << QVariantList{"1", "苹果", "PG", "x", "计件", "个"};
    // A filled mnemonic is left as it is, even when it differs from the name's initials.
    QTest::newRow("mnemonic kept") << "0" << QVariantList{"1", "苹果", "AB", "x", "计件", "个"}
                                   << QVariantList{"1", "苹果", "AB", "x", "计件", "个"};
    // 特价 is stripped before the picture lookup, so 苹果 is looked up and CustomPic/苹果.png is chosen
    // over img/苹果.jpg.
    QTest::newRow("picture, keyword removed, custom wins") << "0" << QVariantList{"1", "特价苹果", "a", "", "计件", "个"}
                                                            << QVariantList{"1", "特价苹果", "a", "CustomPic/苹果.png",
                                                                            "计件", "个"};
    // A stock file under img named exactly 梨, with no extension, is given as the bare name 梨, not
    // as a path.
    QTest::newRow("picture from img") << "0" << QVariantList{"1", "梨", "a", "", "计件", "个"}
                                      << QVariantList{"1", "梨", "a", "梨", "计件", "个"};
    // No file matches 桃, so tp stays empty.
    QTest::newRow("no picture") << "0" << QVariantList{"1", "桃", "a", "", "计件", "个"}
                                << QVariantList{"1", "桃", "a", "", "计件", "个"};
    // With scale_type 1 an empty unit on a 称重 row becomes 斤; the next row shows it becomes kg with
    // 0.
    QTest::newRow("forced unit jin") << "1" << QVariantList{"1", "桃", "a", "b", "称重", ""}
                                     << QVariantList{"1", "桃", "a", "b", "称重", "斤"};
    QTest::newRow("fixed unit kg") << "0" << QVariantList{"1", "桃", "a", "b", "称重", ""}
                                   << QVariantList{"1", "桃", "a", "b", "称重", "kg"};
    // Values are data: a comma or a quote in a name moves no field.
    QTest::newRow("name with a comma") << "0" << QVariantList{"1", "苹果,红", "", "x", "计件", "个"}
                                       << QVariantList{"1", "苹果,红", "PGH", "x", "计件", "个"};
    // Quotes and commas are dropped from the mnemonic, 梨 gives L and the lowercase x stays; the
    // empty unit of a 计件 row becomes 个.
    QTest::newRow("name with quotes") << "0" << QVariantList{"1", "\"梨\",'x", "", "", "计件", ""}
                                      << QVariantList{"1", "\"梨\",'x", "Lx", "", "计件", "个"};
    QTest::newRow("piece unit") << "1" << QVariantList{"1", "桃", "a", "b", "计件", ""}
                                << QVariantList{"1", "桃", "a", "b", "计件", "个"};
    // Pictures the clerk kept: under the code first, then under the names of
    // earlier versions (the name made a plain file name, the code with "_").
    QTest::newRow("the code's picture before the name's") << "0" << QVariantList{"3001", "苹/果", "a", "", "计件", "个"}
                                                          << QVariantList{"3001", "苹/果", "a", "CustomPic/3001.png",
                                                                          "计件", "个"};
    // The / in the name becomes _ to find CustomPic/苹_果.jpg, and the .jpg extension stays in the
    // path.
    QTest::newRow("kept under a plain-made name") << "0" << QVariantList{"1", "苹/果", "a", "", "计件", "个"}
                                                  << QVariantList{"1", "苹/果", "a", "CustomPic/苹_果.jpg", "计件", "个"};
    QTest::newRow("kept under the code") << "0" << QVariantList{"3001", "桃", "a", "", "计件", "个"}
                                                       << QVariantList{"3001", "桃", "a", "CustomPic/3001.png", "计件", "个"};
    // A blank in the code becomes _, so code A 7 finds CustomPic/A_7.jpg.
    QTest::newRow("kept under the code by the panel") << "0" << QVariantList{"A 7", "桃", "a", "", "计件", "个"}
                                                      << QVariantList{"A 7", "桃", "a", "CustomPic/A_7.jpg", "计件", "个"};
    // CustomPic/5.png, kept under the code, wins over the stock img/梨 that the name would match.
    QTest::newRow("kept picture before a stock one") << "0" << QVariantList{"5", "梨", "a", "", "计件", "个"}
                                                     << QVariantList{"5", "梨", "a", "CustomPic/5.png", "计件", "个"};
}

void TstProductRows::complete()
{
    // Only scale_type varies between rows; scale_unit is written as 1 for every row.
    QFETCH(QString, scaleType);
    QFETCH(QVariantList, row);
    QFETCH(QVariantList, completed);
    (*store)->setKeyValue("k = 'weight_set'", "scale_type", scaleType);
    (*store)->setKeyValue("k = 'weight_set'", "scale_unit", "1");
    // Every row sees the same files, so each expected picture also shows which candidate wins over
    // the others present.
    store->touch("img/CustomPic/苹果.png");
    store->touch("img/苹果.jpg");
    store->touch("img/梨");
    for (const char *kept : {"苹_果.jpg", "3001.png", "A_7.jpg", "5.png"})
        store->touch(QStringLiteral("img/CustomPic/") + QString::fromUtf8(kept));
    // One row goes in and one completed row comes out, with the columns given as a list string and
    // an empty map.
    QCOMPARE(buildProductRows("bh,mc,zjf,tp,jzfs,dw", {row}, false, {}), QList<QVariantList>{completed});
}

void TstProductRows::indexMap_positions()
{
    // Positions of -1 mark tp and jzfs as absent, so only mc, zjf and dw exist in the row to read
    // and fill.
    const QHash<QString, int> map{{"mc", 0}, {"zjf", 1}, {"tp", -1}, {"jzfs", -1}, {"dw", 2}};
    const QList<QVariantList> completed{{"香蕉", "XJ", "kg"}};
    // With true the column string is not used and the map alone places the fields; 香蕉 gets XJ, and
    // the empty unit becomes kg with no weight_set values written.
    QCOMPARE(buildProductRows("ignored", {{"香蕉", "", ""}}, true, map), completed);
}

void TstProductRows::noNameColumn_givesNothing()
{
    // Without an mc column there is no name to complete from, and the result is an empty list
    // rather than the row unchanged.
    QVERIFY(buildProductRows("bh,zjf", {{"1", ""}}, false, {}).isEmpty());
}

QTEST_GUILESS_MAIN(TstProductRows)
#include "tst_productrows.moc"
