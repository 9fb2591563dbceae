/*
 * Tests how YaloSendInput turns a pick and the catalogue rows of a temporary store into label
 * text, and how it prints labels. initTestCase sets the process-wide settings once and, when a
 * private CUPS scheduler starts, adds a queue that feeds a FilePrinter. init then builds a fresh
 * store holding four products, plus a link with a fixed clock, the catalogue loaders and that
 * printer. The fillLabel rows check one field code each on a one-element label. The print tests
 * send one label through outputProduct and one through printLabel and compare the two jobs, and
 * they skip when no scheduler started.
 */
#include <QFont>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

#include "barcodeoutput.h"
#include "catalogue.h"
#include "cupsfixture.h"
#include "fileprinter.h"
#include "labeltemplates.h"
#include "sendinput.h"
#include "tempstore.h"
#include "yalolabelprinter.h"

// Printed by the mdmc field; initTestCase sets it, which is why the fillLabel rows expect "Store
// 1".
extern QString g_storeName;

namespace {

// The clock the link gets in init, so the dysj, rq and sj rows can expect fixed text, and yxq,
// with product 1001's shelf life of 3, expects the date three days after this one.
const QDateTime fixedNow(QDate(2026, 3, 4), QTime(5, 6, 7));

// A text element whose default value "keep" shows whether fillLabel replaced it: rows for field
// codes it does not fill still expect "keep".
LabelPrintItem textItem(const QString &field, int enable = 0, const QString &value = QStringLiteral("keep"))
{
    LabelPrintItem item;
    item.type = QStringLiteral("txt");
    item.field = field;
    item.enable = enable;
    item.value = value;
    return item;
}

// A weighed pick of product 1001 by default, the product linked to the paragraph. The expected
// label texts come from these numbers: lsj is price times discount, 12.5 × 0.8 = 10.00; cz prints
// weight 0.5 with three decimals as 0.500; zj, tare, originalAmount and a fixed total print
// totalText, weightText, amountText and fixedTotalText as they are.
PriceInfo weighedPick(const QString &code = QStringLiteral("1001"))
{
    PriceInfo pick;
    pick.code = code;
    pick.price = 12.5;
    pick.discount = 0.8;
    pick.count = 3;
    pick.weight = 0.5;
    pick.amountText = QStringLiteral("6.25");
    pick.totalText = QStringLiteral("5.00");
    pick.weightText = QStringLiteral("0.010");
    pick.unit = QStringLiteral("kg");
    pick.fixedTotalText = QStringLiteral("4.00");
    return pick;
}

} // namespace

// Filling and printing the label of a pick: the field table on a fixed
// clock, and whole labels printed through a private cupsd to a raw socket
// printer on loopback, compared byte for byte with the expected label.
class TstSendInputLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Each _data slot adds the rows, and QtTest runs the slot of the same name once per row.
    void fillLabel_data();
    void fillLabel();
    void otherElementsKeepTheirValues();
    void missingProductIsReported();
    void loadLabelTemplate();
    void everyFieldPrintedAsExpected();
    void doublePrintUsesGroupTemplate();
    void nothingPrinted_data();
    void nothingPrinted();

private:
    // Stores a template header and its elements, returning the new template's id.
    int addTemplate(int type, const QList<LabelPrintItem> &items);
    // Runs one print call and returns the job the FilePrinter took from it, or a short error text
    // that then fails the byte comparison.
    QByteArray printedJob(const std::function<int()> &print, int expectedResult);

    QTemporaryDir folder;
    CupsFixture cups;
    // Parented to the test object, so it lives until the test ends; it stays null when the
    // scheduler did not start.
    FilePrinter *device = nullptr;
    // True only after the queue was added; the tests that print skip otherwise.
    bool printing = false;
    // Shared by all tests and handed to each new link; it stays null without a scheduler, so the
    // fillLabel tests run with no printer.
    std::unique_ptr<YaloLabelPrinter> printer;
    // Rebuilt by init before each test, so template ids and products never carry over from one
    // test to the next.
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloSendInput> sendInput;
};

void TstSendInputLabel::initTestCase()
{
    // A keyboard-input block of this test's own (the child programs inherit it).
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    // Any request for the first font family is served by the second, so text rendered in that
    // family does not depend on the first being installed.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    g_triggerMode = 0;
    g_outputType = UdpOutput;   // the hand-off needs no program
    qputenv("YALO_POS_REPLY_PORT", "9");   // discard
    {
        // The UDP listener of the hand-off takes a free port.
        QUdpSocket probe;
        // Port 0 lets the system pick a free port on loopback.
        QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // The probe is destroyed at the closing brace, which frees the port for the link that init
        // creates to bind.
        qputenv("YALO_POS_PORT", QByteArray::number(probe.localPort()));
    }
    g_storeName = QStringLiteral("Store 1");
    // Without a scheduler only the print tests are lost; the other tests still run.
    if (cups.start()) {
        device = new FilePrinter(folder.filePath(QStringLiteral("label")), this);
        QVERIFY(device->listen());
        // The queue named "label" sends its jobs to the FilePrinter's device URI, and the
        // YaloLabelPrinter below prints to that queue by name.
        QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
        printer = std::make_unique<YaloLabelPrinter>(QStringLiteral("label"), 0, 0, 0, 0);
        printing = true;
    } else {
        qWarning() << "no private CUPS scheduler here:" << cups.errorString();
    }
}

void TstSendInputLabel::init()
{
    store = std::make_unique<TempStore>();
    sendInput = std::make_unique<YaloSendInput>();
    // Makes every date and time the link reads equal to fixedNow.
    sendInput->setClock([] { return fixedNow; });
    sendInput->setLabelPrinter(printer.get());
    // The where text and its bind values reach loadProducts separately; missingProductIsReported
    // checks that a code full of quotes is looked up as a plain value.
    sendInput->setProductLoader([](const QString &where, const QVariantList &binds) {
        QList<GoodsLabelData> products;
        loadProducts(where, products, binds);
        return products;
    });
    sendInput->setTemplateLoader(readLabelTemplates);
    // One paragraph of eight parts, p1 to p8; its id links it to product 1001, and the part1 to
    // part8 fields read from it.
    const int paragraph = (*store)->insertSqlValue(
        QStringLiteral("part1,part2,part3,part4,part5,part6,part7,part8"),
        QVariantList{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}, QStringLiteral("paragraph"));
    // bzq is the shelf life and paragraphId links a product to a paragraph row, as the rows below
    // use them.
    const QString columns = QStringLiteral("bh,plu,mc,lsj,bzq,paragraphId,dw");
    (*store)->insertSqlValue(columns, QVariantList{"1001", "88", "苹果", "12.50", 3, paragraph, "kg"},
                             QStringLiteral("pr"));
    (*store)->insertSqlValue(columns, QVariantList{"1002", "89", "梨", "8", -1, QVariant(), "kg"},
                             QStringLiteral("pr"));
    (*store)->insertSqlValue(columns, QVariantList{"1003", "90", "桃", "9", 0, QVariant(), "kg"},
                             QStringLiteral("pr"));
    (*store)->insertSqlValue(columns, QVariantList{"1004", "91", "李", "7", 2, 999, "kg"}, QStringLiteral("pr"));
}

void TstSendInputLabel::cleanup()
{
    // nothingPrinted switches to TcpOutput for its hand-off failure; setting UdpOutput back keeps
    // that from reaching later tests.
    g_outputType = UdpOutput;
    sendInput.reset();
    store.reset();
}

int TstSendInputLabel::addTemplate(int type, const QList<LabelPrintItem> &items)
{
    // Header values the print test copies into its expected label: rid "r", device "d", name
    // "label", 40 by 30, apply 1.
    const int id = (*store)->insertSqlValue(
        QStringLiteral("rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY"),
        QVariantList{"r", "d", "label", type, 40, 30, 0, "", 1, 0, 0, 0}, QStringLiteral("labelTemplete"));
    // One labelTempleteItem row per element, tied to the header by label_id; an empty list stores
    // a template without elements.
    for (const LabelPrintItem &item : items) {
        (*store)->insertSqlValue(
            QStringLiteral("label_id,field,font_size,type,value,width,height,w_wrap,h_wrap,x,y,rotate,scale,hri,"
                           "barcode_height,enable,tmlx"),
            QVariantList{id, item.field, item.font_size, item.type, item.value, item.width, item.height, item.w_wrap,
                         item.h_wrap, item.x, item.y, item.rotate, double(item.scale), item.hri, item.barcode_height,
                         item.enable, item.tmlx},
            QStringLiteral("labelTempleteItem"));
    }
    return id;
}

void TstSendInputLabel::fillLabel_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("enable");
    QTest::addColumn<PriceInfo>("pick");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");

    // Variants of the default pick: counted switches cz and dw to a count and its unit, grouped
    // makes mc and bh print the price group's name and code, and fixedTotal makes zj print the
    // typed total.
    const PriceInfo weighed = weighedPick();
    PriceInfo counted = weighed;
    counted.isPiece = true;
    counted.unit = QStringLiteral("个");
    PriceInfo grouped = weighed;
    grouped.groupId = 4;
    grouped.group.name = QStringLiteral("水果组");
    grouped.group.code = QStringLiteral("G01");
    PriceInfo fixedTotal = weighed;
    fixedTotal.isFixedTotal = true;
    // fillLabel must also store this code, without any line end, in label.barcode.
    const QString code = QStringLiteral("2012345001508");

    QTest::newRow("mc: product name") << "mc" << 0 << weighed << code << "苹果";
    QTest::newRow("mc: group name") << "mc" << 0 << grouped << code << "水果组";
    QTest::newRow("bh: product code") << "bh" << 0 << weighed << code << "1001";
    QTest::newRow("bh: group code") << "bh" << 0 << grouped << code << "G01";
    // The same code with "\r\n" appended must come out without it, both in the tm field and in
    // label.barcode.
    QTest::newRow("tm: code without line break") << "tm" << 0 << weighed << code + "\r\n" << code;
    QTest::newRow("dysj") << "dysj" << 0 << weighed << code << "2026-03-04 05:06:07";
    QTest::newRow("rq") << "rq" << 0 << weighed << code << "2026-03-04";
    QTest::newRow("sj") << "sj" << 0 << weighed << code << "05:06:07";
    QTest::newRow("lsj: price times factor") << "lsj" << 0 << weighed << code << "10.00";
    // With enable 1 the unit or currency follows the number; with 0 it does not.
    QTest::newRow("lsj: with unit") << "lsj" << 1 << weighed << code << "10.00元/kg";
    QTest::newRow("cz: weight") << "cz" << 0 << weighed << code << "0.500";
    QTest::newRow("cz: weight in kg") << "cz" << 1 << weighed << code << "0.500kg";
    QTest::newRow("cz: count") << "cz" << 0 << counted << code << "3";
    QTest::newRow("cz: count with unit") << "cz" << 1 << counted << code << "3个";
    QTest::newRow("tare") << "tare" << 0 << weighed << code << "0.010";
    QTest::newRow("zj: amount") << "zj" << 0 << weighed << code << "5.00";
    QTest::newRow("zj: amount with currency") << "zj" << 1 << weighed << code << "5.00元";
    QTest::newRow("zj: typed total") << "zj" << 0 << fixedTotal << code << "4.00";
    QTest::newRow("dw") << "dw" << 0 << counted << code << "个";
    QTest::newRow("bzq") << "bzq" << 0 << weighed << code << "3";
    // Product 1002 has shelf life -1: bzq prints it as is and yxq prints nothing, while 1003's
    // shelf life of 0 gives the day of the clock.
    QTest::newRow("bzq: -1 as it is") << "bzq" << 0 << weighedPick("1002") << code << "-1";
    QTest::newRow("yxq: today plus shelf life") << "yxq" << 0 << weighed << code << "2026-03-07";
    QTest::newRow("yxq: no date for shelf life -1") << "yxq" << 0 << weighedPick("1002") << code << "";
    QTest::newRow("yxq: today for shelf life 0") << "yxq" << 0 << weighedPick("1003") << code << "2026-03-04";
    QTest::newRow("mdmc: store name") << "mdmc" << 0 << weighed << code << "Store 1";
    QTest::newRow("plu") << "plu" << 0 << weighed << code << "88";
    // These two fields print this fixed text here whatever the pick holds.
    QTest::newRow("AddUpCount") << "AddUpCount" << 0 << weighed << code << "不支持累计";
    QTest::newRow("AddUpPrice") << "AddUpPrice" << 0 << weighed << code << "不支持累计";
    QTest::newRow("scaleName") << "scaleName" << 0 << weighed << code << "";
    QTest::newRow("originalPrice: as the catalogue holds it") << "originalPrice" << 0 << weighed << code << "12.5";
    QTest::newRow("originalAmount") << "originalAmount" << 0 << weighed << code << "6.25";
    QTest::newRow("part1") << "part1" << 0 << weighed << code << "p1";
    QTest::newRow("part8") << "part8" << 0 << weighed << code << "p8";
    // Product 1004's paragraph 999 is not stored, so the part is empty; fillLabel still succeeds
    // but warns.
    QTest::newRow("part1 of a missing paragraph") << "part1" << 0 << weighedPick("1004") << code << "";
    QTest::newRow("other field code keeps its value") << "part9" << 0 << weighed << code << "keep";
    // Only the lower-case "mc" is filled, so "MC" keeps its value.
    QTest::newRow("field codes match case") << "MC" << 0 << weighed << code << "keep";
}

void TstSendInputLabel::fillLabel()
{
    QFETCH(QString, field);
    QFETCH(int, enable);
    QFETCH(PriceInfo, pick);
    QFETCH(QString, code);
    QFETCH(QString, value);
    LabelPrint label;
    label.items << textItem(field, enable);
    // Only product 1004 warns about its missing paragraph; ignoreMessage keeps that expected
    // warning from failing the row.
    if (pick.code == QLatin1String("1004"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("paragraph 999 .* not found")));
    // Every row expects success, including the one with the missing paragraph.
    QVERIFY(sendInput->fillLabel(code, pick, label));
    QCOMPARE(label.items.first().value, value);
    // Checked on every row, so the row that passes the code with "\r\n" must still store it
    // without.
    QCOMPARE(label.barcode, QStringLiteral("2012345001508"));
}

void TstSendInputLabel::otherElementsKeepTheirValues()
{
    LabelPrint label;
    // An element of type barcode is left alone even though its field is mc, and a text element
    // with an empty field is left alone too.
    LabelPrintItem barcode = textItem(QStringLiteral("mc"));
    barcode.type = QStringLiteral("barcode");
    label.items << barcode << textItem(QString());
    PriceInfo pick = weighedPick();
    QVERIFY(sendInput->fillLabel(QStringLiteral("20"), pick, label));
    QCOMPARE(label.items.at(0).value, QStringLiteral("keep"));
    QCOMPARE(label.items.at(1).value, QStringLiteral("keep"));
}

void TstSendInputLabel::missingProductIsReported()
{
    LabelPrint label;
    label.items << textItem(QStringLiteral("mc"));
    // The second code is full of quotes; it too must find no product, so it is looked up as a
    // value and not read as part of the query.
    for (const QString &code : {QStringLiteral("5555"), QStringLiteral("x' or '1'='1")}) {
        PriceInfo pick = weighedPick(code);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not found; label not printed")));
        // With no product fillLabel fails, warns, and leaves the elements untouched, which lets
        // the same label serve both codes.
        QVERIFY(!sendInput->fillLabel(QStringLiteral("20"), pick, label));
        QCOMPARE(label.items.first().value, QStringLiteral("keep"));
    }
}

void TstSendInputLabel::loadLabelTemplate()
{
    // Non-default values on the first element, so reading them back shows that each of these
    // columns is stored and loaded.
    LabelPrintItem item = textItem(QStringLiteral("mc"), 1, QStringLiteral("x"));
    item.scale = 1.5f;
    item.x = 16;
    item.tmlx = QStringLiteral("EAN");
    const int id = addTemplate(2, {item, textItem(QStringLiteral("rq"))});
    const LabelPrint label = sendInput->loadLabelTemplate(id);
    QCOMPARE(label.id, id);
    QCOMPARE(label.type, 2);
    QCOMPARE(label.width, 40);
    QCOMPARE(label.items.size(), 2);
    QCOMPARE(label.items.at(0).field, QStringLiteral("mc"));
    QCOMPARE(label.items.at(0).scale, 1.5f);
    QCOMPARE(label.items.at(0).x, 16);
    QCOMPARE(label.items.at(0).enable, 1);
    QCOMPARE(label.items.at(0).tmlx, QStringLiteral("EAN"));
    QCOMPARE(label.items.at(1).field, QStringLiteral("rq"));
    // An id that was never stored loads as a label with id -1.
    QCOMPARE(sendInput->loadLabelTemplate(id + 100).id, -1);
}

QByteArray TstSendInputLabel::printedJob(const std::function<int()> &print, int expectedResult)
{
    // The job count before the call is the index the new job will have.
    const int before = device->jobCount();
    const int result = print();
    // The error text returned instead of a job makes the later QCOMPARE fail with the text
    // visible.
    if (result != expectedResult)
        return QByteArray("unexpected result ") + QByteArray::number(result);
    // Printing goes through the scheduler to the FilePrinter, so the job arrives later; this waits
    // until the count grows by one.
    if (!device->waitForJobs(before + 1))
        return QByteArray("no job arrived");
    return device->job(before);
}

void TstSendInputLabel::everyFieldPrintedAsExpected()
{
    if (!printing)
        QSKIP("no private CUPS scheduler here");
    // fields and values are parallel lists: the i-th value is what the i-th field should print for
    // weighedPick on the fixed clock.
    const QStringList fields = {"mc", "bh", "tm", "dysj", "rq", "sj", "lsj", "cz", "tare", "zj", "dw",
                                "bzq", "yxq", "mdmc", "plu", "AddUpCount", "AddUpPrice", "scaleName",
                                "originalPrice", "originalAmount", "part1", "part2", "part3", "part4",
                                "part5", "part6", "part7", "part8"};
    const QStringList values = {"苹果", "1001", "2012345001508", "2026-03-04 05:06:07", "2026-03-04", "05:06:07",
                                "10.00元/kg", "0.500kg", "0.010", "5.00元", "kg", "3", "2026-03-07", "Store 1", "88",
                                "不支持累计", "不支持累计", "", "12.5", "6.25", "p1", "p2", "p3", "p4", "p5", "p6",
                                "p7", "p8"};
    QList<LabelPrintItem> items;
    LabelPrint expected;
    expected.width = 40;
    expected.height = 30;
    expected.barcode = QStringLiteral("2012345001508");
    for (int i = 0; i < fields.size(); ++i) {
        LabelPrintItem item = textItem(fields.at(i), 1, QString());
        item.font_size = 8;
        // Two columns 160 apart and rows 16 apart: element 5 sits at x 160, y 32.
        item.x = (i % 2) * 160;
        item.y = (i / 2) * 16;
        item.width = 150;
        // The template element is stored with an empty value, while the expected copy below gets
        // the filled value.
        items << item;
        item.value = values.at(i);
        expected.items << item;
    }
    // A barcode element below the text; fillLabel leaves barcode elements as they are, so the same
    // element goes into both labels.
    LabelPrintItem barcode;
    barcode.type = QStringLiteral("barcode");
    barcode.tmlx = QStringLiteral("Code128");
    barcode.x = 8;
    barcode.y = 230;
    barcode.width = 200;
    barcode.barcode_height = 40;
    items << barcode;
    expected.items << barcode;
    const int id = addTemplate(0, items);
    // The expected label must carry the header values addTemplate stored, or the two jobs could
    // differ for that reason alone.
    expected.id = id;
    expected.rid = QStringLiteral("r");
    expected.device_id = QStringLiteral("d");
    expected.name = QStringLiteral("label");
    expected.apply = 1;

    // Mode 1 is what the nothingPrinted rows call the scale front end; there the pick prints with
    // the applied type-0 template.
    store->hub()->mode = 1;
    sendInput->setLabelTemplateType0(sendInput->loadLabelTemplate(id));
    PriceInfo pick = weighedPick();
    const QByteArray job = printedJob(
        [&] { return sendInput->outputProduct(pick, QStringLiteral("2012345001508\r\n"), 0); }, 1);
    const QByteArray reference = printedJob([&] { return sendInput->printLabel(expected); }, 1);
    // A floor on the size, so two short error texts or empty jobs cannot compare equal.
    QVERIFY(job.size() > 100);
    QCOMPARE(job, reference);
}

void TstSendInputLabel::doublePrintUsesGroupTemplate()
{
    if (!printing)
        QSKIP("no private CUPS scheduler here");
    // The applied template prints rq only, so a job showing mc and bh proves the group's template
    // was used instead.
    const int applied = addTemplate(0, {textItem(QStringLiteral("rq"))});
    const int groupTemplate = addTemplate(0, {textItem(QStringLiteral("mc")), textItem(QStringLiteral("bh"))});
    sendInput->setLabelTemplateType0(sendInput->loadLabelTemplate(applied));

    PriceInfo pick = weighedPick();
    pick.groupId = 4;
    pick.group.id = 4;
    pick.group.name = QStringLiteral("水果组");
    pick.group.code = QStringLiteral("G01");
    // The group names its own template, and in double print mode that one is printed instead of
    // the applied one.
    pick.group.label_id = groupTemplate;

    LabelPrint expected = sendInput->loadLabelTemplate(groupTemplate);
    // The group template's mc and bh show the group's name and code, as in fillLabel's grouped
    // rows.
    expected.items[0].value = QStringLiteral("水果组");
    expected.items[1].value = QStringLiteral("G01");
    expected.barcode = QStringLiteral("20");

    // Mode 2 is double print: the pick is handed off and a label printed as well.
    store->hub()->mode = 2;
    const QByteArray job = printedJob([&] { return sendInput->outputProduct(pick, QStringLiteral("20"), 0); }, 1);
    const QByteArray reference = printedJob([&] { return sendInput->printLabel(expected); }, 1);
    QCOMPARE(job, reference);
}

void TstSendInputLabel::nothingPrinted_data()
{
    // Each row names the hub mode, a situation that nothingPrinted sets up, and the result
    // outputProduct must return.
    QTest::addColumn<int>("pluginMode");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("result");
    // Mode 0 only hands the pick off, so it reports 1 with no label printed.
    QTest::newRow("side panel only hands off") << 0 << "applied" << 1;
    // Double print with no applied template still hands the pick off and reports 1.
    QTest::newRow("double print without applied template") << 2 << "none" << 1;
    // Handed over, but the group's label cannot be made: told as not printed.
    QTest::newRow("double print, group template missing") << 2 << "missing group template" << 0;
    QTest::newRow("double print, template without elements") << 2 << "empty" << 0;
    QTest::newRow("double print, product missing") << 2 << "missing product" << 0;
    // "01001" is another product than the stored "1001": no label of "1001".
    QTest::newRow("double print, only the code's number stored") << 2 << "zero-led code" << 0;
    // A pick the POS did not take gets no label: its retry prints the one.
    QTest::newRow("double print, hand-off failed") << 2 << "hand-off failed" << 0;
    QTest::newRow("double print, price group missing") << 2 << "missing group" << 0;
    QTest::newRow("scale front end, price group missing") << 1 << "missing group" << 0;
    QTest::newRow("scale front end without template") << 1 << "none" << 0;
    QTest::newRow("scale front end, template without elements") << 1 << "empty" << 0;
}

void TstSendInputLabel::nothingPrinted()
{
    QFETCH(int, pluginMode);
    QFETCH(QString, situation);
    QFETCH(int, result);
    PriceInfo pick = weighedPick();
    // Situations that need an applied template get one with a single mc element, "empty" gets one
    // with no elements, and "none" and "missing group template" get none.
    if (situation == QLatin1String("applied") || situation == QLatin1String("missing product")
        || situation == QLatin1String("zero-led code") || situation == QLatin1String("hand-off failed") || situation == QLatin1String("missing group"))
        sendInput->setLabelTemplateType0(sendInput->loadLabelTemplate(addTemplate(0, {textItem("mc")})));
    else if (situation == QLatin1String("empty"))
        sendInput->setLabelTemplateType0(sendInput->loadLabelTemplate(addTemplate(0, {})));
    if (situation == QLatin1String("missing group template")) {
        pick.groupId = 1;
        pick.group.id = 1;
        // Template id 4242 is not stored, so the group's label cannot be loaded.
        pick.group.label_id = 4242;
    }
    // The product names a price group that is not there (its record stays empty).
    if (situation == QLatin1String("missing group"))
        pick.groupId = 7;
    QString handOffError;
    if (situation == QLatin1String("hand-off failed")) {
        g_outputType = TcpOutput;   // no POS client connected
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no POS client connected")));
    }
    if (situation == QLatin1String("missing product"))
        pick.code = QStringLiteral("9999");
    if (situation == QLatin1String("zero-led code"))
        pick.code = QStringLiteral("01001");
    // Without an applied template the panel has warned before the pick.
    if (situation != QLatin1String("applied") && !(pluginMode == 2 && situation == QLatin1String("none")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nothing printed|not printed")));

    store->hub()->mode = pluginMode;
    QCOMPARE(sendInput->outputProduct(pick, QStringLiteral("20"), 0, &handOffError), result);
    // A pick that went nowhere says why.
    QCOMPARE(!handOffError.isEmpty(),
             situation == QLatin1String("hand-off failed") || situation == QLatin1String("missing group"));
    // The marker check needs the printer, so without a scheduler only the result and the hand-off
    // reason are checked.
    if (printing) {
        // Jobs arrive in order: had the pick sent one, it would come before
        // the first of two equal marker labels.
        LabelPrint marker;
        marker.width = 40;
        marker.height = 30;
        marker.items << textItem(QStringLiteral("x"), 0, QStringLiteral("marker"));
        const QByteArray first = printedJob([&] { return sendInput->printLabel(marker); }, 1);
        const QByteArray second = printedJob([&] { return sendInput->printLabel(marker); }, 1);
        QCOMPARE(first, second);
    }
}

QTEST_MAIN(TstSendInputLabel)
#include "tst_sendinputlabel.moc"
