#include <QFontMetrics>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "clickgoods.h"
#include "fontsetup.h"
#include "goodslabel.h"
#include "screenshot.h"
#include "tempstore.h"

// The picked product card and the product tile: price texts, name wrapping,
// pictures and clicks.
class TstClickGoods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup() { store.reset(); }

    void cardPriceText_data();
    void cardPriceText();
    void wrapName_data();
    void wrapName();
    void wrapNameGeometry();
    void cardScreenshot();

    void tilePriceText_data();
    void tilePriceText();
    void tilePicture_data();
    void tilePicture();
    void tileClickAndPages();

private:
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    std::unique_ptr<TempStore> store;
};

void TstClickGoods::cardPriceText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("single weighed") << 1 << "斤" << "12.88元/斤";
    QTest::newRow("count 0 as single") << 0 << "个" << "12.88元/个";
    QTest::newRow("sold by threes") << 3 << "个" << "12.88元/3个";
}

void TstClickGoods::cardPriceText()
{
    QFETCH(int, count);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    ClickGoods card(40, 25, 20);
    FLDATA data;
    data.name = QStringLiteral("苹果");
    data.priceText = QStringLiteral("12.88");
    data.unit = unit;
    data.count = count;
    data.code = QStringLiteral("00012");
    card.setGoods(data, false);
    QCOMPARE(part<QLabel>(&card, "label_price")->text(), text);
    QCOMPARE(part<QLabel>(&card, "label_id")->text(), QString("00012"));
    QCOMPARE(part<QLabel>(&card, "label_name")->text(), QString("苹果"));
    QVERIFY(!part<QLabel>(&card, "label_image")->pixmap(Qt::ReturnByValue).isNull());
}

// CJK glyphs share one advance, so with 20 px glyphs a line holds exactly
// 188 / 20 - 1 = 8 characters and half a line is 4.
void TstClickGoods::wrapName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("showPicture");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short name whole") << "一二三四" << false << "一二三四";
    QTest::newRow("no blanks cut every line length")
        << "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸" << false << "一二三四五六七八\n九十甲乙丙丁戊己\n庚辛壬癸";
    QTest::newRow("blank after half breaks there")
        << "一二三四五六  七八九十甲乙丙丁戊己" << false << "一二三四五六\n七八九十甲乙丙丁\n戊己";
    QTest::newRow("blank before half ignored")
        << "一二 三四五六七八九十甲乙丙丁戊" << false << "一二 三四五六七\n八九十甲乙丙丁戊";
    QTest::newRow("with picture one full line")
        << "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸" << true << "一二三四五六七八\n九十甲乙丙丁戊…";   // the rest, elided
}

void TstClickGoods::wrapName()
{
    QFETCH(QString, name);
    QFETCH(bool, showPicture);
    QFETCH(QString, expected);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(20);
    QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(QString("一")) != 20 || metrics.horizontalAdvance(QString("癸")) != 20)
        QSKIP("no CJK font with 20 px glyphs at 20 px");
    QCOMPARE(ClickGoods::wrapName(name, metrics, showPicture), expected);
}

// A card filled before it is shown: at most three lines without a picture,
// two with one, each line within the card's width in the font it is shown in.
void TstClickGoods::wrapNameGeometry()
{
    FLDATA data;
    data.name = QStringLiteral("新疆阿克苏冰糖心红富士苹果特级大果精品礼盒装 五斤 包邮到家");
    data.priceText = QStringLiteral("12.88");
    data.count = 1;
    for (bool picture : {false, true}) {
        ClickGoods card(40, 25, 20);
        card.setGoods(data, picture);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QLabel *label = part<QLabel>(&card, "label_name");
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        QCOMPARE(lines.size(), picture ? 2 : 3);
        for (const QString &line : lines) {
            QVERIFY2(metrics.horizontalAdvance(line) <= ClickGoods::nameWidth, qPrintable(line));
            QVERIFY(!line.startsWith(' '));
        }
    }
}

void TstClickGoods::cardScreenshot()
{
    ClickGoods card(40, 25, 20);
    FLDATA data;
    data.name = QStringLiteral("红富士苹果");
    data.priceText = QStringLiteral("12.88");
    data.unit = QStringLiteral("斤");
    data.count = 1;
    data.code = QStringLiteral("00012");
    card.setGoods(data, false);
    card.show();
    QVERIFY(!saveScreenshot(&card, "goods_data_clickgoods").isEmpty());
}

void TstClickGoods::tilePriceText_data()
{
    QTest::addColumn<int>("bs");
    QTest::addColumn<QString>("dw");
    QTest::addColumn<QString>("text");
    QTest::newRow("bs 0") << 0 << "斤" << "12.88元/斤";
    QTest::newRow("bs 1") << 1 << "斤" << "12.88元/斤";
    QTest::newRow("bs 5") << 5 << "个" << "12.88元/5个";
}

void TstClickGoods::tilePriceText()
{
    QFETCH(int, bs);
    QFETCH(QString, dw);
    QFETCH(QString, text);
    GoodsLabel tile(nullptr, 1);
    GoodsLabelData data;
    data.bh = QStringLiteral("1001");
    data.mc = QStringLiteral("苹果");
    data.lsj = QStringLiteral("12.88");
    data.bs = bs;
    data.dw = dw;
    tile.setData(data);
    QCOMPARE(part<QLabel>(&tile, "label_price")->text(), text);
    QCOMPARE(part<QLabel>(&tile, "label_id")->text(), QString("1001"));
    QCOMPARE(tile.data()->mc, QString("苹果"));
}

void TstClickGoods::tilePicture_data()
{
    QTest::addColumn<QString>("tp");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("style");
    QTest::newRow("no picture") << "" << QStringList() << "padding: 5px 40px;";
    QTest::newRow("missing file") << "CustomPic/x.png" << QStringList() << "padding: 5px 40px;";
    QTest::newRow("under img") << "a.png" << QStringList{"img/a.png"} << "image: url(\"img/a.png\");";
    QTest::newRow("by itself") << "pics/b.png" << QStringList{"pics/b.png"} << "image: url(\"pics/b.png\");";
    QTest::newRow("img wins") << "c.png" << QStringList{"img/c.png", "c.png"} << "image: url(\"img/c.png\");";
}

void TstClickGoods::tilePicture()
{
    QFETCH(QString, tp);
    QFETCH(QStringList, files);
    QFETCH(QString, style);
    for (const QString &file : files)
        store->touch(file);
    GoodsLabel tile(nullptr, 1);
    GoodsLabelData data;
    data.tp = tp;
    tile.setData(data);
    auto *image = part<QLabel>(&tile, "label_image");
    QCOMPARE(image->styleSheet(), style);
    QCOMPARE(image->pixmap(Qt::ReturnByValue).isNull(), style.startsWith("image"));
}

void TstClickGoods::tileClickAndPages()
{
    GoodsLabel add(nullptr, 0);
    QCOMPARE(part<QStackedWidget>(&add, "stackedWidget")->currentIndex(), 0);
    QCOMPARE(part<QLabel>(&add, "label_add_2")->text(), QString("新增商品"));
    add.resize(207, 219);
    add.show();
    QSignalSpy clicked(&add, &GoodsLabel::clicked);
    QTest::mouseClick(&add, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    GoodsLabel tile(nullptr, 1);
    QCOMPARE(part<QStackedWidget>(&tile, "stackedWidget")->currentIndex(), 1);
    GoodsLabelData data;
    data.mc = QStringLiteral("新疆阿克苏冰糖心红富士苹果特级大果");
    tile.setData(data);
    auto *name = part<QLabel>(&tile, "label_name");
    QCOMPARE(name->text(), data.mc);   // shortened only at the next resize or show
    tile.resize(207, 219);
    tile.show();
    QVERIFY(QFontMetrics(name->font()).horizontalAdvance(name->text()) <= name->width());
}

QTEST_MAIN(TstClickGoods)
#include "tst_clickgoods.moc"
