#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <memory>

#include "dialogprobe.h"
#include "fetching.h"
#include "fontsetup.h"
#include "loopbackhttpserver.h"
#include "positionwidget.h"
#include "mainwidget.h"
#include "ninekey.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "waiting.h"
#include "yalohttpthread.h"

namespace {

// Every log line of the process while a test runs.
QStringList g_logLines;

void recordLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logLines << message;
}

NineKey *openKeypad()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *keypad = qobject_cast<NineKey *>(top); keypad && keypad->isVisible())
            return keypad;
    }
    return nullptr;
}

// The position picker shown over the panel, if any.
PositionWidget *openPicker()
{
    PositionWidget *picker = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<PositionWidget *>(top); shown && shown->isVisible())
            picker = shown;
    }
    return picker;
}

} // namespace

// The panel's settings password, the update offer, the product count and the
// pre-learning notices.
class TstMainWidgetNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void settingsWithoutPassword();
    void settingsPassword();
    void upgradeOffer_data();
    void upgradeOffer();
    void pauseAsksFirst_data();
    void pauseAsksFirst();
    void productCount();
    void transferTimeFollowsStore_data();
    void transferTimeFollowsStore();
    void relearnProgress();
    void preLearnResult_data();
    void preLearnResult();
    void manualFetchRefused_data();
    void manualFetchRefused();
    void manualFetchBoxWaitsForItsImport();
    void importFailureSeenUnderAnotherWindow();
    void relearnBoxFollowsAfterOtherWindow();
    void relearnBoxFollowsAfterUnansweredQuestion();
    void backgroundNoticeSeen_data();
    void backgroundNoticeSeen();

private:
    Waiting *shownBox() const;
    void startRelearning(LoopbackHttpServer &service, YaloHttpThread &client);
    // The panel made again over an import engine whose connection is the
    // MariaDB at 127.0.0.1:`port`.
    void panelOnMysqlPos(quint16 port);

    std::unique_ptr<TempStore> store;
    std::unique_ptr<Fetching> fetching;
    MainWidget *panel = nullptr;
    QStringList updaterCalls;   // urls handed to the updater
};

void TstMainWidgetNotices::init()
{
    store = std::make_unique<TempStore>();
    panel = new MainWidget(false, false);
    updaterCalls.clear();
    panel->setUpdater([this](const QString &url) {
        updaterCalls << url;
        return true;
    });
}

void TstMainWidgetNotices::cleanup()
{
    delete panel;
    panel = nullptr;
    fetching.reset();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<NineKey *>(top) || qobject_cast<YaloMessageBox *>(top))
            delete top;
    }
    store.reset();
}

void TstMainWidgetNotices::transferTimeFollowsStore_data()
{
    QTest::addColumn<bool>("refused");   // the transfer time's row is read-only
    QTest::newRow("stored") << false;
    QTest::newRow("refused") << true;
}

// A scale transfer the product table took: the panel shows its time only when
// the store took it too.
void TstMainWidgetNotices::transferTimeFollowsStore()
{
    QFETCH(bool, refused);
    YaloHttpThread client;
    store->hub()->client = &client;
    const auto release = qScopeGuard([this] { store->hub()->client = nullptr; });
    delete panel;
    panel = new MainWidget(false, false);
    panel->show();   // a toast goes over the panel only while it is up
    auto *shown = panel->findChild<QLabel *>(QStringLiteral("label_edittime"));
    const QString before = shown->text();
    if (refused)
        QVERIFY(refuseWrites(store->get(), "db", "scale_time"));
    QStringList codes;
    QStringList names;
    emit client.syncPrelearnProductList(codes, names);
    const QString stored = dbRowValue(store->get(), QStringLiteral("scale_time"));
    QCOMPARE(stored.isEmpty(), refused);
    QCOMPARE(shown->text(), refused ? before : stored);
    const auto toasts = panel->findChildren<ReminderLabel *>();
    QCOMPARE(!toasts.isEmpty() && toasts.last()->text() == QStringLiteral("保存失败"), refused);
}

void TstMainWidgetNotices::settingsWithoutPassword()
{
    panel->show();
    panel->openSetting();
    QVERIFY(!openKeypad());
    QCOMPARE(store->hub()->settingWidgetOpens, 1);
    QVERIFY(panel->isHidden());
}

void TstMainWidgetNotices::settingsPassword()
{
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isPassword"),
                                      QStringLiteral("1")));
    g_logLines.clear();
    QtMessageHandler previous = qInstallMessageHandler(recordLog);
    panel->show();

    panel->openSetting();
    NineKey *keypad = openKeypad();
    QVERIFY(keypad);
    QVERIFY(panel->isPopupOpen());
    QString wrong = QStringLiteral("1234");
    emit keypad->keyEndEventSig(wrong);
    QCOMPARE(lastToast(panel), QStringLiteral("密码错误"));
    QCOMPARE(store->hub()->settingWidgetOpens, 0);
    QVERIFY(!panel->isPopupOpen());
    keypad->close();

    panel->openSetting();
    keypad = openKeypad();
    QVERIFY(keypad);
    QString right = QStringLiteral("7359");
    emit keypad->keyEndEventSig(right);
    QCOMPARE(store->hub()->settingWidgetOpens, 1);
    QVERIFY(!panel->isPopupOpen());

    qInstallMessageHandler(previous);
    for (const QString &line : qAsConst(g_logLines)) {
        QVERIFY2(!line.contains(QStringLiteral("7359")) && !line.contains(QStringLiteral("1234")),
                 qPrintable(line));
    }
    // Only a salted hash is stored.
    const QString systemRow = store->get()
                                  ->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                                   QStringLiteral("db"))
                                  .value(0)
                                  .value(0)
                                  .toString();
    const QString stored = SqLite::getValue(systemRow, QStringLiteral("settingPassword"));
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    QVERIFY(!stored.split(QLatin1Char('$')).contains(QStringLiteral("7359")));
}

void TstMainWidgetNotices::upgradeOffer_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("answer");   // -1 no box expected, 0 cancel, 1 OK
    QTest::addColumn<bool>("updaterRuns");
    QTest::newRow("asks, clerk confirms") << "3.10.0" << "1" << 1 << true;
    QTest::newRow("asks, clerk declines") << "3.10.0" << "1" << 0 << false;
    QTest::newRow("mode 2 asks too") << "3.6.0" << "2" << 1 << true;
    QTest::newRow("older version") << "3.4.9" << "1" << -1 << false;
    QTest::newRow("same version") << "3.5.0" << "2" << -1 << false;
    QTest::newRow("other mode") << "3.6.0" << "0" << -1 << false;
}

void TstMainWidgetNotices::upgradeOffer()
{
    QFETCH(QString, offered);
    QFETCH(QString, mode);
    QFETCH(int, answer);
    QFETCH(bool, updaterRuns);
    store->hub()->versionText = QStringLiteral("3.5.0");
    QString url = QStringLiteral("http://127.0.0.1/update.zip");
    panel->upgradeInfoSlot(offered, url, mode);
    if (answer < 0) {
        QVERIFY(!openMessageBox());
    } else {
        QVERIFY(openMessageBox());
        QVERIFY(panel->isPopupOpen());
        QVERIFY(updaterCalls.isEmpty());   // nothing runs before the clerk answers
        QVERIFY(answerMessageBox(answer == 1));
        QVERIFY(!panel->isPopupOpen());
    }
    QCOMPARE(updaterCalls, updaterRuns ? QStringList{url} : QStringList{});

    // One answer with a version ends the asking: a later offer is ignored.
    QString later = QStringLiteral("9.0.0");
    QString now = QStringLiteral("2");
    panel->upgradeInfoSlot(later, url, now);
    QCOMPARE(updaterCalls.size(), updaterRuns ? 1 : 0);
}

void TstMainWidgetNotices::pauseAsksFirst_data()
{
    QTest::addColumn<bool>("pausing");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("pausedAfter");
    QTest::newRow("pause confirmed") << true << true << true;
    QTest::newRow("pause cancelled") << true << false << false;
    QTest::newRow("resume confirmed") << false << true << false;
    QTest::newRow("resume cancelled") << false << false << true;
}

void TstMainWidgetNotices::pauseAsksFirst()
{
    QFETCH(bool, pausing);
    QFETCH(bool, confirm);
    QFETCH(bool, pausedAfter);
    auto *pause = panel->findChild<QPushButton *>(QStringLiteral("pushButton_pause"));
    QVERIFY(pause);
    panel->on_pushButton_pause_clicked(pausing);
    QVERIFY(panel->isPopupOpen());
    QVERIFY(answerMessageBox(confirm));
    QCOMPARE(pause->isChecked(), pausedAfter);
    QVERIFY(!panel->isPopupOpen());
}

void TstMainWidgetNotices::productCount()
{
    for (const char *code : {"1", "2", "3"}) {
        QVERIFY(store->get()->insertSqlValue(QStringLiteral("bh,mc"), {QString::fromLatin1(code), QStringLiteral("x")},
                                             QStringLiteral("pr"))
                >= 0);
    }
    panel->fetchSyncDataSlot();
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("label_goods_number"))->text(), QStringLiteral("3"));
}

void TstMainWidgetNotices::relearnProgress()
{
    auto progressBox = [this] {
        for (Waiting *box : panel->findChildren<Waiting *>()) {
            if (box->isVisible())
                return box;
        }
        return static_cast<Waiting *>(nullptr);
    };
    panel->show();
    // A first progress of exactly 50 only asks again.
    panel->btProgressSlot(50);
    QVERIFY(!progressBox());
    panel->btProgressSlot(30);
    QVERIFY(progressBox());
    QVERIFY(!panel->isEnabled());
    panel->btProgressSlot(100);
    QTRY_VERIFY(!progressBox());
    QVERIFY(panel->isEnabled());
    // Later replies change nothing.
    panel->btProgressSlot(40);
    QVERIFY(!progressBox());
    QVERIFY(panel->isEnabled());
}

void TstMainWidgetNotices::preLearnResult_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("toast");
    QTest::newRow("failed") << 0 << "no model" << "预学习失败：识别服务拒绝了请求";
    QTest::newRow("failed without a reason") << 0 << "" << "预学习失败：识别服务拒绝了请求";
    QTest::newRow("no products") << 1 << "-1" << "参数为空";
    QTest::newRow("count") << 1 << "12" << "成功预学习商品数量：12";
    // A message that is no number is no count.
    QTest::newRow("done without a count") << 1 << "success" << "预学习成功";
}

void TstMainWidgetNotices::preLearnResult()
{
    QFETCH(int, code);
    QFETCH(QString, result);
    QFETCH(QString, toast);
    panel->show();   // a toast goes over the panel only while it is up
    panel->preLearnDone(code, result);
    QCOMPARE(lastToast(panel), toast);
}

// A service on loopback whose relearning is at 30 %, its client in the hub,
// the panel made again with it connected, the relearning box shown.
void TstMainWidgetNotices::startRelearning(LoopbackHttpServer &service, YaloHttpThread &client)
{
    QVERIFY(service.isListening());
    service.setReply("/yalo/ai/gallery/batchlearn", 200, R"({"code":1,"process":30})", "application/json");
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    store->hub()->client = &client;
    delete panel;
    panel = new MainWidget(false, false);
    panel->show();
    client.requestBatchLearnProgress();
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(), 10000);
}

Waiting *TstMainWidgetNotices::shownBox() const
{
    for (Waiting *box : panel->findChildren<Waiting *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

void TstMainWidgetNotices::panelOnMysqlPos(quint16 port)
{
    const QString dbSet = QStringLiteral("k = 'db_set'");
    store->get()->setKeyValue(dbSet, QStringLiteral("sqtype"), QStringLiteral("Mysql"));
    store->get()->setKeyValue(dbSet, QStringLiteral("sqip"), QStringLiteral("127.0.0.1"));
    store->get()->setKeyValue(dbSet, QStringLiteral("sqport"), QString::number(port));
    fetching = std::make_unique<Fetching>();
    fetching->setTestTimeout(60000);   // only an upper bound: the client gives up first
    store->hub()->fetching = fetching.get();
    store->hub()->fetchingPart = fetching.get();
    delete panel;
    panel = new MainWidget(false, false);
    panel->show();
    panel->initSlot(true);
}

void TstMainWidgetNotices::manualFetchRefused_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an import under way") << "busy" << "正在取数，请稍后再试";
    QTest::newRow("imports paused") << "paused" << "取数已暂停";
    QTest::newRow("selected preset gone") << "preset" << "所选取数模板不存在";
}

// A fetch by hand that the import refuses closes its busy box with the reason.
void TstMainWidgetNotices::manualFetchRefused()
{
    QFETCH(QString, refusal);
    QFETCH(QString, reason);
    // A hand-made connection whose test fails at once.
    const QString dbSet = QStringLiteral("k = 'db_set'");
    store->get()->setKeyValue(dbSet, QStringLiteral("sqtype"), QStringLiteral("Sqlite"));
    store->get()->setKeyValue(dbSet, QStringLiteral("sqname"), QStringLiteral("missing.db"));
    fetching = std::make_unique<Fetching>();
    fetching->setTestTimeout(30000);   // no watchdog answers on a loaded machine
    store->hub()->fetching = fetching.get();
    store->hub()->fetchingPart = fetching.get();
    // Connected before the panel's own handler: whether the box was up when the notice came.
    bool boxUpAtNotice = false;
    QObject probe;
    connect(fetching.get(), &Fetching::reminderMsg, &probe, [this, &boxUpAtNotice] { boxUpAtNotice = shownBox(); });
    delete panel;
    panel = new MainWidget(false, false);
    panel->show();
    panel->initSlot(true);   // the start-up is over: notices are shown
    ToastRecorder toasts(panel);

    if (refusal == QLatin1String("busy")) {
        QVERIFY(fetching->startFetch(1));
    } else if (refusal == QLatin1String("paused")) {
        fetching->setPaused(true);
    } else {
        store->get()->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {QStringLiteral("P9")});
    }
    auto *fetchButton = panel->findChild<QPushButton *>(QStringLiteral("pushButton_hand_pos"));
    QVERIFY(fetchButton);
    fetchButton->click();
    QVERIFY(boxUpAtNotice);
    QVERIFY(!shownBox());
    QCOMPARE(toasts.texts(), QStringList{reason});

    if (refusal == QLatin1String("busy")) {
        // The import under way ends with its own notice.
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("取数失败")), 30000);
    }
}

// Another operation's notice (here a second import refused while the first
// runs) leaves the busy box of the hand import up; the import's own notice
// closes it.
void TstMainWidgetNotices::manualFetchBoxWaitsForItsImport()
{
    // A POS server that takes the connection and never greets.
    QTcpServer pos;
    QVERIFY(pos.listen(QHostAddress::LocalHost));
    panelOnMysqlPos(pos.serverPort());
    ToastRecorder toasts(panel);

    panel->findChild<QPushButton *>(QStringLiteral("pushButton_hand_pos"))->click();
    QVERIFY(shownBox());
    // The import's result cannot have come yet: it arrives through the event loop.
    QVERIFY(!fetching->startFetch(0));
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("正在取数，请稍后再试")});
    QVERIFY(shownBox());

    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("取数失败")), 60000);
    QVERIFY(!shownBox());
}

// A timed import that fails while another window (here the position
// picker) stands over the hidden panel is still told, where it is seen.
void TstMainWidgetNotices::importFailureSeenUnderAnotherWindow()
{
    // A POS database whose port takes no connection.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    panelOnMysqlPos(closedPort);

    panel->pushButton_point_clicked();
    PositionWidget *picker = openPicker();
    QVERIFY(picker);
    QVERIFY(store->hub()->otherWindowOpen);
    SeenToastRecorder seen;

    // The timer's import: quiet unless something goes wrong.
    QVERIFY(fetching->startFetch(1) != 0);
    QTRY_VERIFY2_WITH_TIMEOUT(seen.contains(QStringLiteral("取数失败")), qPrintable(seen.texts().join('|')), 60000);
    picker->findChild<QPushButton *>(QStringLiteral("pushButton_back"))->click();
}

QTEST_MAIN(TstMainWidgetNotices)
#include "tst_mainwidgetnotices.moc"

// The relearning box shown when another window opens: the polling goes on
// under that window, and once it has closed the box follows the run (here:
// it ends) and the panel takes readings again.
void TstMainWidgetNotices::relearnBoxFollowsAfterOtherWindow()
{
    LoopbackHttpServer service;
    YaloHttpThread client;
    startRelearning(service, client);
    const QByteArray progressPath("/yalo/ai/gallery/batchlearn");
    QVERIFY(!panel->isEnabled());

    // The position picker opens over the panel (another window); the run
    // ends meanwhile.
    panel->pushButton_point_clicked();
    PositionWidget *picker = openPicker();
    QVERIFY(picker);
    QVERIFY(store->hub()->otherWindowOpen);
    service.setReply(progressPath, 200, R"({"code":1,"process":100})", "application/json");
    const int asked = service.requestCount(progressPath);
    // Still asked while that window is open; the box is left as it was.
    QTRY_VERIFY_WITH_TIMEOUT(service.requestCount(progressPath) >= asked + 2, 15000);
    QVERIFY(shownBox());

    picker->findChild<QPushButton *>(QStringLiteral("pushButton_back"))->click();
    QVERIFY(!store->hub()->otherWindowOpen);
    QTRY_VERIFY_WITH_TIMEOUT(!shownBox(), 15000);
    QVERIFY(panel->isEnabled());
    SerialData data;
    data.is_real = true;
    data.weight = "0.750";
    data.unit = "kg";
    data.status = 3;
    panel->serialData2Slot(data);
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("label_gweight"))->text(), QStringLiteral("0.750"));
    delete panel;
    panel = nullptr;
    store->hub()->client = nullptr;
}

// A progress question the service leaves unanswered (it restarts during the
// run) is asked again: the box goes once the run ends, and the panel takes
// readings again.
void TstMainWidgetNotices::relearnBoxFollowsAfterUnansweredQuestion()
{
    LoopbackHttpServer service;
    YaloHttpThread client;
    client.setRequestTimeout(300);
    startRelearning(service, client);
    const QByteArray progressPath("/yalo/ai/gallery/batchlearn");
    QSignalSpy timedOut(&client, &YaloHttpThread::requestTimedOut);
    service.setSilent(progressPath);
    QTRY_VERIFY_WITH_TIMEOUT(!timedOut.isEmpty(), 15000);
    service.setReply(progressPath, 200, R"({"code":1,"process":100})", "application/json");
    QTRY_VERIFY_WITH_TIMEOUT(!shownBox(), 15000);
    QVERIFY(panel->isEnabled());
    delete panel;
    panel = nullptr;
    store->hub()->client = nullptr;
}

void TstMainWidgetNotices::backgroundNoticeSeen_data()
{
    QTest::addColumn<QString>("provoke");
    QTest::addColumn<QString>("toast");   // the toast's text, or its start
    QTest::addColumn<bool>("panelUp");
    const QList<QPair<QString, QString>> notices{
        {QStringLiteral("products not stored"), QStringLiteral("传秤失败：商品未能保存")},
        {QStringLiteral("products received"), QStringLiteral("已接收商品数量：3")},
        {QStringLiteral("transfer time refused"), QStringLiteral("保存失败")},
        {QStringLiteral("crop area refused"), QStringLiteral("识别区域设置失败：")},
        {QStringLiteral("pre-learning result"), QStringLiteral("成功预学习商品数量：2")},
    };
    for (const auto &notice : notices) {
        QTest::addRow("%s, panel hidden by the launcher", qPrintable(notice.first))
            << notice.first << notice.second << false;
        QTest::addRow("%s, panel up", qPrintable(notice.first)) << notice.first << notice.second << true;
    }
}

// What the service or the scale tells while the launcher stands in for the
// panel (plug-in modes 0 and 2) is seen: on top while the panel is hidden,
// over the panel while it is up.
void TstMainWidgetNotices::backgroundNoticeSeen()
{
    QFETCH(QString, provoke);
    QFETCH(QString, toast);
    QFETCH(bool, panelUp);
    LoopbackHttpServer service;
    QVERIFY(service.isListening());
    service.setReply("/yalo/cam/setcroparea", 200, R"({"code":0,"msg":"no camera"})", "application/json");
    service.setReply("/yalo/ai/gallery/prelearn", 200, R"({"code":1,"msg":"2"})", "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    store->hub()->client = &client;
    const auto release = qScopeGuard([this] {
        delete panel;
        panel = nullptr;
        store->hub()->client = nullptr;
    });
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("preLearn"), QStringLiteral("1")));
    delete panel;
    panel = new MainWidget(false, false);
    // The launcher hides the panel as the hub does when the goods are lifted.
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    if (!panelUp)
        panel->hide();
    auto *overPanel = new ToastRecorder(panel);
    SeenToastRecorder seen;
    const auto startingWith = [&toast](const QStringList &texts) {
        return std::any_of(texts.begin(), texts.end(), [&toast](const QString &text) { return text.startsWith(toast); });
    };

    QStringList codes{QStringLiteral("1001")};
    QStringList names{QStringLiteral("苹果")};
    QStringList none;
    if (provoke == QLatin1String("products not stored")) {
        emit client.scaleTransferNotStored(2);
    } else if (provoke == QLatin1String("products received")) {
        emit client.syncProductsCount(3);
    } else if (provoke == QLatin1String("transfer time refused")) {
        QVERIFY(refuseWrites(store->get(), "db", "scale_time"));
        emit client.syncPrelearnProductList(none, none);
    } else if (provoke == QLatin1String("crop area refused")) {
        emit client.areaReply(0, 0, 640, 480, 640, 480);
    } else if (provoke == QLatin1String("pre-learning result")) {
        emit client.syncPrelearnProductList(codes, names);
    } else {
        QFAIL("unknown row");
    }
    QTRY_VERIFY2_WITH_TIMEOUT(startingWith(seen.texts()), qPrintable(seen.texts().join('|')), 10000);
    // Over the panel when it is there to be looked at, never over a hidden one.
    QCOMPARE(startingWith(overPanel->texts()), panelUp);
}
