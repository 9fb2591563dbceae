/*
 * Checks the barcode text sent to the POS. analysisBarcodeFormat parses a pattern into globals:
 * the flag switch, the check-digit switch, and three field slots each holding kind, length and
 * decimals. getInputStr then reads those globals together with a PriceInfo to build the digits,
 * the line ending and the total text, so every test parses before it builds. Settings live in a
 * HubStore that init creates with weight_set digit 2 and rounded 0, and each row writes its
 * system_set keys before parsing. Separate cases cover the refusal helpers, addCheckDigit, and how
 * ManagerWidget::initBarcodeFormat converts older keys.
 */
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <limits>
#include <memory>

#include "barcodeoutput.h"
#include "managerwidget.h"
#include "hubstore.h"

// The text handed to the POS: patterns, fields, check digits, and the
// conversion of the barcode keys older versions stored.
class TstBarcodeOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { store.reset(); }

    void parse_data();
    void parse();
    void text_data();
    void text();
    void refusals_data();
    void refusals();
    void saleWeight_data();
    void saleWeight();
    void unsteadyWeight_data();
    void unsteadyWeight();
    void lineFeed_data();
    void lineFeed();
    void checkDigit_data();
    void checkDigit();
    void secondParse_clearsUnusedSlots();

    void startPattern_data();
    void startPattern();

private:
    // Writes one system_set key; rows give these as "key=value" strings split at the first '='.
    void set(const QString &key, const QString &value)
    {
        (*store)->setKeyValue("k = 'system_set'", key, value);
    }
    // Builds a PriceInfo for article 10023 at the given unit price; tests then override code,
    // piece, count and group as each row needs.
    static PriceInfo weighed(double price)
    {
        PriceInfo info;
        info.code = "10023";
        info.price = price;
        return info;
    }
    // Created in init and reset in cleanup, so each row gets its own store carrying init's
    // weight_set values.
    std::unique_ptr<HubStore> store;
};

void TstBarcodeOutput::init()
{
    store = std::make_unique<HubStore>();
    (*store)->setKeyValue("k = 'weight_set'", "digit", "2");
    (*store)->setKeyValue("k = 'weight_set'", "rounded", "0");
}

void TstBarcodeOutput::parse_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("check");
    // Nine numbers, three per slot; for the default pattern, W gives kind 1 length 5, and EEE.EE
    // gives kind 2 length 5 with 2 decimals.
    QTest::addColumn<QList<int>>("fields");   // kind, length, decimals for each slot
    QTest::newRow("default") << "FFWWWWWEEE.EEC" << true << true << QList<int>{1, 5, 0, 2, 5, 2, 0, 0, 0};
    QTest::newRow("three fields") << "FFWWWWWNN.NNNEEE.EEC" << true << true
                                  << QList<int>{1, 5, 0, 3, 5, 3, 2, 5, 2};
    QTest::newRow("code only") << "WWWWW" << false << false << QList<int>{1, 5, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("one flag letter") << "FWWWWWEEEEEEC" << true << true << QList<int>{1, 5, 0, 2, 6, 0, 0, 0, 0};
    // A point with nothing after it still counts five P digits, with 0 decimals.
    QTest::newRow("point at end") << "FFWWWWWPPPPP.C" << true << true << QList<int>{1, 5, 0, 4, 5, 0, 0, 0, 0};
    QTest::newRow("plu") << "UUUU" << false << false << QList<int>{5, 4, 0, 0, 0, 0, 0, 0, 0};
    // An empty pattern leaves all three slots at kind 0 and both switches off.
    QTest::newRow("empty") << "" << false << false << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TstBarcodeOutput::parse()
{
    QFETCH(QString, pattern);
    QFETCH(bool, flag);
    QFETCH(bool, check);
    QFETCH(QList<int>, fields);
    analysisBarcodeFormat(pattern);
    QCOMPARE(g_barcodeHasFlag, flag);
    QCOMPARE(g_barcodeCheckDigit, check);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(g_barcodeFieldKind[i], fields.at(i * 3));
        // Length and decimals are only compared for slots in use, since an unused slot's values
        // are not checked.
        if (fields.at(i * 3) != 0) {
            QCOMPARE(g_barcodeFieldLength[i], fields.at(i * 3 + 1));
            QCOMPARE(g_barcodeFieldDecimals[i], fields.at(i * 3 + 2));
        }
    }
}

void TstBarcodeOutput::text_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("settings");   // key=value of system_set
    QTest::addColumn<bool>("isPiece");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("netWeight");
    QTest::addColumn<double>("unitFactor");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("total");

    // 5.98 × 1.234 = 7.37932, which rounds to 7.38 and goes out as 00738 without its point; 22 +
    // 10023 + 00738 gives 221002300738, whose check digit is 4.
    QTest::newRow("weighed worked example") << "FFWWWWWEEE.EEC" << QStringList() << false << 5.98 << 1.234 << 1.0
                                            << "10023" << -1 << "2210023007384\n" << "7.38";
    // For a counted item the NN.NNN slot carries the count, 3 as 03000, and the total is 2.50 × 3
    // = 7.50 as 00750; the check digit 3 ends the 18 digits.
    QTest::newRow("counted worked example") << "FFWWWWWNN.NNNEEE.EEC" << QStringList() << true << 2.50 << 0.0
                                            << 1.0 << "10023" << -1 << "221002303000007503\n" << "7.50";
    QTest::newRow("code only") << "WWWWW" << QStringList() << false << 1.0 << 1.0 << 1.0 << "10023" << -1
                               << "10023\n" << "1.00";
    // A single F still writes both flag digits, 27. Six E digits with no decimals turn 1.00 into
    // 000001, and this row expects no line ending.
    QTest::newRow("one F gives whole flag") << "FWWWWWEEEEEEC" << QStringList{"weighting=27"} << false << 1.0
                                            << 1.0 << 1.0 << "1" << -1 << "27000010000011" << "1.00";
    QTest::newRow("short code padded") << "WWWWW" << QStringList() << false << 1.0 << 1.0 << 1.0 << "7" << -1
                                       << "00007\n" << "1.00";
    // An article code longer than its field keeps its last five digits, 34567, while a short one
    // is zero-padded on the left.
    QTest::newRow("long code keeps its end") << "WWWWW" << QStringList() << false << 1.0 << 1.0 << 1.0
                                             << "1234567" << -1 << "34567\n" << "1.00";
    // With outputFixedKg the field takes kilograms, so 1.234 kg becomes 01.234, written as 01234,
    // even though unitFactor 1000 would give 1234 g; the refusal rows show 1234 g overflowing
    // NN.NNN.
    QTest::newRow("weight in kg fixed") << "NN.NNN" << QStringList{"outputFixedKg=1"} << false << 1.0 << 1.234
                                        << 1000.0 << "1" << -1 << "01234\n" << "1.23";
    // When the product's group is in the catalogue, its code G01 replaces the article code, padded
    // to 00G01.
    QTest::newRow("group code") << "WWWWW" << QStringList() << false << 1.0 << 1.0 << 1.0 << "10023" << 4
                                << "00G01\n" << "1.00";
    // The unit price field keeps its three decimals, so 1.2346 goes out as 1.235 (001235), while
    // the total still shows two decimals: 1.23.
    QTest::newRow("unit price unrounded") << "PPP.PPP" << QStringList() << false << 1.2346 << 1.0 << 1.0 << "1"
                                          << -1 << "001235\n" << "1.23";
    // A counted item takes the piecework flag 28 instead of weighting 21, and its total is price ×
    // count: 1.00 × 3 = 3.00.
    QTest::newRow("piece flag") << "FFWWWWW" << QStringList{"piecework=28", "weighting=21"} << true << 1.0 << 0.0
                                << 1.0 << "1" << -1 << "2800001\n" << "3.00";
    QTest::newRow("empty pattern") << "" << QStringList() << false << 1.0 << 1.0 << 1.0 << "1" << -1 << "\n"
                                   << "1.00";
}

void TstBarcodeOutput::text()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, settings);
    QFETCH(bool, isPiece);
    QFETCH(double, price);
    QFETCH(double, netWeight);
    QFETCH(double, unitFactor);
    QFETCH(QString, code);
    QFETCH(int, groupId);
    QFETCH(QString, text);
    QFETCH(QString, total);
    for (const QString &setting : settings)
        set(setting.section('=', 0, 0), setting.section('=', 1));
    // Only this row needs line_feed_type 3 (no ending), so it is written here apart from the
    // settings list.
    if (QTest::currentDataTag() == QByteArray("one F gives whole flag"))
        set("line_feed_type", "3");
    analysisBarcodeFormat(pattern);

    PriceInfo info = weighed(price);
    info.code = code;
    info.isPiece = isPiece;
    info.count = 3;
    info.groupId = groupId;
    // group.id is set only when the row names a group, so with -1 the G01 code is never reached.
    if (groupId != -1)
        info.group.id = groupId;   // the group is in the catalogue
    info.group.code = "G01";
    QCOMPARE(getInputStr(info, netWeight, unitFactor), text);
    QCOMPARE(info.totalText, total);
    // The weight recorded in the info is the net weight in kilograms as passed, whatever
    // unitFactor scales it to for the field.
    QCOMPARE(info.weight, netWeight);
}

// Numbers that do not fit their field, are negative or are not finite are
// refused rather than cut (a cut weight or total charges the wrong amount).
void TstBarcodeOutput::refusals_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("netWeight");
    QTest::addColumn<double>("unitFactor");
    // 1.234 kg × 1000 = 1234 g, which exceeds the largest value NN.NNN holds, 99.999, so the text
    // is refused rather than cut.
    QTest::newRow("grams overflow weight") << "NN.NNN" << 1.0 << 1.234 << 1000.0;
    // 999 × 2 = 1998, which does not fit EEE.EE (at most 999.99).
    QTest::newRow("total overflow") << "EEE.EE" << 999.0 << 2.0 << 1.0;
    QTest::newRow("negative price") << "EEE.EE" << -1.0 << 1.0 << 1.0;
    QTest::newRow("negative weight") << "NN.NNN" << 1.0 << -0.5 << 1.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // -0.0001 would print as 0.00, yet it is still refused because the reading is below zero.
    QTest::newRow("negative weight rounding to zero") << "NN.NN" << 1.0 << -0.0001 << 1.0;
    // A negative weight is refused even when the pattern has no weight field and only the total
    // carries it.
    QTest::newRow("negative weight, no weight field") << "FFWWWWWEEE.EEC" << 5.0 << -0.0001 << 1.0;
    QTest::newRow("negative weight, code only") << "WWWWW" << 5.0 << -0.0001 << 1.0;
    QTest::newRow("infinite price, total field") << "FFWWWWWEEE.EEC" << inf << 1.0 << 1.0;
    QTest::newRow("infinite price, unit price field") << "PPPP.PP" << inf << 1.0 << 1.0;
    QTest::newRow("NaN price") << "FFWWWWWEEE.EEC" << nan << 1.0 << 1.0;
    // A price that is not a number is refused even when only the article code would be written.
    QTest::newRow("NaN price, code only") << "WWWWW" << nan << 1.0 << 1.0;
    QTest::newRow("infinite weight") << "NN.NNN" << 1.0 << inf << 1.0;
    QTest::newRow("NaN weight") << "NN.NNN" << 1.0 << nan << 1.0;
    QTest::newRow("NaN weight, total field") << "FFWWWWWEEE.EEC" << 1.0 << nan << 1.0;
    QTest::newRow("infinite unit factor") << "NN.NNN" << 1.0 << 1.0 << inf;
    // The product names a price group the catalogue does not hold: no code to send.
    QTest::newRow("price group missing") << "WWWWW" << 5.0 << 1.0 << 1.0;
}

void TstBarcodeOutput::refusals()
{
    QFETCH(QString, pattern);
    QFETCH(double, price);
    QFETCH(double, netWeight);
    QFETCH(double, unitFactor);
    analysisBarcodeFormat(pattern);
    PriceInfo info = weighed(price);
    const bool groupMissing = QTest::currentDataTag() == QByteArray("price group missing");
    if (groupMissing)
        info.groupId = 7;
    QString error;
    // Each refusal is expected to log some warning; any wording matches.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    // A refusal returns an empty string and fills the error text, which for a missing group is
    // exactly priceGroupMissingText().
    QCOMPARE(getInputStr(info, netWeight, unitFactor, &error), QString());
    QVERIFY(!error.isEmpty());
    if (groupMissing)
        QCOMPARE(error, priceGroupMissingText());
}

void TstBarcodeOutput::saleWeight_data()
{
    QTest::addColumn<QString>("kind");   // weighed, piece or total
    QTest::addColumn<double>("netKg");
    QTest::addColumn<QString>("refusal");
    // Display units per kg: 1000 for grams and 2.2046225 for pounds, with shownDecimals the digits
    // the display keeps.
    QTest::addColumn<double>("shownFactor");   // display units per kg
    QTest::addColumn<int>("shownDecimals");
    const QString putOn = QStringLiteral("请将商品放上秤台");
    const QString invalid = QStringLiteral("无效重量");
    QTest::newRow("weighed, goods on") << "weighed" << 0.5 << "" << 1.0 << 3;
    QTest::newRow("weighed, empty platter") << "weighed" << 0.0 << putOn << 1.0 << 3;
    QTest::newRow("weighed, below zero") << "weighed" << -0.2 << putOn << 1.0 << 3;
    QTest::newRow("weighed, not a number") << "weighed" << std::numeric_limits<double>::quiet_NaN() << putOn << 1.0 << 3;
    // The capacity is inclusive: 15.0 kg passes and 15.001 kg is out of range.
    QTest::newRow("weighed, at the capacity") << "weighed" << 15.0 << "" << 1.0 << 3;
    QTest::newRow("weighed, over the capacity") << "weighed" << 15.001 << invalid << 1.0 << 3;
    // A weight the clerk sees, or the label carries, as 0 is none.
    QTest::newRow("weighed, shown as 0.000 kg") << "weighed" << 0.0004 << putOn << 1.0 << 3;
    QTest::newRow("weighed, shown as 0.001 kg") << "weighed" << 0.0006 << "" << 1.0 << 3;
    // In grams with no decimals, 0.0004 kg × 1000 = 0.4 g shows as 0, while 0.001 kg gives 1 g and
    // passes.
    QTest::newRow("weighed, shown as 0 g") << "weighed" << 0.0004 << putOn << 1000.0 << 0;
    QTest::newRow("weighed, shown as 1 g") << "weighed" << 0.001 << "" << 1000.0 << 0;
    QTest::newRow("weighed, shown as 0.00 kg") << "weighed" << 0.004 << putOn << 1.0 << 2;
    // 0.0003 kg is about 0.00066 lb, which would show as 0.001 lb, but the kilogram label would
    // read 0.000, so it is still refused.
    QTest::newRow("weighed, shown in lb, labelled 0.000 kg") << "weighed" << 0.0003 << putOn << 2.2046225 << 3;
    QTest::newRow("counted, shown as 0") << "piece" << 0.0004 << "" << 1.0 << 3;
    QTest::newRow("counted, empty platter") << "piece" << 0.0 << "" << 1.0 << 3;
    // Counted goods are not checked against the platter at all, even at 16 kg, above the 15 kg
    // capacity.
    QTest::newRow("counted, over the capacity") << "piece" << 16.0 << "" << 1.0 << 3;
    QTest::newRow("typed total, empty platter") << "total" << 0.0 << "" << 1.0 << 3;
}

// Weighed goods need goods on the scale and within its capacity (15 kg
// here); counted goods and a typed total do not.
void TstBarcodeOutput::saleWeight()
{
    QFETCH(QString, kind);
    QFETCH(double, netKg);
    QFETCH(QString, refusal);
    QFETCH(double, shownFactor);
    QFETCH(int, shownDecimals);
    PriceInfo info = weighed(10);
    info.isPiece = kind == QLatin1String("piece");
    info.isFixedTotal = kind == QLatin1String("total");
    QCOMPARE(saleWeightRefusal(info, netKg, 15.0, shownFactor, shownDecimals), refusal);
}

void TstBarcodeOutput::unsteadyWeight_data()
{
    QTest::addColumn<int>("trigger");        // g_triggerMode: 0 weight, 1 TCP, 2 UDP
    QTest::addColumn<QString>("steady");     // weight_set steady as stored
    QTest::addColumn<bool>("stable");        // the reading the pick goes out with
    QTest::addColumn<bool>("refused");
    // An empty value leaves weight_set without a steady key, and that behaves like steady off.
    QTest::newRow("never set, moving") << 0 << "" << false << false;
    QTest::newRow("off, moving") << 0 << "0" << false << false;
    QTest::newRow("on, stable") << 0 << "1" << true << false;
    QTest::newRow("on, moving") << 0 << "1" << false << true;
    // The POS weighs under its triggers.
    QTest::newRow("on, moving, TCP trigger") << 1 << "1" << false << false;
    QTest::newRow("on, moving, UDP trigger") << 2 << "1" << false << false;
}

// With 稳定 on a pick goes out only at a stable reading, under the weight
// trigger, whatever the goods.
void TstBarcodeOutput::unsteadyWeight()
{
    QFETCH(int, trigger);
    QFETCH(QString, steady);
    QFETCH(bool, stable);
    QFETCH(bool, refused);
    // g_triggerMode is process-wide, so the scope guard puts it back even when a QCOMPARE returns
    // early.
    const int before = g_triggerMode;
    const auto restore = qScopeGuard([before] { g_triggerMode = before; });
    g_triggerMode = trigger;
    if (!steady.isEmpty())
        QVERIFY((*store)->setKeyValue("k = 'weight_set'", "steady", steady));
    // Only weight-trigger mode with steady set to 1 and a moving reading returns the
    // wait-for-stable text; every other row returns an empty string.
    QCOMPARE(unsteadyWeightRefusal(stable), refused ? QStringLiteral("商品未稳重，请稳重后点击") : QString());
}

void TstBarcodeOutput::lineFeed_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("ending");
    // With no line_feed_type stored the ending is "\n", the same as setting 0.
    QTest::newRow("absent") << "" << "\n";
    QTest::newRow("0") << "0" << "\n";
    QTest::newRow("1") << "1" << "\r";
    // Setting 2 gives "\n\r" in that order, not "\r\n".
    QTest::newRow("2") << "2" << "\n\r";
    QTest::newRow("3") << "3" << "";
}

void TstBarcodeOutput::lineFeed()
{
    QFETCH(QString, setting);
    QFETCH(QString, ending);
    if (!setting.isEmpty())
        set("line_feed_type", setting);
    // Code only, so the text is 10023 followed by the chosen ending.
    analysisBarcodeFormat("WWWWW");
    PriceInfo info = weighed(1.0);
    QCOMPARE(getInputStr(info, 1.0, 1.0), "10023" + ending);
}

void TstBarcodeOutput::checkDigit_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("withCheck");
    // EAN weighting from the right, 3,1,3,1…: 8·3+3+7·3+0+0+3+2·3+0+0+1+2·3+2 = 66, and 10 − 6
    // gives check digit 4.
    QTest::newRow("12 digits") << "221002300738" << "2210023007384";
    QTest::newRow("17 digits") << "22100230300000750" << "221002303000007503";
    QTest::newRow("7 digits") << "2210023" << "22100238";
    QTest::newRow("EAN-13 body") << "400638133393" << "4006381333931";
    // With no digits the sum is 0, so only the check digit 0 is appended.
    QTest::newRow("empty") << "" << "0";
}

void TstBarcodeOutput::checkDigit()
{
    QFETCH(QString, digits);
    QFETCH(QString, withCheck);
    addCheckDigit(digits);
    QCOMPARE(digits, withCheck);
}

void TstBarcodeOutput::secondParse_clearsUnusedSlots()
{
    // Three slots and a flag are filled first so the next parse has old values to clear.
    analysisBarcodeFormat("FFWWWWWNN.NNNEEE.EEC");
    analysisBarcodeFormat("WWWWW");
    QCOMPARE(g_barcodeFieldKind[1], 0);
    QCOMPARE(g_barcodeFieldKind[2], 0);
    QVERIFY(!g_barcodeHasFlag);
}

void TstBarcodeOutput::startPattern_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<QString>("stored");   // barcode_format afterwards
    QTest::addColumn<QString>("countKey");
    QTest::addColumn<QString>("countValue");
    // The stored value has a number prefix before ": "; only the text after it is parsed, and the
    // value is left as it was.
    QTest::newRow("current") << QStringList{"barcode_format=12: FFWWWWWPPPPP.C"} << "FFWWWWWPPPPP.C"
                             << "12: FFWWWWWPPPPP.C" << "" << "";
    // With nothing stored the default pattern is used, but barcode_format stays empty.
    QTest::newRow("nothing stored") << QStringList() << "FFWWWWWEEE.EEC" << "" << "" << "";
    // Older keys are turned into one pattern and saved as "0: " plus that pattern.
    QTest::newRow("legacy amount") << QStringList{"code_type=0", "artnum=5", "amount_format=2", "check_bit=1"}
                                   << "FFWWWWWEEE.EEC" << "0: FFWWWWWEEE.EEC" << "" << "";
    // Some older settings also write a barcode_count_N key; this one stores barcode_count_2 as 2.
    QTest::newRow("legacy weight") << QStringList{"code_type=1", "weight_format=1", "count_format=2"}
                                   << "FFWWWWWNN.NNNC" << "0: FFWWWWWNN.NNNC" << "barcode_count_2" << "2";
    QTest::newRow("legacy no check") << QStringList{"code_type=0", "check_bit=0", "amount_format=3"}
                                     << "FFWWWWWEEEE.E" << "0: FFWWWWWEEEE.E" << "" << "";
    QTest::newRow("legacy unit price no decimals") << QStringList{"code_type=4", "unitprice_format=4", "count_format=4"}
                                                   << "FFWWWWWPPPPP.NN.NNNC" << "0: FFWWWWWPPPPP.NN.NNNC"
                                                   << "barcode_count_3" << "0";
    QTest::newRow("legacy article only") << QStringList{"code_type=6", "artnum=4"} << "WWWW" << "0: WWWW" << ""
                                         << "";
}

void TstBarcodeOutput::startPattern()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, parsed);
    QFETCH(QString, stored);
    QFETCH(QString, countKey);
    QFETCH(QString, countValue);
    for (const QString &setting : settings)
        set(setting.section('=', 0, 0), setting.section('=', 1));
    // initBarcodeFormat must log "barcode format: " plus the pattern it parsed; the expected
    // message asserts the parse.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("barcode format: " + parsed));
    ManagerWidget::instance()->initBarcodeFormat();
    // When no count key is expected, the placeholder key "none" still gives the query a second
    // name.
    const QStringList after = (*store)->selectKeyValues({"barcode_format", countKey.isEmpty() ? "none" : countKey},
                                                        "v", "k = 'system_set'", "db");
    QCOMPARE(after.at(0), stored);
    if (!countKey.isEmpty())
        QCOMPARE(after.at(1), countValue);
}

QTEST_GUILESS_MAIN(TstBarcodeOutput)
#include "tst_barcodeoutput.moc"
