// The side panel's recognition road: a weight at the recognition weight asks
// the stand-in service, the reply becomes tiles in the service's order, and a
// touched tile goes to the POS (TCP client, keyboard-input program, label
// printer), is learned once, or stops at the piece count, the zero-price
// question or a refused barcode. A learn or an undo that the service did not
// do (silent, ended, restarted) is told, and the undone pick stays until the
// service has forgotten it.

#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "barcodeoutput.h"
#include "camerapictures.h"
#include "candidatetile.h"
#include "catalogue.h"
#include "comportresolver.h"
#include "cupsfixture.h"
#include "deleterecord.h"
#include "dialogprobe.h"
#include "fileprinter.h"
#include "galleryprobe.h"
#include "goodsnew.h"
#include "labeltemplates.h"
#include "mainwidget.h"
#include "mytablewidget.h"
#include "ninekey.h"
#include "ptyscale.h"
#include "safpxlabel.h"
#include "screenshot.h"
#include "sendinput.h"
#include "sendinputblock.h"
#include "servicefixture.h"
#include "softkey.h"
#include "sqlitepos.h"
#include "serviceoutage.h"
#include "refusedwrites.h"
#include "stoppedprocess.h"
#include "changeprice.h"
#include "comportresolver.h"
#include "hubparts.h"
#include "ptyscale.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "typist.h"
#include "yalohttpthread.h"
#include "yalolabelprinter.h"
#include "yalomessagebox.h"

namespace {

SerialData reading(const char *weight, bool stable = true)
{
    SerialData data;
    data.weight = weight;
    data.is_real = stable;
    return data;
}

QStringList tileCodes(MainWidget *panel)
{
    auto *tiles = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QStringList codes;
    for (int i = 0; i < tiles->count(); ++i)
        codes << static_cast<CandidateTile *>(tiles->widgetAt(i))->getData()->code;
    return codes;
}

// A key of the panel's bottom bar (its keyboard has keys of the same names).
QPushButton *bottomKey(MainWidget *panel, const QString &name)
{
    return panel->findChild<QWidget *>(QStringLiteral("widget_bottom_bar"))->findChild<QPushButton *>(name);
}

int resultPage(MainWidget *panel)
{
    return panel->findChild<QStackedWidget *>(QStringLiteral("stackedWidget_B"))->currentIndex();
}

// The panel's open price change dialog, or null.
QWidget *openPriceDialog()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("ChangePrice") && window->isVisible())
            return window;
    }
    return nullptr;
}

// Chooses `mode` on the price change dialog, types `text` on its keypad and
// confirms it, as the clerk does.
void enterOnDialog(QWidget *dialog, const QString &mode, const QString &text)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(mode), Qt::LeftButton);
    for (const QChar c : text) {
        const QString key = c == QLatin1Char('.') ? QStringLiteral("pushButton_d") : QStringLiteral("pushButton_") + c;
        QTest::mouseClick(dialog->findChild<QPushButton *>(key), Qt::LeftButton);
    }
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_y")), Qt::LeftButton);
}

// A label of the pick's barcode, as text and as bars.
LabelPrint barcodeLabel()
{
    LabelPrintItem barcode;
    barcode.type = QStringLiteral("barcode");
    barcode.tmlx = QStringLiteral("Code128");
    barcode.x = 8;
    barcode.y = 100;
    barcode.width = 200;
    barcode.barcode_height = 40;
    LabelPrintItem code;
    code.type = QStringLiteral("txt");
    code.field = QStringLiteral("tm");
    code.enable = 1;
    code.font_size = 8;
    code.width = 200;
    LabelPrint label;
    label.id = 1;
    label.width = 40;
    label.height = 30;
    label.items = {code, barcode};
    return label;
}

// The label `barcodeLabel` makes of the barcode text `text`.
LabelPrint barcodeLabelOf(const QString &text)
{
    LabelPrint label = barcodeLabel();
    label.barcode = text.trimmed();
    label.items[0].value = text.trimmed();
    return label;
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstMainWidgetRecognition : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void weightShowsTilesInServiceOrder();
    void lateReplyChangesNothing();
    void touchHandsPickToPosAndLearnsOnce();
    void keyboardModeTypesPick();
    void failedHandOffKeepsPick_data();
    void failedHandOffKeepsPick();
    void udpPickOnTheLan_data();
    void udpPickOnTheLan();
    void doublePrintPrintsOneLabel();
    void doublePrintRetryPrintsOnce();
    void pieceCount_data();
    void pieceCount();
    void zeroPriceQuestion();
    void refusedPickShowsWhy();
    void pickChargesTheGroupPriceStoredNow();
    void replyCodes_data();
    void replyCodes();
    void keptPictureNamedFromCode();
    void pictureWrittenAfterPickKept();
    void keywordsKeepCandidatesOut_data();
    void keywordsKeepCandidatesOut();
    void learningRules_data();
    void learningRules();
    void permanentPriceChange();
    void learnAfterPickNotDoneIsTold_data();
    void learnAfterPickNotDoneIsTold();
    void undoFollowsTheAnswer_data();
    void undoFollowsTheAnswer();
    void undoForgetsWhatThePickTaught_data();
    void undoForgetsWhatThePickTaught();
    void undoOfUnansweredLearnForgetsItsOwn_data();
    void undoOfUnansweredLearnForgetsItsOwn();
    void pickOfMissingPriceGroupSendsNothing();
    void ownPreLearnAnswersOnly();
    void undoLeavesNewerPickOfSameCode();
    void settleDelayBounded();
    void undoAfterGalleryReplacedKeepsNewGallery();
    void undoTakesBackKeptPicture();
    void shelfLifeZeroExpiresToday();
    void numbersNoSaleHasRefused_data();
    void numbersNoSaleHasRefused();
    void weighedGoodsNeedTheScale_data();
    void weighedGoodsNeedTheScale();
    void pickGoesOutAtASteadyWeight_data();
    void pickGoesOutAtASteadyWeight();
    void retrySendsTheClerksPick_data();
    void retrySendsTheClerksPick();
    void permanentPriceNotStoredIsTold();
    void pickLearnsTheRecognitionOfItsTouch_data();
    void pickLearnsTheRecognitionOfItsTouch();
    void delayChangeWaitsForTheTextUnderWay();
    void pickLearnsOnlyItsOwnWeighing_data();
    void pickLearnsOnlyItsOwnWeighing();
    void heldPickDroppedByTheNextWeighing();
    void heldPickRetryReadsTheStore_data();
    void heldPickRetryReadsTheStore();
    void searchPickLearnsOnlyItsRequestsRecognition_data();
    void searchPickLearnsOnlyItsRequestsRecognition();
    void lightGoodsLearnTheirOwnRecognition_data();
    void lightGoodsLearnTheirOwnRecognition();
    void productDelistedMeanwhileNotSold_data();
    void productDelistedMeanwhileNotSold();

private:
    // The panel made by its creation point, shown; the one before goes.
    void makePanel();
    QJsonObject recognise(const QString &learnCode, const QString &learnName);
    void pickTile(const QString &code);
    QString expectedText() const;
    QByteArray readPos(int timeoutMs = 10000);
    bool posQuiet();
    // Goods of 0.5 kg laid on (a weight of the POS by default; `weigh`
    // stands in) and the panel's recognition of them.
    QJsonObject recogniseOnPanel(const std::function<void()> &weigh = {});
    QJsonObject panelAnswer(const std::function<void()> &trigger);
    QWidget *productTile(const QString &code, const QString &name, double price);

    std::unique_ptr<TempStore> store;
    std::unique_ptr<ServiceFixture> service;
    bool learnAnswerHeld = false;   // the service runs with its learns' answers held
    bool serviceUp = false;
    YaloHttpThread *client = nullptr;
    YaloSendInput *posLink = nullptr;
    QTcpSocket *pos = nullptr;
    QUdpSocket udpPos;   // the POS's reply port for UDP output
    QPointer<MainWidget> panel;
    CupsFixture cups;
    QTemporaryDir printFolder;
    FilePrinter *printerDevice = nullptr;
    std::unique_ptr<YaloLabelPrinter> printer;
    QJsonObject lastReply;
};

QJsonObject TstMainWidgetRecognition::recognise(const QString &learnCode, const QString &learnName)
{
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    client->requestRecognition(10, 1, learnCode, learnName);
    if (!replies.wait(20000))
        return {};
    return QJsonDocument::fromJson(replies.first().at(1).toString().toUtf8()).object();
}

void TstMainWidgetRecognition::initTestCase()
{
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<SerialData>("SerialData");
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    qputenv("YALO_PROGRAM_SENDINPUT", "/nonexistent/sendinput");
    qunsetenv("DISPLAY");   // the keyboard-input program logs instead of typing
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        qputenv("YALO_POS_PORT", QByteArray::number(probe.serverPort()));
    }
    QVERIFY(udpPos.bind(QHostAddress(QHostAddress::LocalHost), 0));
    qputenv("YALO_POS_REPLY_PORT", QByteArray::number(udpPos.localPort()));
    g_triggerMode = WeightTrigger;

    store = std::make_unique<TempStore>();
    const QString columns = QStringLiteral("bh,plu,mc,lsj,dw,jzfs,zt");
    const QList<QVariantList> rows = {
        {"1001", "11", "苹果", "12.5", "kg", "称重", QVariant()},
        {"A-7", "12", "香蕉", "6", "kg", "称重", "1"},
        {"1003", "13", "下架桃", "9", "kg", "称重", "0"},
        {"1004", "14", "梨", "8", "kg", "称重", QVariant()},
        {"2001", "21", "鸡蛋", "1.5", "个", "计件", QVariant()},
        {"2002", "22", "赠品", "0", "kg", "称重", QVariant()},
    };
    for (const QVariantList &row : rows)
        QVERIFY((*store)->insertSqlValue(columns, row, QStringLiteral("pr")) >= 0);
    (*store)->updateSqlValue(QStringLiteral("k = 'filter_sku'"), QStringLiteral("v = '1004;'"), QStringLiteral("db"));
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_model"), QStringLiteral("3"));
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_sleep"), QStringLiteral("0"));
    analysisBarcodeFormat(QStringLiteral("FFWWWWWEEEEEC"));

    client = new YaloHttpThread(this);
    client->setRequestTimeout(20000);
    store->hub()->client = client;
    g_outputType = TcpOutput;   // the POS link listens for its TCP client
    posLink = new YaloSendInput(this);
    posLink->setProductLoader([](const QString &where, const QVariantList &binds) {
        QList<GoodsLabelData> products;
        loadProducts(where, products, binds);
        return products;
    });
    posLink->setTemplateLoader(readLabelTemplates);
    store->hub()->posLink = posLink;
    pos = new QTcpSocket(this);
    pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
    QVERIFY(pos->waitForConnected(5000));
    QTRY_VERIFY(posLink->isTcpClientConnected());

    if (cups.start()) {
        printerDevice = new FilePrinter(printFolder.filePath(QStringLiteral("label")), this);
        QVERIFY(printerDevice->listen());
        QVERIFY2(cups.addQueue(QStringLiteral("label"), printerDevice->deviceUri()), qPrintable(cups.errorString()));
        printer = std::make_unique<YaloLabelPrinter>(QStringLiteral("label"), 0, 0, 0, 0);
        posLink->setLabelPrinter(printer.get());
    } else {
        qWarning() << "no private CUPS scheduler here:" << cups.errorString();
    }

    if (!QFileInfo::exists(ServiceProcess::programPath())) {
        qWarning() << "YALOService is not built";
        return;
    }
    service = std::make_unique<ServiceFixture>(1);
    QCOMPARE(service->prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(service->start());
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    // Four codes learned from four pictures; "A-7" is alphanumeric, 1003 is
    // delisted and 1004 is excluded by the settings.
    const QDir camera(service->cameraFolder(0));
    const QList<QPair<QString, QImage>> learned = {
        {"1001", stripedGoods(QColor(200, 30, 30), QColor(250, 220, 40), 12, false)},
        {"A-7", stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true)},
        {"1003", stripedGoods(QColor(240, 240, 240), QColor(10, 10, 10), 6, true)},
        {"1004", stripedGoods(QColor(120, 0, 160), QColor(0, 160, 160), 24, false)},
    };
    for (int i = 0; i < learned.size(); ++i) {
        QVERIFY(learned.at(i).second.save(camera.filePath(QStringLiteral("%1.png").arg(i + 1))));
        QCOMPARE(recognise(learned.at(i).first, QStringLiteral("n")).value("code").toInt(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), 4, 20000);
    QVERIFY(seenAgain(learned.first().second, 7).save(camera.filePath(QStringLiteral("9.png"))));
    serviceUp = true;
}

void TstMainWidgetRecognition::cleanupTestCase()
{
    delete panel;
    delete pos;
    delete posLink;
    service.reset();
    store.reset();
}

void TstMainWidgetRecognition::init()
{
    store->hub()->mode = 0;
    store->hub()->locked = false;
    store->hub()->recognitionArmed = true;
    g_outputType = TcpOutput;
    // A test that took the POS away and stopped half way leaves it gone.
    if (pos->state() != QAbstractSocket::ConnectedState) {
        pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
        QVERIFY(pos->waitForConnected(5000));
    }
    QTRY_VERIFY(posLink->isTcpClientConnected());
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isZeroPriceTip"), QStringLiteral("0"));
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("0"));
    makePanel();
    pos->readAll();
}

void TstMainWidgetRecognition::makePanel()
{
    delete panel;
    panel = hubParts().createMainWidget(false, false);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTRY_VERIFY(!panel->isPopupOpen());
}

void TstMainWidgetRecognition::cleanup()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<YaloMessageBox *>(window) || qobject_cast<NineKey *>(window))
            window->close();
    }
    delete panel;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A test that stopped or ended the service leaves it running again.
    if (serviceUp)
        QVERIFY(resumeService(*service, client, 20000));
    // One that held its learns' answers is started again as it was.
    if (serviceUp && learnAnswerHeld) {
        learnAnswerHeld = false;
        QVERIFY(setServiceState(*service, *client, QStringLiteral("restarted")));
    }
}

// The clerk's touch: the tile of `code` on the panel, found among the tiles
// shown and clicked. A test that shows no tile of it (no recognition, no
// search) picks the product's record as a tile would hand it over.
void TstMainWidgetRecognition::pickTile(const QString &code)
{
    const int index = tileCodes(panel).indexOf(code);
    if (index < 0) {
        qInfo() << "no tile of" << code << "shown: its record is picked";
        const QList<FLDATA> rows = loadCandidates(QStringLiteral("bh = ?"), {code});
        QVERIFY(!rows.isEmpty());
        panel->tileClicked(code, rows.first(), rows.first().price, 1.0, false);
        return;
    }
    QWidget *tile = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"))->widgetAt(index);
    // A second touch while the tile still counts the first one's release as
    // a bounce would be swallowed: its timers are let run out first.
    const auto timing = [tile] {
        const QList<QTimer *> timers = tile->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(timers.begin(), timers.end(), [](QTimer *timer) { return timer->isActive(); });
    };
    QTRY_VERIFY(!timing());
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
}

QString TstMainWidgetRecognition::expectedText() const
{
    PriceInfo copy = panel->currentPick();
    return getInputStr(copy, copy.weight, 1.0);
}

QByteArray TstMainWidgetRecognition::readPos(int timeoutMs)
{
    // The link writes from this thread: the event loop runs while waiting.
    QDeadlineTimer deadline(timeoutMs);
    QByteArray bytes;
    while (!deadline.hasExpired()) {
        QTest::qWait(10);
        bytes += pos->readAll();
        if (QJsonDocument::fromJson(bytes).isObject())
            break;
    }
    return bytes;
}

bool TstMainWidgetRecognition::posQuiet()
{
    QTest::qWait(300);
    return pos->readAll().isEmpty();
}

void TstMainWidgetRecognition::weightShowsTilesInServiceOrder()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    // A reading below, then at and above the recognition weight.
    panel->serialData1Slot(reading("0.000"));
    posLink->networkWeight(0.5, true);
    QVERIFY(replies.wait(20000));
    QCOMPARE(replies.first().at(0).toULongLong(), panel->pendingRecognition());
    lastReply = QJsonDocument::fromJson(replies.first().at(1).toString().toUtf8()).object();
    QCOMPARE(lastReply.value("code").toInt(), 1);

    QStringList expected;
    for (const QJsonValue &value : lastReply.value("sku_ids").toArray()) {
        const QString code = value.toString();
        if (code != "1003" && code != "1004" && !expected.contains(code))
            expected << code;
    }
    QCOMPARE(expected.first(), QString("1001"));   // the picture is the first one's
    QVERIFY(expected.contains("A-7"));
    QTRY_COMPARE(tileCodes(panel), expected);
    QCOMPARE(resultPage(panel), 0);
    saveScreenshot(panel, QStringLiteral("mainwidget_tiles"));

    // A second trigger while the request is out does nothing.
    replies.clear();
    panel->softKeyRecSlot(-1);
    panel->softKeyRecSlot(-1);
    QVERIFY(replies.wait(20000));
    QTest::qWait(200);
    QCOMPARE(replies.count(), 1);
}

void TstMainWidgetRecognition::lateReplyChangesNothing()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    panel->softKeyRecSlot(-1);
    QVERIFY(replies.wait(20000));
    QTRY_VERIFY(tileCodes(panel).contains("1001"));
    const QStringList before = tileCodes(panel);
    // A reply of an earlier request, arriving now, names other goods.
    const quint64 earlier = panel->pendingRecognition() - 1;
    emit client->recReplyFor(earlier, QStringLiteral(R"({"code":1,"sku_ids":["2001"]})"));
    emit client->recReplyFor(earlier, QStringLiteral(R"({"code":3006})"));
    QCoreApplication::processEvents();
    QCOMPARE(tileCodes(panel), before);
    QCOMPARE(resultPage(panel), 0);
}

void TstMainWidgetRecognition::touchHandsPickToPosAndLearnsOnce()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    panel->serialData1Slot(reading("0.000"));
    posLink->networkWeight(0.5, true);
    QVERIFY(replies.wait(20000));
    QTRY_VERIFY(tileCodes(panel).contains("A-7"));
    const int learnedBefore = service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn"));

    auto *tiles = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    auto *tile = static_cast<CandidateTile *>(tiles->widgetAt(tileCodes(panel).indexOf("A-7")));
    const FLDATA data = *tile->getData();
    emit tile->clicked2(data.code, data, data.price, 1.0, data.isBaned);

    const QString text = expectedText();
    QVERIFY(!text.isEmpty());
    QCOMPARE(readPos(), YaloSendInput::replyBytes(text, 0));
    QCOMPARE(panel->currentPick().code, QString("A-7"));
    QCOMPARE(resultPage(panel), 2);
    QCOMPARE(store->hub()->mainWidgetHides, QList<bool>{true});
    store->hub()->mainWidgetHides.clear();
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), learnedBefore + 1,
                              10000);
    QTest::qWait(300);
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), learnedBefore + 1);
}

void TstMainWidgetRecognition::keyboardModeTypesPick()
{
    const QString program = programFile(QStringLiteral("sendinput"));
    if (!QFileInfo::exists(program))
        QSKIP("sendinput is not built");
    const QString log = QDir(store->path()).filePath(QStringLiteral("typed.log"));
    QProcess typist;
    QVERIFY(startTypist(typist, log));

    g_outputType = StringOutput;
    panel->updateWeightDisplay(reading("0.250"));
    pickTile(QStringLiteral("1001"));
    const QString text = expectedText();
    QVERIFY(!text.isEmpty());
    const auto typed = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(typed().contains(text.trimmed()), 10000);

    posLink->sendQuitCommand();
    if (!typist.waitForFinished(3000)) {
        typist.kill();
        typist.waitForFinished(3000);
    }
}

void TstMainWidgetRecognition::failedHandOffKeepsPick_data()
{
    QTest::addColumn<int>("outputType");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("hung");   // a keyboard-input program runs but takes nothing
    QTest::newRow("no POS connected") << int(TcpOutput) << "收银机未连接，商品未发送" << false;
    QTest::newRow("keyboard-input program down") << int(StringOutput) << "键盘输入程序未运行，商品未输出" << false;
    QTest::newRow("keyboard-input program hung") << int(StringOutput) << "键盘输入程序未响应，商品未输出" << true;
}

void TstMainWidgetRecognition::failedHandOffKeepsPick()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(int, outputType);
    QFETCH(QString, reason);
    QFETCH(bool, hung);
    g_outputType = outputType;
    QProcess typist;
    if (hung) {
        const QString program = programFile(QStringLiteral("sendinput"));
        if (!QFileInfo::exists(program))
            QSKIP("sendinput is not built");
        QVERIFY(startTypist(typist, QDir(store->path()).filePath(QStringLiteral("hung.log"))));
        QVERIFY(stopTypistOutsideLock(typist));
    }
    // The POS has gone; no keyboard-input program runs (none is started here)
    // or the one that runs hangs.
    pos->disconnectFromHost();
    QTRY_VERIFY(!posLink->isTcpClientConnected());
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    panel->serialData1Slot(reading("0.000"));
    posLink->networkWeight(0.5, true);
    QVERIFY(replies.wait(20000));
    QTRY_VERIFY(tileCodes(panel).contains("1001"));
    const QStringList tiles = tileCodes(panel);
    const QString learn = QStringLiteral("GET /yalo/ai/gallery/learn");
    const int learnedBefore = service->requestCount(learn);
    store->hub()->mainWidgetHides.clear();

    ToastRecorder toasts(panel);
    auto *table = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QTest::mouseClick(table->widgetAt(tiles.indexOf("1001")), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(panel->currentPick().code, QString("1001"));
    if (hung) {
        // The program is waited for on a timer: the touch returns before the
        // hand-off has ended, and a touch meanwhile starts no other pick.
        QVERIFY2(!toasts.contains(reason), qPrintable(toasts.texts().join('|')));
        QTest::mouseClick(table->widgetAt(tiles.indexOf("1001")), Qt::LeftButton, {}, QPoint(30, 30));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(reason), qPrintable(toasts.texts().join('|')), 20000);
    QCOMPARE(toasts.texts().filter(reason).size(), 1);
    QVERIFY(store->hub()->mainWidgetHides.isEmpty());
    QCOMPARE(tileCodes(panel), tiles);
    QCOMPARE(resultPage(panel), 0);
    if (hung) {
        // A second touch while the program still hangs is not handed over either.
        QTest::mouseClick(table->widgetAt(tiles.indexOf("1001")), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts().filter(reason).size(), 2, 20000);
        QVERIFY(store->hub()->mainWidgetHides.isEmpty());
        QCOMPARE(resultPage(panel), 0);
        typist.kill();
        QVERIFY(typist.waitForFinished(5000));
    }

    // The POS is back: the same touch hands the pick over and it is learned,
    // once, so the failed touch was not.
    g_outputType = TcpOutput;
    pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
    QVERIFY(pos->waitForConnected(5000));
    QTRY_VERIFY(posLink->isTcpClientConnected());
    QTest::mouseClick(table->widgetAt(tiles.indexOf("1001")), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QCOMPARE(resultPage(panel), 2);
    QCOMPARE(store->hub()->mainWidgetHides, QList<bool>{true});
    store->hub()->mainWidgetHides.clear();
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(learn), learnedBefore + 1, 10000);
    QTest::qWait(300);
    QCOMPARE(service->requestCount(learn), learnedBefore + 1);
}

void TstMainWidgetRecognition::udpPickOnTheLan_data()
{
    QTest::addColumn<bool>("posHeard");   // the weight came from the POS as a datagram; else the link heard nothing
    QTest::newRow("POS heard from") << true;
    QTest::newRow("POS not heard from") << false;
}

// UDP output with the POS on another machine (`posLinkLan` 1): a pick goes
// to the POS the link heard from; with none heard from, nothing could take
// it at 127.0.0.1, so it is told as not handed over and stays for another
// touch.
void TstMainWidgetRecognition::udpPickOnTheLan()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(bool, posHeard);
    const QString lan = QStringLiteral("posLinkLan");
    const auto restore = qScopeGuard([this, lan] {
        (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), lan, QString());
        g_outputType = TcpOutput;
        posLink->ChangeTriggerMode();
        pos->abort();   // its connection went with the TCP listener; init() connects again
    });
    QVERIFY((*store)->setKeyValue(QStringLiteral("k = 'system_set'"), lan, QStringLiteral("1")));
    g_outputType = UdpOutput;
    posLink->ChangeTriggerMode();
    QVERIFY(posLink->isUdpBound());
    while (udpPos.hasPendingDatagrams())
        udpPos.receiveDatagram();

    QJsonObject answer;
    if (posHeard) {
        answer = recogniseOnPanel([this] {
            udpPos.writeDatagram(QByteArray(R"({"type":"Weight","data":["0.5","1"],"sjc":1})"), QHostAddress::LocalHost,
                                 YaloSendInput::listenPort());
        });
    } else {
        answer = recogniseOnPanel();
    }
    QCOMPARE(answer.value("code").toInt(), 1);
    QTRY_VERIFY(tileCodes(panel).contains("1001"));
    store->hub()->mainWidgetHides.clear();
    ToastRecorder toasts(panel);
    pickTile(QStringLiteral("1001"));
    QCOMPARE(panel->currentPick().code, QStringLiteral("1001"));
    if (posHeard) {
        const QString text = expectedText();
        QTRY_VERIFY(udpPos.hasPendingDatagrams());
        QCOMPARE(udpPos.receiveDatagram().data(), YaloSendInput::replyBytes(text, 0));
        QTRY_COMPARE(resultPage(panel), 2);
        return;
    }
    const QString reason = QStringLiteral("收银机未连接，商品未发送");
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(reason), qPrintable(toasts.texts().join('|')), 20000);
    QVERIFY(!udpPos.hasPendingDatagrams());
    QVERIFY(store->hub()->mainWidgetHides.isEmpty());
    QCOMPARE(resultPage(panel), 0);
}

void TstMainWidgetRecognition::doublePrintPrintsOneLabel()
{
    if (!printer)
        QSKIP("no private CUPS scheduler here");
    const LabelPrint label = barcodeLabel();
    posLink->setLabelTemplateType0(label);
    store->hub()->mode = 2;

    const int jobsBefore = printerDevice->jobCount();
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(QStringLiteral("1001"));
    const QString text = expectedText();
    QVERIFY(!text.isEmpty());
    QVERIFY(printerDevice->waitForJobs(jobsBefore + 1));
    QCOMPARE(readPos(), YaloSendInput::replyBytes(text, 0));   // the POS gets the pick as well

    // The label is the template with the pick's barcode.
    QVERIFY(printer->printLabel(barcodeLabelOf(text)));
    QVERIFY(printerDevice->waitForJobs(jobsBefore + 2));
    QCOMPARE(printerDevice->job(jobsBefore), printerDevice->job(jobsBefore + 1));
    QTest::qWait(300);
    QCOMPARE(printerDevice->jobCount(), jobsBefore + 2);
    posLink->clearLabelTemplateType0();
}

void TstMainWidgetRecognition::doublePrintRetryPrintsOnce()
{
    if (!printer)
        QSKIP("no private CUPS scheduler here");
    LabelPrintItem code;
    code.type = QStringLiteral("txt");
    code.field = QStringLiteral("tm");
    code.font_size = 8;
    code.width = 200;
    LabelPrint label;
    label.id = 1;
    label.width = 40;
    label.height = 30;
    label.items = {code};
    posLink->setLabelTemplateType0(label);
    store->hub()->mode = 2;

    // The POS has gone: the touch hands nothing over and prints nothing.
    pos->disconnectFromHost();
    QTRY_VERIFY(!posLink->isTcpClientConnected());
    const int jobsBefore = printerDevice->jobCount();
    ToastRecorder toasts(panel);
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(QStringLiteral("1001"));
    QVERIFY2(toasts.contains(QStringLiteral("收银机未连接，商品未发送")), qPrintable(toasts.texts().join('|')));
    QVERIFY(resultPage(panel) != 2);

    // The retry with the POS back: one pick reached it, one label.
    pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
    QVERIFY(pos->waitForConnected(5000));
    QTRY_VERIFY(posLink->isTcpClientConnected());
    pickTile(QStringLiteral("1001"));
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QVERIFY(printerDevice->waitForJobs(jobsBefore + 1));
    QTest::qWait(300);
    QCOMPARE(printerDevice->jobCount(), jobsBefore + 1);
    posLink->clearLabelTemplateType0();
}

void TstMainWidgetRecognition::pieceCount_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("count");   // 0: refused
    QTest::newRow("three") << "3" << 3;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("fraction") << "2.5" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstMainWidgetRecognition::pieceCount()
{
    QFETCH(QString, entered);
    QFETCH(int, count);
    panel->updateWeightDisplay(reading("0.300"));
    pickTile(QStringLiteral("2001"));
    NineKey *keypad = panel->findChild<NineKey *>();
    QVERIFY(keypad);
    emit keypad->keyEndEventSig(entered);
    if (count == 0) {
        QCOMPARE(lastToast(panel), QString("输入无效"));
        QVERIFY(posQuiet());
        return;
    }
    QCOMPARE(panel->currentPick().count, count);
    QVERIFY(panel->currentPick().isPiece);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
}

void TstMainWidgetRecognition::zeroPriceQuestion()
{
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isZeroPriceTip"), QStringLiteral("1"));
    panel->setReloadOnShow(true);
    panel->hide();
    panel->show();
    panel->updateWeightDisplay(reading("0.500"));   // goods on the scale: weighed goods are sold by it
    pickTile(QStringLiteral("2002"));
    YaloMessageBox *box = openMessageBox();
    QVERIFY(box);
    QVERIFY(panel->isPopupOpen());
    // Unanswered, the end of a device sync would wait for it.
    QCOMPARE(panel->openPickDialog(), box);
    // Closed without an answer (as the countdown does): no pick, no popup left.
    box->close();
    QTRY_VERIFY(!panel->isPopupOpen());
    QTRY_COMPARE(panel->openPickDialog(), nullptr);
    QVERIFY(posQuiet());

    // Cancelled: the zero-priced pick goes on without a price change.
    pickTile(QStringLiteral("2002"));
    QVERIFY(answerMessageBox(false));
    QTRY_VERIFY(!panel->isPopupOpen());
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
}

void TstMainWidgetRecognition::refusedPickShowsWhy()
{
    // A negative net weight is no goods on the scale.
    panel->updateWeightDisplay(reading("-0.200"));
    pickTile(QStringLiteral("1001"));
    // Told in the panel's words, not the log's.
    QCOMPARE(lastToast(panel), QStringLiteral("请将商品放上秤台"));
    QVERIFY(posQuiet());
    QVERIFY(resultPage(panel) != 2);
}

// A product of a price group is charged the group's price as stored at the
// touch: not the product's own price, nor the one its tile was made with.
void TstMainWidgetRecognition::pickChargesTheGroupPriceStoredNow()
{
    QVERIFY((*store)->insertSqlValue(QStringLiteral("id,name,price,unit,type,label_id,label_name,code"),
                                     {17, "柑橘组", 9.0, "kg", "称重", -1, "", "70017"}, QStringLiteral("priceGroup"))
            >= 0);
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw,jzfs,groupId"),
                                     {"4001", "4001", "柚子", 20.0, "kg", "称重", 17}, QStringLiteral("pr"))
            >= 0);
    const auto remove = qScopeGuard([this] {
        (*store)->deleteSqlValue(QStringLiteral("bh = '4001'"), QStringLiteral("pr"));
        (*store)->deleteSqlValue(QStringLiteral("id = 17"), QStringLiteral("priceGroup"));
    });
    panel->updateWeightDisplay(reading("0.500"));
    emit panel->findChild<SoftKey *>()->editEventSig(QStringLiteral("柚子"));
    QTRY_COMPARE(tileCodes(panel), QStringList{"4001"});
    // The group's price changes while the tile is shown.
    QVERIFY((*store)->updateSqlValue(QStringLiteral("id = ?"), QStringLiteral("price = ?"), QStringLiteral("priceGroup"),
                                     {6.0, 17}));
    pickTile(QStringLiteral("4001"));
    QCOMPARE(panel->currentPick().price, 6.0);
    QCOMPARE(panel->currentPick().group.code, QStringLiteral("70017"));
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
}

void TstMainWidgetRecognition::replyCodes_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("page");      // -1: unchanged
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("box");
    QTest::newRow("1002 not initialised") << R"({"code":1002})" << -1 << "算法未完成初始化" << "";
    QTest::newRow("3006 nothing seen") << R"({"code":3006})" << 1 << "" << "";
    QTest::newRow("4001 no camera picture")
        << R"({"code":4001})" << -1 << "" << "摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。";
    QTest::newRow("all excluded") << R"({"code":1,"sku_ids":["test","1004","1003"]})" << 1 << "" << "";
    QTest::newRow("unknown code") << R"({"code":1,"sku_ids":["9999"]})" << 1 << "" << "";
    QTest::newRow("not json") << "<html>" << -1 << "" << "";
}

void TstMainWidgetRecognition::replyCodes()
{
    QFETCH(QString, reply);
    QFETCH(int, page);
    QFETCH(QString, toast);
    QFETCH(QString, box);
    const int before = resultPage(panel);
    panel->searchHttpSlot(reply);
    QCOMPARE(resultPage(panel), page < 0 ? before : page);
    if (page == 1)
        QCOMPARE(panel->findChild<SAFPxLabel *>(QStringLiteral("label_warn"))->text(),
                 QString("未识别出来~ \n 请点击重新识别，或使用搜索进行学习~"));
    QCOMPARE(lastToast(panel), toast);
    YaloMessageBox *open = openMessageBox();
    QCOMPARE(open != nullptr, !box.isEmpty());
    if (open) {
        QVERIFY(panel->isPopupOpen());
        bool shown = false;
        for (QLabel *label : open->findChildren<QLabel *>())
            shown = shown || label->text().contains(box);
        QVERIFY(shown);
        QVERIFY(answerMessageBox(true));
        QVERIFY(!panel->isPopupOpen());
    }
}

// The service writes the picture just after its reply: the pick does not
// hold the screen for it, and keeps it once it is there.
void TstMainWidgetRecognition::pictureWrittenAfterPickKept()
{
    QDir().mkpath(QStringLiteral("YALO_Service_gRPC/YALOTemp"));
    QFile::remove(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec2.jpg"));
    // The product has no picture of its own (an earlier test may have kept one).
    QFile::remove(QStringLiteral("img/CustomPic/A-7.jpg"));
    (*store)->updateSqlValue(QStringLiteral("bh = 'A-7'"), QStringLiteral("tp = NULL"), QStringLiteral("pr"));
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("1"));
    panel->setReloadOnShow(true);
    panel->hide();
    panel->show();
    panel->searchHttpSlot(QStringLiteral(R"({"code":1,"sku_ids":["A-7"],"filename":"rec2.jpg"})"));
    panel->updateWeightDisplay(reading("0.500"));
    // Written once the screen goes on after the touch.
    QTimer::singleShot(0, this, [] {
        QImage(8, 8, QImage::Format_RGB32).save(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec2.jpg"));
    });
    pickTile(QStringLiteral("A-7"));
    readPos();
    QTRY_COMPARE_WITH_TIMEOUT(
        (*store)->selectSqlValue("tp", "bh = ?", "pr", {QStringLiteral("A-7")}).value(0).value(0).toString(),
        QString("CustomPic/A-7.jpg"), 10000);
    QVERIFY(QFile::exists(QStringLiteral("img/CustomPic/A-7.jpg")));
}

void TstMainWidgetRecognition::keptPictureNamedFromCode()
{
    // The recognition picture lies in the service's folder; the product has none.
    QDir().mkpath(QStringLiteral("YALO_Service_gRPC/YALOTemp"));
    QImage(8, 8, QImage::Format_RGB32).save(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec1.jpg"));
    // Another product of the same name kept its picture under the name, as
    // the last version named it.
    QDir().mkpath(QStringLiteral("img/CustomPic"));
    QImage twinPicture(6, 6, QImage::Format_RGB32);
    twinPicture.fill(Qt::blue);
    QVERIFY(twinPicture.save(QStringLiteral("img/CustomPic/香蕉.jpg")));
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray twinBytes = bytesOf(QStringLiteral("img/CustomPic/香蕉.jpg"));
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw,jzfs,tp"),
                                     QVariantList{"A-8", "18", "香蕉", "6", "kg", "称重", "CustomPic/香蕉.jpg"},
                                     QStringLiteral("pr")) >= 0);
    const auto pictureOf = [this](const char *code) {
        return (*store)->selectSqlValue("tp", "bh = ?", "pr", {QString::fromLatin1(code)}).value(0).value(0).toString();
    };

    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("1"));
    panel->setReloadOnShow(true);
    panel->hide();
    panel->show();
    panel->searchHttpSlot(QStringLiteral(R"({"code":1,"sku_ids":["A-7"],"filename":"../rec1.jpg"})"));
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(QStringLiteral("A-7"));
    // Named like the editor and the scale front end name it: after the code.
    QVERIFY(QFile::exists(QStringLiteral("img/CustomPic/A-7.jpg")));
    QCOMPARE(pictureOf("A-7"), QString("CustomPic/A-7.jpg"));
    QCOMPARE(pictureOf("A-8"), QString("CustomPic/香蕉.jpg"));
    QCOMPARE(bytesOf(QStringLiteral("img/CustomPic/香蕉.jpg")), twinBytes);
    readPos();

    // The picture removed in the editor (opened from the learning records)
    // is the picked product's own.
    auto *records = new DeleteRecord(QStringLiteral("A-7"), QStringLiteral("香蕉"));
    records->findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
    GoodsNew *editor = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *open = qobject_cast<GoodsNew *>(top); open && open->isVisible())
            editor = open;
    }
    QVERIFY(editor);
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_delimg"))->click();
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    QCOMPARE(pictureOf("A-7"), QString());
    QVERIFY(!QFile::exists(QStringLiteral("img/CustomPic/A-7.jpg")));
    QCOMPARE(pictureOf("A-8"), QString("CustomPic/香蕉.jpg"));
    QCOMPARE(bytesOf(QStringLiteral("img/CustomPic/香蕉.jpg")), twinBytes);
    (*store)->deleteSqlValue(QStringLiteral("bh = ?"), QStringLiteral("pr"), {QStringLiteral("A-8")});
}

void TstMainWidgetRecognition::keywordsKeepCandidatesOut_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QStringList>("tiles");
    QTest::newRow("active keyword") << "{香:1;}" << QStringList{"1001"};
    QTest::newRow("inactive keyword") << "{香:0;}" << QStringList{"1001", "A-7"};
    QTest::newRow("two keywords") << "{香:1;苹:1;}" << QStringList{};
}

void TstMainWidgetRecognition::keywordsKeepCandidatesOut()
{
    QFETCH(QString, keywords);
    QFETCH(QStringList, tiles);
    (*store)->updateSqlValue(QStringLiteral("k = 'nolearn_key'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                             {keywords});
    panel->searchHttpSlot(QStringLiteral(R"({"code":1,"sku_ids":["1001","A-7"]})"));
    QCOMPARE(tileCodes(panel), tiles);
    QCOMPARE(resultPage(panel), tiles.isEmpty() ? 1 : 0);
    (*store)->updateSqlValue(QStringLiteral("k = 'nolearn_key'"), QStringLiteral("v = '{}'"), QStringLiteral("db"));
}

void TstMainWidgetRecognition::learningRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<int>("requests");
    QTest::newRow("learned") << "1001" << "{}" << 1;
    QTest::newRow("excluded code") << "1004" << "{}" << 0;
    QTest::newRow("name with an active keyword") << "1001" << "{苹:1;}" << 0;
    QTest::newRow("inactive keyword") << "1001" << "{苹:0;}" << 1;
}

void TstMainWidgetRecognition::learningRules()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(QString, code);
    QFETCH(QString, keywords);
    QFETCH(int, requests);
    (*store)->updateSqlValue(QStringLiteral("k = 'nolearn_key'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                             {keywords});
    const QString learn = QStringLiteral("GET /yalo/ai/gallery/learn");
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);   // the goods the pick sells
    const int before = service->requestCount(learn);
    pickTile(code);
    readPos();
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(learn), before + requests, 10000);
    QTest::qWait(300);   // nothing more follows
    QCOMPARE(service->requestCount(learn), before + requests);
    (*store)->updateSqlValue(QStringLiteral("k = 'nolearn_key'"), QStringLiteral("v = '{}'"), QStringLiteral("db"));
}

void TstMainWidgetRecognition::permanentPriceChange()
{
    panel->updateWeightDisplay(reading("0.500"));
    panel->pushButton_price_clicked(true);
    pickTile(QStringLiteral("1004"));
    QWidget *dialog = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        dialog = window->inherits("ChangePrice") && window->isVisible() ? window : dialog;
    QVERIFY(dialog);
    QString price = QStringLiteral("4.5");
    QMetaObject::invokeMethod(dialog, "enterEventSig", Q_ARG(QString &, price), Q_ARG(int, 0));
    QCOMPARE(panel->currentPick().price, 4.5);
    QCOMPARE((*store)->selectSqlValue("lsj", "bh = '1004'", "pr").value(0).value(0).toDouble(), 4.5);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));

    // Text that is no price changes nothing.
    panel->pushButton_price_clicked(true);
    pickTile(QStringLiteral("1004"));
    QString notPrice = QStringLiteral("abc");
    panel->priceEntered(notPrice, 0);
    QCOMPARE(lastToast(panel), QString("输入无效"));
    QCOMPARE((*store)->selectSqlValue("lsj", "bh = '1004'", "pr").value(0).value(0).toDouble(), 4.5);
    QVERIFY(posQuiet());
}

void TstMainWidgetRecognition::learnAfterPickNotDoneIsTold_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toast");   // empty: learned, nothing to tell
    QTest::newRow("learned") << "running" << "";
    QTest::newRow("silent") << "silent" << "学习失败：识别服务未响应";
    QTest::newRow("ended") << "ended" << "学习失败：识别服务未连接";
    // The service no longer knows the recognition; its English reason is not the clerk's.
    QTest::newRow("refused: restarted, recognition gone") << "restarted" << "学习失败：识别服务拒绝了请求";
}

void TstMainWidgetRecognition::learnAfterPickNotDoneIsTold()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(QString, state);
    QFETCH(QString, toast);
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);   // the goods the pick sells
    const int samples = gallerySamples(service->workingDirectory(), QStringLiteral("1001"));
    QVERIFY(setServiceState(*service, *client, state));
    auto *toasts = new ToastRecorder(panel);
    pickTile(QStringLiteral("1001"));
    // The pick reaches the POS whatever becomes of its learning.
    const QString text = expectedText();
    QCOMPARE(readPos(), YaloSendInput::replyBytes(text, 0));
    QCOMPARE(resultPage(panel), 2);
    if (toast.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(service->workingDirectory(), QStringLiteral("1001")), samples + 1,
                                  10000);
        QTest::qWait(300);   // the answer has come, and nothing is told
        QVERIFY2(toasts->texts().filter(QStringLiteral("学习失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(toast), qPrintable(toasts->texts().join(", ")), 15000);
    if (state != QLatin1String("silent"))
        QCOMPARE(gallerySamples(service->workingDirectory(), QStringLiteral("1001")), samples);
}

void TstMainWidgetRecognition::undoFollowsTheAnswer_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toast");   // empty: undone
    QTest::newRow("undone") << "running" << "";
    QTest::newRow("silent") << "silent" << "撤销失败：识别服务未响应";
    QTest::newRow("ended") << "ended" << "撤销失败：识别服务未连接";
}

void TstMainWidgetRecognition::undoFollowsTheAnswer()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(QString, state);
    QFETCH(QString, toast);
    const QString code = QStringLiteral("1001");
    // The recognition of the goods the pick sells, for it to learn from.
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);
    const int samples = gallerySamples(service->workingDirectory(), code);
    pickTile(code);
    readPos();
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(service->workingDirectory(), code), samples + 1, 10000);
    QCOMPARE(resultPage(panel), 2);
    auto *toasts = new ToastRecorder(panel);
    auto *undo = panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"));

    QVERIFY(setServiceState(*service, *client, state));
    undo->click();
    if (toast.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 10000);
        QCOMPARE(gallerySamples(service->workingDirectory(), code), samples);
        QVERIFY(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty());
        return;
    }
    // Not undone: the pick stays shown, for another press. (When the learn's
    // answer was still on its way, the undo first waits out the learn.)
    if (state == QLatin1String("silent"))
        QVERIFY(!undo->isEnabled());
    QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(toast), qPrintable(toasts->texts().join(", ")), 40000);
    QCOMPARE(resultPage(panel), 2);
    QVERIFY(undo->isEnabled());
    if (state == QLatin1String("ended"))
        QCOMPARE(gallerySamples(service->workingDirectory(), code), samples + 1);

    QVERIFY(resumeService(*service, client, 20000));
    undo->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 15000);
    if (state == QLatin1String("ended"))
        QCOMPARE(gallerySamples(service->workingDirectory(), code), samples);
}

void TstMainWidgetRecognition::undoForgetsWhatThePickTaught_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("rule");   // learn, recognise only, keyword, excluded, refused
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("early");     // the undo is pressed before the learn is answered
    QTest::addColumn<bool>("learned");
    QTest::newRow("learned") << "1001" << "learn" << false << false << true;
    QTest::newRow("learned, undone before the learn's answer") << "1001" << "learn" << false << true << true;
    QTest::newRow("paused, learned") << "1001" << "learn" << true << false << true;
    QTest::newRow("paused, undone before the learn's answer") << "1001" << "learn" << true << true << true;
    QTest::newRow("recognise only") << "1001" << "recognise only" << false << false << false;
    QTest::newRow("recognise only, paused") << "1001" << "recognise only" << true << false << false;
    QTest::newRow("no-learn keyword") << "1001" << "keyword" << false << false << false;
    QTest::newRow("excluded code") << "1004" << "excluded" << false << false << false;
    QTest::newRow("learn refused") << "1001" << "refused" << false << false << false;
    QTest::newRow("learn refused, undone before its answer") << "1001" << "refused" << false << true << false;
}

void TstMainWidgetRecognition::undoForgetsWhatThePickTaught()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(QString, code);
    QFETCH(QString, rule);
    QFETCH(bool, paused);
    QFETCH(bool, early);
    QFETCH(bool, learned);
    const QString learnRoute = QStringLiteral("GET /yalo/ai/gallery/learn");
    const QString deleteRoute = QStringLiteral("GET /yalo/ai/gallery/deletesku");
    if (rule == QLatin1String("recognise only"))
        (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_learn"), QStringLiteral("1"));
    if (rule == QLatin1String("keyword"))
        (*store)->updateSqlValue(QStringLiteral("k = 'nolearn_key'"), QStringLiteral("v = '{苹:1;}'"),
                                 QStringLiteral("db"));
    // The goods the pick sells are recognised; a restarted service no longer
    // knows that recognition: it refuses to learn from it.
    if (!paused)
        QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);
    if (rule == QLatin1String("refused"))
        QVERIFY(setServiceState(*service, *client, QStringLiteral("restarted")));
    const QList<qint64> before = gallerySampleIds(service->workingDirectory());
    QVERIFY(!gallerySampleIds(service->workingDirectory(), code).isEmpty());   // older samples to keep
    const int learns = service->requestCount(learnRoute);
    const int deletes = service->requestCount(deleteRoute);

    if (paused) {
        auto *pause = panel->findChild<QPushButton *>(QStringLiteral("pushButton_pause"));
        pause->click();
        QVERIFY(answerMessageBox(true));
        QVERIFY(pause->isChecked());
    }
    auto *toasts = new ToastRecorder(panel);
    auto *undo = panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"));
    std::unique_ptr<Stopped> stopped;
    if (early)
        stopped = std::make_unique<Stopped>(service->process().process().processId());
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(code);
    readPos();
    QCOMPARE(resultPage(panel), 2);
    undo->click();
    if (early) {
        // The undo waits for the learn's answer; the pick stays meanwhile.
        QTest::qWait(300);
        QCOMPARE(resultPage(panel), 2);
        QVERIFY(!undo->isEnabled());
        stopped.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 20000);
    QVERIFY(undo->isEnabled());
    QVERIFY2(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    // Every sample there before is there still, and nothing else is.
    QCOMPARE(gallerySampleIds(service->workingDirectory()), before);
    if (learned) {
        QCOMPARE(service->requestCount(learnRoute), learns + 1);
        QCOMPARE(service->requestCount(deleteRoute), deletes + 1);
    } else {
        // Nothing taught, nothing to forget: the service is not asked.
        QCOMPARE(service->requestCount(deleteRoute), deletes);
    }
    if (rule == QLatin1String("refused"))
        QVERIFY2(toasts->contains(QStringLiteral("学习失败：识别服务拒绝了请求")), qPrintable(toasts->texts().join(", ")));
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_learn"), QStringLiteral("0"));
    (*store)->updateSqlValue(QStringLiteral("k = 'nolearn_key'"), QStringLiteral("v = '{}'"), QStringLiteral("db"));
}

void TstMainWidgetRecognition::undoOfUnansweredLearnForgetsItsOwn_data()
{
    QTest::addColumn<bool>("made");   // the service learns after the time-out
    QTest::newRow("learned after its time-out") << true;
    QTest::newRow("never learned") << false;
}

// A learn left unanswered may or may not have been made: its undo forgets
// what was learned from the recognition the panel showed, exactly that, and
// never an older sample of the code.
void TstMainWidgetRecognition::undoOfUnansweredLearnForgetsItsOwn()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(bool, made);
    const QString code = QStringLiteral("1001");
    // Made for sure, answered too late for sure: the service holds each
    // learn's answer well past the client's time-out, after making it.
    const int timeoutMs = 2000;
    if (made) {
        qputenv("YALO_TEST_LEARN_ANSWER_DELAY_MS", QByteArray::number(timeoutMs * 3));
        const bool restarted = setServiceState(*service, *client, QStringLiteral("restarted"));
        qunsetenv("YALO_TEST_LEARN_ANSWER_DELAY_MS");
        learnAnswerHeld = true;
        QVERIFY(restarted);
    }
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    panel->serialData1Slot(reading("0.000"));
    posLink->networkWeight(0.5, true);
    QVERIFY(replies.wait(20000));
    QTRY_VERIFY(tileCodes(panel).contains(code));
    const QList<qint64> before = gallerySampleIds(service->workingDirectory());
    QVERIFY(!gallerySampleIds(service->workingDirectory(), code).isEmpty());   // older samples to keep
    const int learns = service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn"));

    // The service does not answer the learn in time.
    auto *toasts = new ToastRecorder(panel);
    client->setRequestTimeout(made ? timeoutMs : 800);
    std::unique_ptr<Stopped> stopped;
    if (!made)
        stopped = std::make_unique<Stopped>(service->process().process().processId());
    auto *tiles = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    auto *tile = static_cast<CandidateTile *>(tiles->widgetAt(tileCodes(panel).indexOf(code)));
    const FLDATA data = *tile->getData();
    emit tile->clicked2(data.code, data, data.price, 1.0, data.isBaned);
    readPos();
    QCOMPARE(resultPage(panel), 2);
    QTRY_VERIFY2_WITH_TIMEOUT(toasts->contains(QStringLiteral("学习失败：识别服务未响应")),
                              qPrintable(toasts->texts().join(", ")), 20000);
    if (made) {
        QTRY_COMPARE_WITH_TIMEOUT(gallerySampleIds(service->workingDirectory()).size(), before.size() + 1, 20000);
    } else {
        // Ended before it read the learn, and started again.
        QVERIFY(setServiceState(*service, *client, QStringLiteral("ended")));
        stopped.reset();
        QVERIFY(resumeService(*service, client, 20000));
    }
    client->setRequestTimeout(20000);

    auto *undo = panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"));
    undo->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 20000);
    QVERIFY2(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    // What the pick taught is gone, every older sample stays.
    QCOMPARE(gallerySampleIds(service->workingDirectory()), before);
    // One learn was made (the service records it once it has answered).
    if (made)
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), learns + 1, 20000);
}

void TstMainWidgetRecognition::pickOfMissingPriceGroupSendsNothing()
{
    // A product whose price group is not in the catalogue (as a sync of the
    // products alone leaves it).
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw,jzfs,groupId"),
                                     {"3001", "31", "葡萄", "20", "kg", "称重", 77}, QStringLiteral("pr"))
            >= 0);
    auto *toasts = new ToastRecorder(panel);
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(QStringLiteral("3001"));
    QVERIFY2(toasts->contains(priceGroupMissingText()), qPrintable(toasts->texts().join(", ")));
    QVERIFY(posQuiet());
    QVERIFY(resultPage(panel) != 2);
    (*store)->deleteSqlValue(QStringLiteral("bh = '3001'"), QStringLiteral("pr"));
}

void TstMainWidgetRecognition::ownPreLearnAnswersOnly()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    // Another window's pre-learning: its answer is not the panel's to show.
    auto *toasts = new ToastRecorder(panel);
    const quint64 request = client->requestPreLearn({QStringLiteral("1001")}, {QStringLiteral("苹果")}, 1);
    bool answered = false;
    client->whenAnswered(request, this, [&answered](const ServiceAnswer &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
    QTest::qWait(200);
    QVERIFY2(toasts->texts().filter(QStringLiteral("预学习")).isEmpty(), qPrintable(toasts->texts().join(", ")));
}

// Goods laid on the platform: the panel's own recognition, answered.
QJsonObject TstMainWidgetRecognition::recogniseOnPanel(const std::function<void()> &weigh)
{
    return panelAnswer([this, weigh] {
        panel->serialData1Slot(reading("0.000"));
        if (weigh)
            weigh();
        else
            posLink->networkWeight(0.5, true);
    });
}

// The reply to the recognition that `trigger` makes the panel ask for.
QJsonObject TstMainWidgetRecognition::panelAnswer(const std::function<void()> &trigger)
{
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    const quint64 before = panel->pendingRecognition();
    trigger();
    // The request leaves after the settle delay: its reply is the one whose
    // number the panel waits for.
    QJsonObject answer;
    QTest::qWaitFor([&] {
        const quint64 request = panel->pendingRecognition();
        for (const QList<QVariant> &reply : qAsConst(replies)) {
            if (request != before && reply.at(0).toULongLong() == request) {
                answer = QJsonDocument::fromJson(reply.at(1).toString().toUtf8()).object();
                return true;
            }
        }
        return false;
    }, 20000);
    return answer;
}

// The tile of a product of its own at `price`, shown by the search.
QWidget *TstMainWidgetRecognition::productTile(const QString &code, const QString &name, double price)
{
    if ((*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"), {code}) <= 0)
        (*store)->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw,jzfs"), {code, code, name, price, "kg", "称重"},
                                 QStringLiteral("pr"));
    (*store)->updateSqlValue(QStringLiteral("bh = ?"), QStringLiteral("lsj = ?"), QStringLiteral("pr"), {price, code});
    emit panel->findChild<SoftKey *>()->editEventSig(name);
    if (!QTest::qWaitFor([this, code] { return tileCodes(panel) == QStringList{code}; }, 5000))
        return nullptr;
    return panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"))->widgetAt(0);
}

void TstMainWidgetRecognition::retrySendsTheClerksPick_data()
{
    QTest::addColumn<bool>("keyboard");    // the keyboard-input program hangs; else no POS is connected
    QTest::addColumn<QString>("choice");   // the dialog's mode button
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pluginMode");
    QTest::addColumn<double>("price");     // what the retry sends
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("later");     // what a new pick of the tile sends afterwards
    const QString temp = QStringLiteral("pushButton_temp");
    const QString perm = QStringLiteral("pushButton_perm");
    const QString cut = QStringLiteral("pushButton_discount");
    QTest::newRow("temporary, no POS") << false << temp << "5" << 0 << 5.0 << 1.0 << 8.0;
    QTest::newRow("temporary, no POS, double print") << false << temp << "5" << 2 << 5.0 << 1.0 << 8.0;
    QTest::newRow("discount, no POS") << false << cut << "0.5" << 0 << 8.0 << 0.5 << 8.0;
    QTest::newRow("discount, no POS, double print") << false << cut << "0.5" << 2 << 8.0 << 0.5 << 8.0;
    QTest::newRow("permanent, no POS") << false << perm << "5" << 0 << 5.0 << 1.0 << 5.0;
    QTest::newRow("permanent, no POS, double print") << false << perm << "5" << 2 << 5.0 << 1.0 << 5.0;
    QTest::newRow("temporary, program hung") << true << temp << "5" << 0 << 5.0 << 1.0 << 8.0;
    QTest::newRow("discount, program hung, double print") << true << cut << "0.5" << 2 << 8.0 << 0.5 << 8.0;
    QTest::newRow("permanent, program hung") << true << perm << "5" << 0 << 5.0 << 1.0 << 5.0;
}

// 改价 or 折扣 on a tile of 8.00, the hand-off fails, the POS comes back and
// the same tile is touched again: the POS (and the label) get the pick the
// clerk made, never the tile's 8.00; a new pick afterwards has the price the
// store holds.
void TstMainWidgetRecognition::retrySendsTheClerksPick()
{
    QFETCH(bool, keyboard);
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(int, pluginMode);
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(double, later);
    if (pluginMode == 2 && !printer)
        QSKIP("no private CUPS scheduler here");
    if (keyboard && !QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    LabelPrintItem code;
    code.type = QStringLiteral("txt");
    code.field = QStringLiteral("tm");
    code.font_size = 8;
    code.width = 200;
    LabelPrint label;
    label.id = 1;
    label.width = 40;
    label.height = 30;
    label.items = {code};
    const auto restore = qScopeGuard([this] {
        posLink->clearLabelTemplateType0();
        g_outputType = TcpOutput;
    });
    if (pluginMode == 2) {
        posLink->setLabelTemplateType0(label);
        store->hub()->mode = 2;
    }
    QProcess typist;
    const QString typed1 = QDir(store->path()).filePath(QStringLiteral("retry-hung.log"));
    const QString typed2 = QDir(store->path()).filePath(QStringLiteral("retry-%1.log").arg(QTest::currentDataTag()));
    if (keyboard) {
        QVERIFY(startTypist(typist, typed1));
        QVERIFY(stopTypistOutsideLock(typist));
        g_outputType = StringOutput;
    } else {
        pos->disconnectFromHost();
        QTRY_VERIFY(!posLink->isTcpClientConnected());
    }

    panel->updateWeightDisplay(reading("0.500"));
    QWidget *tile = productTile(QStringLiteral("1005"), QStringLiteral("橙子"), 8.0);
    QVERIFY(tile);
    if (choice == QLatin1String("pushButton_discount"))
        panel->pushButtton_discount_clicked(true);
    else
        panel->pushButton_price_clicked(true);
    ToastRecorder toasts(panel);
    const int jobs = printer ? printerDevice->jobCount() : 0;
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QWidget *dialog = nullptr;
    QTRY_VERIFY((dialog = openPriceDialog()));
    enterOnDialog(dialog, choice, typed);
    const QString reason = keyboard ? QStringLiteral("键盘输入程序未响应，商品未输出")
                                    : QStringLiteral("收银机未连接，商品未发送");
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(reason), qPrintable(toasts.texts().join('|')), 20000);
    QVERIFY(resultPage(panel) != 2);
    const auto storedPrice = [this] {
        return (*store)->selectSqlValue("lsj", "bh = '1005'", "pr").value(0).value(0).toDouble();
    };
    if (choice == QLatin1String("pushButton_perm"))
        QCOMPARE(storedPrice(), 5.0);

    // The POS is back: the same tile, touched again, sends what the clerk chose.
    if (keyboard) {
        typist.kill();
        QVERIFY(typist.waitForFinished(5000));
        QVERIFY(startTypist(typist, typed2));
    } else {
        pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
        QVERIFY(pos->waitForConnected(5000));
        QTRY_VERIFY(posLink->isTcpClientConnected());
    }
    const auto handedOver = [&](double wantPrice, double wantDiscount) {
        const QStringList typedBefore = fileText(typed2).split(QLatin1Char('\n'));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(panel->currentPick().price, wantPrice);
        QCOMPARE(panel->currentPick().discount, wantDiscount);
        const QString text = expectedText();
        QVERIFY(!text.isEmpty());
        if (keyboard) {
            // Typed once more (the program keeps its log open).
            QTRY_COMPARE_WITH_TIMEOUT(fileText(typed2).split(QLatin1Char('\n')).filter(text.trimmed()).size(),
                                      typedBefore.filter(text.trimmed()).size() + 1, 10000);
        } else {
            QCOMPARE(readPos(), YaloSendInput::replyBytes(text, 0));
        }
        QTRY_COMPARE(resultPage(panel), 2);
    };
    handedOver(price, discount);
    PriceInfo tilePick = panel->currentPick();
    tilePick.price = 8.0;
    tilePick.discount = 1.0;
    QVERIFY(getInputStr(tilePick, 0.5, 1.0) != expectedText());   // the tile's price makes another text
    if (pluginMode == 2) {
        // One label, of the pick the POS got.
        QVERIFY(printerDevice->waitForJobs(jobs + 1));
        LabelPrint expected = label;
        expected.barcode = expectedText().trimmed();
        expected.items[0].value = expected.barcode;
        QVERIFY(printer->printLabel(expected));
        QVERIFY(printerDevice->waitForJobs(jobs + 2));
        QCOMPARE(printerDevice->job(jobs), printerDevice->job(jobs + 1));
    }

    // Handed over, the pick is done: the next touch is a new pick, at the
    // price the store holds.
    posLink->clearLabelTemplateType0();
    handedOver(later, 1.0);
    if (keyboard) {
        posLink->sendQuitCommand();
        if (!typist.waitForFinished(3000))
            typist.kill();
        typist.waitForFinished(3000);
    }
    (*store)->updateSqlValue(QStringLiteral("bh = '1005'"), QStringLiteral("lsj = '8'"), QStringLiteral("pr"));
}

// A permanent price the store does not take is told on the dialog, which
// stays; nothing goes to the POS.
void TstMainWidgetRecognition::permanentPriceNotStoredIsTold()
{
    panel->updateWeightDisplay(reading("0.500"));
    QWidget *tile = productTile(QStringLiteral("1005"), QStringLiteral("橙子"), 8.0);
    QVERIFY(tile);
    QVERIFY(refuseWrites(store->get(), QStringLiteral("pr")));
    const auto allowWrites = qScopeGuard([this] {
        for (const char *event : {"insert", "update", "delete"})
            (*store)->execSqlValues({{QStringLiteral("drop trigger refuse_%1_pr").arg(QLatin1String(event)), {}}});
    });
    panel->pushButton_price_clicked(true);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QWidget *dialog = nullptr;
    QTRY_VERIFY((dialog = openPriceDialog()));
    // The recorder goes with the dialog, whenever that is deleted.
    auto *toasts = new ToastRecorder(dialog);
    QPointer<QWidget> stays(dialog);
    enterOnDialog(dialog, QStringLiteral("pushButton_perm"), QStringLiteral("5"));
    QVERIFY2(toasts->contains(QStringLiteral("价格保存失败")), qPrintable(toasts->texts().join('|')));
    QCOMPARE(openPriceDialog(), dialog);
    stays->close();
    QVERIFY(posQuiet());
    QCOMPARE((*store)->selectSqlValue("lsj", "bh = '1005'", "pr").value(0).value(0).toDouble(), 8.0);
    panel->pushButton_price_clicked(false);
}

void TstMainWidgetRecognition::pickLearnsTheRecognitionOfItsTouch_data()
{
    QTest::addColumn<bool>("dialog");   // the price dialog is open; else the hand-off waits for the program
    QTest::newRow("hand-off held by a stopped keyboard-input program") << false;
    QTest::newRow("price dialog open") << true;
}

// A second recognition answered while the pick is under way is the next
// pick's: a pick whose hand-off waits learns from the recognition of its
// touch and keeps that recognition's picture; a pick whose price dialog was
// answered on the next goods learns from neither.
void TstMainWidgetRecognition::pickLearnsTheRecognitionOfItsTouch()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(bool, dialog);
    if (!dialog && !QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    const QString code = QStringLiteral("1001");
    const QDir camera(service->cameraFolder(0));
    const QString serviceTemp = QDir(service->workingDirectory()).filePath(QStringLiteral("YALOTemp"));
    QDir().mkpath(QStringLiteral("YALO_Service_gRPC/YALOTemp"));
    // The service's pictures, where the panel looks for them.
    const auto sharePicture = [&serviceTemp](const QString &name) {
        QTRY_VERIFY(QFileInfo::exists(QDir(serviceTemp).filePath(name)));
        QFile::remove(QStringLiteral("YALO_Service_gRPC/YALOTemp/") + name);
        QVERIFY(QFile::copy(QDir(serviceTemp).filePath(name), QStringLiteral("YALO_Service_gRPC/YALOTemp/") + name));
    };
    QProcess typist;
    const QString typed = QDir(store->path()).filePath(QStringLiteral("learn-touch.log"));
    const auto restore = qScopeGuard([&] {
        QFile::remove(camera.filePath(QStringLiteral("99.png")));
        (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("0"));
        (*store)->updateSqlValue(QStringLiteral("bh = '1001'"), QStringLiteral("tp = NULL"), QStringLiteral("pr"));
        posLink->setHandOffWait(1500);
        g_outputType = TcpOutput;
        if (typist.state() != QProcess::NotRunning) {
            ::kill(pid_t(typist.processId()), SIGCONT);
            typist.kill();
            typist.waitForFinished(3000);
        }
    });
    // The product has no picture of its own; the panel keeps recognition pictures.
    (*store)->updateSqlValue(QStringLiteral("bh = '1001'"), QStringLiteral("tp = NULL"), QStringLiteral("pr"));
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("1"));
    panel->setReloadOnShow(true);
    panel->hide();
    panel->show();

    const QJsonObject first = recogniseOnPanel();
    QCOMPARE(first.value("code").toInt(), 1);
    const qint64 firstId = qint64(first.value("id").toDouble());
    const QString firstPicture = first.value("filename").toString();
    QVERIFY(firstId > 0 && !firstPicture.isEmpty());
    sharePicture(firstPicture);
    QTRY_VERIFY(tileCodes(panel).contains(code));
    const QList<qint64> learnedFrom = gallerySampleRecognitions(service->workingDirectory(), code);

    if (dialog) {
        panel->pushButton_price_clicked(true);
    } else {
        QVERIFY(startTypist(typist, typed));
        QVERIFY(stopTypistOutsideLock(typist));
        g_outputType = StringOutput;
        posLink->setHandOffWait(60000);   // the program, not the clock, ends this hand-off
    }
    auto *table = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QTest::mouseClick(table->widgetAt(tileCodes(panel).indexOf(code)), Qt::LeftButton, {}, QPoint(30, 30));
    QWidget *priceDialog = nullptr;
    if (dialog)
        QTRY_VERIFY((priceDialog = openPriceDialog()));

    // Other goods on the platform, recognised while the pick is under way.
    QVERIFY(stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true).save(camera.filePath("99.png")));
    const QJsonObject second = recogniseOnPanel();
    QCOMPARE(second.value("code").toInt(), 1);
    const qint64 secondId = qint64(second.value("id").toDouble());
    const QString secondPicture = second.value("filename").toString();
    QVERIFY(secondId != firstId && secondPicture != firstPicture);
    sharePicture(secondPicture);
    QVERIFY(fileBytes(QStringLiteral("YALO_Service_gRPC/YALOTemp/") + firstPicture)
            != fileBytes(QStringLiteral("YALO_Service_gRPC/YALOTemp/") + secondPicture));

    if (dialog) {
        enterOnDialog(priceDialog, QStringLiteral("pushButton_temp"), QStringLiteral("5"));
        QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    } else {
        // A tile touched while the program has not taken the pick says why
        // nothing happens.
        QTRY_VERIFY(table->count() > 0);
        ToastRecorder toasts(panel);
        QTest::mouseClick(table->widgetAt(0), Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY2(toasts.contains(QStringLiteral("上一件商品正在输出，请稍候")), qPrintable(toasts.texts().join('|')));
        QCOMPARE(panel->currentPick().code, code);
        ::kill(pid_t(typist.processId()), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(fileText(typed).contains(expectedText().trimmed()), 10000);
    }
    const auto kept = [this] {
        return (*store)->selectSqlValue("tp", "bh = '1001'", "pr").value(0).value(0).toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(resultPage(panel), 2, 10000);
    if (dialog) {
        // The goods were lifted and others laid before the price was
        // answered: the pick goes out on the goods now on the platter, which
        // its recognition is not of, so it teaches nothing and keeps no
        // picture.
        QCOMPARE(gallerySampleRecognitions(service->workingDirectory(), code), learnedFrom);
        QVERIFY(kept().isEmpty());
        return;
    }
    // One sample more, learned from the first recognition.
    QTRY_COMPARE_WITH_TIMEOUT(gallerySampleRecognitions(service->workingDirectory(), code).size(),
                              learnedFrom.size() + 1, 10000);
    QCOMPARE(gallerySampleRecognitions(service->workingDirectory(), code).last(), firstId);
    // The product's picture is the first recognition's.
    QTRY_VERIFY(!kept().isEmpty());
    QCOMPARE(fileBytes(QStringLiteral("img/") + kept()),
             fileBytes(QStringLiteral("YALO_Service_gRPC/YALOTemp/") + firstPicture));
}

// The output delay changed while a text waits to be taken: the text stays
// in the block, is typed once, and the delay follows it.
void TstMainWidgetRecognition::delayChangeWaitsForTheTextUnderWay()
{
    if (!QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    QProcess typist;
    const QString typed = QDir(store->path()).filePath(QStringLiteral("delay.log"));
    QVERIFY(startTypist(typist, typed));
    QVERIFY(stopTypistOutsideLock(typist));
    const auto restore = qScopeGuard([&] {
        posLink->setHandOffWait(1500);
        g_outputType = TcpOutput;
        endTypist(typist, posLink);
    });
    g_outputType = StringOutput;
    posLink->setHandOffWait(60000);
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(QStringLiteral("1001"));
    const QString text = expectedText().trimmed();
    QVERIFY(posLink->isHandingOver());
    posLink->setOutputDelay(35);   // as the settings window does
    ::kill(pid_t(typist.processId()), SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(fileText(typed).contains(QStringLiteral("delay 35")), 10000);
    const QStringList lines = fileText(typed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.filter(text).size(), 1);
    QVERIFY(lines.indexOf(QStringLiteral("delay 35")) > lines.indexOf(lines.filter(text).first()));
    QTRY_COMPARE(resultPage(panel), 2);
}

void TstMainWidgetRecognition::pickLearnsOnlyItsOwnWeighing_data()
{
    QTest::addColumn<QString>("before");   // what happened before the search pick
    QTest::addColumn<int>("learned");      // samples the pick adds
    QTest::newRow("nothing recognised") << "nothing" << 0;
    QTest::newRow("another weighing, lifted") << "lifted" << 0;
    QTest::newRow("its own goods recognised") << "recognised" << 1;
}

// A pick from a search learns from the recognition of the goods it sells,
// made for the weighing still on the platter; with none it learns nothing
// and tells nothing of learning.
void TstMainWidgetRecognition::pickLearnsOnlyItsOwnWeighing()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(QString, before);
    QFETCH(int, learned);
    const QString code = QStringLiteral("1001");
    const QString learnRoute = QStringLiteral("GET /yalo/ai/gallery/learn");
    qint64 recognition = 0;
    if (before != QLatin1String("nothing")) {
        const QJsonObject answer = recogniseOnPanel();
        QCOMPARE(answer.value("code").toInt(), 1);
        recognition = qint64(answer.value("id").toDouble());
        QVERIFY(recognition > 0);
    }
    if (before == QLatin1String("lifted"))
        panel->serialData1Slot(reading("0.000"));   // those goods leave the platter
    panel->updateWeightDisplay(reading("0.500"));
    const int samples = gallerySamples(service->workingDirectory(), code);
    const int learns = service->requestCount(learnRoute);
    auto *toasts = new ToastRecorder(panel);

    QString name = QStringLiteral("苹果");
    emit panel->findChild<SoftKey *>()->editEventSig(name);
    QTRY_COMPARE(tileCodes(panel), QStringList{code});
    pickTile(code);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_COMPARE(resultPage(panel), 2);

    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(learnRoute), learns + learned, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(service->workingDirectory(), code), samples + learned, 10000);
    QTest::qWait(300);   // nothing more follows
    QCOMPARE(service->requestCount(learnRoute), learns + learned);
    QCOMPARE(gallerySamples(service->workingDirectory(), code), samples + learned);
    if (learned)
        QCOMPARE(gallerySampleRecognitions(service->workingDirectory(), code).last(), recognition);
    QVERIFY2(toasts->texts().filter(QStringLiteral("学习")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    for (const QString &text : toasts->texts())
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
}

// 改价 on a tile, the hand-off held by a stopped keyboard-input program; the
// goods are lifted and the next customer's recognised meanwhile, then the
// hand-off fails: the held pick is dropped, and the same product's new tile
// sends the price the store holds, not the one typed for the goods before.
void TstMainWidgetRecognition::heldPickDroppedByTheNextWeighing()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    if (!QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    const QString code = QStringLiteral("1001");
    QProcess typist;
    const QString typed = QDir(store->path()).filePath(QStringLiteral("held-weighing.log"));
    const auto restore = qScopeGuard([&] {
        posLink->setHandOffWait(1500);
        g_outputType = TcpOutput;
        if (typist.state() != QProcess::NotRunning) {
            endTypist(typist, posLink);
        }
    });
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);
    QTRY_VERIFY(tileCodes(panel).contains(code));
    QVERIFY(startTypist(typist, QDir(store->path()).filePath(QStringLiteral("held-hung.log"))));
    QVERIFY(stopTypistOutsideLock(typist));
    g_outputType = StringOutput;
    posLink->setHandOffWait(60000);   // the test, not the clock, ends this hand-off

    ToastRecorder toasts(panel);
    panel->pushButton_price_clicked(true);
    auto *table = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QTest::mouseClick(table->widgetAt(tileCodes(panel).indexOf(code)), Qt::LeftButton, {}, QPoint(30, 30));
    QWidget *dialog = nullptr;
    QTRY_VERIFY((dialog = openPriceDialog()));
    enterOnDialog(dialog, QStringLiteral("pushButton_temp"), QStringLiteral("5"));
    QCOMPARE(panel->currentPick().price, 5.0);
    QTRY_VERIFY(posLink->isHandingOver());

    // The goods are lifted and the next customer's recognised while it waits.
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);
    QTRY_VERIFY(tileCodes(panel).contains(code));
    // Then the hand-off fails: the program (restarted) cleared the command.
    {
        QSharedMemory block(SendInputLink::memoryKey());
        QVERIFY(SendInputLink::attachBlock(block));
        QVERIFY(block.lock());
        static_cast<SendInputBlock *>(block.data())->command = Idle;
        block.unlock();
    }
    const QString reason = QStringLiteral("键盘输入程序未响应，商品未输出");
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(reason), qPrintable(toasts.texts().join('|')), 20000);
    typist.kill();
    QVERIFY(typist.waitForFinished(5000));
    QVERIFY(startTypist(typist, typed));

    // The new goods' tile is a new pick at the stored price.
    const double stored = (*store)->selectSqlValue("lsj", "bh = '1001'", "pr").value(0).value(0).toDouble();
    QTest::mouseClick(table->widgetAt(tileCodes(panel).indexOf(code)), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(panel->currentPick().price, stored);
    const QString text = expectedText().trimmed();
    QVERIFY(!text.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(fileText(typed).contains(text), 10000);
    QTRY_COMPARE(resultPage(panel), 2);
}

void TstMainWidgetRecognition::heldPickRetryReadsTheStore_data()
{
    QTest::addColumn<bool>("deleted");   // the product is deleted meanwhile; else its price changes
    QTest::newRow("price changed in the store") << false;
    QTest::newRow("product deleted") << true;
}

// A pick the POS did not get, without a typed price, is retried after the
// store changed (an import, a sync): the stored price goes; a product
// deleted meanwhile is refused with a message and nothing is sent, and 撤销
// then undoes nothing of the pick before it.
void TstMainWidgetRecognition::heldPickRetryReadsTheStore()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(bool, deleted);
    const QString deleteRoute = QStringLiteral("GET /yalo/ai/gallery/deletesku");
    const auto restore = qScopeGuard([this] {
        (*store)->deleteSqlValue(QStringLiteral("bh = '1006'"), QStringLiteral("pr"));
    });
    // An older pick, handed over and learned.
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);
    const int samples = gallerySamples(service->workingDirectory(), QStringLiteral("1001"));
    pickTile(QStringLiteral("1001"));
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(service->workingDirectory(), QStringLiteral("1001")), samples + 1, 10000);
    const int deletes = service->requestCount(deleteRoute);

    // The next pick, from a search, does not reach the POS: it is held.
    QWidget *tile = productTile(QStringLiteral("1006"), QStringLiteral("柚子"), 8.0);
    QVERIFY(tile);
    pos->disconnectFromHost();
    QTRY_VERIFY(!posLink->isTcpClientConnected());
    ToastRecorder toasts(panel);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    QTRY_VERIFY2(toasts.contains(QStringLiteral("收银机未连接，商品未发送")), qPrintable(toasts.texts().join('|')));
    QCOMPARE(panel->currentPick().price, 8.0);

    // The store changes meanwhile; the POS comes back; the tile is touched again.
    if (deleted)
        QVERIFY((*store)->deleteSqlValue(QStringLiteral("bh = '1006'"), QStringLiteral("pr")));
    else
        QVERIFY((*store)->updateSqlValue(QStringLiteral("bh = '1006'"), QStringLiteral("lsj = 9"), QStringLiteral("pr")));
    pos->connectToHost(QHostAddress::LocalHost, YaloSendInput::listenPort());
    QVERIFY(pos->waitForConnected(5000));
    QTRY_VERIFY(posLink->isTcpClientConnected());
    pos->readAll();
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    if (!deleted) {
        QCOMPARE(panel->currentPick().price, 9.0);
        QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
        QTRY_COMPARE(resultPage(panel), 2);
        return;
    }
    QTRY_VERIFY2(toasts.contains(productGoneText()), qPrintable(toasts.texts().join('|')));
    QVERIFY(posQuiet());
    QVERIFY(resultPage(panel) != 2);
    // 撤销 undoes nothing of the older pick.
    panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"))->click();
    QTest::qWait(500);
    QCOMPARE(service->requestCount(deleteRoute), deletes);
    QCOMPARE(gallerySamples(service->workingDirectory(), QStringLiteral("1001")), samples + 1);
}

void TstMainWidgetRecognition::productDelistedMeanwhileNotSold_data()
{
    QTest::addColumn<bool>("underDialog");   // delisted while the pick's price dialog is open
    QTest::newRow("after its tile was shown") << false;
    QTest::newRow("while its price dialog is open") << true;
}

// A product that a POS import delists after its tile was shown is refused
// with a message, as a deleted one: nothing reaches the POS and the pick is
// not shown. Listed again by the next import, the same tile sells.
void TstMainWidgetRecognition::productDelistedMeanwhileNotSold()
{
    QFETCH(bool, underDialog);
    const QString code = QStringLiteral("1009");
    const QString posFile = QDir(store->path()).filePath(QStringLiteral("pos.db"));
    const auto import = [&](const char *zt) {
        QString failure;
        const bool made = makeSqlitePos(posFile,
                                        {QStringLiteral("drop table if exists plu"),
                                         QStringLiteral("create table plu (bh text, mc text, lsj real, dw text, zt text)"),
                                         QStringLiteral("insert into plu values ('%1', '杨桃', 8, 'kg', '%2')")
                                             .arg(code, QLatin1String(zt))},
                                        &failure);
        return made && importFromSqlitePos(store->get(), posFile, QStringLiteral("select bh, mc, lsj, dw, zt from plu"));
    };
    const auto restore = qScopeGuard([this, code] {
        (*store)->deleteSqlValue(QStringLiteral("bh = ?"), QStringLiteral("pr"), {code});
        setDbRowValue(store->get(), QStringLiteral("default_price_change_sku"), QString());
    });
    // A product whose every pick opens the price dialog.
    if (underDialog)
        QVERIFY(setDbRowValue(store->get(), QStringLiteral("default_price_change_sku"), code + QLatin1Char(';')));
    QVERIFY(import("1"));
    panel->updateWeightDisplay(reading("0.500"));
    QWidget *tile = productTile(code, QStringLiteral("杨桃"), 8.0);
    QVERIFY(tile);
    ToastRecorder toasts(panel);
    const auto pick = [&](bool delistOnTheWay) {
        // A touch while the tile still counts the last one's release as a
        // bounce would be swallowed: its timers run out first.
        const QList<QTimer *> timers = tile->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QTRY_VERIFY(std::none_of(timers.begin(), timers.end(), [](QTimer *timer) { return timer->isActive(); }));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        if (!underDialog)
            return;
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openPriceDialog()));
        if (delistOnTheWay)
            QVERIFY(import("0"));
        enterOnDialog(dialog, QStringLiteral("pushButton_temp"), QStringLiteral("5"));
    };

    if (!underDialog)
        QVERIFY(import("0"));
    pick(true);
    QTRY_VERIFY2(toasts.contains(productDelistedText()), qPrintable(toasts.texts().join('|')));
    QVERIFY(posQuiet());
    QVERIFY(resultPage(panel) != 2);

    QVERIFY(import("1"));
    pick(false);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_COMPARE(resultPage(panel), 2);
}

QTEST_MAIN(TstMainWidgetRecognition)
#include "tst_mainwidgetrecognition.moc"

// An undo that waits for its learn's answer while a newer pick of the same
// code is made takes back its own pick only: the newer card stays, and its
// own undo forgets what the newer pick taught.
void TstMainWidgetRecognition::undoLeavesNewerPickOfSameCode()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    const QString code = QStringLiteral("1001");
    const QString learnRoute = QStringLiteral("GET /yalo/ai/gallery/learn");
    const QString deleteRoute = QStringLiteral("GET /yalo/ai/gallery/deletesku");
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);   // the goods both picks sell
    const QList<qint64> before = gallerySampleIds(service->workingDirectory());
    const int learns = service->requestCount(learnRoute);
    const int deletes = service->requestCount(deleteRoute);
    store->hub()->locked = true;   // the panel stays with its card
    auto *toasts = new ToastRecorder(panel);
    auto *undo = panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"));

    // The service holds both learns: the first pick's undo waits for its own.
    auto stopped = std::make_unique<Stopped>(service->process().process().processId());
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(code);
    readPos();
    QCOMPARE(resultPage(panel), 2);
    undo->click();
    QVERIFY(!undo->isEnabled());
    pickTile(code);
    readPos();
    QCOMPARE(resultPage(panel), 2);
    stopped.reset();

    // The first undo has ended: the newer pick is still shown.
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), 20000);
    QCOMPARE(resultPage(panel), 2);
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(learnRoute), learns + 2, 20000);
    QCOMPARE(service->requestCount(deleteRoute), deletes + 1);
    QTRY_COMPARE_WITH_TIMEOUT(gallerySampleIds(service->workingDirectory()).size(), before.size() + 1, 20000);

    // Its own undo takes it back.
    undo->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 20000);
    QCOMPARE(service->requestCount(deleteRoute), deletes + 2);
    QCOMPARE(gallerySampleIds(service->workingDirectory()), before);
    QVERIFY2(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
}

void TstMainWidgetRecognition::numbersNoSaleHasRefused_data()
{
    QTest::addColumn<QString>("what");   // discount 0, piece count 0, invalid weight
    QTest::addColumn<QString>("toast");
    QTest::newRow("discount of 0") << "discount" << "折扣范围为0~1";
    QTest::newRow("piece count of 0") << "pieces" << "输入无效";
    QTest::newRow("pick on 无效重量") << "invalid weight" << "无效重量";
}

// A number no sale has is refused with a message, and nothing reaches the
// POS.
void TstMainWidgetRecognition::numbersNoSaleHasRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, toast);
    auto *toasts = new ToastRecorder(panel);
    panel->updateWeightDisplay(reading("0.500"));
    const auto keys = [](QWidget *keypad, const QStringList &names) {
        for (const QString &name : names) {
            auto *key = keypad->findChild<QPushButton *>(name);
            QVERIFY2(key, qPrintable(name));
            key->click();
        }
    };
    if (what == QLatin1String("discount")) {
        panel->pushButtton_discount_clicked(true);
        pickTile(QStringLiteral("1001"));
        ChangePrice *dialog = panel->findChild<ChangePrice *>();
        QVERIFY(dialog && dialog->isVisible());
        auto *dialogToasts = new ToastRecorder(dialog);
        keys(dialog, {"pushButton_0", "pushButton_y"});
        QCOMPARE(dialogToasts->texts(), QStringList{toast});
        QVERIFY(dialog->isVisible());
        // Still open: the end of a device sync would wait for it.
        QCOMPARE(panel->openPickDialog(), dialog);
        dialog->close();
        QCOMPARE(panel->openPickDialog(), nullptr);
    } else if (what == QLatin1String("pieces")) {
        pickTile(QStringLiteral("2001"));
        NineKey *keypad = panel->findChild<NineKey *>();
        QVERIFY(keypad);
        QCOMPARE(panel->openPickDialog(), keypad);
        keys(keypad, {"pushButton_x", "pushButton_0", "pushButton_y"});
        QVERIFY(toasts->contains(toast));
    } else {
        // Over the capacity: the search's tiles are still there.
        panel->serialData2Slot(reading("99.000"));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("label_gweight"))->text(), toast);
        pickTile(QStringLiteral("1001"));
        QVERIFY(toasts->contains(toast));
    }
    QVERIFY(posQuiet());
    QVERIFY(resultPage(panel) != 2);
}

void TstMainWidgetRecognition::weighedGoodsNeedTheScale_data()
{
    QTest::addColumn<QString>("code");       // 1001 weighed, 2001 计件
    QTest::addColumn<double>("atTouch");     // kilograms on the platter at the touch
    QTest::addColumn<double>("atAnswer");    // when the price change is answered; below 0: no price change
    QTest::addColumn<QString>("toast");      // the refusal; empty: the pick goes to the POS
    const QString putOn = QStringLiteral("请将商品放上秤台");
    QTest::newRow("weighed, empty platter") << "1001" << 0.0 << -1.0 << putOn;
    QTest::newRow("weighed, goods on") << "1001" << 0.01 << -1.0 << "";
    // The panel shows 0.000: no goods to sell by.
    QTest::newRow("weighed, a weight shown as 0") << "1001" << 0.0004 << -1.0 << putOn;
    QTest::newRow("计件, empty platter") << "2001" << 0.0 << -1.0 << "";
    QTest::newRow("price answered after the goods were lifted") << "1001" << 0.01 << 0.0 << putOn;
    QTest::newRow("price answered over the capacity") << "1001" << 0.01 << 16.0 << "无效重量";
    // The weight a pick goes out with is the one when it goes out.
    QTest::newRow("price answered after the goods were laid on") << "1001" << 0.0 << 0.01 << "";
}

// The panel pinned (置顶) stays up over the platter; a product found by the
// search is touched. Weighed goods go to the POS only with goods on the
// scale, checked with the weight the pick goes out with; counted goods need
// none. The weights come as the POS link passes them on.
void TstMainWidgetRecognition::weighedGoodsNeedTheScale()
{
    QFETCH(QString, code);
    QFETCH(double, atTouch);
    QFETCH(double, atAnswer);
    QFETCH(QString, toast);
    const QString putOn = QStringLiteral("请将商品放上秤台");
    store->hub()->locked = true;
    auto *toasts = new ToastRecorder(panel);
    const QString learnRoute = QStringLiteral("GET /yalo/ai/gallery/learn");
    const int learns = serviceUp ? service->requestCount(learnRoute) : 0;
    // Below the recognition weight: no recognition takes the search's tiles.
    posLink->networkWeight(atTouch, true);
    emit panel->findChild<SoftKey *>()->editEventSig(code);
    QTRY_VERIFY(tileCodes(panel).contains(code));
    if (atAnswer >= 0)
        panel->pushButton_price_clicked(true);
    pickTile(code);
    if (code == QLatin1String("2001")) {
        NineKey *keypad = panel->findChild<NineKey *>();
        QVERIFY(keypad);
        keypad->findChild<QPushButton *>(QStringLiteral("pushButton_y"))->click();
    } else if (atAnswer >= 0) {
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openPriceDialog()));
        posLink->networkWeight(atAnswer, true);
        enterOnDialog(dialog, QStringLiteral("pushButton_temp"), QStringLiteral("5"));
    }
    if (!toast.isEmpty()) {
        QVERIFY2(toasts->contains(toast), qPrintable(toasts->texts().join(", ")));
        QVERIFY(posQuiet());
        QVERIFY(resultPage(panel) != 2);
        if (toast == putOn)
            QVERIFY(tileCodes(panel).contains(code));   // the search stays for the goods laid on
        if (serviceUp)
            QCOMPARE(service->requestCount(learnRoute), learns);
        return;
    }
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_COMPARE(resultPage(panel), 2);
    QVERIFY2(!toasts->contains(putOn), qPrintable(toasts->texts().join(", ")));
}

void TstMainWidgetRecognition::pickGoesOutAtASteadyWeight_data()
{
    QTest::addColumn<QString>("code");       // 1001 weighed, 2001 计件, 2002 priced 0
    QTest::addColumn<QString>("road");       // how the pick goes out
    QTest::addColumn<bool>("doublePrint");   // its label is printed as well
    QTest::newRow("price dialog") << "1001" << "price" << false;
    QTest::newRow("price dialog, label printed as well") << "1001" << "price" << true;
    QTest::newRow("piece count") << "2001" << "pieces" << false;
    QTest::newRow("zero price changed") << "2002" << "zero price changed" << false;
    // The question is gone when its answer comes: the tile is touched again.
    QTest::newRow("zero price sold at 0") << "2002" << "zero price at 0" << false;
}

// 稳定 on, a scale on a pty read by the panel as the hub wires it, the panel
// pinned: the tile is touched at a stable 0.500 kg, the customer adds goods
// while the clerk answers (moving frames of 0.800 kg): nothing goes to the
// POS or the printer, the clerk is told and the answered dialog stays; at
// a stable 0.700 kg the same 确定 hands the pick over with that weight,
// which the panel shows.
void TstMainWidgetRecognition::pickGoesOutAtASteadyWeight()
{
    QFETCH(QString, code);
    QFETCH(QString, road);
    QFETCH(bool, doublePrint);
    if (doublePrint && !printer)
        QSKIP("no private CUPS scheduler here");
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    ComPortResolver::setPortsDirectory(ports.path());
    const auto setting = [this](const char *row, const char *key, const char *value) {
        (*store)->setKeyValue(QStringLiteral("k = '%1'").arg(QLatin1String(row)), QLatin1String(key),
                              QLatin1String(value));
    };
    setting("weight_set", "steady", "1");
    setting("system_set", "ischange", "1");
    setting("system_set", "isZeroPriceTip", road == QLatin1String("zero price at 0") ? "1" : "0");
    // Goods above the recognition weight, which the picked product's card
    // stays for; no recognition is armed, so none takes the search's tiles.
    PtyScale scale(ports.path());
    QVERIFY2(scale.isReady(), qPrintable(scale.errorString()));
    store->hub()->recognitionArmed = false;
    const auto forget = qScopeGuard([this, &setting] {
        delete panel;
        store->hub()->reader = nullptr;
        ComPortResolver::setPortsDirectory(QString());
        setting("weight_set", "steady", "0");
        setting("system_set", "ischange", "0");
        posLink->clearLabelTemplateType0();
    });
    store->hub()->reader = scale.reader();
    store->hub()->locked = true;   // the panel stays up with the picked product
    if (doublePrint) {
        posLink->setLabelTemplateType0(barcodeLabel());
        store->hub()->mode = 2;
    }
    makePanel();
    connect(scale.reader(), &SerialThread::serialData1, panel, &MainWidget::serialData1Slot);
    connect(scale.reader(), &SerialThread::serialData2, panel, &MainWidget::serialData2Slot);
    scale.listen(panel);
    scale.scale().repeat(dingjiangFrame("0.500"));
    scale.reader()->start();
    QVERIFY(scale.reads("0.500"));
    const auto shown = [this](const char *name) { return panel->findChild<QLabel *>(QLatin1String(name))->text(); };
    QCOMPARE(shown("label_stable"), QStringLiteral("稳定"));
    SeenToastRecorder toasts;
    const QString unsteady = QStringLiteral("商品未稳重，请稳重后点击");
    const int jobs = printer ? printerDevice->jobCount() : 0;
    pos->readAll();

    emit panel->findChild<SoftKey *>()->editEventSig(code);
    QTRY_VERIFY(tileCodes(panel).contains(code));
    if (road == QLatin1String("price")) {
        auto *change = panel->findChild<QPushButton *>(QStringLiteral("pushButton_price"));
        QCOMPARE(change->text(), QStringLiteral("改价"));
        QTest::mouseClick(change, Qt::LeftButton);
    }
    pickTile(code);
    QPointer<QWidget> dialog;
    if (road == QLatin1String("pieces"))
        QTRY_VERIFY((dialog = panel->findChild<NineKey *>()));
    else if (road == QLatin1String("zero price at 0"))
        QVERIFY(openMessageBox());
    else
        QTRY_VERIFY((dialog = openPriceDialog()));
    const auto confirm = [&dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_y")), Qt::LeftButton);
    };

    // Goods added while the clerk answers: the display swings.
    QVERIFY(scale.reads("0.800", false));
    QCOMPARE(shown("label_gweight"), QStringLiteral("0.800"));
    if (road == QLatin1String("zero price at 0"))
        QVERIFY(answerMessageBox(false));
    else if (road == QLatin1String("pieces"))
        confirm();
    else
        enterOnDialog(dialog, QStringLiteral("pushButton_temp"), QStringLiteral("5"));
    QTRY_VERIFY2(toasts.contains(unsteady), qPrintable(toasts.texts().join(", ")));
    QVERIFY(posQuiet());
    QVERIFY(resultPage(panel) != 2);
    // The answer stays for the next 确定.
    if (road != QLatin1String("zero price at 0"))
        QVERIFY(dialog && dialog->isVisible());

    QVERIFY(scale.reads("0.700"));
    if (road == QLatin1String("zero price at 0")) {
        pickTile(code);
        QVERIFY(answerMessageBox(false));
    } else {
        confirm();
    }
    const QByteArray handed = readPos();
    QCOMPARE(handed, YaloSendInput::replyBytes(expectedText(), 0));
    QCOMPARE(panel->currentPick().weight, 0.7);
    QCOMPARE(shown("label_gweight"), QStringLiteral("0.700"));
    QTRY_COMPARE(resultPage(panel), 2);
    if (road != QLatin1String("pieces") && road != QLatin1String("zero price at 0"))
        QCOMPARE(panel->currentPick().price, 5.0);
    if (doublePrint) {
        // One label, of the pick at 0.700 kg.
        QVERIFY(printerDevice->waitForJobs(jobs + 1));
        QVERIFY(printer->printLabel(barcodeLabelOf(expectedText())));
        QVERIFY(printerDevice->waitForJobs(jobs + 2));
        QCOMPARE(printerDevice->job(jobs), printerDevice->job(jobs + 1));
        QTest::qWait(300);
        QCOMPARE(printerDevice->jobCount(), jobs + 2);
    }
}

// A stored settle delay beyond what the AI page offers is bounded as on the
// scale front end: the recognition is not held back for it.
void TstMainWidgetRecognition::settleDelayBounded()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_sleep"), QStringLiteral("600000"));
    const auto restore = qScopeGuard([this] {
        (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_sleep"), QStringLiteral("0"));
    });
    QSignalSpy replies(client, &YaloHttpThread::recReplyFor);
    panel->serialData1Slot(reading("0.000"));
    posLink->networkWeight(0.5, true);
    QVERIFY(replies.wait(20000));
}

// 导入AI数据 replaces the gallery after a pick was learned; the new gallery
// then learns a sample under the same id. The pick's undo forgets nothing of
// the new gallery.
void TstMainWidgetRecognition::undoAfterGalleryReplacedKeepsNewGallery()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    const QString code = QStringLiteral("1001");
    const QString learnRoute = QStringLiteral("GET /yalo/ai/gallery/learn");
    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    const auto answered = [this](const QString &route) {
        return QJsonDocument::fromJson(service->process().get(route).body).object().value(QStringLiteral("code")).toInt();
    };
    QCOMPARE(answered(QStringLiteral("ai/gallery/export?packpath=") + exports.path()), 1);
    const QStringList exported = QDir(exports.path()).entryList(QDir::Files);
    QCOMPARE(exported.size(), 1);
    QCOMPARE(recogniseOnPanel().value("code").toInt(), 1);   // the goods the pick sells
    const QList<qint64> before = gallerySampleIds(service->workingDirectory());
    const int learns = service->requestCount(learnRoute);

    store->hub()->locked = true;   // the panel stays with its card
    auto *toasts = new ToastRecorder(panel);
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(code);
    readPos();
    QTRY_COMPARE_WITH_TIMEOUT(gallerySampleIds(service->workingDirectory()).size(), before.size() + 1, 20000);
    QList<qint64> picked = gallerySampleIds(service->workingDirectory());
    for (const qint64 id : before)
        picked.removeOne(id);
    QCOMPARE(picked.size(), 1);

    // The gallery is replaced by the export made before the pick, and
    // learns the same code again: the id the pick's sample had is taken
    // by the new gallery's sample.
    QCOMPARE(answered(QStringLiteral("ai/gallery/restore?unpackpath=") + exports.filePath(exported.first())), 1);
    QCOMPARE(gallerySampleIds(service->workingDirectory()), before);
    QCOMPARE(recognise(code, QStringLiteral("苹果")).value(QStringLiteral("code")).toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(learnRoute), learns + 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(gallerySampleIds(service->workingDirectory()).size(), before.size() + 1, 20000);
    const QList<qint64> replaced = gallerySampleIds(service->workingDirectory());
    QVERIFY(replaced.contains(picked.first()));

    auto *undo = panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"));
    undo->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 20000);
    QVERIFY2(toasts->texts().filter(QStringLiteral("撤销失败")).isEmpty(), qPrintable(toasts->texts().join(", ")));
    QCOMPARE(gallerySampleIds(service->workingDirectory()), replaced);
}

// 撤销 takes back the recognition picture the pick kept as the product's
// picture, with the samples its learn made.
void TstMainWidgetRecognition::undoTakesBackKeptPicture()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    const QString code = QStringLiteral("A-7");
    QDir().mkpath(QStringLiteral("YALO_Service_gRPC/YALOTemp"));
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(QStringLiteral("YALO_Service_gRPC/YALOTemp/rec3.jpg")));
    QFile::remove(QStringLiteral("img/CustomPic/A-7.jpg"));
    (*store)->updateSqlValue(QStringLiteral("bh = 'A-7'"), QStringLiteral("tp = NULL"), QStringLiteral("pr"));
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("1"));
    panel->setReloadOnShow(true);
    panel->hide();
    panel->show();
    store->hub()->locked = true;   // the panel stays with its card
    const QList<qint64> before = gallerySampleIds(service->workingDirectory());
    panel->searchHttpSlot(QStringLiteral(R"({"code":1,"sku_ids":["A-7"],"filename":"rec3.jpg"})"));
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(code);
    readPos();
    const auto tp = [this, code] {
        return (*store)->selectSqlValue("tp", "bh = ?", "pr", {code}).value(0).value(0).toString();
    };
    QCOMPARE(tp(), QStringLiteral("CustomPic/A-7.jpg"));
    QVERIFY(QFile::exists(QStringLiteral("img/CustomPic/A-7.jpg")));

    panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultPage(panel) != 2, 20000);
    QCOMPARE(tp(), QString());
    QVERIFY(!QFile::exists(QStringLiteral("img/CustomPic/A-7.jpg")));
    QCOMPARE(gallerySampleIds(service->workingDirectory()), before);
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("0"));
}

// A shelf life of 0 days expires today: the label's 有效期 field prints
// today's date.
void TstMainWidgetRecognition::shelfLifeZeroExpiresToday()
{
    if (!printer)
        QSKIP("no private CUPS scheduler here");
    QVERIFY((*store)->updateSqlValue(QStringLiteral("bh = '1001'"), QStringLiteral("bzq = 0"), QStringLiteral("pr")));
    LabelPrintItem expiry;
    expiry.type = QStringLiteral("txt");
    expiry.field = QStringLiteral("yxq");
    expiry.font_size = 8;
    expiry.width = 200;
    LabelPrint label;
    label.id = 1;
    label.width = 40;
    label.height = 30;
    label.items = {expiry};
    posLink->setLabelTemplateType0(label);
    store->hub()->mode = 2;
    const auto restore = qScopeGuard([this] { posLink->clearLabelTemplateType0(); });

    const int jobsBefore = printerDevice->jobCount();
    const QDate today = QDate::currentDate();
    panel->updateWeightDisplay(reading("0.500"));
    pickTile(QStringLiteral("1001"));
    readPos();
    QVERIFY(printerDevice->waitForJobs(jobsBefore + 1));
    if (QDate::currentDate() != today)
        QSKIP("the day changed during the pick");

    LabelPrint expected = label;
    expected.items[0].value = today.toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(printer->printLabel(expected));
    QVERIFY(printerDevice->waitForJobs(jobsBefore + 2));
    QCOMPARE(printerDevice->job(jobsBefore), printerDevice->job(jobsBefore + 1));
}

void TstMainWidgetRecognition::searchPickLearnsOnlyItsRequestsRecognition_data()
{
    QTest::addColumn<int>("trigger");       // g_triggerMode
    QTest::addColumn<QString>("between");   // what comes between the first pick and the search pick
    QTest::addColumn<int>("learned");       // samples the search pick adds
    QTest::newRow("POS trigger: the next answered without a camera picture")
        << int(TcpTrigger) << "no picture" << 0;
    QTest::newRow("POS trigger: no next trigger yet") << int(TcpTrigger) << "nothing" << 0;
    QTest::newRow("POS trigger: the correction after 撤销") << int(TcpTrigger) << "undo" << 1;
    QTest::newRow("weight trigger: 重新识别 answered without a camera picture")
        << int(WeightTrigger) << "no picture" << 0;
    QTest::newRow("weight trigger: the correction after 撤销") << int(WeightTrigger) << "undo" << 1;
}

// A recognition belongs to the request that asked for it. Under the POS's
// TCP trigger the panel gets no weights: the first customer's goods,
// recognised at the POS's request and picked, are learned (right); a search
// pick of another product after that learns nothing of them, whether the
// POS's next request was answered with no recognition or has not come yet
// (the POS may already weigh the next goods). A correction after 撤销
// learns from them, as under the weight trigger, where a 重新识别 answered
// with no recognition leaves nothing to learn either.
void TstMainWidgetRecognition::searchPickLearnsOnlyItsRequestsRecognition()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(int, trigger);
    QFETCH(QString, between);
    QFETCH(int, learned);
    const QString first = QStringLiteral("1001");
    const QString other = QStringLiteral("A-7");
    const QString learnRoute = QStringLiteral("GET /yalo/ai/gallery/learn");
    const QString gallery = service->workingDirectory();
    QPushButton *undo = panel->findChild<QPushButton *>(QStringLiteral("pushButton_repeal"));
    const int otherBefore = gallerySamples(gallery, other);
    const auto restore = qScopeGuard([this, undo, other, otherBefore, gallery] {
        // A correction learned is forgotten again: the gallery stays as the
        // other tests know it.
        if (gallerySamples(gallery, other) > otherBefore) {
            undo->click();
            QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(gallery, other), otherBefore, 10000);
        }
        g_triggerMode = WeightTrigger;
    });
    g_triggerMode = trigger;
    // The POS asks over its TCP link (its "sjc" stays the one the other
    // tests' replies carry); the weight trigger lays goods on the platter.
    const auto posAsks = [this] {
        pos->write(QJsonDocument(QJsonObject{{"type", "AiRecognition"}, {"data", QJsonArray()}, {"sjc", 0}})
                       .toJson(QJsonDocument::Compact));
        pos->flush();
    };
    const auto ask = [&]() -> QJsonObject {
        if (trigger == TcpTrigger)
            return panelAnswer(posAsks);
        return panelAnswer([this] { bottomKey(panel, QStringLiteral("pushButton_rec"))->click(); });
    };

    // The first goods, recognised and picked: learned from their recognition.
    const int firstBefore = gallerySamples(gallery, first);
    const QJsonObject answer = trigger == TcpTrigger ? ask() : recogniseOnPanel();
    QCOMPARE(answer.value("code").toInt(), 1);
    const qint64 recognition = qint64(answer.value("id").toDouble());
    QVERIFY(recognition > 0);
    QTRY_VERIFY(tileCodes(panel).contains(first));
    pickTile(first);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_COMPARE(resultPage(panel), 2);
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(gallery, first), firstBefore + 1, 10000);
    QCOMPARE(gallerySampleRecognitions(gallery, first).last(), recognition);

    if (between == QLatin1String("no picture")) {
        // The camera catches no picture of the next goods.
        const QDir camera(service->cameraFolder(0));
        const QString aside = QDir(store->path()).filePath(QStringLiteral("pictures-aside"));
        QVERIFY(QDir().mkpath(aside));
        const QStringList pictures = camera.entryList({QStringLiteral("*.png")}, QDir::Files);
        QVERIFY(!pictures.isEmpty());
        const auto putBack = qScopeGuard([&] {
            for (const QString &name : pictures)
                QFile::rename(QDir(aside).filePath(name), camera.filePath(name));
        });
        for (const QString &name : pictures)
            QVERIFY(QFile::rename(camera.filePath(name), QDir(aside).filePath(name)));
        const QJsonObject refused = ask();
        QVERIFY2(!refused.isEmpty() && refused.value("code").toInt() != 1,
                 QJsonDocument(refused).toJson().constData());
    } else if (between == QLatin1String("undo")) {
        undo->click();
        QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(gallery, first), firstBefore, 10000);
        QTRY_VERIFY(resultPage(panel) != 2);
    }

    // The clerk searches for another product on the keyboard and picks it.
    const int otherSamples = gallerySamples(gallery, other);
    const int learns = service->requestCount(learnRoute);
    panel->findChild<SoftKey *>()->findChild<QPushButton *>(QStringLiteral("pushButton_a"))->click();
    QTRY_COMPARE(tileCodes(panel), QStringList{other});
    pickTile(other);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_COMPARE(resultPage(panel), 2);
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(learnRoute), learns + learned, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(gallery, other), otherSamples + learned, 10000);
    QTest::qWait(300);   // nothing more follows
    QCOMPARE(service->requestCount(learnRoute), learns + learned);
    QCOMPARE(gallerySamples(gallery, other), otherSamples + learned);
    if (learned)
        QCOMPARE(gallerySampleRecognitions(gallery, other).last(), recognition);
}

void TstMainWidgetRecognition::lightGoodsLearnTheirOwnRecognition_data()
{
    QTest::addColumn<QString>("key");        // the 重新识别 key: the panel's or its keyboard's
    QTest::addColumn<QByteArrayList>("goods");  // the steady weights the scale sends while the goods lie there
    QTest::addColumn<QByteArray>("then");       // the steady weight it sends after the recognition; empty: the same
    QTest::addColumn<int>("learned");           // samples the pick adds
    const QByteArrayList herbs{"0.015"};
    QTest::newRow("15 g, the panel's key") << "panel" << herbs << QByteArray() << 1;
    QTest::newRow("15 g, the keyboard's key") << "keyboard" << herbs << QByteArray() << 1;
    QTest::newRow("15 g, the scale wandering by a step")
        << "panel" << QByteArrayList{"0.015", "0.016"} << QByteArray() << 1;
    QTest::newRow("12 g, the scale wandering by its 5 g step")
        << "panel" << QByteArrayList{"0.012", "0.017"} << QByteArray() << 1;
    QTest::newRow("15 g, some taken off before the pick") << "panel" << herbs << QByteArray("0.008") << 0;
}

// Goods under the recognition weight (15 g at the default 20 g), read from a
// scale on a pty and recognised with 重新识别, are one weighing while they
// lie there, the scale's steady reading wandering by one step of its own
// included: the pick learns from their own recognition. Some taken off
// before the pick leave other goods, which that recognition is not of.
void TstMainWidgetRecognition::lightGoodsLearnTheirOwnRecognition()
{
    if (!serviceUp)
        QSKIP("YALOService is not running");
    QFETCH(QString, key);
    QFETCH(QByteArrayList, goods);
    QFETCH(QByteArray, then);
    QFETCH(int, learned);
    const QString code = QStringLiteral("1001");
    const QString gallery = service->workingDirectory();
    QTemporaryDir ports;
    ComPortResolver::setPortsDirectory(ports.path());
    PtyScale scale(ports.path(), QStringLiteral("COM4"));
    const auto restore = qScopeGuard([this] {
        store->hub()->reader = nullptr;
        ComPortResolver::setPortsDirectory(QString());
    });
    store->hub()->reader = scale.reader();
    // Wired as the hub wires its reader to the panel.
    connect(scale.reader(), &SerialThread::serialData1, panel, &MainWidget::serialData1Slot);
    connect(scale.reader(), &SerialThread::serialData2, panel, &MainWidget::serialData2Slot);
    QVERIFY2(scale.start(PtyScale::weight("0.000")), qPrintable(scale.errorString()));
    auto *shown = panel->findChild<QLabel *>(QStringLiteral("label_gweight"));
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QStringLiteral("0.000"), 10000);

    // The herbs laid on the platter: no recognition starts by itself.
    const auto showsHerbs = [shown, goods] { return goods.contains(shown->text().toLatin1()); };
    QByteArray frames;
    for (const QByteArray &weight : goods)
        frames += PtyScale::weight(weight);
    const int requests = service->requestCount(QStringLiteral("GET /yalo/ai/recognition"));
    scale.send(frames);
    QTRY_VERIFY_WITH_TIMEOUT(showsHerbs(), 10000);
    QTest::qWait(300);
    QCOMPARE(service->requestCount(QStringLiteral("GET /yalo/ai/recognition")), requests);

    QPushButton *recognise = key == QLatin1String("panel")
        ? bottomKey(panel, QStringLiteral("pushButton_rec"))
        : panel->findChild<SoftKey *>()->findChild<QPushButton *>(QStringLiteral("pushButton_rec"));
    QVERIFY(recognise);
    const QJsonObject answer = panelAnswer([recognise] { recognise->click(); });
    QCOMPARE(answer.value("code").toInt(), 1);
    const qint64 recognition = qint64(answer.value("id").toDouble());
    QVERIFY(recognition > 0);
    QTRY_VERIFY(tileCodes(panel).contains(code));
    // The scale goes on sending while the clerk looks at the tiles.
    if (!then.isEmpty()) {
        scale.send(PtyScale::weight(then));
        QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QString::fromLatin1(then), 10000);
    }
    QTest::qWait(300);
    QVERIFY(!then.isEmpty() || showsHerbs());

    const int samples = gallerySamples(gallery, code);
    // The card of the pick shows until the next reading of goods under the
    // recognition weight.
    QSignalSpy pages(panel->findChild<QStackedWidget *>(QStringLiteral("stackedWidget_B")),
                     &QStackedWidget::currentChanged);
    pickTile(code);
    QCOMPARE(readPos(), YaloSendInput::replyBytes(expectedText(), 0));
    QTRY_VERIFY(std::any_of(pages.begin(), pages.end(), [](const QList<QVariant> &page) { return page.at(0) == 2; }));
    QTRY_COMPARE_WITH_TIMEOUT(gallerySamples(gallery, code), samples + learned, 10000);
    QTest::qWait(300);   // nothing more follows
    QCOMPARE(gallerySamples(gallery, code), samples + learned);
    if (learned)
        QCOMPARE(gallerySampleRecognitions(gallery, code).last(), recognition);
}
