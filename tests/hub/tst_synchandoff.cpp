// A double-print pick on the side panel waits for the keyboard-input program
// when a device sync ends and the hub rebuilds its windows: the pick the
// program then takes is labelled and learned all the same, a label that
// failed is told, and the new panel's pick is not refused for it. A failed
// hand-off is told where the clerk looks, also when the goods are lifted
// meanwhile. The real hub on a fresh store; the recognition service is a
// loopback server, the label printer a private cupsd queue writing to a file.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "barcodeoutput.h"
#include "cupsfixture.h"
#include "floatingwidget.h"
#include "fileprinter.h"
#include "hubpeers.h"
#include "idlereader.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "mytablewidget.h"
#include "rebuildloop.h"
#include "sendinput.h"
#include "softkey.h"
#include "sqlite.h"
#include "synclistener.h"
#include "toastrecorder.h"
#include "typist.h"
#include "yalolabelprinter.h"

class TstSyncHandOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void syncDuringHandOffKeepsLabelAndLearn();
    void liftKeepsFailedHandOffInView_data();
    void liftKeepsFailedHandOffInView();
    void orphanedHandOffTellsLabelAndLetsNewPickGo();

private:
    // Lists the product `name` on `panel` (a search) and returns its tile.
    QWidget *searchedTile(MainWidget *panel, const QString &name);
    void addProduct(const QString &code, const QString &name);

    QTemporaryDir dir;
    LoopbackHttpServer service;
    CupsFixture cups;
    ManagerWidget *hub = nullptr;
};

// Goods on the scale, as the panel shows them: weighed goods are sold by
// their weight. (A reading from the reader would also move the launcher.)
static void layGoods(MainWidget *panel)
{
    SerialData goods;
    goods.is_real = true;
    goods.weight = "0.500";
    panel->updateWeightDisplay(goods);
}

void TstSyncHandOff::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(service.isListening());
    // Before the hub first asks for printers, so that it asks this scheduler.
    if (!cups.start())
        QSKIP("no private CUPS scheduler here");
    prepareHubRun(service.port(), "synchandoff", dir.path());
    qunsetenv("DISPLAY");   // the keyboard-input program logs instead of typing

    useIdleReaders();
    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->getMainWidget());
    QVERIFY(hub->deviceSync());
    emit hub->initResult(true);
    QTRY_VERIFY(hub->getMainWidget()->isVisible());
}

void TstSyncHandOff::cleanupTestCase()
{
    if (hub)
        hub->uninit();
}

void TstSyncHandOff::syncDuringHandOffKeepsLabelAndLearn()
{
    if (!QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    QTemporaryDir printFolder;
    FilePrinter device(printFolder.filePath(QStringLiteral("label")));
    QVERIFY(device.listen());
    QVERIFY2(cups.addQueue(QStringLiteral("label"), device.deviceUri()), qPrintable(cups.errorString()));
    YaloLabelPrinter printer(QStringLiteral("label"), 0, 0, 0, 0);
    YaloSendInput *posLink = hub->sendInput();
    QVERIFY(posLink);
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

    QProcess typist;
    const QString typed = dir.filePath(QStringLiteral("typed.log"));
    QVERIFY(startTypist(typist, typed));
    QVERIFY(stopTypistOutsideLock(typist));
    const auto restore = qScopeGuard([&] {
        endTypist(typist, posLink);
        posLink->setHandOffWait(1500);
        posLink->setLabelPrinter(nullptr);
    });
    posLink->setLabelPrinter(&printer);
    posLink->setLabelTemplateType0(label);
    posLink->setHandOffWait(60000);   // the program, not the clock, ends this hand-off
    g_outputType = StringOutput;
    SqLite *db = hub->getSqLite();
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"), QStringLiteral("2")));
    hub->setPluginMode(2);
    QVERIFY(db->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw"), {"8803", "8803", "同步梨", "7.5", "kg"},
                               QStringLiteral("pr"))
            >= 0);

    QPointer<MainWidget> panel = hub->getMainWidget();
    layGoods(panel);
    // The goods on the platter are recognised: the pick learns from that.
    service.setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["8803"],"id":7})", "application/json");
    const int recognitions = service.requestCount("/yalo/ai/recognition");
    panel->findChild<QAbstractButton *>(QStringLiteral("pushButton_rec"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(service.requestCount("/yalo/ai/recognition"), recognitions + 1, 10000);
    QTRY_COMPARE(panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"))->count(), 1);
    emit panel->findChild<SoftKey *>()->editEventSig(QStringLiteral("同步梨"));
    auto *tiles = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QTRY_COMPARE(tiles->count(), 1);
    QWidget *tile = tiles->widgetAt(0);
    QTRY_VERIFY(tile->isVisible());
    const int jobs = device.jobCount();
    const int learns = service.requestCount("/yalo/ai/gallery/learn");
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTRY_COMPARE(panel->currentPick().code, QStringLiteral("8803"));
    QVERIFY(posLink->isHandingOver());

    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    QVERIFY(!panel);
    QVERIFY(hub->getMainWidget());

    // The program takes the text now: its label is printed, its pick learned.
    ::kill(pid_t(typist.processId()), SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(typed), 10000);
    QVERIFY(device.waitForJobs(jobs + 1));
    QTRY_COMPARE_WITH_TIMEOUT(service.requestCount("/yalo/ai/gallery/learn"), learns + 1, 10000);
    QTest::qWait(300);
    QCOMPARE(device.jobCount(), jobs + 1);
}

void TstSyncHandOff::addProduct(const QString &code, const QString &name)
{
    SqLite *db = hub->getSqLite();
    if (db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"), {code}) > 0)
        return;
    QVERIFY(db->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw"), {code, code, name, "6.5", "kg"},
                               QStringLiteral("pr"))
            >= 0);
}

QWidget *TstSyncHandOff::searchedTile(MainWidget *panel, const QString &name)
{
    emit panel->findChild<SoftKey *>()->editEventSig(name);
    auto *tiles = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    if (!QTest::qWaitFor([tiles] { return tiles->count() == 1 && tiles->widgetAt(0)->isVisible(); }, 10000))
        return nullptr;
    return tiles->widgetAt(0);
}

void TstSyncHandOff::liftKeepsFailedHandOffInView_data()
{
    QTest::addColumn<bool>("afterFailure");
    QTest::newRow("lifted while the program is waited for") << false;
    QTest::newRow("lifted after the failure") << true;
}

// The keyboard-input program hangs: the pick fails. Lifting the goods (the
// launcher hears the weight drop) does not take the panel away from it, so
// the failure is seen, not taken for a success.
void TstSyncHandOff::liftKeepsFailedHandOffInView()
{
    QFETCH(bool, afterFailure);
    if (!QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    YaloSendInput *posLink = hub->sendInput();
    QProcess typist;
    QVERIFY(startTypist(typist, dir.filePath(QStringLiteral("lift.log"))));
    QVERIFY(stopTypistOutsideLock(typist));
    const auto restore = qScopeGuard([&] {
        endTypist(typist, posLink);
    });
    g_outputType = StringOutput;
    SqLite *db = hub->getSqLite();
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"), QStringLiteral("0")));
    hub->setPluginMode(0);
    addProduct(QStringLiteral("8804"), QStringLiteral("抬起梨"));

    MainWidget *panel = hub->getMainWidget();
    hub->showMainWidget();
    QTRY_VERIFY(panel->isVisible());
    QWidget *tile = searchedTile(panel, QStringLiteral("抬起梨"));
    QVERIFY(tile);
    layGoods(panel);
    auto *launcherWeight = hub->getFloatingWidget()->findChild<QLabel *>(QStringLiteral("label_weight"));
    QVERIFY(launcherWeight);
    SeenToastRecorder toasts;
    const QString reason = QStringLiteral("键盘输入程序未响应，商品未输出");

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(panel->currentPick().code, QStringLiteral("8804"));
    if (afterFailure)
        QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(reason), qPrintable(toasts.texts().join('|')), 20000);
    else
        QVERIFY(posLink->isHandingOver());
    // The goods are lifted: a weight below the recognition weight.
    posLink->networkWeight(0.004, true);
    QCOMPARE(launcherWeight->text(), QStringLiteral("0.004"));
    QVERIFY(panel->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(reason), qPrintable(toasts.texts().join('|')), 20000);
    posLink->networkWeight(0.0, true);
    QVERIFY(panel->isVisible());
    QVERIFY(!toasts.contains(QStringLiteral("标签打印失败")));
}

// A pick of the panel a sync rebuilds waits for the program, whose label
// then fails: that is told. The new panel's pick meanwhile waits its turn
// rather than being refused, and goes once the program takes commands.
void TstSyncHandOff::orphanedHandOffTellsLabelAndLetsNewPickGo()
{
    if (!QFileInfo::exists(programFile(QStringLiteral("sendinput"))))
        QSKIP("sendinput is not built");
    YaloSendInput *posLink = hub->sendInput();
    QProcess typist;
    const QString typed = dir.filePath(QStringLiteral("orphan.log"));
    QVERIFY(startTypist(typist, typed));
    QVERIFY(stopTypistOutsideLock(typist));
    const auto restore = qScopeGuard([&] {
        endTypist(typist, posLink);
        posLink->setHandOffWait(1500);
        posLink->clearLabelTemplateType0();
    });
    // An applied template without elements: no label can be made of it.
    LabelPrint label;
    label.id = 1;
    label.width = 40;
    label.height = 30;
    posLink->setLabelTemplateType0(label);
    posLink->setHandOffWait(60000);   // the program, not the clock, ends these hand-offs
    g_outputType = StringOutput;
    SqLite *db = hub->getSqLite();
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"), QStringLiteral("2")));
    hub->setPluginMode(2);
    addProduct(QStringLiteral("8805"), QStringLiteral("孤单梨"));
    addProduct(QStringLiteral("8806"), QStringLiteral("新来梨"));

    QPointer<MainWidget> panel = hub->getMainWidget();
    hub->showMainWidget();
    QTRY_VERIFY(panel->isVisible());
    QWidget *tile = searchedTile(panel, QStringLiteral("孤单梨"));
    QVERIFY(tile);
    layGoods(panel);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTRY_COMPARE(panel->currentPick().code, QStringLiteral("8805"));
    QVERIFY(posLink->isHandingOver());

    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    QCOMPARE(runUntilRebuilt(hub), 0);
    QVERIFY(!panel);
    MainWidget *rebuilt = hub->getMainWidget();
    QVERIFY(rebuilt);
    QTRY_VERIFY(rebuilt->isVisible());

    SeenToastRecorder toasts;
    tile = searchedTile(rebuilt, QStringLiteral("新来梨"));
    QVERIFY(tile);
    layGoods(rebuilt);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(rebuilt->currentPick().code, QStringLiteral("8806"));
    const QString refused = QStringLiteral("键盘输入程序未响应，商品未输出");
    QVERIFY2(!toasts.contains(refused), qPrintable(toasts.texts().join('|')));

    // The program takes commands again: both picks are typed, in their
    // order, and each label that failed is told.
    ::kill(pid_t(typist.processId()), SIGCONT);
    const auto typedTexts = [&typed] {
        QFile file(typed);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("text "));
        return lines;
    };
    QTRY_COMPARE_WITH_TIMEOUT(typedTexts().size(), 2, 20000);
    QVERIFY(typedTexts().at(0).contains(QStringLiteral("8805")));
    QVERIFY(typedTexts().at(1).contains(QStringLiteral("8806")));
    const QString labelFailed = QStringLiteral("标签打印失败");
    QTRY_COMPARE_WITH_TIMEOUT(toasts.texts().filter(labelFailed).size(), 2, 20000);
    QVERIFY2(!toasts.contains(refused), qPrintable(toasts.texts().join('|')));
}

QTEST_MAIN(TstSyncHandOff)
#include "tst_synchandoff.moc"
