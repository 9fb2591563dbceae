/*
 * Widget tests of the two candidate tile kinds, FreshInImg with a picture and FreshNoImg without,
 * through their shared CandidateTile interface. For each test, init builds a fresh TempStore, a
 * PanelHub on its database and a shown 900×320 container, and cleanup destroys them in reverse
 * order. makeTile parents every tile to that container, and addKinds or addBothKinds turn most
 * data tables into one row per kind. The tests read labels by object name, drive the tiles with
 * synthetic mouse events and count clicked2, clicked, rightclicked and goodIsBaned with
 * QSignalSpy.
 */
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "candidatetilepool.h"
#include "fontsetup.h"
#include "freshinimg.h"
#include "freshnoimg.h"
#include "mytablewidget.h"
#include "namewrap.h"
#include "panelhub.h"
#include "safpxlabel.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"


// The candidate tiles with and without picture: amounts, price lines, name
// lines, the compact and wide layouts, the delisted overlay, the price-group
// badge and one pick per press.
class TstCandidateTile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void amount_data();
    void amount();
    void amountFollowsDecimalsSetting();
    void priceLine_data();
    void priceLine();
    void priceGroup_data();
    void priceGroup();
    void wrapName_data();
    void wrapName();
    void tileNameLines_data();
    void tileNameLines();
    void layoutSwitch_data();
    void layoutSwitch();
    void textsInsideTile_data();
    void textsInsideTile();
    void quickPressPicksOnce_data();
    void quickPressPicksOnce();
    void longPressPicksOnce_data();
    void longPressPicksOnce();
    void otherButtons_data();
    void otherButtons();
    void bouncingRelease_data();
    void bouncingRelease();
    void delisted_data();
    void delisted();
    void styleSheets_data();
    void styleSheets();
    void refilledTile_data();
    void refilledTile();
    void screenshots();

private:
    // A tile of either kind inside a shown container, so that a resize
    // reaches it at once.
    CandidateTile *makeTile(bool withPicture, const FLDATA &record, int width = 208);
    // A product "苹果" with code 00012 and the default picture; priceText is the price at two
    // decimals, so 12.88 gives "12.88" and 6.0 gives "6.00".
    static FLDATA record(const QString &unit = QStringLiteral("kg"), double price = 12.88, int count = 1);
    // Finds a descendant by object name and returns null when none matches, so every lookup
    // depends on the forms' object names.
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }

    std::unique_ptr<TempStore> store;
    std::unique_ptr<PanelHub> hub;
    // Owns every tile made during a test, as makeTile parents them here.
    std::unique_ptr<QWidget> container;
};

void TstCandidateTile::initTestCase()
{
    FontSetup::install();
    // Registered so that QSignalSpy can keep the FLDATA argument of clicked2 and the tests can
    // read it back with value<FLDATA>().
    qRegisterMetaType<FLDATA>("FLDATA");
}

void TstCandidateTile::init()
{
    store = std::make_unique<TempStore>();
    hub = std::make_unique<PanelHub>(store->get());
    container = std::make_unique<QWidget>();
    // 900×320 leaves room for a 208×274 tile, the size makeTile gives by default.
    container->resize(900, 320);
    container->show();
}

void TstCandidateTile::cleanup()
{
    // The container goes first, taking its tiles with it, before the hub and the store they were
    // built with.
    container.reset();
    hub.reset();
    store.reset();
}

FLDATA TstCandidateTile::record(const QString &unit, double price, int count)
{
    FLDATA data;
    data.image = QStringLiteral(":/image/setting/product_default.png");
    data.name = QStringLiteral("苹果");
    data.code = QStringLiteral("00012");
    data.unit = unit;
    data.price = price;
    data.priceText = QString::number(price, 'f', 2);
    data.count = count;
    return data;
}

CandidateTile *TstCandidateTile::makeTile(bool withPicture, const FLDATA &data, int width)
{
    CandidateTile *tile;
    if (withPicture) {
        auto *in = new FreshInImg(32, 18, 14, container.get());
        in->resize(width, 274);
        in->setData(data);
        tile = in;
    } else {
        auto *no = new FreshNoImg(32, 18, 14, container.get());
        no->resize(width, 274);
        // This second argument is the flag tileNameLines varies as twoLineName; every tile made
        // here gets true.
        no->setData(data, true);
        tile = no;
    }
    tile->show();
    return tile;
}

// Adds two rows, FreshInImg first and then FreshNoImg, each named after the kind plus name, with
// withPicture already streamed. rest appends the remaining columns in table order.
static void addKinds(const char *name, const std::function<void(QTestData &)> &rest)
{
    for (bool picture : {true, false}) {
        QTestData &row = QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(picture ? "FreshInImg" : "FreshNoImg", name)))
                         << picture;
        rest(row);
    }
}

void TstCandidateTile::amount_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("isPiece");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("amount");
    // Priced per 500 g: 1.5 kg is three units, 3 × 6.00 = 18.00. The 斤 row below works out the
    // same way.
    addKinds("500 g unit", [](QTestData &r) { r << "500g" << 6.0 << 1 << false << "1.5" << "¥18.00"; });
    addKinds("jin", [](QTestData &r) { r << "斤" << 6.0 << 1 << false << "1.5" << "¥18.00"; });
    // Weights are in kilograms: 12.88 × 0.5 = 6.44.
    addKinds("kilogram", [](QTestData &r) { r << "kg" << 12.88 << 1 << false << "0.5" << "¥6.44"; });
    // Priced per gram: 0.2 kg is 200 g, 200 × 0.05 = 10.00.
    addKinds("gram", [](QTestData &r) { r << "克" << 0.05 << 1 << false << "0.2" << "¥10.00"; });
    // Priced per 两 of 50 g: 0.25 kg is 5 units, 5 × 1.00 = 5.00.
    addKinds("liang", [](QTestData &r) { r << "两" << 1.0 << 1 << false << "0.25" << "¥5.00"; });
    // 1 kg is about 2.2046 lb, and 2.2046 × 2 = 4.409 is cut down to 4.40, not rounded.
    addKinds("pound floors", [](QTestData &r) { r << "lb" << 2.0 << 1 << false << "1" << "¥4.40"; });
    // An unrecognised spelling is charged per kilogram: 1 × 2.00.
    addKinds("unknown unit counts 1", [](QTestData &r) { r << "LB" << 2.0 << 1 << false << "1" << "¥2.00"; });
    // A piece product with weight 0 charges nothing.
    addKinds("piece empty platter", [](QTestData &r) { r << "个" << 9.0 << 3 << true << "0" << "¥0.00"; });
    // With any weight on the platter, a piece product charges one piece: 9.00 sold by 3 gives
    // 3.00, whatever the weight.
    addKinds("piece is one piece", [](QTestData &r) { r << "个" << 9.0 << 3 << true << "0.37" << "¥3.00"; });
    addKinds("piece count 1", [](QTestData &r) { r << "个" << 4.5 << 1 << true << "2.5" << "¥4.50"; });
}

void TstCandidateTile::amount()
{
    QFETCH(bool, withPicture);
    QFETCH(QString, unit);
    QFETCH(double, price);
    QFETCH(int, count);
    QFETCH(bool, isPiece);
    QFETCH(QString, weight);
    QFETCH(QString, amount);
    FLDATA data = record(unit, price, count);
    data.isPiece = isPiece;
    CandidateTile *tile = makeTile(withPicture, data);
    // The candidate list delivers "0.0": the label starts at the zero amount.
    QCOMPARE(part<QLabel>(tile, "label_amount")->text(), QString("¥0.00"));
    // The weight arrives as text in kilograms, as the rows above show.
    tile->updateWeightSlot(weight);
    QCOMPARE(part<QLabel>(tile, "label_amount")->text(), amount);
    // amountText keeps the amount without the currency sign, which the label adds.
    QCOMPARE(QStringLiteral("¥") + tile->getData()->amountText, amount);
}

void TstCandidateTile::amountFollowsDecimalsSetting()
{
    // With digit 1 the amount has one decimal, and with rounded 2 the 3.33 shows as 3.4, not the
    // 3.3 that plain rounding would give.
    store->get()->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("digit"), QStringLiteral("1"));
    store->get()->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("rounded"), QStringLiteral("2"));
    CandidateTile *tile = makeTile(false, record(QStringLiteral("kg"), 3.33));
    tile->updateWeightSlot(QStringLiteral("1"));
    QCOMPARE(part<QLabel>(tile, "label_amount")->text(), QString("¥3.4"));
}

void TstCandidateTile::priceLine_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("line");
    // The line is price, 元, "/" and the unit, with the count put in front of the unit only when it
    // is above 1.
    addKinds("single", [](QTestData &r) { r << 1 << "斤" << "12.88元/斤"; });
    addKinds("count 0 as single", [](QTestData &r) { r << 0 << "个" << "12.88元/个"; });
    addKinds("sold by threes", [](QTestData &r) { r << 3 << "个" << "12.88元/3个"; });
    addKinds("unit shown through the hub", [](QTestData &r) { r << 1 << "kg" << "12.88元/公斤"; });
}

void TstCandidateTile::priceLine()
{
    QFETCH(bool, withPicture);
    QFETCH(int, count);
    QFETCH(QString, unit);
    QFETCH(QString, line);
    // The hub shows any unit not in this map unchanged, so only the kg row is translated.
    hub->units.insert(QStringLiteral("kg"), QStringLiteral("公斤"));
    CandidateTile *tile = makeTile(withPicture, record(unit, 12.88, count));
    QCOMPARE(part<QLabel>(tile, "label_price")->text(), line);
    QCOMPARE(part<QLabel>(tile, "label_id")->text(), QString("00012"));
    QCOMPARE(part<QLabel>(tile, "label_name")->text(), QString("苹果"));
}

void TstCandidateTile::priceGroup_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("groupId");
    QTest::addColumn<int>("foundId");   // id of the group record the catalogue found; 0 = none
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("amount");   // for 1 kg
    QTest::addColumn<double>("pickPrice");
    QTest::addColumn<double>("pickRatio");
    QTest::addColumn<bool>("badge");
    // No group: the tile's own 12.88 per kg, so 1 kg costs 12.88 and the pick goes out with ratio
    // 1.
    addKinds("no group", [](QTestData &r) { r << -1 << 0 << "12.88元/kg" << "¥12.88" << 12.88 << 1.0 << false; });
    // The group's 3.5 per 斤 replaces the own price; 1 kg is 2 斤, so the amount is 7.00 and the
    // ratio is 2.
    addKinds("group charges its price", [](QTestData &r) { r << 7 << 7 << "3.5元/斤" << "¥7.00" << 3.5 << 2.0 << true; });
    // The group id is still set, but the found record is empty, so the tile keeps its own price
    // and shows no badge.
    addKinds("deleted group keeps own price",
             [](QTestData &r) { r << 7 << 0 << "12.88元/kg" << "¥12.88" << 12.88 << 1.0 << false; });
}

void TstCandidateTile::priceGroup()
{
    QFETCH(bool, withPicture);
    QFETCH(int, groupId);
    QFETCH(int, foundId);
    QFETCH(QString, line);
    QFETCH(QString, amount);
    QFETCH(double, pickPrice);
    QFETCH(double, pickRatio);
    QFETCH(bool, badge);
    FLDATA data = record();
    data.groupId = groupId;
    // A found id of 0 leaves data.group at its defaults, the case where the catalogue found no
    // record for the group.
    if (foundId) {
        data.group.id = foundId;
        data.group.name = QStringLiteral("特价");
        data.group.price = 3.5;
        data.group.unit = QStringLiteral("斤");
    }
    CandidateTile *tile = makeTile(withPicture, data);
    QCOMPARE(part<QLabel>(tile, "label_price")->text(), line);
    tile->updateWeightSlot(QStringLiteral("1"));
    QCOMPARE(part<QLabel>(tile, "label_amount")->text(), amount);

    QLabel *groupBadge = nullptr;
    // The badge is found by its text among the card's direct child labels.
    for (QLabel *label : part<QWidget>(tile, "widget_background")->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->text() == QStringLiteral("特价"))
            groupBadge = label;
    QCOMPARE(groupBadge != nullptr && groupBadge->isVisible(), badge);
    if (groupBadge) {
        const QWidget *background = part<QWidget>(tile, "widget_background");
        // The badge sits flush with the card's right edge, level with the amount label.
        QCOMPARE(groupBadge->geometry().right(), background->width() - 1);
        QCOMPARE(groupBadge->y(), part<QLabel>(tile, "label_amount")->y());
    }

    QSignalSpy picks(tile, &CandidateTile::clicked2);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(picks.count(), 1);
    // In clicked2, argument 2 is the charged price and argument 3 the ratio; the record in
    // argument 1 must carry the group price too.
    QCOMPARE(picks.at(0).at(2).toDouble(), pickPrice);
    QCOMPARE(picks.at(0).at(3).toDouble(), pickRatio);
    QCOMPARE(picks.at(0).at(1).value<FLDATA>().price, pickPrice);
}

// With 20 px CJK glyphs a 188 px line holds 188 / 20 - 1 = 8 characters and
// half a line is 4.
void TstCandidateTile::wrapName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fullLines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits unchanged") << "一二三四" << 1 << "一二三四";
    // Twelve characters: eight fill the full line and the remaining four form the last line.
    QTest::newRow("one line and the rest") << "一二三四五六七八九十甲乙" << 1 << "一二三四五六七八\n九十甲乙";
    // Twenty characters: after the first eight, seven more and the ellipsis fill the last line.
    QTest::newRow("rest elided") << "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸" << 1 << "一二三四五六七八\n九十甲乙丙丁戊…";
    QTest::newRow("two lines and the rest") << "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸" << 2
                                            << "一二三四五六七八\n九十甲乙丙丁戊己\n庚辛壬癸";
    // The blank at position 5 lies in the second half of the line, so the line ends there and the
    // blank is dropped.
    QTest::newRow("blank in second half ends the line") << "一二三四五 六七八九十甲" << 1 << "一二三四五\n六七八九十甲";
    // The blank at position 2 lies in the first half, so the line still takes eight characters,
    // the blank counted among them.
    QTest::newRow("blank in first half does not") << "一二 三四五六七八九十甲" << 1 << "一二 三四五六七\n八九十甲";
    QTest::newRow("blanks at the next line skipped") << "一二三四五六七八   九十" << 1 << "一二三四五六七八\n九十";
}

void TstCandidateTile::wrapName()
{
    QFETCH(QString, name);
    QFETCH(int, fullLines);
    QFETCH(QString, expected);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    // The expected breaks assume exactly 20 px per glyph and no narrowing between two, so any
    // other font skips the test rather than fail it.
    if (metrics.horizontalAdvance(QStringLiteral("一")) != 20 || metrics.horizontalAdvance(QStringLiteral("一二")) != 40)
        QSKIP("no CJK font with 20 px glyphs");
    // The :: reaches the free wrapName, which this test slot's name hides.
    QCOMPARE(::wrapName(name, metrics, 188, fullLines), expected);
}

void TstCandidateTile::tileNameLines_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("twoLineName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::newRow("FreshInImg short") << true << true << "苹果" << 1;
    QTest::newRow("FreshInImg long") << true << true << "新疆阿克苏冰糖心红富士苹果特级大果" << 2;
    QTest::newRow("FreshNoImg short") << false << true << "火龙果" << 1;
    // With true, FreshNoImg caps the long name at two lines; with false the same name takes three.
    QTest::newRow("FreshNoImg long one line") << false << true << "新疆阿克苏冰糖心红富士苹果特级大果礼盒装" << 2;
    QTest::newRow("FreshNoImg long two lines") << false << false << "新疆阿克苏冰糖心红富士苹果特级大果礼盒装" << 3;
}

void TstCandidateTile::tileNameLines()
{
    QFETCH(bool, withPicture);
    QFETCH(bool, twoLineName);
    QFETCH(QString, name);
    QFETCH(int, lines);
    FLDATA data = record();
    data.name = name;
    CandidateTile *tile;
    if (withPicture) {
        // Built without makeTile, so it is neither resized nor shown and wraps at the width it has
        // from construction.
        auto *in = new FreshInImg(32, 18, 14, container.get());
        in->setData(data);
        tile = in;
    } else {
        auto *no = new FreshNoImg(32, 18, 14, container.get());
        no->setData(data, twoLineName);
        tile = no;
    }
    const QString shown = part<QLabel>(tile, "label_name")->text();
    QCOMPARE(shown.count(QLatin1Char('\n')) + 1, lines);
    // Nothing of the name is lost but blanks and what the last line elides.
    QVERIFY(QString(shown).remove(QLatin1Char('\n')).remove(QStringLiteral("…")).size() <= name.size());
    // The first line must be a prefix of the name, so wrapping never starts after the first
    // character.
    QVERIFY(name.startsWith(shown.section(QLatin1Char('\n'), 0, 0)));
}

void TstCandidateTile::layoutSwitch_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    // 130 px is still compact while 131 px is wide, so the switch lies between the two.
    addKinds("130 px compact", [](QTestData &r) { r << 130 << true; });
    addKinds("131 px wide", [](QTestData &r) { r << 131 << false; });
    addKinds("80 px compact", [](QTestData &r) { r << 80 << true; });
}

void TstCandidateTile::layoutSwitch()
{
    QFETCH(bool, withPicture);
    QFETCH(int, width);
    QFETCH(bool, compact);
    // Start on the other side of the switch so that the resize moves it.
    CandidateTile *tile = makeTile(withPicture, record(), compact ? 208 : 100);
    tile->resize(width, 274);
    // Makes sure nothing held the tile to another width before the layout is checked.
    QCOMPARE(tile->width(), width);
    auto *grid = part<QGridLayout>(tile, "gridLayout");
    auto *column = part<QVBoxLayout>(tile, "verticalLayout_2");
    auto *price = part<QLabel>(tile, "label_price");
    auto *id = part<QLabel>(tile, "label_id");
    int row = -1, col = -1, rowSpan = 0, colSpan = 0;
    // In the compact layout the price sits under the name, in row 1 of column 0; in the wide
    // layout it moves to row 0 of column 1.
    grid->getItemPosition(grid->indexOf(price), &row, &col, &rowSpan, &colSpan);
    if (compact) {
        QCOMPARE(QPoint(col, row), QPoint(0, 1));
        QCOMPARE(grid->contentsMargins(), QMargins(10, 0, 10, 0));
        QCOMPARE(column->contentsMargins(), QMargins(0, 0, 0, 0));
        // Only the horizontal bits are compared, so any vertical alignment flag may stay.
        QCOMPARE(price->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(id->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    } else {
        QCOMPARE(QPoint(col, row), QPoint(1, 0));
        QCOMPARE(grid->contentsMargins(), QMargins(10, 19, 10, 0));
        QCOMPARE(column->contentsMargins(), QMargins(0, 0, 0, 6));
        QCOMPARE(price->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(id->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
}

void TstCandidateTile::textsInsideTile_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("width");
    // The scale front end's tiles are 1.35 times as tall as wide: seven
    // columns on a 1024-pixel screen, the compact limit, four columns.
    addKinds("95 px", [](QTestData &r) { r << 95; });
    addKinds("130 px", [](QTestData &r) { r << 130; });
    addKinds("163 px", [](QTestData &r) { r << 163; });
}

// Every line of a tile, the unit price at its bottom included, lies inside
// the tile's card, and the tile needs no more room than it is given: the
// picture gives way when the tile is small.
void TstCandidateTile::textsInsideTile()
{
    QFETCH(bool, withPicture);
    QFETCH(int, width);
    // The scale front end's window styles its scroll bars large; the
    // picture view inherits that, though its own bars are off.
    container->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 35px; }"
                                            "QScrollBar::handle:vertical { min-height: 60px; }"));
    FLDATA data = record(QStringLiteral("kg"), 10);
    data.image = QStringLiteral(":/image/setting/yalo_logo.png");
    CandidateTile *tile = makeTile(withPicture, data, width);
    // Heights come out as 95 → 128, 130 → 176 (from 175.5) and 163 → 220.
    tile->resize(width, qRound(width * 1.35));
    // Lets pending layout and resize events run before any geometry is read.
    QCoreApplication::processEvents();
    auto *card = part<QWidget>(tile, "widget_background");
    // A grid of tiles gives no tile less than its layout's minimum: a
    // larger one would reach past its row.
    QVERIFY2(tile->minimumSizeHint().height() <= tile->height(),
             qPrintable(QStringLiteral("needs %1 px of %2").arg(tile->minimumSizeHint().height()).arg(tile->height())));
    for (const char *name : {"label_amount", "label_name", "label_id", "label_price"}) {
        auto *label = part<QLabel>(tile, name);
        // The label's rectangle in card coordinates, so labels nested in inner widgets are checked
        // against the same card.
        const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
        QVERIFY2(card->rect().contains(inCard),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a card of %6x%7")
                                .arg(QLatin1String(name)).arg(inCard.x()).arg(inCard.y()).arg(inCard.width())
                                .arg(inCard.height()).arg(card->width()).arg(card->height())));
        const QFontMetrics metrics(label->font());
        // Each label must be at least as tall as the ink of its own text, so none is cut short
        // vertically.
        QVERIFY2(label->height() >= metrics.tightBoundingRect(label->text()).height(),
                 qPrintable(QStringLiteral("%1: %2 px high for %3").arg(QLatin1String(name)).arg(label->height())
                                .arg(label->text())));
    }
}

// Two rows with only the kind column, for tests that need no other data.
static void addBothKinds()
{
    QTest::addColumn<bool>("withPicture");
    QTest::newRow("FreshInImg") << true;
    QTest::newRow("FreshNoImg") << false;
}

void TstCandidateTile::quickPressPicksOnce_data()
{
    addBothKinds();
}

void TstCandidateTile::quickPressPicksOnce()
{
    QFETCH(bool, withPicture);
    // 9.00 sold by threes: the pick carries 3.00 per piece with ratio 1.
    CandidateTile *tile = makeTile(withPicture, record(QStringLiteral("个"), 9.0, 3));
    QSignalSpy picks(tile, &CandidateTile::clicked2);
    QSignalSpy plain(tile, &CandidateTile::clicked);
    QSignalSpy right(tile, &CandidateTile::rightclicked);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(picks.count(), 1);
    // The plain clicked signal fires once alongside the pick.
    QCOMPARE(plain.count(), 1);
    QCOMPARE(picks.at(0).at(0).toString(), QString("00012"));
    QCOMPARE(picks.at(0).at(2).toDouble(), 3.0);   // price of one of three
    QCOMPARE(picks.at(0).at(3).toDouble(), 1.0);
    QCOMPARE(picks.at(0).at(4).toBool(), false);
    QCOMPARE(picks.at(0).at(1).value<FLDATA>().code, QString("00012"));
    // The hold timer of that press must not pick again.
    QVERIFY(!picks.wait(400));
    QCOMPARE(picks.count(), 1);
    QCOMPARE(right.count(), 0);
}

void TstCandidateTile::longPressPicksOnce_data()
{
    addBothKinds();
}

void TstCandidateTile::longPressPicksOnce()
{
    QFETCH(bool, withPicture);
    CandidateTile *tile = makeTile(withPicture, record());
    QSignalSpy picks(tile, &CandidateTile::clicked2);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(30, 30));
    // The press alone does not pick.
    QCOMPARE(picks.count(), 0);
    // Held: the pick comes without waiting for the release ...
    QTRY_COMPARE_WITH_TIMEOUT(picks.count(), 1, 5000);
    // ... and the release does not pick again.
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(picks.count(), 1);
    // A new press picks again.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(picks.count(), 2);
}

void TstCandidateTile::otherButtons_data()
{
    addBothKinds();
}

void TstCandidateTile::otherButtons()
{
    QFETCH(bool, withPicture);
    // One tile per click: a tile with a picture takes no second release
    // within 70 ms of a pick.
    CandidateTile *middle = makeTile(withPicture, record());
    QSignalSpy middlePicks(middle, &CandidateTile::clicked2);
    QSignalSpy middleRight(middle, &CandidateTile::rightclicked);
    // The middle button as the first input: no left press before, so the
    // secondary action.
    QTest::mouseClick(middle, Qt::MiddleButton, {}, QPoint(30, 30));
    // The middle button counts as the secondary action, as the right button does, and never picks.
    QCOMPARE(middleRight.count(), 1);
    QCOMPARE(middlePicks.count(), 0);

    CandidateTile *right = makeTile(withPicture, record());
    QSignalSpy rightPicks(right, &CandidateTile::clicked2);
    QSignalSpy rightClicks(right, &CandidateTile::rightclicked);
    QTest::mouseClick(right, Qt::RightButton, {}, QPoint(30, 30));
    QCOMPARE(rightClicks.count(), 1);
    // rightclicked carries the product code and then the name.
    QCOMPARE(rightClicks.at(0).at(0).toString(), QString("00012"));
    QCOMPARE(rightClicks.at(0).at(1).toString(), QString("苹果"));
    QCOMPARE(rightPicks.count(), 0);

    // A release without a press picks nothing.
    CandidateTile *lone = makeTile(withPicture, record());
    QSignalSpy lonePicks(lone, &CandidateTile::clicked2);
    QSignalSpy loneRight(lone, &CandidateTile::rightclicked);
    QTest::mouseRelease(lone, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(lonePicks.count(), 0);
    QCOMPARE(loneRight.count(), 0);
}

void TstCandidateTile::bouncingRelease_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("picks");
    QTest::newRow("FreshInImg takes one of a bounce") << true << 1;
    // FreshNoImg picks on both releases of the bounce.
    QTest::newRow("FreshNoImg takes each") << false << 2;
}

void TstCandidateTile::bouncingRelease()
{
    QFETCH(bool, withPicture);
    QFETCH(int, picks);
    CandidateTile *tile = makeTile(withPicture, record());
    QSignalSpy spy(tile, &CandidateTile::clicked2);
    // Two taps with no event processed between them: well within 70 ms.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(spy.count(), picks);
    // No pick may follow late from either press's hold timer.
    QVERIFY(!spy.wait(400));
    QCOMPARE(spy.count(), picks);
}

void TstCandidateTile::delisted_data()
{
    addBothKinds();
}

void TstCandidateTile::delisted()
{
    QFETCH(bool, withPicture);
    FLDATA data = record();
    data.isBaned = true;
    CandidateTile *tile = makeTile(withPicture, data);
    tile->resize(200, 260);
    QLabel *overlay = nullptr;
    // The overlay is a direct child of the tile, not of the card, yet it must cover exactly the
    // card's geometry.
    for (QLabel *label : tile->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->text() == QStringLiteral("下架"))
            overlay = label;
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), part<QWidget>(tile, "widget_background")->geometry());

    QSignalSpy picks(tile, &CandidateTile::clicked2);
    QSignalSpy banned(tile, &CandidateTile::goodIsBaned);
    QSignalSpy right(tile, &CandidateTile::rightclicked);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    // A left click on a delisted product raises goodIsBaned in place of a pick.
    QCOMPARE(banned.count(), 1);
    QCOMPARE(picks.count(), 0);
    QCOMPARE(right.count(), 0);
    // The secondary action still works on a delisted product.
    CandidateTile *other = makeTile(withPicture, data);
    QSignalSpy otherRight(other, &CandidateTile::rightclicked);
    QTest::mouseClick(other, Qt::RightButton, {}, QPoint(30, 30));
    QCOMPARE(otherRight.count(), 1);
}

void TstCandidateTile::styleSheets_data()
{
    addBothKinds();
}

void TstCandidateTile::styleSheets()
{
    QFETCH(bool, withPicture);
    const QString name = withPicture ? QStringLiteral("FreshInImg") : QStringLiteral("FreshNoImg");
    // No entry: the form's own (blue) sheet stays.
    hub->sheets.insert(name, QString());
    CandidateTile *plain = makeTile(withPicture, record());
    QVERIFY(plain->styleSheet().contains(QStringLiteral("rgba(52, 79, 152, 1)")));
    // The table's entry replaces it at construction.
    hub->sheets.clear();
    hub->useStyleTable();
    CandidateTile *styled = makeTile(withPicture, record());
    // A tile built once the table is loaded carries the table's entry word for word.
    QCOMPARE(styled->styleSheet(), hub->styleSheet(name));
    QVERIFY(styled->styleSheet().contains(QStringLiteral("rgba(217, 242, 236, 1)")));
    // The two kinds' entries differ in this one colour.
    QVERIFY(styled->styleSheet().contains(withPicture ? QStringLiteral("rgba(1, 126, 96, 1)")
                                                      : QStringLiteral("rgba(0, 126, 96, 1)")));
    // ... and the form's labels show it (not rules kept from the form's sheet).
    auto *amount = part<QLabel>(styled, "label_amount");
    const QImage shown = amount->grab().toImage();
    // A pixel near the top middle of the amount label must show the table's background colour.
    QCOMPARE(QColor(shown.pixel(amount->width() / 2, 2)), QColor(217, 242, 236));
    // initStyleSheet sets the entry even when it is empty.
    hub->sheets.insert(name, QString());
    // initStyleSheet reads the hub again and applies the empty entry, clearing the sheet.
    styled->initStyleSheet();
    QCOMPARE(styled->styleSheet(), QString());
}

void TstCandidateTile::screenshots()
{
    hub->useStyleTable();
    // 4 × 212 + 2 × 134 + 20 = 1136 px: four 208 px tiles and two 130 px tiles, each with 4 px of
    // spacing, plus 20 px to spare.
    container->resize(4 * 212 + 2 * 134 + 20, 290);
    auto *row = new QHBoxLayout(container.get());
    row->setSpacing(4);
    auto add = [&](bool picture, FLDATA data, int width) {
        CandidateTile *tile = makeTile(picture, data, width);
        // The fixed size keeps the row layout from stretching the tiles away from their intended
        // widths.
        tile->setFixedSize(width, 274);
        // Every tile shows the same 0.642 kg amount.
        tile->updateWeightSlot(QStringLiteral("0.642"));
        row->addWidget(tile);
    };
    FLDATA apple = record(QStringLiteral("斤"), 6.8);
    apple.name = QStringLiteral("红富士苹果");
    add(true, apple, 208);
    FLDATA longName = record(QStringLiteral("kg"), 32.0);
    longName.name = QStringLiteral("新疆阿克苏冰糖心红富士苹果特级大果");
    longName.code = QStringLiteral("1002003");
    add(false, longName, 208);
    FLDATA group = record(QStringLiteral("kg"), 12.88);
    group.name = QStringLiteral("火龙果");
    group.groupId = 3;
    group.group.id = 3;
    group.group.name = QStringLiteral("特价");
    group.group.price = 9.9;
    group.group.unit = QStringLiteral("kg");
    add(false, group, 208);
    FLDATA banned = record(QStringLiteral("个"), 3.5);
    banned.name = QStringLiteral("香蕉");
    banned.isBaned = true;
    add(true, banned, 208);
    add(true, apple, 130);
    add(false, longName, 130);
    // saveScreenshot must return a non-empty result.
    QVERIFY(!saveScreenshot(container.get(), QStringLiteral("candidate_tiles")).isEmpty());
}

QTEST_MAIN(TstCandidateTile)
void TstCandidateTile::refilledTile_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("delisted");    // of the first product
    QTest::addColumn<bool>("grouped");     // of the first product
    // Each first product leaves a different state behind: the delisted overlay, the group badge
    // and price, or a long three-line name.
    addKinds("after a delisted product", [](QTestData &r) { r << true << false; });
    addKinds("after a price-group product", [](QTestData &r) { r << false << true; });
    addKinds("after a plain product", [](QTestData &r) { r << false << false; });
}

// A tile kept by the grid's pool and filled for another product shows that
// product exactly as a new tile does, with nothing of the first one left.
void TstCandidateTile::refilledTile()
{
    QFETCH(bool, withPicture);
    QFETCH(bool, delisted);
    QFETCH(bool, grouped);
    FLDATA first = record();
    first.code = QStringLiteral("900001");
    first.name = QStringLiteral("新疆阿克苏冰糖心红富士苹果特级大果礼盒装");
    first.isBaned = delisted;
    if (grouped) {
        first.groupId = 7;
        first.group.id = 7;
        first.group.name = QStringLiteral("特价");
        first.group.price = 3.5;
        first.group.unit = QStringLiteral("斤");
    }
    FLDATA second = record(QStringLiteral("个"), 4.2, 3);
    second.code = QStringLiteral("900002");
    second.name = QStringLiteral("火龙果");

    auto *grid = new MyTableWidget(container.get());
    grid->resize(860, 300);
    CandidateTilePool pool(grid, nullptr);
    CandidateTile *tile = pool.tile(first, withPicture, true, 32, 18, 14);
    grid->addWidget(tile, 1.35);
    // A QPointer turns null if the tile is deleted, so the comparison below also proves the tile
    // survived pool.clear().
    QPointer<CandidateTile> kept = tile;
    // clear empties the grid, as the next line checks, while the pool keeps the tile for reuse.
    pool.clear();
    QCOMPARE(grid->count(), 0);
    CandidateTile *again = pool.tile(second, withPicture, true, 32, 18, 14);
    // The pool hands back the very tile it kept, now filled with the second product.
    QCOMPARE(again, kept.data());
    grid->addWidget(again, 1.35);

    // The same product on a tile that was never used, in the same cell.
    CandidateTile *fresh = pool.tile(second, withPicture, true, 32, 18, 14);
    QVERIFY(fresh != again);
    grid->addWidget(fresh, 1.35);
    QCOMPARE(fresh->size(), again->size());
    for (const char *name : {"label_name", "label_id", "label_price", "label_amount"})
        QCOMPARE(part<QLabel>(again, name)->text(), part<QLabel>(fresh, name)->text());
    QCOMPARE(part<QLabel>(again, "label_id")->text(), second.code);
    // Collects the visible delisted overlays and group badges anywhere inside a tile.
    const auto overlays = [](CandidateTile *t) {
        QStringList shown;
        for (QLabel *label : t->findChildren<QLabel *>())
            if (label->isVisible() && (label->text() == QStringLiteral("下架") || label->text() == QStringLiteral("特价")))
                shown << label->text();
        return shown;
    };
    QCOMPARE(overlays(again), QStringList());
    QCOMPARE(overlays(fresh), QStringList());

    QSignalSpy picks(again, &CandidateTile::clicked2);
    // The reused tile picks the second product's code and no longer reacts as delisted.
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(picks.count(), 1);
    QCOMPARE(picks.at(0).at(0).toString(), second.code);
}

#include "tst_candidatetile.moc"
