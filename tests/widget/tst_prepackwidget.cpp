#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

#include "barcodeoutput.h"
#include "catalogue.h"
#include "catalogueservice.h"
#include "comportresolver.h"
#include "cupsfixture.h"
#include "dialogprobe.h"
#include "fileprinter.h"
#include "fontsetup.h"
#include "labeltemplates.h"
#include "mylineedit.h"
#include "ninekey.h"
#include "prepackwidget.h"
#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "sendinput.h"
#include "serialthread.h"
#include "sqlitepos.h"
#include "tempstore.h"
#include "yalohttpthread.h"
#include "yalolabelprinter.h"
#include "loopbackhttpserver.h"
#include "toastrecorder.h"
#include <QScopeGuard>
#include <QThreadPool>
#include <QWebSocket>
#include <QWebSocketServer>

// The pre-pack window: the status of each reading and the fixed-weight
// check, automatic printing on the third stable reading, the price of each
// label, what is counted, the keypad of the amount fields and a missing
// product. Labels go out through the real hand-off: as datagrams to a POS
// socket on loopback in the side-panel mode (where the barcode text can be
// read), and through a private cupsd to a raw socket printer in the scale
// mode, with readings from a simulated scale on a socat pty.
class TstPrePackWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void status_data();
    void status();
    void switches();
    void automaticPrint_data();
    void automaticPrint();
    void barcodeText_data();
    void barcodeText();
    void nothingCounted_data();
    void nothingCounted();
    void missingRowClosesWindow_data();
    void missingRowClosesWindow();
    void stableCountOutlivesWindow();
    void keypad();
    void printsOnThirdStableReadingFromScale();
    void priceTransferredMeanwhile_data();
    void priceTransferredMeanwhile();
    void productDelistedMeanwhile();
    void screenshots();

private:
    PrePackWidget *open(const QString &code = QStringLiteral("1001"));
    // Readings such as "U0.5 S0.5": S stable, U moving, then kilograms.
    void read(const QString &readings);
    int templateOf(int type);
    QStringList takeSentCodes();
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    static int printCount(QWidget *w) { return part<QLabel>(w, "label_print_count")->text().toInt(); }

    QTemporaryDir folder;
    CupsFixture cups;
    FilePrinter *device = nullptr;
    std::unique_ptr<YaloLabelPrinter> printer;
    QUdpSocket pos;                                 // the POS's reply socket
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloSendInput> sendInput;
    std::unique_ptr<SerialThread> reader;           // not started: the test emits its readings
    std::unique_ptr<QWidget> scale;
};

void TstPrePackWidget::initTestCase()
{
    FontSetup::install();
    qRegisterMetaType<SerialData>("SerialData");
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    QVERIFY(pos.bind(QHostAddress(QHostAddress::LocalHost), 0));
    qputenv("YALO_POS_REPLY_PORT", QByteArray::number(pos.localPort()));
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        qputenv("YALO_POS_PORT", QByteArray::number(probe.localPort()));
    }
    if (cups.start()) {
        device = new FilePrinter(folder.filePath(QStringLiteral("label")), this);
        QVERIFY(device->listen());
        QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
        printer = std::make_unique<YaloLabelPrinter>(QStringLiteral("label"), 0, 0, 0, 0);
    } else {
        qWarning() << "no private CUPS scheduler here:" << cups.errorString();
    }
}

void TstPrePackWidget::init()
{
    store = std::make_unique<TempStore>();
    const QString columns = QStringLiteral("bh,mc,lsj,dw,groupId");
    (*store)->insertSqlValue(columns, {"1001", "苹果", 12.5, "kg", QVariant()}, QStringLiteral("pr"));
    (*store)->insertSqlValue(columns, {"1002", "桃", 8, "斤", QVariant()}, QStringLiteral("pr"));
    (*store)->insertSqlValue(columns, {"1003", "梨", 5, "kg", 7}, QStringLiteral("pr"));
    (*store)->insertSqlValue(columns, {"1004", "李", 6, "kg", 99}, QStringLiteral("pr"));
    (*store)->insertSqlValue(QStringLiteral("id,name,price,unit,type,label_id,label_name,code"),
                             {7, "水果组", 9.9, "kg", "称重", -1, "", "70007"}, QStringLiteral("priceGroup"));
    analysisBarcodeFormat(QStringLiteral("WWWWWNN.NNNEEEE.EE"));
    g_outputType = UdpOutput;
    g_lineFeed.clear();

    StubHub *hub = store->hub();
    hub->mode = 0;
    sendInput = std::make_unique<YaloSendInput>();
    sendInput->setLabelPrinter(printer.get());
    sendInput->setProductLoader([](const QString &where, const QVariantList &binds) {
        QList<GoodsLabelData> products;
        loadProducts(where, products, binds);
        return products;
    });
    sendInput->setTemplateLoader(readLabelTemplates);
    sendInput->setLabelTemplateType0(sendInput->loadLabelTemplate(templateOf(0)));
    sendInput->setLabelTemplateType2(sendInput->loadLabelTemplate(templateOf(2)));
    hub->posLink = sendInput.get();
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM2"), 9600);
    hub->reader = reader.get();
    scale = std::make_unique<QWidget>();
    scale->resize(1024, 768);
    scale->show();
    takeSentCodes();
}

void TstPrePackWidget::cleanup()
{
    scale.reset();
    reader.reset();
    sendInput.reset();
    store.reset();
}

int TstPrePackWidget::templateOf(int type)
{
    const int id = (*store)->insertSqlValue(
        QStringLiteral("rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY"),
        QVariantList{"r", "d", "label", type, 40, 30, 0, "", 1, 0, 0, 0}, QStringLiteral("labelTemplete"));
    (*store)->insertSqlValue(QStringLiteral("label_id,field,font_size,type,value,width,height,x,y,rotate,scale,enable"),
                             QVariantList{id, "mc", 24, "txt", "", 200, 30, 10, 10, 0, 1.0, 0},
                             QStringLiteral("labelTempleteItem"));
    return id;
}

PrePackWidget *TstPrePackWidget::open(const QString &code)
{
    auto *window = new PrePackWidget(code, scale.get());
    window->show();
    return window;
}

void TstPrePackWidget::read(const QString &readings)
{
    for (const QString &reading : readings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        SerialData data;
        data.is_real = reading.startsWith(QLatin1Char('S'));
        data.weight = reading.mid(1).toStdString();
        data.unit = "kg";
        emit reader->serialData2(data);
    }
}

QStringList TstPrePackWidget::takeSentCodes()
{
    QStringList codes;
    while (pos.hasPendingDatagrams()) {
        QByteArray datagram(int(pos.pendingDatagramSize()), '\0');
        pos.readDatagram(datagram.data(), datagram.size());
        codes << QJsonDocument::fromJson(datagram).object().value(QStringLiteral("data")).toArray().at(0).toString();
    }
    return codes;
}

void TstPrePackWidget::status_data()
{
    QTest::addColumn<QString>("capacity");   // `max_weight`: an index of the capacity table
    QTest::addColumn<bool>("fixedWeight");
    QTest::addColumn<bool>("notBelowStandard");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("status");
    QTest::newRow("empty platter") << "" << false << false << "0" << "0.000" << "等待放置商品";
    QTest::newRow("below zero") << "" << false << false << "-0.01" << "-0.010" << "等待放置商品";
    QTest::newRow("a pack") << "" << false << false << "0.1" << "0.100" << "等待清空秤盘";
    QTest::newRow("15 kg") << "" << false << false << "15" << "15.000" << "等待清空秤盘";
    QTest::newRow("above 15 kg, the first capacity") << "" << false << false << "15.001" << "15.001" << "超重";
    QTest::newRow("not below: 0.499") << "" << true << true << "0.499" << "0.499" << "不足";
    QTest::newRow("not below: standard") << "" << true << true << "0.5" << "0.500" << "等待清空秤盘";
    QTest::newRow("not below: upper limit") << "" << true << true << "0.52" << "0.520" << "等待清空秤盘";
    QTest::newRow("not below: 0.521") << "" << true << true << "0.521" << "0.521" << "超重";
    QTest::newRow("tolerance: 0.480") << "" << true << false << "0.48" << "0.480" << "等待清空秤盘";
    QTest::newRow("tolerance: 0.520") << "" << true << false << "0.52" << "0.520" << "等待清空秤盘";
    QTest::newRow("tolerance: 0.479") << "" << true << false << "0.479" << "0.479" << "不足";
    QTest::newRow("tolerance: 0.521") << "" << true << false << "0.521" << "0.521" << "超重";
    QTest::newRow("check off: any weight") << "" << false << false << "3.2" << "3.200" << "等待清空秤盘";
    QTest::newRow("capacity 30 kg: 16 kg") << "1" << false << false << "16" << "16.000" << "等待清空秤盘";
    QTest::newRow("capacity 30 kg: above") << "1" << false << false << "30.001" << "30.001" << "超重";
}

void TstPrePackWidget::status()
{
    QFETCH(QString, capacity);
    QFETCH(bool, fixedWeight);
    QFETCH(bool, notBelowStandard);
    QFETCH(QString, weight);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    if (!capacity.isEmpty())
        (*store)->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("max_weight"), capacity);
    PrePackWidget *window = open();
    if (fixedWeight) {
        part<QPushButton>(window, "pushButton_is_weight")->click();
        part<QRadioButton>(window, "radioButton_weight")->setChecked(notBelowStandard);
    }
    // Stable print off: nothing is printed whatever the weight.
    if (part<QPushButton>(window, "pushButton_is_stable")->isChecked())
        part<QPushButton>(window, "pushButton_is_stable")->click();
    read(QStringLiteral("S") + weight + QStringLiteral(" S") + weight + QStringLiteral(" S") + weight);
    QCOMPARE(part<QLabel>(window, "label_weight")->text(), shown);
    QCOMPARE(part<QLabel>(window, "label_status")->text(), status);
    QCOMPARE(printCount(window), 0);
    QCOMPARE(takeSentCodes(), QStringList());
    delete window;
}

void TstPrePackWidget::switches()
{
    PrePackWidget *window = open();
    auto *isWeight = part<QPushButton>(window, "pushButton_is_weight");
    auto *isStable = part<QPushButton>(window, "pushButton_is_stable");
    auto *zero = part<QRadioButton>(window, "radioButton_zero");
    auto *notBelow = part<QRadioButton>(window, "radioButton_weight");
    auto *fixed = part<QWidget>(window, "widget_fixed_weight");
    QVERIFY(!zero->isEnabled());
    QVERIFY(!fixed->isEnabled());
    QVERIFY(!isStable->isChecked());

    isWeight->click();
    QVERIFY(fixed->isEnabled());
    QVERIFY(isStable->isChecked());
    QVERIFY(notBelow->isChecked());
    QVERIFY(zero->isEnabled());
    zero->click();
    QVERIFY(zero->isChecked());

    // Off: only the fixed-weight fields go.
    isWeight->click();
    QVERIFY(!fixed->isEnabled());
    QVERIFY(isStable->isChecked());
    QVERIFY(zero->isChecked());

    isStable->click();
    QVERIFY(!zero->isChecked());
    QVERIFY(!zero->isEnabled());
    isStable->click();
    QVERIFY(zero->isEnabled());
    QVERIFY(!zero->isChecked());

    // The two print modes act as tabs.
    auto *stack = part<QStackedWidget>(window, "stackedWidget");
    part<QPushButton>(window, "pushButton_price_print")->click();
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(!part<QPushButton>(window, "pushButton_weight_print")->isChecked());
    part<QPushButton>(window, "pushButton_price_print")->click();
    QVERIFY(part<QPushButton>(window, "pushButton_price_print")->isChecked());
    part<QPushButton>(window, "pushButton_weight_print")->click();
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(!part<QPushButton>(window, "pushButton_price_print")->isChecked());
    delete window;
}

void TstPrePackWidget::automaticPrint_data()
{
    QTest::addColumn<bool>("stablePrint");
    QTest::addColumn<bool>("forceZero");
    QTest::addColumn<bool>("fixedWeight");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("readings");
    QTest::addColumn<int>("labels");
    QTest::addColumn<QString>("status");
    QTest::newRow("two stable readings") << true << false << false << 0 << "U0.5 S0.5 S0.5" << 0 << "等待清空秤盘";
    QTest::newRow("the third prints") << true << false << false << 0 << "U0.5 S0.5 S0.5 S0.5" << 1 << "等待清空秤盘";
    QTest::newRow("a moving reading starts again")
        << true << false << false << 0 << "S0.5 S0.5 U0.5 S0.5 S0.5" << 0 << "等待清空秤盘";
    QTest::newRow("same weight once") << true << false << false << 0 << "S0.5 S0.5 S0.5 S0.5 S0.5 S0.5" << 1
                                      << "等待清空秤盘";
    QTest::newRow("0.01 kg more is the same pack")
        << true << false << false << 0 << "S0.5 S0.5 S0.5 S0.509 S0.509" << 1 << "等待清空秤盘";
    QTest::newRow("more than 0.01 kg is a new pack")
        << true << false << false << 0 << "S0.5 S0.5 S0.5 S0.52" << 2 << "等待清空秤盘";
    QTest::newRow("emptied and the same weight again")
        << true << false << false << 0 << "S0.5 S0.5 S0.5 U0 S0 U0.5 S0.5 S0.5 S0.5" << 2 << "等待清空秤盘";
    QTest::newRow("force zero: ignored until empty")
        << true << true << false << 0 << "S0.5 S0.5 S0.5 S0.8 S0.8 S0.8" << 1 << "等待清空秤盘";
    QTest::newRow("force zero: empty starts the next pack")
        << true << true << false << 0 << "S0.5 S0.5 S0.5 S0 S0.8" << 2 << "等待清空秤盘";
    QTest::newRow("stable print off") << false << false << false << 0 << "S0.5 S0.5 S0.5 S0.5" << 0 << "等待清空秤盘";
    QTest::newRow("price page") << true << false << false << 1 << "S0.5 S0.5 S0.5 S0.5" << 0 << "等待清空秤盘";
    QTest::newRow("fixed weight: short pack") << true << false << true << 0 << "S0.45 S0.45 S0.45" << 0 << "不足";
    QTest::newRow("fixed weight: pack within") << true << false << true << 0 << "S0.51 S0.51 S0.51" << 1
                                               << "等待清空秤盘";
    QTest::newRow("above 15 kg") << true << false << false << 0 << "S16 S16 S16" << 0 << "超重";
}

void TstPrePackWidget::automaticPrint()
{
    QFETCH(bool, stablePrint);
    QFETCH(bool, forceZero);
    QFETCH(bool, fixedWeight);
    QFETCH(int, page);
    QFETCH(QString, readings);
    QFETCH(int, labels);
    QFETCH(QString, status);
    PrePackWidget *window = open();
    if (fixedWeight)
        part<QPushButton>(window, "pushButton_is_weight")->click();
    if (stablePrint && !part<QPushButton>(window, "pushButton_is_stable")->isChecked())
        part<QPushButton>(window, "pushButton_is_stable")->click();
    if (forceZero)
        part<QRadioButton>(window, "radioButton_zero")->click();
    if (page == 1) {
        part<MyLineEdit>(window, "lineEdit_price")->setText(QStringLiteral("8.8"));
        part<QPushButton>(window, "pushButton_price_print")->click();
    }
    // A moving reading first: the stable count belongs to the program.
    read(QStringLiteral("U0 ") + readings);
    QCOMPARE(printCount(window), labels);
    QCOMPARE(takeSentCodes().size(), labels);
    QCOMPARE(part<QLabel>(window, "label_status")->text(), status);
    delete window;
}

void TstPrePackWidget::barcodeText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("price");    // -1: the product's
    QTest::addColumn<int>("pieces");      // 0: weighed
    QTest::addColumn<QString>("amount");  // typed on the price page; empty: weight page
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("text");    // code, weight (or count), total
    QTest::newRow("weight times price") << "1001" << -1.0 << 0 << "" << "0.5" << "01001" "00500" "000625";
    QTest::newRow("斤: twice the kilograms") << "1002" << -1.0 << 0 << "" << "0.75" << "01002" "00750" "001200";
    QTest::newRow("group price and code") << "1003" << -1.0 << 0 << "" << "0.5" << "70007" "00500" "000495";
    QTest::newRow("changed unit price") << "1001" << 20.0 << 0 << "" << "0.5" << "01001" "00500" "001000";
    QTest::newRow("pieces") << "1001" << -1.0 << 3 << "" << "0.5" << "01001" "03000" "003750";
    QTest::newRow("fixed price, any weight") << "1001" << -1.0 << 0 << "6.6" << "2.5" << "01001" "02500" "000660";
}

void TstPrePackWidget::barcodeText()
{
    QFETCH(QString, code);
    QFETCH(double, price);
    QFETCH(int, pieces);
    QFETCH(QString, amount);
    QFETCH(QString, weight);
    QFETCH(QString, text);
    PrePackWidget *window = open(code);
    if (price >= 0)
        window->setPrice(price);
    if (pieces > 0)
        window->setPieceCount(pieces);
    if (!amount.isEmpty()) {
        part<QPushButton>(window, "pushButton_price_print")->click();
        part<MyLineEdit>(window, "lineEdit_price")->setText(amount);
    }
    read(QStringLiteral("U") + weight);
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(takeSentCodes(), QStringList{text});
    QCOMPARE(printCount(window), 1);
    // The product's own name is shown, also in a price group.
    QCOMPARE(part<QLabel>(window, "label_name")->text(),
             (*store)->selectSqlValue(QStringLiteral("mc"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
                 .value(0).value(0).toString());
    delete window;
}

void TstPrePackWidget::nothingCounted_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("missing");   // "type0", "type2", "printer" or ""
    QTest::addColumn<bool>("fixedWeight");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("weight");
    QTest::newRow("no weighed-goods template") << 0 << "" << "type0" << false << "未选择标签" << "0.3";
    QTest::newRow("no fixed-price template") << 1 << "5" << "type2" << false << "未选择标签" << "0.3";
    QTest::newRow("no amount") << 1 << "" << "" << false << "金额不能为空" << "0.3";
    QTest::newRow("an amount that is no number") << 1 << "." << "" << false << "请输入正确的数值" << "0.3";
    QTest::newRow("outside the fixed weight") << 0 << "" << "" << true << "当前重量不符合标准，请核实。" << "0.3";
    QTest::newRow("no printer") << 0 << "" << "printer" << false << "标签打印失败" << "0.3";
    // Weighed goods with no weight, or one over the capacity, are no sale.
    QTest::newRow("empty platter") << 0 << "" << "" << false << "请将商品放上秤台" << "0";
    QTest::newRow("over the capacity") << 0 << "" << "" << false << "无效重量" << "15.5";
}

void TstPrePackWidget::nothingCounted()
{
    QFETCH(int, page);
    QFETCH(QString, amount);
    QFETCH(QString, missing);
    QFETCH(bool, fixedWeight);
    QFETCH(QString, toast);
    QFETCH(QString, weight);
    store->hub()->mode = 1;   // labels, not codes to the POS
    if (missing == QLatin1String("type0"))
        sendInput->clearLabelTemplateType0();
    if (missing == QLatin1String("type2"))
        sendInput->clearLabelTemplateType2();
    if (missing == QLatin1String("printer"))
        sendInput->setLabelPrinter(nullptr);
    PrePackWidget *window = open();
    if (fixedWeight)
        part<QPushButton>(window, "pushButton_is_weight")->click();
    if (page == 1)
        part<QPushButton>(window, "pushButton_price_print")->click();
    part<MyLineEdit>(window, "lineEdit_price")->setText(amount);
    read(QStringLiteral("U") + weight);
    if (missing == QLatin1String("printer"))
        QTest::ignoreMessage(QtWarningMsg, "no label printer; label not printed");
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(lastToast(window), toast);
    QCOMPARE(printCount(window), 0);
    delete window;
}

void TstPrePackWidget::missingRowClosesWindow_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no product") << "9999" << "未找到该商品";
    QTest::newRow("a quote is no product") << "1001' or '1'='1" << "未找到该商品";
    QTest::newRow("the same number written otherwise is no product") << "01001" << "未找到该商品";
    QTest::newRow("its price group is gone") << "1004" << "未找到该商品的价格组";
}

void TstPrePackWidget::missingRowClosesWindow()
{
    QFETCH(QString, code);
    QFETCH(QString, toast);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pre-pack window closed")));
    QPointer<PrePackWidget> window = open(code);
    QSignalSpy closed(window.data(), &PrePackWidget::closeSig);
    // The scale window hears of it after it has shown the window.
    QCOMPARE(closed.count(), 0);
    QVERIFY(closed.wait(10000));
    QTRY_VERIFY(window.isNull());
    QCOMPARE(lastToast(scale.get()), toast);
    // Readings after it reach nothing.
    read(QStringLiteral("S0.5 S0.5 S0.5"));
}

void TstPrePackWidget::stableCountOutlivesWindow()
{
    PrePackWidget *window = open();
    part<QPushButton>(window, "pushButton_is_stable")->click();
    read(QStringLiteral("U0 S0.3 S0.3"));
    QCOMPARE(printCount(window), 0);
    delete window;
    // The next window goes on counting: its first stable reading is the third.
    window = open();
    part<QPushButton>(window, "pushButton_is_stable")->click();
    read(QStringLiteral("S0.5"));
    QCOMPARE(printCount(window), 1);
    QCOMPARE(takeSentCodes().size(), 1);
    delete window;
}

void TstPrePackWidget::keypad()
{
    PrePackWidget *window = open();
    part<QPushButton>(window, "pushButton_is_weight")->click();
    auto *standard = part<MyLineEdit>(window, "lineEdit_weight");
    QTest::mousePress(standard, Qt::LeftButton);
    QPointer<NineKey> keypad;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *key = qobject_cast<NineKey *>(top); key && key->isVisible())
            keypad = key;
    }
    QVERIFY(keypad);
    QCOMPARE(part<QLabel>(keypad, "label_title")->text(), QStringLiteral("标准重量(kg)"));
    QCOMPARE(part<QLineEdit>(keypad, "lineEdit")->text(), QStringLiteral("0.500"));
    // Every key reaches the field and the limits at once.
    part<QLineEdit>(keypad, "lineEdit")->clear();
    part<QPushButton>(keypad, "pushButton_1")->click();
    QCOMPARE(standard->text(), QStringLiteral("1"));
    // No automatic print while the keypad is open.
    read(QStringLiteral("S0.5 S0.5 S0.5"));
    QCOMPARE(part<QLabel>(window, "label_status")->text(), QStringLiteral("不足"));
    read(QStringLiteral("S1 S1 S1"));
    QCOMPARE(printCount(window), 0);
    // A press on any button of the window closes it.
    QTest::mousePress(part<QRadioButton>(window, "radioButton_weight"), Qt::LeftButton);
    QTRY_VERIFY(keypad.isNull());
    read(QStringLiteral("S1"));
    QCOMPARE(printCount(window), 1);
    QCOMPARE(takeSentCodes().size(), 1);

    // The keypad goes with the window.
    QTest::mousePress(part<MyLineEdit>(window, "lineEdit_diff"), Qt::LeftButton);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *key = qobject_cast<NineKey *>(top); key && key->isVisible())
            keypad = key;
    }
    QVERIFY(keypad);
    QCOMPARE(part<QLabel>(keypad, "label_title")->text(), QStringLiteral("误差范围(kg)"));
    delete window;
    QTRY_VERIFY(keypad.isNull());
}

void TstPrePackWidget::printsOnThirdStableReadingFromScale()
{
    if (!printer)
        QSKIP("no private CUPS scheduler here");
    QTemporaryDir ports;
    ComPortResolver::setPortsDirectory(ports.path());
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator simulator(pair.secondPath());
    QVERIFY(simulator.start());
    simulator.repeat(dingjiangFrame("0.000", false));

    store->hub()->mode = 1;
    SerialThread scaleReader(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    store->hub()->reader = &scaleReader;
    // Readings come queued; the counting object goes with this function, and
    // readings still queued then go with it.
    int readings = 0;
    QObject counter;
    connect(&scaleReader, &SerialThread::serialData2, &counter, [&readings] { ++readings; });
    connect(&scaleReader, &SerialThread::serialData1, &counter, [&readings] { ++readings; });
    scaleReader.start();
    PrePackWidget *window = open();
    part<QPushButton>(window, "pushButton_is_stable")->click();
    QTRY_VERIFY_WITH_TIMEOUT(readings > 0, 20000);

    const int jobsBefore = device->jobCount();
    simulator.repeat(dingjiangFrame("0.500"));
    QVERIFY(device->waitForJobs(jobsBefore + 1, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(printCount(window), 1, 10000);
    // The same pack stays on the platter: more readings, no second label.
    readings = 0;
    QTRY_VERIFY_WITH_TIMEOUT(readings >= 10, 20000);
    QCOMPARE(printCount(window), 1);

    // The queue refuses jobs: the next pack is reported, not counted.
    QVERIFY(cups.setAcceptingJobs(QStringLiteral("label"), false));
    simulator.repeat(dingjiangFrame("0.800"));
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(window), QStringLiteral("标签打印失败"), 20000);
    QCOMPARE(printCount(window), 1);
    QVERIFY(cups.setAcceptingJobs(QStringLiteral("label"), true));
    clearToasts(window);
    simulator.repeat(dingjiangFrame("1.200"));
    QTRY_COMPARE_WITH_TIMEOUT(printCount(window), 2, 20000);
    QVERIFY(device->waitForJobs(jobsBefore + 2, 30000));
    QCOMPARE(device->jobCount(), jobsBefore + 2);

    delete window;
    scaleReader.setRunRet(0);
    QVERIFY(scaleReader.wait(10000));
    store->hub()->reader = reader.get();
    ComPortResolver::setPortsDirectory(QString());
}

void TstPrePackWidget::priceTransferredMeanwhile_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("before");   // barcode text of the label before the transfer
    QTest::addColumn<QString>("after");    // ... and of the next one
    QTest::newRow("own price") << "1001" << "01001" "00500" "000625" << "01001" "00500" "001000";
    // A product of a price group keeps the group's price: the transfer
    // changes the product's own price only.
    QTest::newRow("group price") << "1003" << "70007" "00500" "000495" << "70007" "00500" "000495";
}

// A scale transfer that stores a new price while the window is open: the
// next label goes out at the price stored now, not the one read at opening.
void TstPrePackWidget::priceTransferredMeanwhile()
{
    QFETCH(QString, code);
    QFETCH(QString, before);
    QFETCH(QString, after);
    LoopbackHttpServer server;
    server.setReply("/yalo/scale/open", 200, R"({"code":1})", "application/json");
    server.setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{}})", "application/json");
    QWebSocketServer link(QStringLiteral("scale transfer"), QWebSocketServer::NonSecureMode);
    QVERIFY(link.listen(QHostAddress::LocalHost, 0));
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setWebSocketPort(link.serverPort());
    client.setRequestTimeout(10000);
    attachCatalogueToService(&client);   // as the hub wires it
    store->hub()->client = &client;
    const auto forget = qScopeGuard([this] {
        store->hub()->client = nullptr;
        QThreadPool::globalInstance()->waitForDone();
    });

    QPointer<PrePackWidget> window = open(code);
    read(QStringLiteral("U0.5"));
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(takeSentCodes(), QStringList{before});

    QSignalSpy connected(&link, &QWebSocketServer::newConnection);
    QSignalSpy transferred(&client, &YaloHttpThread::syncProductsCount);
    client.requestScaleOpen(QStringLiteral("kg"));
    QVERIFY(connected.count() > 0 || connected.wait(10000));
    QWebSocket *peer = link.nextPendingConnection();
    QVERIFY(peer);
    const QJsonObject data{{QStringLiteral("id"), code},
                           {QStringLiteral("name"), QStringLiteral("苹果")},
                           {QStringLiteral("unit"), QStringLiteral("kg")},
                           {QStringLiteral("unitprice"), QStringLiteral("20")}};
    peer->sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("scale")},
                                                                      {QStringLiteral("total"), 1},
                                                                      {QStringLiteral("data"), data}})
                                                .toJson(QJsonDocument::Compact)));
    QVERIFY(transferred.count() > 0 || transferred.wait(10000));
    QCOMPARE((*store)->selectSqlValue(QStringLiteral("lsj"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
                 .value(0).value(0).toString(),
             QStringLiteral("20"));

    // Another pack of the same weight, printed by hand.
    read(QStringLiteral("U0.0 U0.5"));
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(takeSentCodes(), QStringList{after});
    QCOMPARE(printCount(window), 2);

    // A product gone meanwhile prints nothing and says so.
    QVERIFY((*store)->execSqlValues({{QStringLiteral("delete from pr where bh = ?"), {code}}}));
    auto *toasts = new ToastRecorder(window);   // goes with the window
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(takeSentCodes(), QStringList());
    QCOMPARE(toasts->texts(), QStringList{QStringLiteral("未找到该商品")});
    QCOMPARE(printCount(window), 2);
    delete window;
}

// A POS import that delists the product while the window is open: the
// next pack is not labelled, and the window says why.
void TstPrePackWidget::productDelistedMeanwhile()
{
    QPointer<PrePackWidget> window = open(QStringLiteral("1001"));
    read(QStringLiteral("U0.5"));
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(takeSentCodes().size(), 1);

    const QString posFile = QDir(store->path()).filePath(QStringLiteral("pos.db"));
    QString failure;
    QVERIFY2(makeSqlitePos(posFile,
                           {QStringLiteral("create table plu (bh text, mc text, zt text)"),
                            QStringLiteral("insert into plu values ('1001', '苹果', '0')")},
                           &failure),
             qPrintable(failure));
    QVERIFY(importFromSqlitePos(store->get(), posFile, QStringLiteral("select bh, mc, zt from plu")));

    auto *toasts = new ToastRecorder(window);   // goes with the window
    read(QStringLiteral("U0.0 U0.5"));
    part<QPushButton>(window, "pushButton_print")->click();
    QCOMPARE(takeSentCodes(), QStringList());
    QCOMPARE(toasts->texts(), QStringList{productDelistedText()});
    QCOMPARE(printCount(window), 1);
    delete window;
}

void TstPrePackWidget::screenshots()
{
    PrePackWidget *window = open();
    QCOMPARE(window->size(), QSize(450, 570));
    part<QPushButton>(window, "pushButton_is_weight")->click();
    read(QStringLiteral("U0.512"));
    QVERIFY(!saveScreenshot(window, QStringLiteral("prepackwidget_weight")).isEmpty());
    part<QPushButton>(window, "pushButton_price_print")->click();
    part<MyLineEdit>(window, "lineEdit_price")->setText(QStringLiteral("12.80"));
    QVERIFY(!saveScreenshot(window, QStringLiteral("prepackwidget_price")).isEmpty());
    delete window;
    store->hub()->chinese = false;
    window = open();
    QCOMPARE(window->size(), QSize(450, 620));
    delete window;
}

QTEST_MAIN(TstPrePackWidget)
#include "tst_prepackwidget.moc"
