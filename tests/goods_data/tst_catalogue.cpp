/*
 * Checks the catalogue functions against a store file that init creates fresh and cleanup discards
 * for each test function, so no test sees another's rows. Those functions are insertProduct,
 * updateProduct, loadProducts, insertCategory, loadCategories, loadCandidates and saveProductList.
 * Some tests write rows through the store's own insert and update calls, to set up forms the
 * catalogue functions never write, and then check how loading reads them. The column helper reads
 * a stored value back by bh, so the checks do not depend on the loaders under test.
 */
#include <QTest>
#include <cmath>
#include <memory>

#include "catalogue.h"
#include "pinyininitials.h"
#include "productrows.h"
#include "tempstore.h"

// Product and category records against a real store file.
class TstCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // A new TempStore per test function gives each one an empty store, and cleanup drops it before
    // the next one starts.
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup() { store.reset(); }

    void newRecord_storedColumns();
    void roundTrip_data();
    void roundTrip();
    void loadProducts_readsStoredForms_data();
    void loadProducts_readsStoredForms();
    void hostileNames_storedAsTheyAre();
    void priceNotANumber_writesNothing();
    void update_leavesGroupUntouched();
    void categories_roundTrip();

    void candidates_groups();
    void candidates_pictures_data();
    void candidates_pictures();
    void candidates_fields();

    void saveProductList_newCodesAndUpsert();
    void saveProductList_longTransfer();

private:
    // Reads one column of the pr row whose bh matches, binding code as a parameter; only the first
    // value of the first row is returned.
    QVariant column(const QString &name, const QString &code)
    {
        return (*store)->selectSqlValue(name, "bh = ?", "pr", {code}).value(0).value(0);
    }
    std::unique_ptr<TempStore> store;
};

void TstCatalogue::newRecord_storedColumns()
{
    GoodsLabelData data;
    data.bh = "1001";
    data.mc = "苹果";
    data.plu = "77";
    data.lsj = "5.5";
    QVERIFY(insertProduct(data));
    // Only bh, mc, plu and lsj were set, so the other columns show what insertProduct writes by
    // default: bs 1, bzq -1, px and zt as the texts "10" and "1" (typeof proves they are not
    // integers), paragraphId and groupId left NULL, and tm copied from plu.
    const SqlRows rows = (*store)->selectSqlValue(
        "bs,bzq,px,typeof(px),zt,typeof(zt),paragraphId,groupId,tm", "bh = '1001'", "pr");
    const QList<QVariant> row = rows.first();
    QCOMPARE(row.at(0).toInt(), 1);
    QCOMPARE(row.at(1).toInt(), -1);
    QCOMPARE(row.at(2).toString(), QString("10"));
    QCOMPARE(row.at(3).toString(), QString("text"));
    QCOMPARE(row.at(4).toString(), QString("1"));
    QCOMPARE(row.at(5).toString(), QString("text"));
    QVERIFY(row.at(6).isNull());
    QVERIFY(row.at(7).isNull());
    QCOMPARE(row.at(8).toString(), QString("77"));
}

void TstCatalogue::roundTrip_data()
{
    // Rows cover paragraphId -1, 7 and 0, both isBaned values, and prices with decimals, zero and
    // no point.
    QTest::addColumn<int>("paragraphId");
    QTest::addColumn<bool>("isBaned");
    QTest::addColumn<QString>("price");
    QTest::newRow("no paragraph, listed") << -1 << false << "12.34";
    QTest::newRow("paragraph 7, delisted") << 7 << true << "0";
    QTest::newRow("integer price") << 0 << false << "8";
}

void TstCatalogue::roundTrip()
{
    QFETCH(int, paragraphId);
    QFETCH(bool, isBaned);
    QFETCH(QString, price);
    GoodsLabelData data;
    data.bh = "A-1";
    data.mc = "香蕉";
    data.lbbh = "水果";
    data.zjf = "XJ";
    data.plu = "0042";
    data.bz = "备注";
    data.jzfs = g_weighWord;
    data.bzq = 3;
    data.bq = "标签";
    data.lsj = price;
    data.bs = 2;
    data.px = 5;
    data.dw = "千克";
    data.tp = "banana.png";
    data.cjrq = "2026-01-02 03:04:05";
    data.isBaned = isBaned;
    data.paragraphId = paragraphId;
    QVERIFY(insertProduct(data));

    QList<GoodsLabelData> loaded;
    loadProducts("bh = ?", loaded, {"A-1"});
    QCOMPARE(loaded.size(), 1);
    const GoodsLabelData &back = loaded.first();
    QCOMPARE(back.bh, data.bh);
    QCOMPARE(back.mc, data.mc);
    QCOMPARE(back.lbbh, data.lbbh);
    QCOMPARE(back.zjf, data.zjf);
    QCOMPARE(back.plu, data.plu);
    QCOMPARE(back.bz, data.bz);
    QCOMPARE(back.jzfs, data.jzfs);
    QCOMPARE(back.bzq, data.bzq);
    QCOMPARE(back.bq, data.bq);
    // The price is compared as a number, so only its value, not its written form, has to survive
    // the round trip.
    QCOMPARE(back.lsj.toDouble(), price.toDouble());
    QCOMPARE(back.bs, data.bs);
    QCOMPARE(back.px, data.px);
    QCOMPARE(back.dw, data.dw);
    QCOMPARE(back.tp, data.tp);
    QCOMPARE(back.cjrq, data.cjrq);
    QCOMPARE(back.isBaned, data.isBaned);
    QCOMPARE(back.paragraphId, data.paragraphId);
    // groupId is never set here, and a record without one loads as -1.
    QCOMPARE(back.groupId, -1);
}

void TstCatalogue::loadProducts_readsStoredForms_data()
{
    // Each row is an SQL set clause applied to a raw row, with the values loadProducts must
    // derive: a bs of 2.5 loads as 2, only a zt of '0' marks the record delisted while '' and NULL
    // do not, and an empty-text groupId loads as -1 like a missing one.
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("bs");
    QTest::addColumn<bool>("isBaned");
    QTest::addColumn<int>("groupId");
    QTest::newRow("bs 2.5 truncated") << "bs = 2.5" << 2 << false << -1;
    QTest::newRow("zt text 0 delisted") << "zt = '0'" << 1 << true << -1;
    QTest::newRow("zt empty listed") << "zt = ''" << 1 << false << -1;
    QTest::newRow("zt NULL listed") << "zt = NULL" << 1 << false << -1;
    QTest::newRow("group 4") << "groupId = 4" << 1 << false << 4;
    QTest::newRow("group empty text") << "groupId = ''" << 1 << false << -1;
}

void TstCatalogue::loadProducts_readsStoredForms()
{
    QFETCH(QString, set);
    QFETCH(int, bs);
    QFETCH(bool, isBaned);
    QFETCH(int, groupId);
    (*store)->insertSqlValue("bh,lsj,zt", QVariantList{"1", 1.0, "1"}, "pr");
    (*store)->updateSqlValue("bh = '1'", set, "pr");
    QList<GoodsLabelData> loaded;
    // The raw row was written without insertProduct, so zt, bs and groupId can hold forms
    // insertProduct itself would not write.
    loadProducts("", loaded);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().bs, bs);
    QCOMPARE(loaded.first().isBaned, isBaned);
    QCOMPARE(loaded.first().groupId, groupId);
}

// A name like a column, quotes and statement text are data.
void TstCatalogue::hostileNames_storedAsTheyAre()
{
    const QStringList names = {"bz", "mc", "a\"b", "it's", "x\"); delete from pr; --"};
    for (int i = 0; i < names.size(); ++i) {
        GoodsLabelData data;
        data.bh = QString::number(i);
        data.mc = names.at(i);
        data.bz = names.at(i);
        data.lsj = "1";
        QVERIFY(insertProduct(data));
    }
    QList<GoodsLabelData> loaded;
    loadProducts("", loaded);
    QCOMPARE(loaded.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // Comparing by index relies on loadProducts returning the rows in insert order.
        QCOMPARE(loaded.at(i).mc, names.at(i));
        QCOMPARE(loaded.at(i).bz, names.at(i));
    }
    // Every row has mc equal to bz, so if the bound "bz" were read as a column name all five rows
    // would match; read as a value, only row 0 does.
    QCOMPARE(loadCandidates("mc = ?", {"bz"}).size(), 1);
}

void TstCatalogue::priceNotANumber_writesNothing()
{
    GoodsLabelData data;
    data.bh = "9";
    data.lsj = "";
    QVERIFY(!insertProduct(data));
    data.lsj = "abc";
    QVERIFY(!insertProduct(data));
    // Both the empty and the non-numeric price make insertProduct return false, and the count with
    // an empty condition checks that neither attempt left a row.
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 0);
}

void TstCatalogue::update_leavesGroupUntouched()
{
    GoodsLabelData data;
    data.bh = "5";
    data.mc = "old";
    data.lsj = "1";
    QVERIFY(insertProduct(data));
    (*store)->updateSqlValue("bh = '5'", "groupId = 3", "pr");
    data.mc = "new";
    data.lsj = "2.5";
    data.paragraphId = -1;
    QVERIFY(updateProduct(data, "bh = ?", {"5"}));
    QCOMPARE(column("mc", "5").toString(), QString("new"));
    QCOMPARE(column("lsj", "5").toDouble(), 2.5);
    // groupId still reads 3, so updateProduct rewrites mc and lsj but leaves groupId as stored.
    QCOMPARE(column("groupId", "5").toInt(), 3);
}

void TstCatalogue::categories_roundTrip()
{
    QVERIFY(insertCategory({"01", "水果", 3, "bz"}));
    QVERIFY(!insertCategory({"01", "again", 1, ""}));   // the code is the key
    QList<CLDATA> categories;
    loadCategories("", categories);
    // The refused duplicate leaves the first category's mc, px and bz in place.
    QCOMPARE(categories.size(), 1);
    QCOMPARE(categories.first().mc, QString("水果"));
    QCOMPARE(categories.first().px, 3);
    QCOMPARE(categories.first().bz, QString("bz"));
}

void TstCatalogue::candidates_groups()
{
    // The value insertSqlValue returns serves as the new row's id, both as the groupId the pr rows
    // point to and in the delete below.
    const int kept = (*store)->insertSqlValue("name,price,unit,type,label_id,label_name,code",
                                               QVariantList{"name", 9.99, "kg", g_weighWord, -1, "默认", "G1"},
                                               "priceGroup");
    const int deleted = (*store)->insertSqlValue("name,price", QVariantList{"gone", 1.0}, "priceGroup");
    (*store)->insertSqlValue("bh,lsj,groupId", QVariantList{"1", 3.0, kept}, "pr");
    (*store)->insertSqlValue("bh,lsj,groupId", QVariantList{"2", 4.0, deleted}, "pr");
    (*store)->insertSqlValue("bh,lsj", QVariantList{"3", 5.0}, "pr");
    (*store)->deleteSqlValue("id = ?", "priceGroup", {deleted});

    // Deleting the group after linking leaves pr row 2 pointing at an id with no group behind it.
    const QList<FLDATA> candidates = loadCandidates("");
    QCOMPARE(candidates.size(), 3);
    // Candidates come back in insert order: linked, dangling, unlinked.
    QCOMPARE(candidates.at(0).groupId, kept);
    QCOMPARE(candidates.at(0).group.name, QString("name"));
    QCOMPARE(candidates.at(0).group.price, 9.99);
    QCOMPARE(candidates.at(0).group.code, QString("G1"));
    QCOMPARE(candidates.at(0).group.label_id, -1);
    QCOMPARE(candidates.at(0).price, 3.0);   // the record keeps its own price
    QCOMPARE(candidates.at(1).groupId, deleted);
    // A dangling groupId keeps its value, but its group stays default, with id 0 and an empty
    // name.
    QCOMPARE(candidates.at(1).group.id, 0);
    QVERIFY(candidates.at(1).group.name.isEmpty());
    QCOMPARE(candidates.at(2).groupId, -1);
}

void TstCatalogue::candidates_pictures_data()
{
    QTest::addColumn<QString>("tp");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("image");
    // fallback is the resource path chosen when no file is found for tp.
    const QString fallback = ":/image/setting/product_default.png";
    // With both img/a.png and a.png present, the img/ path wins; a tp that already has a folder is
    // used as stored; with no file the fallback is chosen, and an empty tp falls back even though
    // img/.png exists.
    QTest::newRow("under img") << "a.png" << QStringList{"img/a.png", "a.png"} << "img/a.png";
    QTest::newRow("as stored") << "pics/a.png" << QStringList{"pics/a.png"} << "pics/a.png";
    QTest::newRow("missing") << "a.png" << QStringList() << fallback;
    QTest::newRow("empty") << "" << QStringList{"img/.png"} << fallback;
}

void TstCatalogue::candidates_pictures()
{
    QFETCH(QString, tp);
    QFETCH(QStringList, files);
    QFETCH(QString, image);
    // touch creates each named file so the picture lookup can find it.
    for (const QString &file : files)
        store->touch(file);
    (*store)->insertSqlValue("bh,lsj,tp", QVariantList{"1", 1.0, tp}, "pr");
    QCOMPARE(loadCandidates("").first().image, image);
}

void TstCatalogue::candidates_fields()
{
    (*store)->insertSqlValue("bh,mc,lsj,dw,bs,jzfs,zt,plu",
                             QVariantList{"7", "梨", 12.34, "个", 3, g_pieceWord, "0", "0007"}, "pr");
    // zt "0" marks the record delisted, jzfs g_pieceWord sets isPiece, and count comes from bs.
    const FLDATA data = loadCandidates("bh = ?", {"7"}).first();
    QCOMPARE(data.name, QString("梨"));
    QCOMPARE(data.priceText, QString("12.34"));
    QCOMPARE(data.price, 12.34);   // a double, not a widened float
    QCOMPARE(data.unit, QString("个"));
    QCOMPARE(data.count, 3);
    QVERIFY(data.isPiece);
    QVERIFY(data.isBaned);
    QCOMPARE(data.plu, QString("0007"));
    // amountText starts as "0.0" whatever the record holds.
    QCOMPARE(data.amountText, QString("0.0"));
}

void TstCatalogue::saveProductList_newCodesAndUpsert()
{
    (*store)->insertSqlValue("bh,mc,lsj,groupId,mc2", QVariantList{"1", "旧", 1.0, 5, "second name"}, "pr");
    (*store)->setKeyValue("k = 'weight_set'", "scale_type", "1");
    (*store)->setKeyValue("k = 'weight_set'", "scale_unit", "1");
    // Two pictures exist for the same word; the one under img/CustomPic is expected in tp over
    // img/苹果.jpg.
    store->touch("img/CustomPic/苹果.png");
    store->touch("img/苹果.jpg");

    QList<GoodsLabelData> received;
    auto product = [](const QString &code, const QString &name, const QString &mode) {
        GoodsLabelData data;
        data.bh = code;
        data.mc = name;
        data.lsj = "2";
        data.jzfs = mode;
        return data;
    };
    // Code 2 arrives twice, and code 1 is already stored.
    received << product("1", "新名", g_weighWord) << product("2", "特价苹果", g_weighWord)
             << product("2", "特价苹果", g_weighWord) << product("3", "梨", g_pieceWord);
    QStringList codes, names;
    saveProductList(received, codes, names);

    // Only codes not stored before the transfer are reported, once per received row, so the
    // duplicate 2 appears twice while the table keeps one row for it and three rows in all.
    QCOMPARE(codes, QStringList({"2", "2", "3"}));
    QCOMPARE(names, QStringList({"特价苹果", "特价苹果", "梨"}));
    QCOMPARE((*store)->countSqlValue("pr", "bh", ""), 3);
    QCOMPARE(column("mc", "1").toString(), QString("新名"));
    // The upsert of record 1 replaces mc but keeps groupId and mc2.
    QCOMPARE(column("groupId", "1").toInt(), 5);
    QCOMPARE(column("mc2", "1").toString(), QString("second name"));
    // zjf is filled from the name, four characters giving four letters here.
    QCOMPARE(column("zjf", "2").toString(), QString("TJPG"));
    // tp is stored relative to img, without the img/ prefix.
    QCOMPARE(column("tp", "2").toString(), QString("CustomPic/苹果.png"));
    QCOMPARE(column("dw", "2").toString(), QString("斤"));
    QCOMPARE(column("dw", "3").toString(), QString("个"));
}

// A transfer longer than one lookup query: known codes are found in every
// batch, the last one short; a row without a numeric price is not stored,
// nor reported as new (it would be pre-learned as a product there is not).
void TstCatalogue::saveProductList_longTransfer()
{
    // Known codes sit at the first and last positions, on both sides of 250 and at 520, so
    // existing codes must be found wherever the transfer is split.
    const QList<int> knownAt{0, 249, 250, 520, 599};
    for (int i : knownAt)
        (*store)->insertSqlValue("bh,mc,lsj", QVariantList{QString::number(70000 + i), "旧", 1.0}, "pr");

    QList<GoodsLabelData> received;
    QStringList expectedCodes;
    for (int i = 0; i < 600; ++i) {
        GoodsLabelData data;
        data.bh = QString::number(70000 + i);
        data.mc = QStringLiteral("芥蓝%1").arg(i);
        // Row 300 alone has a non-numeric price.
        data.lsj = i == 300 ? QStringLiteral("n/a") : QStringLiteral("4.5");
        received << data;
        // Expected new codes: 600 rows minus 5 known minus row 300, that is 594.
        if (!knownAt.contains(i) && i != 300)
            expectedCodes << data.bh;
    }
    QStringList codes, names;
    saveProductList(received, codes, names);

    QCOMPARE(codes, expectedCodes);
    QCOMPARE(names.size(), expectedCodes.size());
    // Index 0 is already stored, so the first reported name is the one at index 1.
    QCOMPARE(names.first(), QStringLiteral("芥蓝1"));
    // Text comparison works for this range because every code has five digits; 600 received minus
    // the refused row 300 gives 599, with the five known codes updated in place rather than added.
    QCOMPARE((*store)->countSqlValue("pr", "bh", "bh >= '70000' and bh < '70600'"), 599);
    QCOMPARE((*store)->countSqlValue("pr", "bh", "bh = '70300'"), 0);
    QCOMPARE(column("mc", "70520").toString(), QStringLiteral("芥蓝520"));
    // A two-character name followed by digits gives two letters with the digits kept.
    QCOMPARE(column("zjf", "70599").toString(), QStringLiteral("GL599"));
    // Known record 70000 had price 1.0 and now holds the transfer's 4.5.
    QCOMPARE(column("lsj", "70000").toDouble(), 4.5);
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
