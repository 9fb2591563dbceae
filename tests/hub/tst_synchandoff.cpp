// A double-print pick on the side panel waits for the keyboard-input program
// when a device sync ends and the hub rebuilds its windows: the pick the
// program then takes is labelled and learned all the same. The real hub on a
// fresh store; the recognition service is a loopback server, the label
// printer a private cupsd queue writing to a file.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "barcodeoutput.h"
#include "cupsfixture.h"
#include "fileprinter.h"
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
#include "typist.h"
#include "yalolabelprinter.h"

class TstSyncHandOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void syncDuringHandOffKeepsLabelAndLearn();

private:

    QTemporaryDir dir;
    LoopbackHttpServer service;
    CupsFixture cups;
    ManagerWidget *hub = nullptr;
};

void TstSyncHandOff::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(service.isListening());
    // Before the hub first asks for printers, so that it asks this scheduler.
    if (!cups.start())
        QSKIP("no private CUPS scheduler here");
    qputenv("YALO_SERVICE_PORT", QByteArray::number(service.port()));
    qputenv("YALO_SYNC_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    qputenv("YALO_POS_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    qputenv("YALO_POS_REPLY_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-synchandoff-" + QByteArray::number(QCoreApplication::applicationPid()));
    qputenv("YALO_PROGRAM_SENDINPUT", "/nonexistent/sendinput");
    qunsetenv("DISPLAY");   // the keyboard-input program logs instead of typing
    qRegisterMetaType<SerialData>("SerialData");
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(dir.path());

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
        ::kill(pid_t(typist.processId()), SIGCONT);
        posLink->sendQuitCommand();
        if (!typist.waitForFinished(3000))
            typist.kill();
        typist.waitForFinished(3000);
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
    // Goods on the scale, as the panel shows them: weighed goods are sold by
    // their weight. (A reading from the reader would also move the launcher.)
    SerialData goods;
    goods.is_real = true;
    goods.weight = "0.500";
    panel->updateWeightDisplay(goods);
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

QTEST_MAIN(TstSyncHandOff)
#include "tst_synchandoff.moc"
