// The scale front end window offscreen: its form, the reload of its
// settings, the weighing display fed through the scale reader's own signals,
// tare and zero on a simulated scale, the recognition guard and the pause
// key against a loopback service, the keypad search, the routing of a pick
// through the price change and pre-pack dialogs, and the settings password;
// the learn after a pick and the undo key told as the service answers them.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "barcodeoutput.h"
#include "candidatetile.h"
#include "changeprice2.h"
#include "comportresolver.h"
#include "deleterecord.h"
#include "dialogprobe.h"
#include "headerstriprows.h"
#include "hubparts.h"
#include "fontsetup.h"
#include "goodsnew.h"
#include "labeltemplates.h"
#include "loopbackhttpserver.h"
#include "mytablewidget.h"
#include "ninekey.h"
#include "prepackwidget.h"
#include "ptypair.h"
#include "ptyscale.h"
#include "refusedwrites.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "scalewidget.h"
#include "screenshot.h"
#include "sendinput.h"
#include "servicefixture.h"
#include "servicereadiness.h"
#include "catalogue.h"
#include "catalogueservice.h"
#include "serialthread.h"
#include "sqlite.h"
#include "sqlitepos.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "waiting.h"
#include "yalohttpthread.h"
#include "yalolabelprinter.h"

namespace {

SerialData reading(const char *weight, bool stable = true)
{
    SerialData data;
    data.is_real = stable;
    data.weight = weight;
    data.unit = "kg";
    data.status = 3;
    return data;
}

// The dialog a pick opened on the window, as "price <type>" by the
// dialog's title or "prepack"; empty when none is open.
QString openDialog(QWidget *window, QWidget **dialog)
{
    static const QStringList titles = {"临时改价", "永久改价", "修改总价", "折扣", "计件"};
    for (ChangePrice2 *price : window->findChildren<ChangePrice2 *>()) {
        if (price->isVisible()) {
            *dialog = price;
            const QString title = price->findChild<QLabel *>(QStringLiteral("label_title"))->text();
            return QStringLiteral("price %1").arg(titles.indexOf(title));
        }
    }
    for (PrePackWidget *prePack : window->findChildren<PrePackWidget *>()) {
        if (prePack->isVisible()) {
            *dialog = prePack;
            return QStringLiteral("prepack");
        }
    }
    return QString();
}

// The recognition service on loopback with its scale-transfer link, its
// client attached to the catalogue as the hub wires it. `ended` (the window
// and the hub's client going) runs first at the end, then the pool's
// threads, which may still hold a connection to the test's store, are
// waited for.
struct TransferService
{
    explicit TransferService(std::function<void()> ended)
        : ended(std::move(ended))
    {
        server.setReply("/yalo/scale/open", 200, R"({"code":1})", "application/json");
        server.setReply("/yalo/sys/thmbymultiname", 200, R"({"code":1,"data":{}})", "application/json");
    }
    ~TransferService()
    {
        ended();
        QThreadPool::globalInstance()->waitForDone();
    }
    bool listen()
    {
        if (!link.listen(QHostAddress::LocalHost, 0))
            return false;
        client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
        client.setWebSocketPort(link.serverPort());
        client.setRequestTimeout(10000);
        attachCatalogueToService(&client);
        return true;
    }
    // The client opens the link: its peer here, null when none came.
    QWebSocket *open()
    {
        QSignalSpy connected(&link, &QWebSocketServer::newConnection);
        client.requestScaleOpen(QStringLiteral("kg"));
        if (connected.count() == 0 && !connected.wait(10000))
            return nullptr;
        return link.nextPendingConnection();
    }
    // One product of a transfer of `total`, as the scale software sends it.
    static void send(QWebSocket *peer, int total, const char *code, const char *name, const char *unitPrice)
    {
        const QJsonObject data{{QStringLiteral("id"), QString::fromUtf8(code)},
                               {QStringLiteral("name"), QString::fromUtf8(name)},
                               {QStringLiteral("unitprice"), QString::fromUtf8(unitPrice)}};
        peer->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("scale")},
                                      {QStringLiteral("total"), total},
                                      {QStringLiteral("data"), data}})
                .toJson(QJsonDocument::Compact)));
    }

    std::function<void()> ended;
    LoopbackHttpServer server;
    QWebSocketServer link{QStringLiteral("scale transfer"), QWebSocketServer::NonSecureMode};
    YaloHttpThread client;
};

// The label link reads products and label templates from the test's store.
void readFromStore(YaloSendInput &posLink)
{
    posLink.setProductLoader([](const QString &where, const QVariantList &binds) {
        QList<GoodsLabelData> products;
        loadProducts(where, products, binds);
        return products;
    });
    posLink.setTemplateLoader(readLabelTemplates);
}

// A label template that prints the product's name only.
LabelPrint nameLabel()
{
    LabelPrint label;
    label.id = 1;
    LabelPrintItem name;
    name.type = QStringLiteral("txt");
    name.field = QStringLiteral("mc");
    label.items << name;
    return label;
}

// The label link reading the test's store, its labels printing the name.
void printNamesFromStore(YaloSendInput &posLink)
{
    readFromStore(posLink);
    posLink.setLabelTemplateType0(nameLabel());
}

} // namespace

class TstScaleWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAfterConstruction();
    void reloadKeepsOneHandlerPerKey_data();
    void reloadKeepsOneHandlerPerKey();
    void display_data();
    void display();
    void presetTareRefusesTare();
    void tareRefusals_data();
    void tareRefusals();
    void keyedTare_data();
    void keyedTare();
    void automaticTare_data();
    void automaticTare();
    void tareAndZeroReachScale();
    void guardAndPause();
    void zeroPriceQuestionHoldsTheWindow();
    void search_data();
    void search();
    void programClearingDoesNotSearch();
    void emptySortOrdersAscending();
    void learningRecordsEditShowsEdited();
    void routing_data();
    void routing();
    void prePackClosedFromOutside();
    void recognitionPictureKept_data();
    void recognitionPictureKept();
    void printerFailureShown();
    void feedWithoutPrinterTold_data();
    void feedWithoutPrinterTold();
    void learnAndUndoFollowTheAnswer_data();
    void learnAndUndoFollowTheAnswer();
    void undoBeforeTheLearnAnswers_data();
    void undoBeforeTheLearnAnswers();
    void pickLearnsOnlyItsOwnWeighing_data();
    void pickLearnsOnlyItsOwnWeighing();
    void pickOfDeletedProductRefused();
    void productDelistedMeanwhileNotSold_data();
    void productDelistedMeanwhileNotSold();
    void undoLeavesNewerPickOfSameCode();
    void undoTakesBackKeptPicture_data();
    void undoTakesBackKeptPicture();
    void numbersNoSaleHasRefused_data();
    void numbersNoSaleHasRefused();
    void weighedGoodsNeedTheScale_data();
    void weighedGoodsNeedTheScale();
    void pickGoesOutAtASteadyWeight_data();
    void pickGoesOutAtASteadyWeight();
    void pickChargesThePriceStoredNow_data();
    void pickChargesThePriceStoredNow();
    void pickTheBarcodeCannotCarryRefused_data();
    void pickTheBarcodeCannotCarryRefused();
    void settingsPassword();
    void upgradeOffer_data();
    void upgradeOffer();
    void notices_data();
    void notices();
    void relearningOverlay();
    void relearningOverlayAfterOtherWindow();
    void relearningOverlayAfterUnansweredQuestion();
    void relearningKeepsOneQuestion();
    void scaleTransferStored();
    void scaleTransferThroughLink_data();
    void scaleTransferThroughLink();
    void headerStrip_data();
    void headerStrip();
    void watchdogWarnsWithoutReadings();
    void watchdogLeavesPortUnderNetworkTrigger_data();
    void watchdogLeavesPortUnderNetworkTrigger();
    void recognitionDelayOnTimer_data();
    void recognitionDelayOnTimer();
    void slowServiceStartKeepsTheScale();

private:
    ScaleWidget *makeWindow(SerialThread *scaleReader = nullptr);
    // The window on a scale on a pty, its reader started, once it has taken
    // `weight` (stable); forgetPtyWindow deletes the window before the
    // scale goes.
    bool makeWindowOnPty(PtyScale &scale, const QByteArray &weight);
    void forgetPtyWindow();
    void setSetting(const QString &row, const QString &key, const QString &value);
    void addProduct(const QString &code, const QString &name, double price, const QString &jzfs = QString(),
                    const QString &plu = QString(), const QString &zjf = QString());
    void feed(const SerialData &data, bool above);
    // Goods placed and recognised (recognition id 3, code 1001) by `server`.
    void recogniseGoods(LoopbackHttpServer &server);
    QStringList tileCodes() const;
    void clickTile(const QString &code);
    // Types a product code on the window's keys.
    void typeCode(const QString &typed);
    void startRelearning(LoopbackHttpServer &service, YaloHttpThread &client);
    bool relearningShown() const;
    void relearningEnds();
    template <typename T> T *child(const char *name) const { return window->findChild<T *>(QLatin1String(name)); }

    QTemporaryDir ports;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<SerialThread> reader;
    ScaleWidget *window = nullptr;
};

void TstScaleWidget::initTestCase()
{
    FontSetup::install();
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
    qRegisterMetaType<FLDATA>("FLDATA");
    qRegisterMetaType<PriceInfo>("PriceInfo");
    g_triggerMode = 0;
    // A barcode pattern as every store has one: a pick writes a text.
    analysisBarcodeFormat(QStringLiteral("FFWWWWWEEEEEC"));
}

void TstScaleWidget::init()
{
    store = std::make_unique<TempStore>();
    store->hub()->mode = 1;
    // A reader that is not started: the test sends its signals.
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM9"), 9600);
    store->hub()->reader = reader.get();
    setSetting("ai_set", "rec_sleep", "0");
}

void TstScaleWidget::cleanup()
{
    delete window;
    window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<YaloMessageBox *>(top) || qobject_cast<NineKey *>(top) || qobject_cast<ChangePrice2 *>(top))
            delete top;
    }
    reader.reset();
    store.reset();
    ScaleWidget::intervals() = ScaleWidget::Intervals();
}

ScaleWidget *TstScaleWidget::makeWindow(SerialThread *scaleReader)
{
    SerialThread *from = scaleReader ? scaleReader : reader.get();
    window = hubParts().createScaleWidget(false, false);
    store->hub()->scaleFront = window;
    QObject::connect(from, &SerialThread::serialData1, window, &ScaleWidget::serialData1Slot);
    QObject::connect(from, &SerialThread::serialData2, window, &ScaleWidget::serialData2Slot);
    window->show();
    window->reloadSettings(true);
    return window;
}

bool TstScaleWidget::makeWindowOnPty(PtyScale &scale, const QByteArray &weight)
{
    store->hub()->reader = scale.reader();
    scale.scale().repeat(dingjiangFrame(weight));
    makeWindow(scale.reader());
    scale.listen(window);
    scale.reader()->start();
    return scale.reads(weight);
}

void TstScaleWidget::forgetPtyWindow()
{
    delete window;
    window = nullptr;
    store->hub()->scaleFront = nullptr;
    store->hub()->reader = reader.get();
}

void TstScaleWidget::setSetting(const QString &row, const QString &key, const QString &value)
{
    QVERIFY((*store)->setKeyValue(QStringLiteral("k = '%1'").arg(row), key, value));
}

void TstScaleWidget::addProduct(const QString &code, const QString &name, double price, const QString &jzfs,
                                const QString &plu, const QString &zjf)
{
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,mc,lsj,dw,jzfs,plu,zjf,zt"),
                                     {code, name, price, QStringLiteral("kg"), jzfs, plu, zjf, QStringLiteral("1")},
                                     QStringLiteral("pr"))
            >= 0);
}

void TstScaleWidget::feed(const SerialData &data, bool above)
{
    if (above)
        emit reader->serialData2(data);
    else
        emit reader->serialData1(data);
}

void TstScaleWidget::recogniseGoods(LoopbackHttpServer &server)
{
    server.setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["1001"],"id":3})", "application/json");
    const int before = server.requestCount("/yalo/ai/recognition");
    feed(reading("0.000"), false);
    feed(reading("1.000"), true);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/recognition"), before + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tileCodes().contains(QStringLiteral("1001")), 10000);
}

QStringList TstScaleWidget::tileCodes() const
{
    QStringList codes;
    auto *table = child<MyTableWidget>("widget_product_table");
    for (int i = 0; i < table->count(); ++i)
        codes << qobject_cast<CandidateTile *>(table->widgetAt(i))->getData()->code;
    return codes;
}

// The clerk's touch: the tile of `code` among the tiles shown, clicked.
void TstScaleWidget::typeCode(const QString &typed)
{
    child<QPushButton>("pushButton_clear")->click();
    for (const QChar digit : typed)
        child<QPushButton>(qPrintable(QStringLiteral("pushButton_") + digit))->click();
}

void TstScaleWidget::clickTile(const QString &code)
{
    const int index = tileCodes().indexOf(code);
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("no tile of %1 among %2").arg(code, tileCodes().join(','))));
    QTest::mouseClick(child<MyTableWidget>("widget_product_table")->widgetAt(index), Qt::LeftButton, {},
                      QPoint(30, 30));
}

void TstScaleWidget::formAfterConstruction()
{
    window = new ScaleWidget(false);
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    for (const char *name : {"pushButton_pause", "pushButton_unit_change", "pushButton_discount",
                             "pushButton_unit_change_perment", "pushButton_pre_pack", "pushButton_amount_change",
                             "pushButton_menu"})
        QVERIFY2(!child<QPushButton>(name)->isChecked(), name);
    QCOMPARE(child<QLabel>("label_peel")->text(), QStringLiteral("0.000"));
    QCOMPARE(child<QLabel>("label_weight")->text(), QStringLiteral("0.000"));
    QCOMPARE(child<QLabel>("label_unit_price")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QLabel>("label_amount")->text(), QStringLiteral("0.00"));
    QVERIFY(child<QLineEdit>("lineEdit_search")->isReadOnly());
    QCOMPARE(child<QLineEdit>("lineEdit_search")->maxLength(), 30);
    // Without a logo file the custom title strip is hidden.
    QVERIFY(child<QWidget>("widget_custom")->isHidden());
}

void TstScaleWidget::reloadKeepsOneHandlerPerKey_data()
{
    QTest::addColumn<QString>("ischange");
    QTest::addColumn<QString>("automaticImport");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("toast");
    const QString off = QStringLiteral("改价功能已停用，请在设置中开启改价功能");
    const QString choose = QStringLiteral("请选择改价商品");
    QTest::newRow("price change off") << "0" << "" << "pushButton_unit_change" << off;
    QTest::newRow("total off") << "0" << "" << "pushButton_amount_change" << off;
    QTest::newRow("temporary price on") << "1" << "" << "pushButton_unit_change" << choose;
    QTest::newRow("permanent price on") << "1" << "" << "pushButton_unit_change_perment" << choose;
    QTest::newRow("permanent price with automatic import")
        << "1" << "1" << "pushButton_unit_change_perment" << QStringLiteral("开启自动取数后，永久改价功能将失效");
    QTest::newRow("total with automatic import") << "1" << "1" << "pushButton_amount_change" << choose;
    QTest::newRow("discount off") << "0" << "" << "pushButton_discount"
                                  << QStringLiteral("折扣功能已停用，请在设置中开启折扣功能");
}

void TstScaleWidget::reloadKeepsOneHandlerPerKey()
{
    QFETCH(QString, ischange);
    QFETCH(QString, automaticImport);
    QFETCH(QString, key);
    QFETCH(QString, toast);
    setSetting("system_set", "ischange", ischange);
    setSetting("db_set", "sqmodel", automaticImport);
    makeWindow();
    QVERIFY(store->hub()->floatEnabled);   // `isfloat` is on unless set off
    window->reloadSettings(true);   // twice in a row
    clearToasts(window);
    child<QPushButton>(qPrintable(key))->click();
    const QList<ReminderLabel *> toasts = window->findChildren<ReminderLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->text(), toast);
}

void TstScaleWidget::display_data()
{
    QTest::addColumn<QString>("showUnit");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QByteArray>("weight");
    QTest::addColumn<bool>("above");
    QTest::addColumn<QString>("shown");
    QTest::newRow("kg") << "0" << "" << QByteArray("1.250") << true << "1.250";
    QTest::newRow("斤 doubles") << "2" << "" << QByteArray("1.000") << true << "2.000";
    QTest::newRow("克 in whole grams") << "4" << "" << QByteArray("1.000") << true << "1000";
    QTest::newRow("100g") << "7" << "" << QByteArray("0.500") << false << "5.000";
    QTest::newRow("over 15 kg") << "0" << "0" << QByteArray("15.001") << true << "无效重量";
    QTest::newRow("within 30 kg") << "0" << "1" << QByteArray("15.001") << true << "15.001";
    QTest::newRow("capacity out of range counts as 0") << "0" << "9" << QByteArray("15.001") << true << "无效重量";
}

void TstScaleWidget::display()
{
    QFETCH(QString, showUnit);
    QFETCH(QString, capacity);
    QFETCH(QByteArray, weight);
    QFETCH(bool, above);
    QFETCH(QString, shown);
    setSetting("weight_set", "show_unit", showUnit);
    setSetting("weight_set", "max_weight", capacity);
    makeWindow();
    feed(reading(weight.constData()), above);
    QCOMPARE(child<QLabel>("label_weight")->text(), shown);
    QCOMPARE(child<QLabel>("label_stable")->text(), QStringLiteral("稳定"));
    feed(reading("0.000", false), false);
    QCOMPARE(child<QLabel>("label_zero")->text(), QStringLiteral("零位"));
    QCOMPARE(child<QLabel>("label_stable")->text(), QString());
}

void TstScaleWidget::presetTareRefusesTare()
{
    setSetting("weight_set", "preset_tare", "250");
    makeWindow();
    QCOMPARE(child<QLabel>("label_peel")->text(), QStringLiteral("0.250"));
    QCOMPARE(child<QLabel>("label_title_weight")->text(), QStringLiteral("净重"));
    feed(reading("0.300"), false);
    child<QPushButton>("pushButton_peel")->click();
    QCOMPARE(lastToast(window), QStringLiteral("请先把皮重归零"));
}

void TstScaleWidget::tareRefusals_data()
{
    QTest::addColumn<QByteArray>("weight");
    QTest::addColumn<bool>("stable");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("tare");
    QTest::newRow("unstable") << QByteArray("0.300") << false << "请稳重后去皮" << "0.000";
    QTest::newRow("negative without tare")
        << QByteArray("-0.200") << true << "提示：当前重量为负数，去皮重量要求大于等于0，皮重和毛重均已归零。"
        << "0.000";
}

void TstScaleWidget::tareRefusals()
{
    QFETCH(QByteArray, weight);
    QFETCH(bool, stable);
    QFETCH(QString, toast);
    QFETCH(QString, tare);
    makeWindow();
    feed(reading(weight.constData(), stable), false);
    clearToasts(window);
    child<QPushButton>("pushButton_peel")->click();
    QCOMPARE(lastToast(window), toast);
    QCOMPARE(child<QLabel>("label_peel")->text(), tare);
    QCOMPARE(child<QLabel>("label_title_weight")->text(), QStringLiteral("毛重"));
}

void TstScaleWidget::keyedTare_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("toast");
    QTest::newRow("zero") << "0" << "0.000" << "毛重" << "";
    QTest::newRow("empty") << "" << "0.000" << "毛重" << "";
    QTest::newRow("a tare") << "0.2" << "0.200" << "净重" << "";
    QTest::newRow("beyond the capacity") << "16" << "0.000" << "毛重" << "去皮重量超出范围";
}

void TstScaleWidget::keyedTare()
{
    QFETCH(QString, entry);
    QFETCH(QString, tare);
    QFETCH(QString, title);
    QFETCH(QString, toast);
    makeWindow();
    feed(reading("0.000"), false);
    child<QPushButton>("pushButton_peel")->click();
    // A stable empty platform asks for the tare on the keypad.
    NineKey *keypad = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *k = qobject_cast<NineKey *>(top); k && k->isVisible())
            keypad = k;
    }
    QVERIFY(keypad);
    clearToasts(window);
    QString text = entry;
    emit keypad->keyEndEventSig(text);
    QCOMPARE(child<QLabel>("label_peel")->text(), tare);
    QCOMPARE(child<QLabel>("label_title_weight")->text(), title);
    QCOMPARE(lastToast(window), toast);
}

void TstScaleWidget::automaticTare_data()
{
    QTest::addColumn<QByteArray>("lifted");
    QTest::addColumn<bool>("tared");
    QTest::newRow("exactly the negative tare") << QByteArray("-0.500") << true;
    QTest::newRow("within half a division") << QByteArray("-0.4996") << true;
    QTest::newRow("a division off") << QByteArray("-0.499") << false;
}

void TstScaleWidget::automaticTare()
{
    QFETCH(QByteArray, lifted);
    QFETCH(bool, tared);
    addProduct("1001", "苹果", 10);
    makeWindow();
    // A container of 0.5 kg tared, then goods picked and labelled.
    feed(reading("0.000"), false);
    QString tare = QStringLiteral("0.5");
    window->peelEnterSlot(tare);
    QCOMPARE(child<QLabel>("label_peel")->text(), QStringLiteral("0.500"));
    feed(reading("1.000"), true);
    window->fruitClickSlot("1001", FLDATA(), 10, 1, false);
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    clearToasts(window);
    // Everything lifted: two stable readings of the negative tare.
    feed(reading(lifted.constData()), false);
    feed(reading(lifted.constData()), false);
    const QString reset = QStringLiteral("提示：当前重量为负数，去皮重量要求大于等于0，皮重和毛重均已归零。");
    QCOMPARE(lastToast(window) == reset, tared);
    QCOMPARE(child<QLabel>("label_peel")->text(), tared ? QStringLiteral("0.000") : QStringLiteral("0.500"));
}

void TstScaleWidget::tareAndZeroReachScale()
{
    PtyPair pair(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("1.000"));

    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM5"), 9600);
    reader->setRecWeight(20);
    store->hub()->reader = reader.get();
    makeWindow();
    reader->start();
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("label_weight")->text(), QStringLiteral("1.000"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("label_stable")->text(), QStringLiteral("稳定"), 10000);
    child<QPushButton>("pushButton_peel")->click();
    QVERIFY(scale.waitForReceived("<TK>\t", 5000));
    child<QPushButton>("pushButton_zero")->click();
    QVERIFY(scale.waitForReceived("<ZK>\t", 5000));
    QCOMPARE(child<QLabel>("label_title_weight")->text(), QStringLiteral("毛重"));
    reader->setRunRet(0);
    QVERIFY(reader->wait(10000));
}

void TstScaleWidget::guardAndPause()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setSilent("/yalo/ai/recognition");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(60000);
    store->hub()->client = &client;
    ScaleWidget::intervals().recognitionGuardMs = 100;
    makeWindow();
    auto *recognise = child<QPushButton>("pushButton_rec");

    // Goods laid down: one request; more readings and the key wait for the guard.
    const quint64 before = client.lastRecognitionRequest();
    feed(reading("0.000"), false);
    feed(reading("0.500", false), true);
    feed(reading("0.500"), true);
    recognise->click();
    QCOMPARE(client.lastRecognitionRequest(), before + 1);
    QTRY_VERIFY((recognise->click(), client.lastRecognitionRequest() == before + 2));

    // Pause: cancel keeps recognising, OK pauses.
    auto *pause = child<QPushButton>("pushButton_pause");
    pause->click();
    QTRY_VERIFY(openMessageBox());
    QVERIFY(answerMessageBox(false));
    QTRY_VERIFY(!pause->isChecked());
    pause->click();
    QTRY_VERIFY(openMessageBox());
    QVERIFY(answerMessageBox(true));
    QVERIFY(pause->isChecked());
    // A late reply is ignored (and ends the outstanding request).
    addProduct("1001", "苹果", 10);
    QString late = QStringLiteral("{\"code\":1,\"sku_ids\":[\"1001\"]}");
    window->searchHttpSlot(late);
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    // Neither the key nor goods laid down send a request.
    const quint64 paused = client.lastRecognitionRequest();
    recognise->click();
    feed(reading("0.000"), false);
    feed(reading("0.500"), true);
    QCOMPARE(client.lastRecognitionRequest(), paused);
}

// The zero-price question holds the window as the pick's other dialogs do:
// goods laid down while it is open start no recognition.
void TstScaleWidget::zeroPriceQuestionHoldsTheWindow()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setSilent("/yalo/ai/recognition");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(60000);
    store->hub()->client = &client;
    addProduct("2002", "赠品", 0.0);
    setSetting("system_set", "isZeroPriceTip", "1");
    makeWindow();
    FLDATA record;
    record.code = QStringLiteral("2002");
    record.name = QStringLiteral("赠品");
    record.unit = QStringLiteral("kg");
    window->fruitClickSlot("2002", record, 0.0, 1, false);
    QTRY_VERIFY(openMessageBox());
    const quint64 before = client.lastRecognitionRequest();
    feed(reading("0.000"), false);
    feed(reading("0.500"), true);
    // With no settle delay a request would have left at once.
    QCOMPARE(client.lastRecognitionRequest(), before);
    // Answered, the question lets go of the window.
    QVERIFY(answerMessageBox(false));
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    feed(reading("0.000"), false);
    feed(reading("0.500"), true);
    QTRY_COMPARE(client.lastRecognitionRequest(), before + 1);
}

void TstScaleWidget::search_data()
{
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("number looked up exactly") << "1" << "0" << "0123" << QStringList{"123", "300"};
    QTest::newRow("letters by likeness") << "1" << "0" << "XJ" << QStringList{"20123"};
    QTest::newRow("number by likeness") << "0" << "0" << "0123" << QStringList{"20123"};
    QTest::newRow("not a whole number looks up 0") << "1" << "0" << "12.5" << QStringList{};
    // By number, as on the panel.
    QTest::newRow("all, descending") << "0" << "1" << "" << QStringList{"20123", "300", "123"};
    QTest::newRow("quote in the text") << "0" << "0" << "'" << QStringList{};
    QTest::newRow("percent is literal") << "0" << "0" << "%" << QStringList{};
    QTest::newRow("underscore is literal") << "0" << "0" << "_" << QStringList{};
}

void TstScaleWidget::search()
{
    QFETCH(QString, exact);
    QFETCH(QString, sort);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    addProduct("123", "苹果", 1, QString(), "11", "PG");
    addProduct("20123", "香蕉", 2, QString(), "12", "XJ");
    addProduct("300", "梨", 3, QString(), "123", "L");
    setSetting("system_set", "isProductSearchAly", exact);
    setSetting("show_setting", "sort", sort);
    makeWindow();
    window->softKeyEditSlot(text);
    QCOMPARE(tileCodes(), codes);
}

// An empty sort setting is the stored default, ascending by code, in the
// panel's order: by number, codes of one number by their text.
void TstScaleWidget::emptySortOrdersAscending()
{
    addProduct("300", "梨", 3);
    addProduct("7", "桃", 2);
    addProduct("123", "苹果", 1);
    addProduct("a12", "李", 1);
    addProduct("007", "杏", 1);
    setSetting("show_setting", "sort", "");
    makeWindow();
    window->softKeyEditSlot(QString());
    QCOMPARE(tileCodes(), (QStringList{"a12", "007", "7", "123", "300"}));
}

// A product edited from a candidate tile's learning-records dialog is shown
// under the code it has now.
void TstScaleWidget::learningRecordsEditShowsEdited()
{
    addProduct("123", "苹果", 1);
    addProduct("900", "梨", 2);
    makeWindow();
    window->softKeyEditSlot(QStringLiteral("123"));
    QCOMPARE(tileCodes(), QStringList{"123"});
    QTest::mouseClick(child<MyTableWidget>("widget_product_table")->widgetAt(0), Qt::RightButton);
    QPointer<DeleteRecord> records = window->findChild<DeleteRecord *>();
    QVERIFY(records && records->isVisible());
    QTest::mouseClick(records->findChild<QPushButton *>(QStringLiteral("pushButton_edit")), Qt::LeftButton);
    GoodsNew *editor = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        editor = editor ? editor : qobject_cast<GoodsNew *>(top);
    QVERIFY(editor && editor->isVisible());
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_number"))->setText(QStringLiteral("777"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    QTRY_VERIFY(records.isNull());
    QCOMPARE(tileCodes(), QStringList{"777"});
}

void TstScaleWidget::programClearingDoesNotSearch()
{
    QList<QVariantList> products;
    for (int i = 0; i < 120; ++i)
        products << QVariantList{QString::number(1000 + i), QStringLiteral("品%1").arg(i), 1, QStringLiteral("kg")};
    (*store)->insertSqlValues(QStringLiteral("bh,mc,lsj,dw"), products, QStringLiteral("pr"));
    makeWindow();
    feed(reading("0.500"), false);   // goods on the scale: weighed goods are sold by it
    auto *line = child<QLineEdit>("lineEdit_search");
    // The on-screen keys type into the read-only line and search.
    child<QPushButton>("pushButton_1")->click();
    child<QPushButton>("pushButton_0")->click();
    child<QPushButton>("pushButton_5")->click();
    child<QPushButton>("pushButton_0")->click();
    QCOMPARE(line->text(), QStringLiteral("1050"));
    QCOMPARE(tileCodes(), QStringList{"1050"});
    child<QPushButton>("pushButton_back_space")->click();
    QCOMPARE(line->text(), QStringLiteral("105"));
    // A pick clears the line without a search: the tiles stay as they were.
    clickTile(QStringLiteral("1050"));
    QCOMPARE(line->text(), QString());
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    // The clear key lists all products, at most 100 rows' worth.
    line->setText(QStringLiteral("1"));
    child<QPushButton>("pushButton_clear")->click();
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    auto *table = child<MyTableWidget>("widget_product_table");
    QVERIFY(table->count() > 0);
    const int rows = (100 + table->columnCount() - 1) / table->columnCount();
    QTRY_COMPARE(child<QWidget>("scroll_widget_product")->height(), rows * (table->widgetAt(0)->height() + 10));
}

void TstScaleWidget::routing_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("jzfs");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("settings");   // system_set key=value
    QTest::addColumn<QStringList>("route");  // dialogs in order, confirmed one after another
    QTest::addColumn<QString>("toast");
    const QStringList label{"label"};
    QTest::newRow("weighed") << 10.0 << "" << "" << "" << label << "未选择标签";
    QTest::newRow("weighed, temporary price") << 10.0 << "" << "pushButton_unit_change" << ""
                                              << QStringList{"price 0", "label"} << "未选择标签";
    QTest::newRow("weighed, permanent price") << 10.0 << "" << "pushButton_unit_change_perment" << ""
                                              << QStringList{"price 1", "label"} << "未选择标签";
    QTest::newRow("weighed, total") << 10.0 << "" << "pushButton_amount_change" << ""
                                    << QStringList{"price 2", "label"} << "未选择标签";
    QTest::newRow("weighed, discount") << 10.0 << "" << "pushButton_discount" << ""
                                       << QStringList{"price 3", "label"} << "未选择标签";
    QTest::newRow("piece") << 10.0 << "计件" << "" << "" << QStringList{"price 4", "label"} << "未选择标签";
    QTest::newRow("piece, temporary price") << 10.0 << "计件" << "pushButton_unit_change" << ""
                                            << QStringList{"price 4", "price 0", "label"} << "未选择标签";
    QTest::newRow("piece, total") << 10.0 << "计件" << "pushButton_amount_change" << ""
                                  << QStringList{"price 2", "label"} << "未选择标签";
    QTest::newRow("zero price") << 0.0 << "" << "" << "" << QStringList{"price 0", "label"} << "未选择标签";
    QTest::newRow("zero price, discount") << 0.0 << "" << "pushButton_discount" << "" << QStringList{}
                                          << "此商品禁止打折";
    QTest::newRow("zero price, no change") << 0.0 << "" << "" << "isZeroPriceChange=0" << label << "未选择标签";
    QTest::newRow("zero price, then pre-pack") << 0.0 << "" << "pushButton_pre_pack" << ""
                                               << QStringList{"price 0", "prepack"} << "";
    QTest::newRow("pre-pack") << 10.0 << "" << "pushButton_pre_pack" << "" << QStringList{"prepack"} << "";
}

void TstScaleWidget::routing()
{
    QFETCH(double, price);
    QFETCH(QString, jzfs);
    QFETCH(QString, key);
    QFETCH(QString, settings);
    QFETCH(QStringList, route);
    QFETCH(QString, toast);
    addProduct("1001", "苹果", price, jzfs);
    setSetting("system_set", "ischange", "1");
    setSetting("system_set", "isdiscount", "1");
    if (!settings.isEmpty())
        setSetting("system_set", settings.section('=', 0, 0), settings.section('=', 1));
    makeWindow();
    feed(reading("1.000"), true);
    if (!key.isEmpty())
        child<QPushButton>(qPrintable(key))->click();
    clearToasts(window);

    FLDATA record;
    record.code = QStringLiteral("1001");
    record.name = QStringLiteral("苹果");
    record.unit = QStringLiteral("kg");
    window->fruitClickSlot("1001", record, price, 1, false);
    // Each dialog is confirmed in turn with the entry 1; the mask covers
    // the window while one is open; the pre-pack window is closed.
    QStringList taken;
    QWidget *dialog = nullptr;
    for (QString shown = openDialog(window, &dialog); !shown.isEmpty(); shown = openDialog(window, &dialog)) {
        taken << shown;
        QVERIFY(taken.size() < 5);
        if (shown == QLatin1String("prepack")) {
            dialog->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
            QVERIFY(!child<QPushButton>("pushButton_pre_pack")->isChecked());
            break;
        }
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_1"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
        QApplication::processEvents();
    }
    if (child<QStackedWidget>("stackedWidget")->currentIndex() == 2)
        taken << QStringLiteral("label");
    QCOMPARE(taken, route);
    QCOMPARE(lastToast(window), toast);
    if (route.endsWith(QStringLiteral("label")) && !key.isEmpty() && key != QLatin1String("pushButton_pre_pack"))
        QVERIFY(!child<QPushButton>(qPrintable(key))->isChecked());
}

void TstScaleWidget::prePackClosedFromOutside()
{
    addProduct("1001", "苹果", 10.0, "");
    makeWindow();
    feed(reading("1.000"), true);
    child<QPushButton>("pushButton_pre_pack")->click();
    QVERIFY(child<QPushButton>("pushButton_pre_pack")->isChecked());
    FLDATA record;
    record.code = QStringLiteral("1001");
    record.name = QStringLiteral("苹果");
    record.unit = QStringLiteral("kg");
    window->fruitClickSlot("1001", record, 10.0, 1, false);
    QWidget *dialog = nullptr;
    QCOMPARE(openDialog(window, &dialog), QString("prepack"));
    // Closed by the window manager, not by its own buttons: the toggle goes
    // off as it does with 关闭.
    QPointer<QWidget> closed(dialog);
    dialog->close();
    QTRY_VERIFY(!closed);
    QVERIFY(!child<QPushButton>("pushButton_pre_pack")->isChecked());
}

void TstScaleWidget::recognitionPictureKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<bool>("pictureThere");
    QTest::addColumn<QString>("tp");
    QTest::addColumn<QString>("twinPicture");   // the same-named product's, named after the name before
    QTest::addColumn<bool>("writtenLater");     // the service writes the picture once the screen goes on
    QTest::newRow("copied") << "苹果" << "rec_1.jpg" << true << "CustomPic/1001.jpg" << "CustomPic/苹果.jpg" << false;
    QTest::newRow("name with folders") << "../苹/果" << "rec_1.jpg" << true << "CustomPic/1001.jpg"
                                       << "CustomPic/_苹_果.jpg" << false;
    QTest::newRow("service name with folders") << "苹果" << "../../rec_1.jpg" << true << "CustomPic/1001.jpg"
                                               << "CustomPic/苹果.jpg" << false;
    QTest::newRow("copy failed: row kept") << "苹果" << "rec_2.jpg" << false << "" << "CustomPic/苹果.jpg" << false;
    // The pick does not hold the screen while it waits for the picture.
    QTest::newRow("written after the pick") << "苹果" << "rec_1.jpg" << false << "CustomPic/1001.jpg"
                                            << "CustomPic/苹果.jpg" << true;
}

void TstScaleWidget::recognitionPictureKept()
{
    QFETCH(QString, name);
    QFETCH(QString, filename);
    QFETCH(bool, pictureThere);
    QFETCH(QString, tp);
    QFETCH(QString, twinPicture);
    QFETCH(bool, writtenLater);
    addProduct("1001", name, 10);
    // A product of the same name with a picture of its own.
    addProduct("1002", name, 10);
    QVERIFY((*store)->updateSqlValue("bh = '1002'", "tp = ?", "pr", {twinPicture}));
    const QString twinFile = QDir(store->path()).filePath("img/" + twinPicture);
    QDir().mkpath(QFileInfo(twinFile).path());
    QImage twin(6, 6, QImage::Format_RGB32);
    twin.fill(Qt::blue);
    QVERIFY(twin.save(twinFile, "PNG"));
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray twinBytes = bytesOf(twinFile);
    setSetting("system_set", "isphoto", "1");
    if (pictureThere)
        store->touch(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec_1.jpg"));
    makeWindow();
    feed(reading("0.500"), false);   // goods on the scale: weighed goods are sold by it
    QString reply = QStringLiteral("{\"code\":1,\"filename\":\"%1\",\"sku_ids\":[\"1001\"]}").arg(filename);
    window->searchHttpSlot(reply);
    QCOMPARE(tileCodes(), QStringList{"1001"});
    if (writtenLater)
        QTimer::singleShot(0, this, [this] { store->touch(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec_1.jpg")); });
    clickTile(QStringLiteral("1001"));
    if (writtenLater)
        QTRY_COMPARE_WITH_TIMEOUT((*store)->selectSqlValue("tp", "bh = '1001'", "pr").value(0).value(0).toString(), tp,
                                  10000);
    QCOMPARE((*store)->selectSqlValue("tp", "bh = '1001'", "pr").value(0).value(0).toString(), tp);
    if (!tp.isEmpty())
        QVERIFY(QFile::exists(QDir(store->path()).filePath("img/" + tp)));
    QCOMPARE(QDir(store->path()).entryList({"*.jpg"}, QDir::Files), QStringList());
    QCOMPARE((*store)->selectSqlValue("tp", "bh = '1002'", "pr").value(0).value(0).toString(), twinPicture);
    QCOMPARE(bytesOf(twinFile), twinBytes);
}

void TstScaleWidget::printerFailureShown()
{
    addProduct("1001", "苹果", 10);
    // A label template but no printer: every label fails.
    YaloSendInput posLink;
    printNamesFromStore(posLink);
    store->hub()->posLink = &posLink;
    makeWindow();
    child<QPushButton>("pushButton_print")->click();
    QCOMPARE(lastToast(window), QStringLiteral("请点选商品"));
    feed(reading("1.000"), true);
    window->fruitClickSlot("1001", FLDATA(), 10, 1, false);
    QCOMPARE(lastToast(window), QStringLiteral("标签打印失败"));
    // The pick is shown all the same; the print key tries again.
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    clearToasts(window);
    child<QPushButton>("pushButton_print")->click();
    QCOMPARE(lastToast(window), QStringLiteral("标签打印失败"));
    delete window;
    window = nullptr;
}

void TstScaleWidget::feedWithoutPrinterTold_data()
{
    QTest::addColumn<bool>("printerObject");
    QTest::newRow("no printer at all") << false;
    QTest::newRow("no printer open") << true;
}

// 走纸 that moves no paper says so.
void TstScaleWidget::feedWithoutPrinterTold()
{
    QFETCH(bool, printerObject);
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    store->hub()->printer = printerObject ? &printer : nullptr;
    makeWindow();
    ToastRecorder toasts(window);
    child<QPushButton>("pushButton_feed")->click();
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("走纸失败：打印机未连接或拒绝了打印任务")});
    store->hub()->printer = nullptr;
}

void TstScaleWidget::learnAndUndoFollowTheAnswer_data()
{
    QTest::addColumn<QByteArray>("learnReply");   // empty: no answer
    QTest::addColumn<QString>("learnToast");      // empty: nothing told
    QTest::addColumn<QByteArray>("undoReply");    // empty: no answer
    QTest::addColumn<QString>("undoToast");
    QTest::addColumn<QString>("forgets");         // what the undo asks to forget; empty: nothing
    QTest::addColumn<bool>("paused");             // the learn takes a recognition of its own
    const QByteArray learned(R"({"code":1,"sample_ids":[42]})");
    QTest::newRow("learned sample named, undone") << learned << "" << QByteArray(R"({"code":1})") << ""
                                                  << "sample_ids=[42]" << false;
    QTest::newRow("learned, undo refused") << learned << "" << QByteArray(R"({"code":0,"msg":"sku not found"})")
                                           << "撤销失败：识别服务拒绝了请求" << "sample_ids=[42]" << false;
    QTest::newRow("learned, undo unanswered") << learned << "" << QByteArray() << "撤销失败：识别服务未响应"
                                              << "sample_ids=[42]" << false;
    // Learned without the samples named: what was learned from the
    // recognition of the goods is forgotten.
    QTest::newRow("learned, samples not named") << QByteArray(R"({"code":1})") << "" << QByteArray(R"({"code":1})")
                                                << "" << "rec_ids=[3]" << false;
    // A pick that taught nothing: its undo only clears the screen.
    // The service's own (English) reason is not the clerk's.
    QTest::newRow("learn refused") << QByteArray(R"({"code":0,"msg":"no recognition to learn"})")
                                   << "学习失败：识别服务拒绝了请求" << QByteArray(R"({"code":1})") << ""
                                   << "" << false;
    // Unanswered in time, it may still be learned: what was learned from
    // its recognition is forgotten.
    QTest::newRow("learn unanswered") << QByteArray() << "学习失败：识别服务未响应" << QByteArray(R"({"code":1})")
                                      << "" << "rec_ids=[3]" << false;
    // Paused, a learn whose recognition and answer name nothing it made
    // cannot be undone without guessing: the pick stays and the clerk is told.
    QTest::newRow("paused, nothing named") << QByteArray(R"({"code":1})") << "" << QByteArray(R"({"code":1})")
                                           << "撤销失败：这次学习的样本未知，学习未撤销" << "" << true;
}

void TstScaleWidget::learnAndUndoFollowTheAnswer()
{
    QFETCH(QByteArray, learnReply);
    QFETCH(QString, learnToast);
    QFETCH(QByteArray, undoReply);
    QFETCH(QString, undoToast);
    QFETCH(QString, forgets);
    QFETCH(bool, paused);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    for (const auto &[path, reply] : {std::pair{QByteArray("/yalo/ai/gallery/learn"), learnReply},
                                      std::pair{QByteArray("/yalo/ai/gallery/deletesku"), undoReply}}) {
        if (reply.isEmpty())
            server.setSilent(path);
        else
            server.setReply(path, 200, reply, "application/json");
    }
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(learnReply.isEmpty() || undoReply.isEmpty() ? 500 : 60000);
    store->hub()->client = &client;
    addProduct("1001", "苹果", 10);
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    auto *page = child<QStackedWidget>("stackedWidget");
    recogniseGoods(server);
    if (paused) {
        child<QPushButton>("pushButton_pause")->click();
        QTRY_VERIFY(openMessageBox());
        QVERIFY(answerMessageBox(true));
        QVERIFY(child<QPushButton>("pushButton_pause")->isChecked());
        // The learn's own recognition names no recognition id.
        server.setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["1001"]})", "application/json");
    }
    FLDATA record;
    record.code = QStringLiteral("1001");
    record.name = QStringLiteral("苹果");
    record.unit = QStringLiteral("kg");
    window->fruitClickSlot("1001", record, 10, 1, false);
    QCOMPARE(page->currentIndex(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/gallery/learn"), 1, 10000);
    if (learnToast.isEmpty()) {
        QTest::qWait(300);   // answered at once; nothing follows
        QVERIFY2(toasts->texts().filter(QStringLiteral("学习失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(learnToast), qPrintable(toasts->texts().join(", ")), 10000);
    }
    // The printed pick stays shown whatever became of its learning.
    QCOMPARE(page->currentIndex(), 2);

    auto *undo = child<QPushButton>("pushButton_repeal");
    undo->click();
    if (forgets.isEmpty() && !undoToast.isEmpty()) {
        // Nothing it can name to forget: the service is not asked, the pick
        // stays and the clerk is told.
        QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(undoToast), qPrintable(toasts->texts().join(", ")), 10000);
        QCOMPARE(page->currentIndex(), 2);
        QVERIFY(undo->isEnabled());
        QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 0);
        return;
    }
    if (forgets.isEmpty()) {
        // Nothing was learned: nothing to forget, the pick simply goes.
        QTRY_COMPARE_WITH_TIMEOUT(page->currentIndex(), 0, 10000);
        QTest::qWait(300);
        QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 0);
        QVERIFY(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty());
        return;
    }
    if (undoReply.isEmpty())
        QVERIFY(!undo->isEnabled());   // one undo at a time
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/gallery/deletesku"), 1, 10000);
    const QUrlQuery query(QString::fromUtf8(server.requests().last().query));
    QCOMPARE(query.queryItemValue(QStringLiteral("sku_id")), QStringLiteral("1001"));
    const QString forgotten = forgets.section(QLatin1Char('='), 0, 0);
    QCOMPARE(query.queryItemValue(forgotten, QUrl::FullyDecoded), forgets.section(QLatin1Char('='), 1));
    if (undoToast.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(page->currentIndex(), 0, 10000);
        QCOMPARE(child<QLabel>("label_amount")->text(), QStringLiteral("0.00"));
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(undoToast), qPrintable(toasts->texts().join(", ")), 10000);
    QCOMPARE(page->currentIndex(), 2);
    QVERIFY(undo->isEnabled());
    if (QByteArray(QTest::currentDataTag()) == "learned, undo refused") {
        window->resize(1024, 768);
        QVERIFY(!saveScreenshot(window, QStringLiteral("scalewidget_undo_refused")).isEmpty());
    }
    // The service takes the second press: the pick goes.
    server.setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1})", "application/json");
    undo->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->currentIndex(), 0, 10000);
    QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 2);
}

void TstScaleWidget::pickLearnsOnlyItsOwnWeighing_data()
{
    QTest::addColumn<QString>("before");    // what happened before the search pick
    QTest::addColumn<QString>("learned");   // the learn's rec_ids; empty: no learn
    QTest::newRow("nothing recognised") << "nothing" << "";
    QTest::newRow("another weighing, lifted, the next not recognised") << "lifted" << "";
    QTest::newRow("its own goods recognised") << "recognised" << "[3]";
    // The price is answered once the goods were lifted and others laid: the
    // recognition of the goods at the touch is not theirs.
    QTest::newRow("recognised, others laid during the price change") << "others laid" << "";
}

// A pick from a search learns from the recognition of the goods it sells,
// made for the weighing still on the platter; with none it learns nothing
// and tells nothing of learning.
void TstScaleWidget::pickLearnsOnlyItsOwnWeighing()
{
    QFETCH(QString, before);
    QFETCH(QString, learned);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setReply("/yalo/ai/gallery/learn", 200, R"({"code":1,"sample_ids":[42]})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(60000);
    store->hub()->client = &client;
    addProduct("1001", "苹果", 10);
    addProduct("1002", "香蕉", 6);
    const bool othersLaid = before == QLatin1String("others laid");
    if (othersLaid)
        setSetting("system_set", "ischange", "1");   // the price keys are on
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    if (before != QLatin1String("nothing"))
        recogniseGoods(server);
    if (before != QLatin1String("recognised") && !othersLaid) {
        // Goods on the platter that no recognition answers for.
        server.setSilent("/yalo/ai/recognition");
        const int asked = server.requestCount("/yalo/ai/recognition");
        feed(reading("0.000"), false);
        feed(reading("1.000"), true);
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/recognition"), asked + 1, 10000);
    }
    child<QLineEdit>("lineEdit_search")->setText(QStringLiteral("苹果"));
    QTRY_COMPARE(tileCodes(), QStringList{QStringLiteral("1001")});
    if (othersLaid)
        child<QPushButton>("pushButton_unit_change")->click();
    QTest::mouseClick(child<MyTableWidget>("widget_product_table")->widgetAt(0), Qt::LeftButton, {}, QPoint(30, 30));
    if (othersLaid) {
        QWidget *dialog = nullptr;
        QTRY_COMPARE(openDialog(window, &dialog), QStringLiteral("price 0"));
        feed(reading("0.000"), false);
        feed(reading("0.800"), true);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_5"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    }
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    if (!learned.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/gallery/learn"), 1, 10000);
        for (const LoopbackHttpRequest &request : server.requests()) {
            if (request.path == "/yalo/ai/gallery/learn") {
                const QUrlQuery query(QString::fromUtf8(request.query));
                QCOMPARE(query.queryItemValue(QStringLiteral("rec_ids"), QUrl::FullyDecoded), learned);
            }
        }
    }
    QTest::qWait(300);   // nothing more follows
    QCOMPARE(server.requestCount("/yalo/ai/gallery/learn"), learned.isEmpty() ? 0 : 1);
    QVERIFY2(toasts->texts().filter(QStringLiteral("学习")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    for (const QString &text : toasts->texts())
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
    store->hub()->client = nullptr;
}

// A product deleted (an import, a sync) after its tile was shown is refused
// with a message, not labelled at the tile's price; 撤销 then undoes
// nothing of the pick before it.
void TstScaleWidget::pickOfDeletedProductRefused()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setReply("/yalo/ai/gallery/learn", 200, R"({"code":1,"sample_ids":[42]})", "application/json");
    server.setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1,"result":1})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(60000);
    store->hub()->client = &client;
    addProduct("1001", "苹果", 10);
    addProduct("1002", "香蕉", 6);
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    auto *page = child<QStackedWidget>("stackedWidget");
    auto *table = child<MyTableWidget>("widget_product_table");
    // An older pick, labelled and learned.
    recogniseGoods(server);
    QTest::mouseClick(table->widgetAt(tileCodes().indexOf(QStringLiteral("1001"))), Qt::LeftButton, {},
                      QPoint(30, 30));
    QTRY_COMPARE(page->currentIndex(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/gallery/learn"), 1, 10000);

    child<QLineEdit>("lineEdit_search")->setText(QStringLiteral("香蕉"));
    QTRY_COMPARE(tileCodes(), QStringList{QStringLiteral("1002")});
    QVERIFY((*store)->deleteSqlValue(QStringLiteral("bh = '1002'"), QStringLiteral("pr")));
    // No label template here: a label that went would say 未选择标签.
    const int labels = toasts->texts().filter(QStringLiteral("未选择标签")).size();
    QTest::mouseClick(table->widgetAt(0), Qt::LeftButton, {}, QPoint(30, 30));
    QTRY_VERIFY2(toasts->contains(productGoneText()), qPrintable(toasts->texts().join(", ")));
    QVERIFY(page->currentIndex() != 2);
    QCOMPARE(toasts->texts().filter(QStringLiteral("未选择标签")).size(), labels);

    child<QPushButton>("pushButton_repeal")->click();
    QTest::qWait(300);
    QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 0);
    QCOMPARE(server.requestCount("/yalo/ai/gallery/learn"), 1);
    store->hub()->client = nullptr;
}

void TstScaleWidget::productDelistedMeanwhileNotSold_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("after its tile was shown") << "tile";
    QTest::newRow("while its price dialog is open") << "dialog";
    QTest::newRow("after its pick, then 打印") << "print";
}

// A product that a POS import delists after its tile was shown is refused
// with a message, as a deleted one: nothing is labelled, the pick is not
// shown; 打印 prints no more labels of a product delisted since its pick.
// Listed again by the next import, the same tile sells.
void TstScaleWidget::productDelistedMeanwhileNotSold()
{
    QFETCH(QString, when);
    const QString posFile = QDir(store->path()).filePath(QStringLiteral("pos.db"));
    const auto import = [&posFile, this](const char *zt) {
        QString failure;
        const bool made = makeSqlitePos(posFile,
                                        {QStringLiteral("drop table if exists plu"),
                                         QStringLiteral("create table plu (bh text, mc text, lsj real, dw text, zt text)"),
                                         QStringLiteral("insert into plu values ('1002', '香蕉', 6, 'kg', '%1')")
                                             .arg(QLatin1String(zt))},
                                        &failure);
        return made && importFromSqlitePos(store->get(), posFile, QStringLiteral("select bh, mc, lsj, dw, zt from plu"));
    };
    setSetting("system_set", "ischange", "1");
    QVERIFY(import("1"));
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    auto *page = child<QStackedWidget>("stackedWidget");
    auto *table = child<MyTableWidget>("widget_product_table");
    feed(reading("1.000"), true);
    child<QLineEdit>("lineEdit_search")->setText(QStringLiteral("香蕉"));
    QTRY_COMPARE(tileCodes(), QStringList{QStringLiteral("1002")});
    // No label template here: a label that went would say 未选择标签.
    const auto labels = [toasts] { return toasts->texts().filter(QStringLiteral("未选择标签")).size(); };
    const auto pick = [&](bool delistOnTheWay) {
        if (when == QLatin1String("dialog"))
            child<QPushButton>("pushButton_unit_change")->click();
        // A touch while the tile still counts the last one's release as a
        // bounce would be swallowed: its timers run out first.
        QWidget *tile = table->widgetAt(0);
        const QList<QTimer *> timers = tile->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QTRY_VERIFY(std::none_of(timers.begin(), timers.end(), [](QTimer *timer) { return timer->isActive(); }));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        if (when != QLatin1String("dialog"))
            return;
        QWidget *dialog = nullptr;
        QTRY_COMPARE(openDialog(window, &dialog), QStringLiteral("price 0"));
        if (delistOnTheWay)
            QVERIFY(import("0"));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_5"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    };

    if (when == QLatin1String("print")) {
        pick(false);
        QTRY_COMPARE(page->currentIndex(), 2);
        QTRY_COMPARE(labels(), 1);
        QVERIFY(import("0"));
        child<QPushButton>("pushButton_print")->click();
        QTRY_VERIFY2(toasts->contains(productDelistedText()), qPrintable(toasts->texts().join(", ")));
        QCOMPARE(labels(), 1);
        return;
    }
    if (when == QLatin1String("tile"))
        QVERIFY(import("0"));
    pick(true);
    QTRY_VERIFY2(toasts->contains(productDelistedText()), qPrintable(toasts->texts().join(", ")));
    QVERIFY(page->currentIndex() != 2);
    QCOMPARE(labels(), 0);

    QVERIFY(import("1"));
    pick(false);
    QTRY_COMPARE(page->currentIndex(), 2);
    QCOMPARE(labels(), 1);
}

void TstScaleWidget::undoBeforeTheLearnAnswers_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QByteArray>("learnReply");
    QTest::addColumn<QString>("forgets");   // what the undo names; empty: nothing asked
    QTest::newRow("learned") << false << QByteArray(R"({"code":1,"sample_ids":[9]})") << "sample_ids=[9]";
    QTest::newRow("refused") << false << QByteArray(R"({"code":0,"msg":"no recognition to learn"})") << "";
    QTest::newRow("paused, learned") << true << QByteArray(R"({"code":1,"sample_ids":[9]})") << "sample_ids=[9]";
    QTest::newRow("paused, refused") << true << QByteArray(R"({"code":0,"msg":"no recognition to learn"})") << "";
    // Unanswered, it may have been made: what was learned from its own
    // recognition is forgotten, never the code's newest sample.
    QTest::newRow("paused, unanswered") << true << QByteArray() << "rec_ids=[3]";
}

void TstScaleWidget::undoBeforeTheLearnAnswers()
{
    QFETCH(bool, paused);
    QFETCH(QByteArray, learnReply);
    QFETCH(QString, forgets);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    // Paused, the learn's own recognition takes the picture; otherwise the
    // window recognises the goods first.
    server.setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["1001"],"id":3})", "application/json");
    if (learnReply.isEmpty())
        server.setSilent("/yalo/ai/gallery/learn");
    else
        server.setReply("/yalo/ai/gallery/learn", 200, learnReply, "application/json");
    server.setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1,"result":1})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(learnReply.isEmpty() ? 800 : 60000);
    store->hub()->client = &client;
    addProduct("1001", "苹果", 10);
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    auto *page = child<QStackedWidget>("stackedWidget");
    if (paused) {
        child<QPushButton>("pushButton_pause")->click();
        QTRY_VERIFY(openMessageBox());
        QVERIFY(answerMessageBox(true));
        QVERIFY(child<QPushButton>("pushButton_pause")->isChecked());
        feed(reading("1.000"), true);
    } else {
        recogniseGoods(server);
    }
    FLDATA record;
    record.code = QStringLiteral("1001");
    record.name = QStringLiteral("苹果");
    record.unit = QStringLiteral("kg");
    window->fruitClickSlot("1001", record, 10, 1, false);
    QCOMPARE(page->currentIndex(), 2);
    // Pressed before the learn could be answered: the undo waits for it.
    auto *undo = child<QPushButton>("pushButton_repeal");
    undo->click();
    QVERIFY(!undo->isEnabled());
    QCOMPARE(page->currentIndex(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(page->currentIndex(), 0, 10000);
    QVERIFY(undo->isEnabled());
    QCOMPARE(server.requestCount("/yalo/ai/gallery/learn"), 1);
    if (forgets.isEmpty()) {
        QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 0);
        QVERIFY2(toasts->contains(QStringLiteral("学习失败：识别服务拒绝了请求")),
                 qPrintable(toasts->texts().join(", ")));
        return;
    }
    QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 1);
    LoopbackHttpRequest undone;
    for (const LoopbackHttpRequest &request : server.requests()) {
        if (request.path == "/yalo/ai/gallery/deletesku")
            undone = request;
    }
    const QUrlQuery query(QString::fromUtf8(undone.query));
    QCOMPARE(query.queryItemValue(QStringLiteral("sku_id")), QStringLiteral("1001"));
    QCOMPARE(query.queryItemValue(forgets.section(QLatin1Char('='), 0, 0), QUrl::FullyDecoded),
             forgets.section(QLatin1Char('='), 1));
    QVERIFY(!query.hasQueryItem(QStringLiteral("count")));
    const QString told = learnReply.isEmpty() ? QStringLiteral("撤销失败") : QStringLiteral("学习失败|撤销失败");
    QVERIFY2(toasts->texts().filter(QRegularExpression(told)).isEmpty(), qPrintable(toasts->texts().join(", ")));
}

// An undo still waiting for its learn's answer when a newer pick of the
// same code is labelled takes back its own pick only: the newer card stays
// and its own undo takes it back.
void TstScaleWidget::undoLeavesNewerPickOfSameCode()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setReply("/yalo/ai/gallery/learn", 200, R"({"code":1,"sample_ids":[9]})", "application/json");
    server.setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1,"result":1})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    store->hub()->client = &client;
    addProduct("1001", "苹果", 10);
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    auto *page = child<QStackedWidget>("stackedWidget");
    auto *undo = child<QPushButton>("pushButton_repeal");
    recogniseGoods(server);   // the goods both picks sell
    FLDATA record;
    record.code = QStringLiteral("1001");
    record.name = QStringLiteral("苹果");
    record.unit = QStringLiteral("kg");
    // No answer can come in between: the window does not return to its
    // event loop until both picks are made.
    window->fruitClickSlot("1001", record, 10, 1, false);
    undo->click();
    QVERIFY(!undo->isEnabled());
    window->fruitClickSlot("1001", record, 10, 1, false);
    QCOMPARE(page->currentIndex(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), 10000);
    QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 1);
    QCOMPARE(page->currentIndex(), 2);
    undo->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->currentIndex(), 0, 10000);
    QCOMPARE(server.requestCount("/yalo/ai/gallery/learn"), 2);
    QCOMPARE(server.requestCount("/yalo/ai/gallery/deletesku"), 2);
    QVERIFY2(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    delete window;
    window = nullptr;
    store->hub()->client = nullptr;
}

void TstScaleWidget::undoTakesBackKeptPicture_data()
{
    QTest::addColumn<QString>("previousTp");   // the row's picture before: named, but not there
    QTest::newRow("no picture before") << "";
    QTest::newRow("a missing picture before") << "CustomPic/gone.png";
}

// 撤销 takes back the recognition picture the pick made the product's
// picture: the row names what it named before, and the kept file goes.
void TstScaleWidget::undoTakesBackKeptPicture()
{
    QFETCH(QString, previousTp);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setReply("/yalo/ai/gallery/learn", 200, R"({"code":1,"sample_ids":[9]})", "application/json");
    server.setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1,"result":1})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    store->hub()->client = &client;
    addProduct("1001", "苹果", 10);
    QVERIFY((*store)->updateSqlValue("bh = '1001'", "tp = ?", "pr", {previousTp}));
    setSetting("system_set", "isphoto", "1");
    store->touch(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec_1.jpg"));
    makeWindow();
    feed(reading("0.500"), false);   // goods on the scale: weighed goods are sold by it
    QString reply = QStringLiteral(R"({"code":1,"filename":"rec_1.jpg","sku_ids":["1001"],"id":3})");
    window->searchHttpSlot(reply);
    QCOMPARE(tileCodes(), QStringList{"1001"});
    clickTile(QStringLiteral("1001"));
    const QString kept = QStringLiteral("CustomPic/1001.jpg");
    QCOMPARE((*store)->selectSqlValue("tp", "bh = '1001'", "pr").value(0).value(0).toString(), kept);
    QVERIFY(QFile::exists(QDir(store->path()).filePath("img/" + kept)));
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/gallery/learn"), 1, 10000);

    child<QPushButton>("pushButton_repeal")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QStackedWidget>("stackedWidget")->currentIndex(), 0, 10000);
    QCOMPARE((*store)->selectSqlValue("tp", "bh = '1001'", "pr").value(0).value(0).toString(), previousTp);
    QVERIFY(!QFile::exists(QDir(store->path()).filePath("img/" + kept)));
    delete window;
    window = nullptr;
    store->hub()->client = nullptr;
}

void TstScaleWidget::numbersNoSaleHasRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("toast");
    QTest::newRow("discount of 0") << "discount" << "折扣范围为0~1";
    QTest::newRow("piece count of 0") << "pieces" << "请输入正确的数值";
    QTest::newRow("打印 on 无效重量") << "print" << "无效重量";
    QTest::newRow("pick on 无效重量") << "pick" << "无效重量";
}

// A number no sale has is refused with a message, and no label is made.
void TstScaleWidget::numbersNoSaleHasRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, toast);
    addProduct("1001", "苹果", 10);
    addProduct("2001", "鸡蛋", 1.5, QStringLiteral("计件"));
    setSetting("system_set", "isdiscount", "1");
    // A label template, so that only the refusal keeps the label back.
    YaloSendInput posLink;
    readFromStore(posLink);
    LabelPrint label;
    label.id = 1;
    posLink.setLabelTemplateType0(label);
    store->hub()->posLink = &posLink;
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    auto *page = child<QStackedWidget>("stackedWidget");
    feed(reading("1.000"), true);
    const auto pick = [this](const QString &code) {
        FLDATA record;
        record.code = code;
        record.name = QStringLiteral("商品");
        record.unit = QStringLiteral("kg");
        window->fruitClickSlot(code, record, 10, 1, false);
    };
    QStringList dialogToasts;
    const auto typeInto = [&](const QStringList &names) {
        QWidget *dialog = nullptr;
        QVERIFY(!openDialog(window, &dialog).isEmpty());
        ToastRecorder recorder(dialog);
        for (const QString &name : names)
            dialog->findChild<QPushButton *>(name)->click();
        QVERIFY(dialog->isVisible());
        dialogToasts = recorder.texts();
    };
    if (what == QLatin1String("discount")) {
        child<QPushButton>("pushButton_discount")->click();
        pick(QStringLiteral("1001"));
        typeInto({"pushButton_0", "pushButton_enter"});
        QCOMPARE(dialogToasts, QStringList{toast});
    } else if (what == QLatin1String("pieces")) {
        pick(QStringLiteral("2001"));
        typeInto({"pushButton_back_space", "pushButton_0", "pushButton_enter"});
        QCOMPARE(dialogToasts, QStringList{toast});
    } else if (what == QLatin1String("print")) {
        pick(QStringLiteral("1001"));
        QCOMPARE(page->currentIndex(), 2);
        feed(reading("99.000"), true);
        QCOMPARE(child<QLabel>("label_weight")->text(), toast);
        clearToasts(window);
        child<QPushButton>("pushButton_print")->click();
        QCOMPARE(lastToast(window), toast);
        store->hub()->posLink = nullptr;
        return;
    } else {
        feed(reading("99.000"), true);
        pick(QStringLiteral("1001"));
        QVERIFY2(toasts->contains(toast), qPrintable(toasts->texts().join(", ")));
    }
    QVERIFY(page->currentIndex() != 2);
    store->hub()->posLink = nullptr;
}

void TstScaleWidget::weighedGoodsNeedTheScale_data()
{
    QTest::addColumn<QString>("code");          // 1001 weighed, 2001 计件
    QTest::addColumn<QByteArray>("atTouch");    // what the scale reads at the touch
    QTest::addColumn<QByteArray>("atAnswer");   // what it reads when the price is answered; empty: no price dialog
    QTest::addColumn<QString>("toast");         // the refusal; empty: labelled
    QTest::addColumn<bool>("liftAndPrint");     // after the label, the goods are lifted and 打印 pressed
    const QString putOn = QStringLiteral("请将商品放上秤台");
    QTest::newRow("weighed, empty platter") << "1001" << QByteArray("0.000") << QByteArray() << putOn << false;
    QTest::newRow("weighed, goods on") << "1001" << QByteArray("0.500") << QByteArray() << "" << false;
    QTest::newRow("计件, empty platter") << "2001" << QByteArray("0.000") << QByteArray() << "" << false;
    QTest::newRow("打印 after the goods were lifted") << "1001" << QByteArray("0.500") << QByteArray() << "" << true;
    QTest::newRow("price answered after the goods were lifted")
        << "1001" << QByteArray("0.500") << QByteArray("0.000") << putOn << false;
    QTest::newRow("price answered over the capacity")
        << "1001" << QByteArray("0.500") << QByteArray("16.000") << "无效重量" << false;
    // The weight a pick goes out with is the one when it goes out.
    QTest::newRow("price answered after the goods were laid on")
        << "1001" << QByteArray("0.000") << QByteArray("0.500") << "" << false;
}

// A scale on a pty; the product found by its code on the keys and its tile
// touched. Weighed goods are labelled only with goods on the scale, checked
// with the weight the pick goes out with; counted goods need none. Every
// label call is counted: with no printer each one says "标签打印失败".
void TstScaleWidget::weighedGoodsNeedTheScale()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, atTouch);
    QFETCH(QByteArray, atAnswer);
    QFETCH(QString, toast);
    QFETCH(bool, liftAndPrint);
    addProduct("1001", "苹果", 10);
    addProduct("1002", "梨", 8);
    addProduct("2001", "鸡蛋", 1.5, QStringLiteral("计件"));
    setSetting("system_set", "ischange", "1");

    // Above the goods weighed here: the keyed search stays, no recognition starts.
    PtyScale scale(ports.path(), QStringLiteral("COM6"), 1000);
    QVERIFY2(scale.isReady(), qPrintable(scale.errorString()));

    LoopbackHttpServer server;
    server.setReply("/yalo/ai/gallery/learn", 200, R"({"code":1})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(10000);
    store->hub()->client = &client;
    YaloSendInput posLink;
    printNamesFromStore(posLink);
    store->hub()->posLink = &posLink;
    const auto forget = qScopeGuard([this] {
        forgetPtyWindow();
        store->hub()->client = nullptr;
        store->hub()->posLink = nullptr;
    });

    const auto scaleReads = [&scale](const QByteArray &weight) { return scale.reads(weight); };
    QVERIFY(makeWindowOnPty(scale, atTouch));
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("label_stable")->text(), QStringLiteral("稳定"), 10000);
    auto *toasts = new ToastRecorder(window);
    const auto labelCalls = [toasts] { return toasts->texts().count(QStringLiteral("标签打印失败")); };
    const auto learned = [&server](const QByteArray &sku) {
        int count = 0;
        for (const LoopbackHttpRequest &request : server.requests()) {
            if (request.path == "/yalo/ai/gallery/learn" && request.query.contains("sku_id=" + sku))
                ++count;
        }
        return count;
    };

    if (!atAnswer.isEmpty())
        child<QPushButton>("pushButton_unit_change")->click();
    typeCode(code);
    QCOMPARE(child<QLineEdit>("lineEdit_search")->text(), code);
    clickTile(code);
    QWidget *dialog = nullptr;
    if (code == QLatin1String("2001")) {
        QCOMPARE(openDialog(window, &dialog), QStringLiteral("price 4"));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    } else if (!atAnswer.isEmpty()) {
        QCOMPARE(openDialog(window, &dialog), QStringLiteral("price 0"));
        QVERIFY(scaleReads(atAnswer));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_5"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    }
    QApplication::processEvents();
    if (!toast.isEmpty()) {
        QVERIFY2(toasts->contains(toast), qPrintable(toasts->texts().join(", ")));
        QCOMPARE(labelCalls(), 0);
        QVERIFY(child<QStackedWidget>("stackedWidget")->currentIndex() != 2);
        // Goods laid on: the next pick is labelled. These are keyed picks
        // with no recognition of their goods, so neither teaches anything
        // (what a pick learns from is shown in pickLearnsOnlyItsOwnWeighing).
        QVERIFY(scaleReads("0.500"));
        typeCode(QStringLiteral("1002"));
        clickTile(QStringLiteral("1002"));
        QCOMPARE(labelCalls(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(child<QStackedWidget>("stackedWidget")->currentIndex() == 2, 10000);
        QCOMPARE(learned("1002"), 0);
        QCOMPARE(learned(code.toLatin1()), 0);
        return;
    }
    QCOMPARE(labelCalls(), 1);
    QCOMPARE(learned(code.toLatin1()), 0);
    if (liftAndPrint) {
        QVERIFY(scaleReads("0.000"));
        child<QPushButton>("pushButton_print")->click();
        QCOMPARE(labelCalls(), 1);
    }
}

void TstScaleWidget::pickGoesOutAtASteadyWeight_data()
{
    QTest::addColumn<QString>("code");     // 1001 weighed at 10.00, 2001 计件 at 1.50, 3001 priced 0
    QTest::addColumn<QString>("road");     // how the pick goes out
    QTest::addColumn<QString>("amount");   // the amount shown once it went out at 0.700 kg; empty: not shown
    QTest::newRow("price dialog") << "1001" << "price" << "3.50";
    // The product keeps its price while the pick is refused.
    QTest::newRow("permanent price") << "1001" << "permanent price" << "3.50";
    QTest::newRow("piece count") << "2001" << "pieces" << "1.50";
    QTest::newRow("zero price changed") << "3001" << "zero price changed" << "3.50";
    // The question is gone when its answer comes: the tile is touched again.
    QTest::newRow("zero price sold at 0") << "3001" << "zero price at 0" << "0.00";
    // Labelled at 0.500 at the touch, then again.
    QTest::newRow("打印") << "1001" << "print" << "5.00";
    QTest::newRow("pre-pack 打印") << "1001" << "pre-pack" << "";
}

// 稳定 on, a scale on a pty: the tile is touched at a stable 0.500 kg, the
// customer adds goods while the clerk answers (the scale sends moving
// frames of 0.800 kg): nothing is labelled, the clerk is told and the
// answered dialog stays; at a stable 0.700 kg the same 确定 (or 打印)
// labels it, and the window shows the weight it went out with. With no
// printer each label call says "标签打印失败".
void TstScaleWidget::pickGoesOutAtASteadyWeight()
{
    QFETCH(QString, code);
    QFETCH(QString, road);
    QFETCH(QString, amount);
    addProduct("1001", "苹果", 10);
    addProduct("2001", "鸡蛋", 1.5, QStringLiteral("计件"));
    addProduct("3001", "赠品", 0);
    setSetting("system_set", "ischange", "1");
    setSetting("system_set", "isZeroPriceTip", "1");
    setSetting("weight_set", "steady", "1");
    // Goods above the recognition weight; recognition paused, so that the
    // keyed search stays and the picked product stays shown for 打印.
    PtyScale scale(ports.path());
    QVERIFY2(scale.isReady(), qPrintable(scale.errorString()));
    store->hub()->recognitionArmed = false;
    YaloSendInput posLink;
    printNamesFromStore(posLink);
    store->hub()->posLink = &posLink;
    const auto forget = qScopeGuard([this] {
        forgetPtyWindow();
        store->hub()->posLink = nullptr;
    });
    QVERIFY(makeWindowOnPty(scale, "0.500"));
    child<QPushButton>("pushButton_pause")->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(child<QPushButton>("pushButton_pause")->isChecked());
    SeenToastRecorder toasts;
    const auto labelCalls = [&toasts] { return toasts.texts().count(QStringLiteral("标签打印失败")); };
    const QString unsteady = QStringLiteral("商品未稳重，请稳重后点击");
    const auto page = [this] { return child<QStackedWidget>("stackedWidget")->currentIndex(); };

    if (road == QLatin1String("price"))
        child<QPushButton>("pushButton_unit_change")->click();
    else if (road == QLatin1String("permanent price"))
        child<QPushButton>("pushButton_unit_change_perment")->click();
    else if (road == QLatin1String("pre-pack"))
        child<QPushButton>("pushButton_pre_pack")->click();
    typeCode(code);
    clickTile(code);
    QWidget *opened = nullptr;
    if (road == QLatin1String("price") || road == QLatin1String("permanent price")) {
        QCOMPARE(openDialog(window, &opened), road == QLatin1String("price") ? QStringLiteral("price 0")
                                                                              : QStringLiteral("price 1"));
        opened->findChild<QPushButton *>(QStringLiteral("pushButton_5"))->click();
    } else if (road == QLatin1String("pieces")) {
        QCOMPARE(openDialog(window, &opened), QStringLiteral("price 4"));
    } else if (road.startsWith(QLatin1String("zero price"))) {
        QVERIFY(openMessageBox());
        if (road == QLatin1String("zero price changed")) {
            QVERIFY(answerMessageBox(true));
            QTRY_COMPARE(openDialog(window, &opened), QStringLiteral("price 0"));
            opened->findChild<QPushButton *>(QStringLiteral("pushButton_5"))->click();
        }
    } else if (road == QLatin1String("pre-pack")) {
        QCOMPARE(openDialog(window, &opened), QStringLiteral("prepack"));
    } else {
        QCOMPARE(labelCalls(), 1);
        QCOMPARE(page(), 2);
    }
    const QPointer<QWidget> dialog = opened;
    // The weight the pre-pack window shows is the reading it has taken.
    auto *packWeight = dialog ? dialog->findChild<QLabel *>(QStringLiteral("label_weight")) : nullptr;
    const int labelled = labelCalls();
    const auto answer = [&] {
        if (road == QLatin1String("zero price at 0"))
            QVERIFY(answerMessageBox(false));
        else if (road == QLatin1String("print"))
            child<QPushButton>("pushButton_print")->click();
        else if (road == QLatin1String("pre-pack"))
            dialog->findChild<QPushButton *>(QStringLiteral("pushButton_print"))->click();
        else
            dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    };

    // Goods added while the clerk answers: the display swings.
    QVERIFY(scale.reads("0.800", false));
    if (packWeight)
        QTRY_COMPARE(packWeight->text(), QStringLiteral("0.800"));
    answer();
    QTRY_VERIFY2(toasts.contains(unsteady), qPrintable(toasts.texts().join(", ")));
    QCOMPARE(labelCalls(), labelled);
    const auto storedPrice = [this, code] {
        return (*store)->selectSqlValue("lsj", QStringLiteral("bh = '%1'").arg(code), "pr").value(0).value(0).toDouble();
    };
    if (road == QLatin1String("permanent price"))
        QCOMPARE(storedPrice(), 10.0);
    if (road != QLatin1String("print"))
        QVERIFY(page() != 2);
    // The answer stays for the next 确定.
    if (road != QLatin1String("print") && road != QLatin1String("zero price at 0"))
        QVERIFY(dialog && dialog->isVisible());

    QVERIFY(scale.reads("0.700"));
    if (packWeight)
        QTRY_COMPARE(packWeight->text(), QStringLiteral("0.700"));
    if (road == QLatin1String("zero price at 0")) {
        clickTile(code);
        QVERIFY(openMessageBox());
    }
    answer();
    QTRY_COMPARE(labelCalls(), labelled + 1);
    if (amount.isEmpty())
        return;
    QTRY_COMPARE(page(), 2);
    QCOMPARE(child<QLabel>("label_weight")->text(), QStringLiteral("0.700"));
    QCOMPARE(child<QLabel>("label_amount")->text(), amount);
    if (road == QLatin1String("permanent price"))
        QCOMPARE(storedPrice(), 5.0);
}

void TstScaleWidget::pickChargesThePriceStoredNow_data()
{
    QTest::addColumn<bool>("grouped");   // the product is charged its price group's price
    QTest::newRow("scale transfer") << false;
    QTest::newRow("price group's price") << true;
}

// The tiles are shown at 8.00 (the group's 9.00); a scale transfer through
// the link (the price group editor's write) changes the price to 5.00
// (6.00) while they are: a touch of the tile sells at the price stored now.
void TstScaleWidget::pickChargesThePriceStoredNow()
{
    QFETCH(bool, grouped);
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,mc,lsj,dw,zt,groupId"),
                                     {"1001", "苹果", 8.0, "kg", "1", grouped ? QVariant(7) : QVariant()},
                                     QStringLiteral("pr"))
            >= 0);
    QVERIFY((*store)->insertSqlValue(QStringLiteral("id,name,price,unit,type,label_id,label_name,code"),
                                     {7, "水果组", 9.0, "kg", "称重", -1, "", "70007"}, QStringLiteral("priceGroup"))
            >= 0);
    TransferService transfer([this] {
        delete window;
        window = nullptr;
        store->hub()->client = nullptr;
    });
    QVERIFY(transfer.listen());
    store->hub()->client = &transfer.client;
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    feed(reading("1.000"), false);
    window->softKeyEditSlot(QStringLiteral("1001"));
    QCOMPARE(tileCodes(), QStringList{"1001"});
    auto *tile = qobject_cast<CandidateTile *>(child<MyTableWidget>("widget_product_table")->widgetAt(0));
    QCOMPARE(tile->getData()->price, grouped ? 9.0 : 8.0);

    if (grouped) {
        QVERIFY((*store)->updateSqlValue(QStringLiteral("id = ?"), QStringLiteral("price = ?"),
                                         QStringLiteral("priceGroup"), {6.0, 7}));
    } else {
        QWebSocket *peer = transfer.open();
        QVERIFY(peer);
        TransferService::send(peer, 1, "1001", "苹果", "5");
        QTRY_VERIFY_WITH_TIMEOUT(toasts->contains(QStringLiteral("已接收商品数量：1")), 10000);
        QCOMPARE((*store)->selectSqlValue("lsj", "bh = '1001'", "pr").value(0).value(0).toDouble(), 5.0);
    }
    // The tile still shows what it was made with.
    QCOMPARE(tileCodes(), QStringList{"1001"});
    QCOMPARE(tile->getData()->price, grouped ? 9.0 : 8.0);

    clickTile(QStringLiteral("1001"));
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    const QString now = grouped ? QStringLiteral("6.00") : QStringLiteral("5.00");
    QCOMPARE(child<QLabel>("label_unit_price")->text(), now);
    QCOMPARE(child<QLabel>("label_amount")->text(), now);
}

void TstScaleWidget::pickTheBarcodeCannotCarryRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("labelled");   // a label template is chosen
    QTest::addColumn<QString>("toast");
    QTest::newRow("total too long for its field") << "1001" << true << "输入无效";
    QTest::newRow("total too long, no label") << "1001" << false << "输入无效";
    QTest::newRow("price group missing") << "3001" << true << priceGroupMissingText();
}

// A pick whose barcode text is refused is refused whole, with the reason:
// no card, no label, nothing learned; the tiles stay for another pick.
void TstScaleWidget::pickTheBarcodeCannotCarryRefused()
{
    QFETCH(QString, code);
    QFETCH(bool, labelled);
    QFETCH(QString, toast);
    // Five digits: a total of 1 kg at 1000000.00 does not fit.
    addProduct("1001", "人参", 1000000.0);
    addProduct("1002", "苹果", 10.0);
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,mc,lsj,dw,zt,groupId"), {"3001", "葡萄", 20.0, "kg", "1", 77},
                                     QStringLiteral("pr"))
            >= 0);
    LoopbackHttpServer server;
    server.setReply("/yalo/ai/gallery/learn", 200, R"({"code":1})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(10000);
    store->hub()->client = &client;
    YaloSendInput posLink;
    readFromStore(posLink);
    LabelPrint label;
    label.id = 1;
    if (labelled)
        posLink.setLabelTemplateType0(label);
    store->hub()->posLink = &posLink;
    const auto forget = qScopeGuard([this] {
        delete window;
        window = nullptr;
        store->hub()->client = nullptr;
        store->hub()->posLink = nullptr;
    });
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    recogniseGoods(server);   // the goods the picks sell
    window->softKeyEditSlot(code == QLatin1String("3001") ? code : QStringLiteral("100"));
    QVERIFY(tileCodes().contains(code));
    clickTile(code);
    QVERIFY2(toasts->contains(toast), qPrintable(toasts->texts().join(", ")));
    QVERIFY2(!toasts->contains(QStringLiteral("标签打印失败")), qPrintable(toasts->texts().join(", ")));
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    QVERIFY(tileCodes().contains(code));

    // The next pick of the tiles shown is made and learned; the refused one
    // taught nothing.
    if (code == QLatin1String("3001"))
        return;
    clickTile(QStringLiteral("1002"));
    QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 2);
    const auto learned = [&server](const QByteArray &sku) {
        int count = 0;
        for (const LoopbackHttpRequest &request : server.requests()) {
            if (request.path == "/yalo/ai/gallery/learn" && request.query.contains("sku_id=" + sku))
                ++count;
        }
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(learned("1002"), 1, 10000);
    QCOMPARE(learned("1001"), 0);
}

void TstScaleWidget::settingsPassword()
{
    setSetting("system_set", "isPassword", "1");
    makeWindow();
    auto findKeypad = [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *k = qobject_cast<NineKey *>(top); k && k->isVisible())
                return k;
        }
        return static_cast<NineKey *>(nullptr);
    };
    child<QPushButton>("pushButton_setting")->click();
    NineKey *keypad = findKeypad();
    QVERIFY(keypad);
    QString wrong = QStringLiteral("1234");
    emit keypad->keyEndEventSig(wrong);
    QCOMPARE(lastToast(window), QStringLiteral("密码错误"));
    QCOMPARE(store->hub()->settingWidgetOpens, 0);
    QVERIFY(window->isVisible());
    keypad->close();

    window->openSetting();
    keypad = findKeypad();
    QVERIFY(keypad);
    QString right = QStringLiteral("7359");
    emit keypad->keyEndEventSig(right);
    QCOMPARE(store->hub()->settingWidgetOpens, 1);
    QVERIFY(!window->isVisible());
}

void TstScaleWidget::upgradeOffer_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("asked");
    QTest::newRow("newer, ask") << "3.10.0" << "1" << true;
    QTest::newRow("newer, at once still asks") << "3.6" << "2" << true;
    QTest::newRow("older") << "3.4.9" << "1" << false;
    QTest::newRow("same") << "3.5.0" << "2" << false;
    QTest::newRow("other mode") << "4.0.0" << "0" << false;
}

void TstScaleWidget::upgradeOffer()
{
    QFETCH(QString, offered);
    QFETCH(QString, mode);
    QFETCH(bool, asked);
    makeWindow();
    QString url = QStringLiteral("http://127.0.0.1:9/upgrade.zip");
    window->upgradeInfoSlot(offered, url, mode);
    QCOMPARE(openMessageBox() != nullptr, asked);
    if (asked) {
        // No updater here: OK reports that it cannot run.
        QVERIFY(answerMessageBox(true));
        QTRY_COMPARE(lastToast(window), QStringLiteral("升级程序无法启动"));
    }
    // Once a version came, later replies are ignored.
    QString newer = QStringLiteral("9.0.0");
    window->upgradeInfoSlot(newer, url, mode);
    QVERIFY(!openMessageBox());
}

void TstScaleWidget::notices_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("toast");
    QTest::newRow("failed") << 0 << "timeout" << "预学习失败：识别服务拒绝了请求";
    QTest::newRow("no parameters") << 1 << "-1" << "参数为空";
    QTest::newRow("learned") << 1 << "12" << "成功预学习商品数量：12";
    QTest::newRow("done without a count") << 1 << "success" << "预学习成功";
}

void TstScaleWidget::notices()
{
    QFETCH(int, code);
    QFETCH(QString, result);
    QFETCH(QString, toast);
    makeWindow();
    window->preLearnDone(code, result);
    QCOMPARE(lastToast(window), toast);
    window->syncDataCountSlot(7);
    QCOMPARE(lastToast(window), QStringLiteral("已接收商品数量：7"));
    window->serialErrorSlot();
    QCOMPARE(lastToast(window), QStringLiteral("电子秤重量读取异常"));
    // Import messages only while nothing else blocks the window.
    clearToasts(window);
    store->hub()->otherWindowOpen = true;
    window->reminderMsgSlot(QStringLiteral("导入中"));
    QCOMPARE(lastToast(window), QString());
    store->hub()->otherWindowOpen = false;
    window->reminderMsgSlot(QStringLiteral("导入中"));
    QCOMPARE(lastToast(window), QStringLiteral("导入中"));
}

void TstScaleWidget::relearningOverlay()
{
    makeWindow();
    auto overlay = [this] {
        const QList<Waiting *> shown = window->findChildren<Waiting *>();
        return shown.isEmpty() || !shown.first()->isVisible() ? nullptr : shown.first();
    };
    // 50 before any run is the service's idle answer: nothing shown.
    window->btProgressSlot(50);
    QVERIFY(!overlay());
    window->btProgressSlot(30);
    QVERIFY(overlay());
    // The mask keeps readings off the boxes while the overlay is up.
    feed(reading("1.000"), true);
    QCOMPARE(child<QLabel>("label_weight")->text(), QStringLiteral("0.000"));
    window->btProgressSlot(100);
    QTRY_VERIFY(!overlay());
    QCOMPARE(store->hub()->absentCodeFilters, 1);
    feed(reading("1.000"), true);
    QCOMPARE(child<QLabel>("label_weight")->text(), QStringLiteral("1.000"));
    // Done for the life of the window.
    window->btProgressSlot(40);
    QVERIFY(!overlay());
}

// The overlay shown when another window opens: the polling goes on under
// that window, and once it has closed the overlay and its mask go with the
// end of the run, so that readings reach the window again.
// A service on loopback whose re-learning is at 30 %, its client in the
// hub, the window made and polling every 50 ms, its overlay shown.
void TstScaleWidget::startRelearning(LoopbackHttpServer &service, YaloHttpThread &client)
{
    QVERIFY(service.isListening());
    service.setReply("/yalo/ai/gallery/batchlearn", 200, R"({"code":1,"process":30})", "application/json");
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    store->hub()->client = &client;
    ScaleWidget::intervals().progressPollMs = 50;
    makeWindow();
    client.requestBatchLearnProgress();
    QTRY_VERIFY_WITH_TIMEOUT(relearningShown(), 10000);
}

// The overlay goes, readings reach the window again; the window and the
// client are let go.
void TstScaleWidget::relearningEnds()
{
    QTRY_VERIFY_WITH_TIMEOUT(!relearningShown(), 10000);
    feed(reading("1.000"), true);
    QCOMPARE(child<QLabel>("label_weight")->text(), QStringLiteral("1.000"));
    delete window;
    window = nullptr;
    store->hub()->client = nullptr;
}

bool TstScaleWidget::relearningShown() const
{
    const QList<Waiting *> boxes = window->findChildren<Waiting *>();
    return std::any_of(boxes.begin(), boxes.end(), [](Waiting *box) { return box->isVisible(); });
}

void TstScaleWidget::relearningOverlayAfterOtherWindow()
{
    LoopbackHttpServer service;
    YaloHttpThread client;
    startRelearning(service, client);
    const QByteArray progressPath("/yalo/ai/gallery/batchlearn");
    const auto overlay = [this] { return relearningShown(); };
    // The settings window opens (the hub marks it open); the run ends.
    store->hub()->setOtherWindowOpen(true);
    service.setReply(progressPath, 200, R"({"code":1,"process":100})", "application/json");
    const int asked = service.requestCount(progressPath);
    QTRY_VERIFY_WITH_TIMEOUT(service.requestCount(progressPath) >= asked + 2, 10000);
    QVERIFY(overlay());
    feed(reading("1.000"), true);
    QCOMPARE(child<QLabel>("label_weight")->text(), QStringLiteral("0.000"));
    // It closes as the settings window does.
    store->hub()->settingWidgetClosed();
    relearningEnds();
}

// A progress question the service leaves unanswered (it restarts during
// the run) is asked again: the overlay and its mask go once the run ends.
void TstScaleWidget::relearningOverlayAfterUnansweredQuestion()
{
    LoopbackHttpServer service;
    YaloHttpThread client;
    client.setRequestTimeout(300);
    startRelearning(service, client);
    const QByteArray progressPath("/yalo/ai/gallery/batchlearn");
    // The service stops answering; the run ends meanwhile.
    QSignalSpy timedOut(&client, &YaloHttpThread::requestTimedOut);
    service.setSilent(progressPath);
    QTRY_VERIFY_WITH_TIMEOUT(!timedOut.isEmpty(), 10000);
    service.setReply(progressPath, 200, R"({"code":1,"process":100})", "application/json");
    relearningEnds();
}

// Other windows ask for the progress too (the AI page polls a batch): each
// answer reaches this window, which still keeps one question of its own at
// most. Once the service holds every question, it has one out.
void TstScaleWidget::relearningKeepsOneQuestion()
{
    LoopbackHttpServer service;
    YaloHttpThread client;
    client.setRequestTimeout(60000);   // a question the service holds stays out
    startRelearning(service, client);
    const QByteArray progressPath("/yalo/ai/gallery/batchlearn");
    QSignalSpy answers(&client, &YaloHttpThread::btProgressReply);
    for (int i = 0; i < 10; ++i)
        client.requestBatchLearnProgress();
    QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 12, 10000);
    service.setSilent(progressPath);
    const int asked = service.requestCount(progressPath);
    QTest::qWait(1000);   // twenty of the window's times between two questions
    QVERIFY2(service.requestCount(progressPath) - asked <= 1,
             qPrintable(QString::number(service.requestCount(progressPath) - asked)));
    QVERIFY(relearningShown());
    // The run ends (the page's answer): the window asks nothing more.
    emit client.btProgressReply(100, QString());
    QVERIFY(!relearningShown());
    const int atEnd = service.requestCount(progressPath);
    QTest::qWait(1000);
    QCOMPARE(service.requestCount(progressPath), atEnd);
    delete window;
    window = nullptr;
    store->hub()->client = nullptr;
}

void TstScaleWidget::scaleTransferStored()
{
    setSetting("ai_set", "preLearn", "1");
    addProduct("1001", "苹果", 10);
    makeWindow();
    QStringList codes{"1001"};
    QStringList names{"苹果"};
    window->updateSacleTimeSlot(codes, names);
    const QString stored = (*store)->selectSqlValue("v", "k = 'scale_time'", "db").value(0).value(0).toString();
    QVERIFY(QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    QCOMPARE(child<QLabel>("label_edittime")->text(), stored);
    QCOMPARE(child<QLabel>("label_goods_number")->text(), QStringLiteral("1"));
    QCOMPARE(store->hub()->absentCodeFilters, 1);
}

void TstScaleWidget::scaleTransferThroughLink_data()
{
    QTest::addColumn<bool>("refused");       // the product table refuses every write
    QTest::addColumn<bool>("timeRefused");   // the transfer time's row is read-only
    QTest::newRow("stored") << false << false;
    QTest::newRow("product table refuses") << true << false;
    QTest::newRow("transfer time refused") << false << true;
}

// Products sent over the scale-transfer link: stored, the window counts them,
// times the transfer and asks for pre-learning; refused, it says the transfer
// failed and does none of these. A transfer time the store refused is not
// shown.
void TstScaleWidget::scaleTransferThroughLink()
{
    QFETCH(bool, refused);
    QFETCH(bool, timeRefused);
    setSetting("ai_set", "preLearn", "1");
    if (timeRefused)
        QVERIFY(refuseWrites(store->get(), "db", "scale_time"));
    if (refused)
        QVERIFY((*store)->execSqlValues({{QStringLiteral("create trigger refuse before insert on pr begin "
                                                         "select raise(abort, 'disk full'); end"), {}}}));
    TransferService transfer([this] {
        delete window;
        window = nullptr;
        store->hub()->client = nullptr;
    });
    transfer.server.setReply("/yalo/ai/gallery/prelearn", 200, R"({"code":1,"result":"2"})", "application/json");
    QVERIFY(transfer.listen());
    store->hub()->client = &transfer.client;
    makeWindow();
    auto *toasts = new ToastRecorder(window);
    const QString shownTime = child<QLabel>("label_edittime")->text();

    QWebSocket *peer = transfer.open();
    QVERIFY(peer);
    TransferService::send(peer, 2, "2001", "梨", "3");
    TransferService::send(peer, 2, "2002", "桃", "3");
    const QString scaleTime = QStringLiteral("k = 'scale_time'");
    if (refused) {
        QTRY_VERIFY_WITH_TIMEOUT(toasts->contains(QStringLiteral("传秤失败：商品未能保存")), 10000);
        QVERIFY(toasts->texts().filter(QStringLiteral("已接收商品数量")).isEmpty());
        QCOMPARE(child<QLabel>("label_edittime")->text(), shownTime);
        QCOMPARE((*store)->selectSqlValue("v", scaleTime, "db").value(0).value(0).toString(), QString());
        QCOMPARE((*store)->countSqlValue("pr", "bh", QString()), 0);
        QCOMPARE(store->hub()->absentCodeFilters, 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(toasts->contains(QStringLiteral("已接收商品数量：2")), 10000);
        QVERIFY(!toasts->contains(QStringLiteral("传秤失败：商品未能保存")));
        const QString storedTime = (*store)->selectSqlValue("v", scaleTime, "db").value(0).value(0).toString();
        QCOMPARE(child<QLabel>("label_edittime")->text(), timeRefused ? shownTime : storedTime);
        QCOMPARE(storedTime.isEmpty(), timeRefused);
        QCOMPARE(toasts->contains(QStringLiteral("保存失败")), timeRefused);
        QCOMPARE((*store)->countSqlValue("pr", "bh", QString()), 2);
        QTRY_COMPARE_WITH_TIMEOUT(transfer.server.requestCount("/yalo/ai/gallery/prelearn"), 1, 10000);
    }
}

void TstScaleWidget::watchdogWarnsWithoutReadings()
{
    ScaleWidget::intervals().watchdogFirstMs = 10;
    ScaleWidget::intervals().watchdogRetryMs = 10;
    makeWindow();
    QTRY_COMPARE(child<QLabel>("label_warn")->text(),
                 QStringLiteral("连接秤失败，请检查秤类型、端口、波特率等，\n请进入设置进行修改并重启插件"));
    // The window goes first, so that no further restart comes.
    delete window;
    window = nullptr;
    reader->setRunRet(0);
    QVERIFY(reader->wait(10000));
}

void TstScaleWidget::watchdogLeavesPortUnderNetworkTrigger_data()
{
    QTest::addColumn<int>("trigger");
    QTest::newRow("POS trigger 1") << 1;
    QTest::newRow("POS trigger 2") << 2;
}

// With the POS as trigger no reader runs, and no silence of the scale
// starts one on the scale port, which may be the POS's own.
void TstScaleWidget::watchdogLeavesPortUnderNetworkTrigger()
{
    QFETCH(int, trigger);
    g_triggerMode = trigger;
    const auto restore = qScopeGuard([] { g_triggerMode = 0; });
    int starts = 0;   // counted in this thread
    connect(reader.get(), &QThread::started, this, [&starts] { ++starts; }, Qt::QueuedConnection);
    ScaleWidget::intervals().watchdogFirstMs = 10;
    ScaleWidget::intervals().watchdogRetryMs = 10;
    makeWindow();
    QTest::qWait(300);   // thirty watchdog periods
    QCOMPARE(starts, 0);
    QVERIFY(!reader->isRunning());
    QVERIFY(!child<QLabel>("label_warn")->text().contains(QStringLiteral("连接秤失败")));
}

void TstScaleWidget::recognitionDelayOnTimer_data()
{
    QTest::addColumn<QString>("delay");   // ai_set `rec_sleep`
    QTest::newRow("offered by the AI page") << "150";
    QTest::newRow("beyond what the page offers") << "30000";
    QTest::newRow("not a number") << "x";
}

// The settle delay before a recognition passes on a timer: the reading that
// starts it returns at once, and the request follows within the bound.
void TstScaleWidget::recognitionDelayOnTimer()
{
    QFETCH(QString, delay);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.setSilent("/yalo/ai/recognition");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(60000);
    store->hub()->client = &client;
    setSetting("ai_set", "rec_sleep", delay);
    makeWindow();
    const quint64 before = client.lastRecognitionRequest();
    feed(reading("0.000"), false);
    feed(reading("0.500", false), true);
    QCOMPARE(client.lastRecognitionRequest(), before);
    // Readings while it waits start no second one.
    feed(reading("0.500"), true);
    child<QPushButton>("pushButton_rec")->click();
    QTRY_COMPARE_WITH_TIMEOUT(client.lastRecognitionRequest(), before + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/ai/recognition"), 1, 10000);
    store->hub()->client = nullptr;
}

// A service that takes long to start, with a scale that talks from the
// first moment: the readings under the start-up cover show that the scale
// works, so the window never says that it could not connect, and it shows
// the weight once the service is ready.
void TstScaleWidget::slowServiceStartKeepsTheScale()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    const int serviceDelayMs = 6000;
    ScaleWidget::intervals().watchdogFirstMs = 1500;   // well before the service is ready
    PtyPair pair(ports.path(), QStringLiteral("COM7"), QStringLiteral("SIM7"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("0.005"));
    reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM7"), 9600);
    store->hub()->reader = reader.get();
    reader->setRecWeight(20);   // grams, as the hub sets it
    QSignalSpy readings(reader.get(), &SerialThread::serialData1);
    reader->start();
    QVERIFY(readings.wait(20000));

    // The service begins its slow start once the scale talks.
    ServiceFixture service;
    qputenv("YALO_TEST_READY_DELAY_MS", QByteArray::number(serviceDelayMs));
    const bool started = service.start();
    qunsetenv("YALO_TEST_READY_DELAY_MS");
    QVERIFY(started);

    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    store->hub()->client = &client;
    // The hub's part: ask until the service is ready, then lift the cover.
    ServiceReadiness readiness;
    readiness.setRetryInterval(200);
    connect(&client, &YaloHttpThread::initReply, &readiness, &ServiceReadiness::handleReply);
    connect(&readiness, &ServiceReadiness::askAgain, &client, [&client, &readiness] {
        readiness.asked();
        client.requestDetails();
    });
    window = new ScaleWidget(true);
    store->hub()->scaleFront = window;
    window->show();
    window->reloadSettings(true);
    // The readings reach the window once its start-up cover is up, as when
    // the hub starts its reader after building the windows.
    QTRY_VERIFY(window->findChild<Waiting *>() && window->findChild<Waiting *>()->isVisible());
    QObject::connect(reader.get(), &SerialThread::serialData1, window, &ScaleWidget::serialData1Slot);
    QObject::connect(reader.get(), &SerialThread::serialData2, window, &ScaleWidget::serialData2Slot);
    QString warnedBeforeReady;
    bool serviceReady = false;
    connect(&readiness, &ServiceReadiness::ready, window, [&] {
        warnedBeforeReady = child<QLabel>("label_warn")->text();
        serviceReady = true;
        window->initSlot(true);
    });
    readiness.asked();
    client.requestDetails();
    QTRY_VERIFY_WITH_TIMEOUT(serviceReady, 60000);
    QVERIFY2(!warnedBeforeReady.contains(QStringLiteral("连接秤失败")), qPrintable(warnedBeforeReady));
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("label_weight")->text(), QStringLiteral("0.005"), 20000);
    QVERIFY(!child<QLabel>("label_warn")->text().contains(QStringLiteral("连接秤失败")));

    delete window;
    window = nullptr;
    store->hub()->client = nullptr;
    reader->setRunRet(0);
    QVERIFY(reader->wait(10000));
}

void TstScaleWidget::headerStrip_data()
{
    addHeaderStripRows();
}

void TstScaleWidget::headerStrip()
{
    QFETCH(QString, scaleNo);
    QFETCH(QString, transferTime);
    QFETCH(QString, shownNo);
    QFETCH(QString, shownTime);
    if (!scaleNo.isEmpty())
        setSetting("system_set", "cur_scale_no", scaleNo);
    QVERIFY((*store)->updateSqlValue(QStringLiteral("k = 'scale_time'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {transferTime}));
    makeWindow();
    QCOMPARE(child<QLabel>("label_scale")->text(), shownNo);
    QCOMPARE(child<QLabel>("label_edittime")->text(), shownTime);

    // A number changed in the settings shows when the settings are applied again.
    setSetting("system_set", "cur_scale_no", "12");
    window->reloadSettings(true);
    QCOMPARE(child<QLabel>("label_scale")->text(), QStringLiteral("12"));
}

QTEST_MAIN(TstScaleWidget)
#include "tst_scalewidget.moc"
