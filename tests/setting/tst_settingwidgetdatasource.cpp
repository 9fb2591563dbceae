// The data-source page of the settings window with its preset tiles and the
// connection dialog, against a private MariaDB server (the POS database) and
// a loopback HTTP server in the vendor cloud's place: save, test, select and
// restore flows, the preset-list download, the one record the page's and the
// guide's tile of a preset share, a presets file that cannot be written, and
// that each notice closes only the busy box of its own operation.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrlQuery>
#include <QtTest>
#include <memory>
#include <optional>

#include "dbinfonet.h"
#include "dialogprobe.h"
#include "fetching.h"
#include "fetchingpresets.h"
#include "fetchlabel.h"
#include "filesizelimit.h"
#include "loopbackhttpserver.h"
#include "mariadbfixture.h"
#include "mytablewidget.h"
#include "refusedwrites.h"
#include "screenshot.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"

namespace {

template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

QString rowValue(SqLite *db, const QString &row)
{
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

QString dbSetValue(SqLite *db, const QString &key)
{
    return SqLite::getValue(rowValue(db, QStringLiteral("db_set")), key);
}

QStringList toastTexts(QWidget *w)
{
    QStringList texts;
    for (ReminderLabel *label : w->findChildren<ReminderLabel *>())
        texts << label->text();
    return texts;
}

QList<FetchLabel *> tiles(QWidget *w, const char *grid)
{
    QList<FetchLabel *> list;
    auto *table = child<MyTableWidget>(w, QLatin1String(grid));
    for (int i = 0; i < table->count(); ++i)
        list << qobject_cast<FetchLabel *>(table->widgetAt(i));
    return list;
}

bool tileChecked(FetchLabel *tile)
{
    return tile->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->isChecked();
}

QString tileName(FetchLabel *tile)
{
    return tile->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->text();
}

// Touches the tile; its connection dialog, or null when none opened.
DbInfoNet *openDialog(FetchLabel *tile)
{
    tile->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->click();
    return tile->openDialog();
}

template<typename T = QWidget>
T *field(DbInfoNet *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

const QString savedToast = QStringLiteral("设置完成，请核查设置参数后，\n点击【测试】按钮，查看测试结果。");

// Counts the connection tests the import engine starts from now on: each is
// a thread made its child, and an import starts with one.
struct StartedTests : QObject
{
    explicit StartedTests(QObject *engine)
        : engine(engine)
    {
        engine->installEventFilter(this);
    }
    ~StartedTests() override
    {
        if (engine)
            engine->removeEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++added;
        return false;
    }
    QPointer<QObject> engine;
    int added = 0;
};

} // namespace

class TstSettingWidgetDataSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void handMadeSaveTestImport();
    void saveAppliesStoredConnection_data();
    void saveAppliesStoredConnection();
    void handMadeTestLeavesSelectedPreset();
    void handMadeTestKeepsPresetTimedImport_data();
    void handMadeTestKeepsPresetTimedImport();
    void handMadeTestPutsInForceOnlyWhatPassed_data();
    void handMadeTestPutsInForceOnlyWhatPassed();
    void handMadeSyncPutsInForceOnlyWhatWorked_data();
    void handMadeSyncPutsInForceOnlyWhatWorked();
    void saveDuringImportIsImportedAfter_data();
    void saveDuringImportIsImportedAfter();
    void tabFromStoredChoice();
    void testWithoutDatabaseType();
    void refusedConnectionKeepsStored_data();
    void refusedConnectionKeepsStored();
    void presetSelectedThroughDialog();
    void presetTestPutsInForceOnlyWhatPassed_data();
    void presetTestPutsInForceOnlyWhatPassed();
    void refusedPresetSelectionIsTold();
    void dialogSaveCancelAndSqlite();
    void presetListDownload();
    void restoreDefaultsReachesOpenDialog();
    void waitingBoxAlwaysCloses_data();
    void waitingBoxAlwaysCloses();
    void cloudFailureLeavesOtherBusyBox_data();
    void cloudFailureLeavesOtherBusyBox();
    void guideSaveReachesPageTile();
    void downloadKeepsTypedText();
    void cancelledTestLeavesNextDialog();
    void unwritablePresetsFile_data();
    void unwritablePresetsFile();
    void noticeLeavesBatchLearning_data();
    void noticeLeavesBatchLearning();
    void hiddenWindowTellsNoNotice();
    void screenshots();

private:
    SettingWidget *makeWindow();
    QString mariaPresets(const QString &secondName = QStringLiteral("backup"), quint16 port = 0) const;
    // The hand-made tab opened and the MariaDB connection typed on it, fetched
    // "自动" at the frequency `frequency`; nothing saved.
    void typeMariaConnection(QWidget *w, int frequency);
    // The MariaDB connection and its product query typed on the open
    // hand-made tab; nothing saved.
    void typeMariaSource(QWidget *w);
    // The SQLite POS file `path` and its product query typed on the open
    // hand-made tab; nothing saved.
    void typeSqliteSource(QWidget *w, const QString &path);
    // A SQLite POS file beside the store holding the one product "S1"; its path.
    QString makeSqlitePos();
    // The MariaDB connection stored as the hand-made settings (the tab
    // stored last), its statement reading `table`, fetched in `mode` ("1"
    // 自动) at the frequency code `frequency`.
    bool storeMariaConnection(const QString &table, const QString &mode, const QString &frequency);
    // The MariaDB connection of "goods" in force, fetched 自动 at start only,
    // and the window opened on the hand-made tab (no preset selected) with
    // another connection typed: a SQLite file that is there when `reachable`,
    // else the MariaDB at a closed port; nothing saved. Null on a failure.
    SettingWidget *openWithOtherSource(bool reachable);
    // The import engine made again on the same store, as at the next start:
    // as it is made it applies the fetch mode stored.
    void restartImport();
    int productCount(const QString &code);

    MariaDbFixture mariadb;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<LoopbackHttpServer> cloud;
    std::unique_ptr<Fetching> fetching;
    QPointer<SettingWidget> window;
};

void TstSettingWidgetDataSource::initTestCase()
{
    qRegisterMetaType<QStringList>("QStringList&");
    if (!MariaDbFixture::isInstalled())
        QSKIP("mariadbd is not installed");
    QVERIFY2(mariadb.start(), qPrintable(mariadb.errorText()));
    QString failure;
    QVERIFY2(mariadb.exec({"DROP TABLE IF EXISTS goods",
                           "CREATE TABLE goods (bh VARCHAR(20), mc VARCHAR(100), lsj DECIMAL(10,2)) CHARACTER SET utf8mb4",
                           "INSERT INTO goods VALUES ('2001', 'Leek', 3.2), ('2002', 'O''Neil pear', 8)"},
                          &failure),
             qPrintable(failure));
}

void TstSettingWidgetDataSource::init()
{
    store = std::make_unique<TempStore>();
    cloud = std::make_unique<LoopbackHttpServer>();
    fetching = std::make_unique<Fetching>();
    fetching->setTestTimeout(30000);   // a loaded machine needs longer than the default
    store->hub()->fetching = fetching.get();
    g_presetsText.clear();
    g_presetList.clear();
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"),
                          cloud->url("").toString());
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("deviceId"), QStringLiteral("DEV 7"));
}

void TstSettingWidgetDataSource::cleanup()
{
    while (answerMessageBox(false)) {
    }
    delete window.data();
    fetching.reset();
    store.reset();
    cloud.reset();
    QThreadPool::globalInstance()->waitForDone();
}

SettingWidget *TstSettingWidgetDataSource::makeWindow()
{
    if (!openSettingsWindow(store->hub(), window))
        return nullptr;
    window->setFixedSize(1280, 800);
    window->show();
    child<QAbstractButton>(window, QStringLiteral("pushButton_normal"))->click();
    return window;
}

QString TstSettingWidgetDataSource::mariaPresets(const QString &secondName, quint16 port) const
{
    return QStringLiteral(R"({"ok":true,"data":[)"
                          R"({"rid":"11","mc":"shop POS","lx":"Mysql","ip":"%1","port":"%2","account":"%3",)"
                          R"("pwd":"%4","database":"%5","sqls":"SELECT bh, mc, lsj FROM goods","frequ":0},)"
                          R"({"rid":"x'2","mc":"%6","lx":"Sqlite","database":"none.db","sqls":"SELECT 1","frequ":3}]})")
        .arg(mariadb.host(), QString::number(port ? port : mariadb.port()), mariadb.user(),
             QString(mariadb.password()).replace(QLatin1Char('"'), QStringLiteral("\\\"")), mariadb.database(),
             secondName);
}

void TstSettingWidgetDataSource::handMadeSaveTestImport()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    (*store)->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                             {QStringLiteral("11")});
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->click();
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 0);
    typeMariaSource(w);

    // Importing with the hand-made tab while a preset is selected asks to save first.
    child<QAbstractButton>(w, QStringLiteral("pushButton_sync"))->click();
    QVERIFY(toastTexts(w).contains(QStringLiteral("请保存设置")));
    QVERIFY(!openMessageBox());

    child<QAbstractButton>(w, QStringLiteral("pushButton_save"))->click();
    QCOMPARE(lastToast(w), QStringLiteral("成功"));
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QString());
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqpostype")), QStringLiteral("1"));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqps")), mariadb.password());
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqorder")), QStringLiteral("SELECT bh, mc, lsj FROM goods"));

    clearToasts(w);
    auto *test = child<QAbstractButton>(w, QStringLiteral("pushButton_test"));
    test->click();
    QVERIFY(w->waitingBox());
    QVERIFY(!test->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(QStringLiteral("测试成功")), 30000);
    QVERIFY(!w->waitingBox());

    child<QAbstractButton>(w, QStringLiteral("pushButton_sync"))->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(w->waitingBox());
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(QStringLiteral("已接收商品数量：2")), 30000);
    QVERIFY(!w->waitingBox());
    QCOMPARE((*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 2);
}

void TstSettingWidgetDataSource::typeMariaSource(QWidget *w)
{
    child<QComboBox>(w, QStringLiteral("comboBox_sqtype"))->setCurrentText(QStringLiteral("Mysql"));
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqip"))->setText(mariadb.host());
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqport"))->setText(QString::number(mariadb.port()));
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqid"))->setText(mariadb.user());
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqps"))->setText(mariadb.password());
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqname"))->setText(mariadb.database());
    child<QTextEdit>(w, QStringLiteral("textEdit_order"))->setPlainText(QStringLiteral("SELECT bh, mc, lsj FROM goods"));
}

void TstSettingWidgetDataSource::typeSqliteSource(QWidget *w, const QString &path)
{
    child<QComboBox>(w, QStringLiteral("comboBox_sqtype"))->setCurrentText(QStringLiteral("Sqlite"));
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqname"))->setText(path);
    child<QTextEdit>(w, QStringLiteral("textEdit_order"))
        ->setPlainText(QStringLiteral("SELECT code AS bh, name AS mc FROM plu"));
}

QString TstSettingWidgetDataSource::makeSqlitePos()
{
    const QString path = store->path() + QStringLiteral("/pos.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pos-maker"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery(db).exec(QStringLiteral("create table if not exists plu(code text, name text)"));
            QSqlQuery(db).exec(QStringLiteral("insert into plu values ('S1', 'Fig')"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pos-maker"));
    return path;
}

bool TstSettingWidgetDataSource::storeMariaConnection(const QString &table, const QString &mode,
                                                      const QString &frequency)
{
    return (*store)->setKeyValues(
        QStringLiteral("k = 'db_set'"),
        {{"sqtype", "Mysql"}, {"sqip", mariadb.host()}, {"sqid", mariadb.user()}, {"sqps", mariadb.password()},
         {"sqport", QString::number(mariadb.port())}, {"sqname", mariadb.database()},
         {"sqorder", QStringLiteral("SELECT bh, mc, lsj FROM %1").arg(table)}, {"sqmodel", mode},
         {"sqfrequ", frequency}, {"sqpostype", "1"}, {"sqautomodel", "0"}});
}

SettingWidget *TstSettingWidgetDataSource::openWithOtherSource(bool reachable)
{
    if (!storeMariaConnection(QStringLiteral("goods"), QStringLiteral("1"), QStringLiteral("0")))
        return nullptr;
    SettingWidget *w = makeWindow();
    if (!w)
        return nullptr;
    [w] { QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 0); }();
    if (QTest::currentTestFailed())
        return nullptr;
    if (reachable)
        typeSqliteSource(w, makeSqlitePos());
    else
        child<QLineEdit>(w, QStringLiteral("lineEdit_sqport"))->setText(QString::number(LoopbackHttpServer::closedPort()));
    return w;
}

void TstSettingWidgetDataSource::restartImport()
{
    store->hub()->fetching = nullptr;
    fetching.reset();
    fetching = std::make_unique<Fetching>();
    fetching->setTestTimeout(30000);   // also the start-up import's, whose watchdog already runs
    store->hub()->fetching = fetching.get();
}

int TstSettingWidgetDataSource::productCount(const QString &code)
{
    return (*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"), {code});
}

void TstSettingWidgetDataSource::typeMariaConnection(QWidget *w, int frequency)
{
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->click();
    typeMariaSource(w);
    child<QComboBox>(w, QStringLiteral("comboBox_mode"))->setCurrentIndex(1);   // 自动
    child<QComboBox>(w, QStringLiteral("comboBox_frequency"))->setCurrentIndex(frequency);
}

void TstSettingWidgetDataSource::saveAppliesStoredConnection_data()
{
    QTest::addColumn<int>("frequency");   // comboBox_frequency's index
    QTest::addColumn<int>("interval");    // the refresh timer's, ms; 0: no timer
    QTest::newRow("every 5 minutes") << 5 << 300000;
    QTest::newRow("at start only") << 0 << 0;
}

// A preset (whose server is gone, refreshed every 3 minutes) is selected;
// the hand-made MariaDB connection saved with "自动" is what the import right
// after 保存 reads and what the refresh timer runs at.
void TstSettingWidgetDataSource::saveAppliesStoredConnection()
{
    QFETCH(int, frequency);
    QFETCH(int, interval);
    applyPresetsText(mariaPresets(QStringLiteral("backup"), LoopbackHttpServer::closedPort())
                         .replace(QStringLiteral("\"frequ\":0"), QStringLiteral("\"frequ\":3")),
                     true);
    QVERIFY((*store)->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {QStringLiteral("11")}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    typeMariaConnection(w, frequency);
    ToastRecorder toasts(w);
    child<QAbstractButton>(w, QStringLiteral("pushButton_save"))->click();
    QCOMPARE(toasts.texts().value(0), QStringLiteral("成功"));
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QString());
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqfrequ")), QString::number(frequency));

    auto *timer = fetching->findChild<QTimer *>(QStringLiteral("refreshTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->isActive(), interval > 0);
    if (interval > 0)
        QCOMPARE(timer->interval(), interval);
    QTRY_COMPARE_WITH_TIMEOUT((*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 2,
                              30000);
    QVERIFY(!toasts.contains(QStringLiteral("取数失败")));
    QVERIFY(!toasts.contains(QStringLiteral("数据库打开失败")));
}

// 测试 on the hand-made tab while a preset is still selected tests the typed
// connection and starts nothing of the preset's: no import, no timer.
void TstSettingWidgetDataSource::handMadeTestLeavesSelectedPreset()
{
    applyPresetsText(mariaPresets(QStringLiteral("backup"), LoopbackHttpServer::closedPort())
                         .replace(QStringLiteral("\"frequ\":0"), QStringLiteral("\"frequ\":3")),
                     true);
    QVERIFY((*store)->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {QStringLiteral("11")}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    typeMariaConnection(w, 5);

    StartedTests started(fetching.get());
    ToastRecorder toasts(w);
    QSignalSpy tests(fetching.get(), &Fetching::testRes);
    child<QAbstractButton>(w, QStringLiteral("pushButton_test"))->click();
    QVERIFY(tests.wait(30000));
    QCOMPARE(tests.first().at(0).toBool(), true);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("测试成功")});
    // The engine has handled the result: only the test itself was started.
    QCOMPARE(started.added, 1);
    QVERIFY(!fetching->findChild<QTimer *>(QStringLiteral("refreshTimer"))->isActive());
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QStringLiteral("11"));
}

void TstSettingWidgetDataSource::handMadeTestKeepsPresetTimedImport_data()
{
    QTest::addColumn<bool>("reachable");   // the typed SQLite file is there
    QTest::addColumn<QString>("notice");
    QTest::newRow("passed trial") << true << "测试成功";
    QTest::newRow("failed trial") << false << "测试失败";
}

// The MariaDB preset is in force, fetched 自动 every 3 minutes; a 测试 on the
// hand-made tab (fetched 手动) leaves it so: from the next start the preset's
// timed import runs.
void TstSettingWidgetDataSource::handMadeTestKeepsPresetTimedImport()
{
    QFETCH(bool, reachable);
    QFETCH(QString, notice);
    applyPresetsText(mariaPresets().replace(QStringLiteral("\"frequ\":0"), QStringLiteral("\"frequ\":3")), true);
    QVERIFY((*store)->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {QStringLiteral("11")}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 1);
    child<QComboBox>(w, QStringLiteral("comboBox_fetching_mode"))->setCurrentIndex(1);   // 自动
    QTRY_COMPARE_WITH_TIMEOUT(productCount(QStringLiteral("2001")), 1, 30000);
    QVERIFY((*store)->execSqlValues({{QStringLiteral("delete from pr"), {}}}));

    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->click();
    typeSqliteSource(w, reachable ? makeSqlitePos() : store->path() + QStringLiteral("/missing.db"));
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_mode"))->currentIndex(), 0);   // 手动
    ToastRecorder toasts(w);
    QSignalSpy tests(fetching.get(), &Fetching::testRes);
    child<QAbstractButton>(w, QStringLiteral("pushButton_test"))->click();
    QVERIFY(tests.wait(30000));
    QCOMPARE(tests.first().at(0).toBool(), reachable);
    QTRY_VERIFY(toasts.contains(notice));
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QStringLiteral("11"));
    // A passed test stores the hand-made settings it tested, a failed one nothing.
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqtype")), reachable ? QStringLiteral("Sqlite") : QString());
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqpostype")),
             reachable ? QStringLiteral("1") : QStringLiteral("0"));

    restartImport();
    auto *timer = fetching->findChild<QTimer *>(QStringLiteral("refreshTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 180000);
    QTRY_COMPARE_WITH_TIMEOUT(productCount(QStringLiteral("2001")), 1, 30000);
    QCOMPARE(productCount(QStringLiteral("S1")), 0);
}

void TstSettingWidgetDataSource::handMadeTestPutsInForceOnlyWhatPassed_data()
{
    QTest::addColumn<bool>("reachable");     // typed: a SQLite file that is there; else MariaDB at a closed port
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("imported");   // a product of the connection in force afterwards
    QTest::newRow("failed trial of another address") << false << "测试失败" << "2001";
    QTest::newRow("passed trial of a SQLite file") << true << "测试成功" << "S1";
}

// No preset is selected: the MariaDB connection in force is fetched 自动 at
// start only. A 测试 of another connection puts it in force only when it
// passed; the timed imports from then on read the connection in force.
void TstSettingWidgetDataSource::handMadeTestPutsInForceOnlyWhatPassed()
{
    QFETCH(bool, reachable);
    QFETCH(QString, notice);
    QFETCH(QString, imported);
    SettingWidget *w = openWithOtherSource(reachable);
    QVERIFY(w);
    auto *port = child<QLineEdit>(w, QStringLiteral("lineEdit_sqport"));
    const QString closed = port->text();   // the closed port when not reachable
    ToastRecorder toasts(w);
    QSignalSpy tests(fetching.get(), &Fetching::testRes);
    child<QAbstractButton>(w, QStringLiteral("pushButton_test"))->click();
    QVERIFY(tests.wait(30000));
    QCOMPARE(tests.first().at(0).toBool(), reachable);
    QTRY_VERIFY(toasts.contains(notice));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqtype")),
             reachable ? QStringLiteral("Sqlite") : QStringLiteral("Mysql"));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqport")), QString::number(mariadb.port()));
    if (reachable) {
        // In force, with its mode: imported at once.
        QTRY_COMPARE_WITH_TIMEOUT(productCount(QStringLiteral("S1")), 1, 30000);
        QVERIFY((*store)->execSqlValues({{QStringLiteral("delete from pr"), {}}}));
    } else {
        QCOMPARE(port->text(), closed);   // kept for the person to mend
    }

    restartImport();
    QSignalSpy notices(fetching.get(), &Fetching::reminderMsg);
    QTRY_COMPARE_WITH_TIMEOUT(productCount(imported), 1, 30000);
    QCOMPARE(notices.count(), 0);
}

void TstSettingWidgetDataSource::handMadeSyncPutsInForceOnlyWhatWorked_data()
{
    QTest::addColumn<bool>("reachable");     // typed: a SQLite file that is there; else MariaDB at a closed port
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("imported");   // a product of the connection in force afterwards
    QTest::newRow("failed sync of another address") << false << "取数失败" << "2001";
    QTest::newRow("sync of a SQLite file") << true << "已接收商品数量：1" << "S1";
}

// No preset is selected: the MariaDB connection in force is fetched 自动 at
// start only. 同步 of another connection typed and not saved imports it and
// puts it in force only when it works; the timed imports from then on read
// the connection in force.
void TstSettingWidgetDataSource::handMadeSyncPutsInForceOnlyWhatWorked()
{
    QFETCH(bool, reachable);
    QFETCH(QString, notice);
    QFETCH(QString, imported);
    SettingWidget *w = openWithOtherSource(reachable);
    QVERIFY(w);
    ToastRecorder toasts(w);
    child<QAbstractButton>(w, QStringLiteral("pushButton_sync"))->click();
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(notice), 30000);
    QTRY_VERIFY(!w->waitingBox());
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqtype")),
             reachable ? QStringLiteral("Sqlite") : QStringLiteral("Mysql"));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqport")), QString::number(mariadb.port()));
    QCOMPARE(productCount(QStringLiteral("S1")), reachable ? 1 : 0);
    QCOMPARE(productCount(QStringLiteral("2001")), 0);
    // One answer: no test's notice before the import's.
    QCOMPARE(toasts.texts(), QStringList{notice});
    QVERIFY((*store)->execSqlValues({{QStringLiteral("delete from pr"), {}}}));

    restartImport();
    QSignalSpy notices(fetching.get(), &Fetching::reminderMsg);
    QTRY_COMPARE_WITH_TIMEOUT(productCount(imported), 1, 30000);
    QCOMPARE(notices.count(), 0);
}

void TstSettingWidgetDataSource::saveDuringImportIsImportedAfter_data()
{
    QTest::addColumn<QString>("flow");       // what else happens while the running import is held
    QTest::addColumn<bool>("imported");      // the saved connection is imported in the end
    QTest::addColumn<int>("tests");          // connection tests the engine starts after the save
    QTest::newRow("saved once") << "" << true << 1;
    QTest::newRow("saved twice") << "save again" << true << 1;
    QTest::newRow("saved again with 手动") << "save manual" << false << 0;
    QTest::newRow("the running import's own source saved") << "own source" << false << 0;
    QTest::newRow("passed test of the saved connection") << "test" << true << 2;
    QTest::newRow("the running import fails") << "fail" << true << 1;
    QTest::newRow("shut down, then the next start") << "shut down" << true << 0;
}

// The start-up import of the MariaDB connection in force is held by a table
// lock while a SQLite connection is saved, 自动 at start only: the saved
// connection is imported once the running import ends, whichever way it
// ends, and once only; the source the running import reads is not imported
// again.
void TstSettingWidgetDataSource::saveDuringImportIsImportedAfter()
{
    QFETCH(QString, flow);
    QFETCH(bool, imported);
    QFETCH(int, tests);
    QString failure;
    QVERIFY2(mariadb.exec({"DROP TABLE IF EXISTS held", "CREATE TABLE held AS SELECT * FROM goods"}, &failure),
             qPrintable(failure));
    QVERIFY(storeMariaConnection(QStringLiteral("held"), QStringLiteral("1"), QStringLiteral("0")));
    MariaDbTableLock lock(mariadb, QStringLiteral("held"));
    QVERIFY(lock.isHeld());
    restartImport();
    QTRY_COMPARE_WITH_TIMEOUT(mariadb.waitingForTableLock(), 1, 30000);

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    const bool ownSource = flow == QLatin1String("own source");   // the running import reads it already
    if (!ownSource)
        typeSqliteSource(w, makeSqlitePos());
    child<QComboBox>(w, QStringLiteral("comboBox_mode"))->setCurrentIndex(1);        // 自动
    child<QComboBox>(w, QStringLiteral("comboBox_frequency"))->setCurrentIndex(0);   // 启动时
    StartedTests started(fetching.get());
    ToastRecorder toasts(w);
    auto *save = child<QAbstractButton>(w, QStringLiteral("pushButton_save"));
    save->click();
    QCOMPARE(toasts.texts().value(0), QStringLiteral("成功"));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqtype")),
             ownSource ? QStringLiteral("Mysql") : QStringLiteral("Sqlite"));
    if (flow == QLatin1String("save again")) {
        save->click();
    } else if (flow == QLatin1String("save manual")) {
        child<QComboBox>(w, QStringLiteral("comboBox_mode"))->setCurrentIndex(0);
        save->click();
    } else if (flow == QLatin1String("test")) {
        QSignalSpy results(fetching.get(), &Fetching::testRes);
        child<QAbstractButton>(w, QStringLiteral("pushButton_test"))->click();
        QVERIFY(results.wait(30000));
        QVERIFY(results.first().at(0).toBool());
    } else if (flow == QLatin1String("fail")) {
        QVERIFY(lock.exec(QStringLiteral("DROP TABLE held")));
    }
    // Still held: nothing of the saved connection yet.
    QCOMPARE(productCount(QStringLiteral("S1")), 0);
    if (flow == QLatin1String("shut down"))
        restartImport();
    lock.release();

    if (imported) {
        QTRY_COMPARE_WITH_TIMEOUT(productCount(QStringLiteral("S1")), 1, 30000);
        // The running import ended before: with its products unless it failed or was cut.
        const bool ranThrough = flow != QLatin1String("fail") && flow != QLatin1String("shut down");
        QCOMPARE(productCount(QStringLiteral("2001")), ranThrough ? 1 : 0);
        if (flow == QLatin1String("fail"))
            QVERIFY(toasts.contains(QStringLiteral("取数失败")));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(productCount(QStringLiteral("2001")), 1, 30000);
        QCOMPARE(productCount(QStringLiteral("S1")), 0);
    }
    // Whatever was owed has started by now, once.
    QCOMPARE(started.added, tests);
    QVERIFY(mariadb.exec({"DROP TABLE IF EXISTS held"}));
}

void TstSettingWidgetDataSource::tabFromStoredChoice()
{
    (*store)->setKeyValue(QStringLiteral("k = 'db_set'"), QStringLiteral("sqpostype"), QStringLiteral("1"));
    (*store)->setKeyValue(QStringLiteral("k = 'db_set'"), QStringLiteral("sqautomodel"), QStringLiteral("1"));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QVERIFY(child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->isChecked());
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 0);
    // Loading stored nothing more.
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqtype")), QString());

    // The preset tab's fetch mode stores all eleven keys with sqpostype 0.
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_auto"))->click();
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 1);
    child<QComboBox>(w, QStringLiteral("comboBox_fetching_mode"))->setCurrentIndex(0);
    const QString text = rowValue(store->get(), QStringLiteral("db_set"));
    for (const char *key : {"sqtype", "sqip", "sqid", "sqps", "sqport", "sqname", "sqorder", "sqmodel", "sqfrequ",
                            "sqpostype", "sqautomodel"})
        QVERIFY2(text.contains(QLatin1Char(';') + QLatin1String(key) + QLatin1Char(':'))
                     || text.startsWith(QLatin1Char('{') + QLatin1String(key) + QLatin1Char(':')),
                 key);
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqpostype")), QStringLiteral("0"));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqautomodel")), QStringLiteral("0"));
}

void TstSettingWidgetDataSource::refusedConnectionKeepsStored_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("selected");   // select_temp before and after
    QTest::addColumn<QString>("notice");     // the import engine's notice that follows; empty: none
    QTest::addColumn<bool>("thirdKey");      // only a changed account (the third key) is refused
    QTest::newRow("test that passes") << "pushButton_test" << "" << "测试成功" << false;
    QTest::newRow("import") << "pushButton_sync" << "" << "已接收商品数量：2" << false;
    QTest::newRow("save") << "pushButton_save" << "11" << "" << false;
    QTest::newRow("save, third key refused") << "pushButton_save" << "11" << "" << true;
    QTest::newRow("fetch mode") << "comboBox_mode" << "" << "" << false;
}

// A hand-made connection the store refuses is told; the page shows the
// stored connection again, and the import uses that one. A test (or 同步)
// that passed stores what it tested: refused, it leaves the stored one in
// force.
void TstSettingWidgetDataSource::refusedConnectionKeepsStored()
{
    QFETCH(QString, button);
    QFETCH(QString, selected);
    QFETCH(QString, notice);
    QFETCH(bool, thirdKey);
    SqLite *db = store->get();
    QVERIFY(storeMariaConnection(QStringLiteral("goods"), QStringLiteral("0"), QStringLiteral("5")));
    QVERIFY(db->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                               {selected}));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 0);
    auto *port = child<QLineEdit>(w, QStringLiteral("lineEdit_sqport"));
    auto *address = child<QLineEdit>(w, QStringLiteral("lineEdit_sqip"));
    QCOMPARE(port->text(), QString::number(mariadb.port()));
    const QString row = rowValue(db, QStringLiteral("db_set"));

    // A connection that reaches nothing is typed; the store turns read-only.
    port->setText(QStringLiteral("1"));
    address->setText(QStringLiteral("192.0.2.1"));
    const bool test = button == QLatin1String("pushButton_test");
    const bool sync = button == QLatin1String("pushButton_sync");
    if (test || sync)   // one that passes its test: a SQLite file
        typeSqliteSource(w, makeSqlitePos());
    auto *account = child<QLineEdit>(w, QStringLiteral("lineEdit_sqid"));
    if (thirdKey) {
        account->setText(QStringLiteral("nobody"));
        QVERIFY(db->execSqlValues({{QStringLiteral("create trigger refuse_account before update on db "
                                                   "when new.k = 'db_set' and new.v like '%sqid:nobody;%' "
                                                   "begin select raise(abort, 'refused'); end"),
                                    {}}}));
    } else {
        QVERIFY(refuseWrites(db, "db", "db_set"));
    }
    ToastRecorder toasts(w);
    QSignalSpy tests(fetching.get(), &Fetching::testRes);
    if (button == QLatin1String("comboBox_mode")) {
        child<QComboBox>(w, button)->setCurrentIndex(1);
        // The fetch mode is stored with the connection: the page goes back
        // to the stored one; nothing starts fetching.
        child<QComboBox>(w, QStringLiteral("comboBox_fetching_mode"))->setCurrentIndex(1);
        QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_fetching_mode"))->currentIndex(), 0);
    } else {
        child<QAbstractButton>(w, button)->click();
    }
    if (button == QLatin1String("pushButton_sync"))
        QVERIFY(answerMessageBox(true));
    if (test || sync)   // stored once it has passed, after the notice of its result
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("保存失败")), 30000);
    else
        QCOMPARE(toasts.texts().value(0), QStringLiteral("保存失败"));
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_sqtype"))->currentText(), QStringLiteral("Mysql"));
    QCOMPARE(port->text(), QString::number(mariadb.port()));
    QCOMPARE(address->text(), mariadb.host());
    QCOMPARE(account->text(), mariadb.user());
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget_pos"))->currentIndex(), 0);
    if (!notice.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(notice), 30000);
    else
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    QTRY_VERIFY(!w->waitingBox());
    QCOMPARE(rowValue(db, QStringLiteral("db_set")), row);
    QCOMPARE(rowValue(db, QStringLiteral("select_temp")), selected);
    if (test) {
        QCOMPARE(tests.count(), 1);
        QCOMPARE(toasts.texts(), QStringList({notice, QStringLiteral("保存失败")}));
    }
    if (sync) {
        // The connection in force, shown again, is what is imported.
        QCOMPARE(toasts.texts(), QStringList({QStringLiteral("保存失败"), notice}));
        QCOMPARE((*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 2);
    }
}

// On a fresh install no database type is chosen: the test says so and
// tests nothing.
void TstSettingWidgetDataSource::testWithoutDatabaseType()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->click();
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_sqtype"))->currentIndex(), 0);
    QSignalSpy tests(fetching.get(), &Fetching::testRes);
    auto *test = child<QAbstractButton>(w, QStringLiteral("pushButton_test"));
    test->click();
    QCOMPARE(lastToast(w), QStringLiteral("请选择数据库类型"));
    QVERIFY(!w->waitingBox());
    QVERIFY(test->isEnabled());
    QVERIFY(fetching->findChildren<QThread *>().isEmpty());   // no connection test runs
    QCOMPARE(tests.count(), 0);
}

void TstSettingWidgetDataSource::presetSelectedThroughDialog()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QList<FetchLabel *> page = tiles(w, "widget_temp");
    QList<FetchLabel *> guide = tiles(w, "widget_guide_template");
    QCOMPARE(page.size(), 2);
    QCOMPARE(guide.size(), 2);
    QCOMPARE(page.at(1)->getDataBh(), QStringLiteral("x'2"));
    QVERIFY(!tileChecked(page.at(0)));

    // A touch opens the dialog without changing the selection.
    QSignalSpy clicked(page.at(0), &FetchLabel::clickedSig);
    page.at(0)->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->click();
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!tileChecked(page.at(0)));
    auto *dialog = w->findChild<DbInfoNet *>();
    QVERIFY(dialog);
    QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEdit_port"))->text(), QString::number(mariadb.port()));
    QCOMPARE(child<QComboBox>(dialog, QStringLiteral("comboBox_frequency"))->currentIndex(), 0);

    QSignalSpy done(page.at(0), &FetchLabel::doneSig);
    QSignalSpy closed(page.at(0), &FetchLabel::closeSig);
    QPointer<DbInfoNet> open = dialog;
    child<QPushButton>(dialog, QStringLiteral("pushButton_test"))->click();
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("pushButton_test"))->text(), QStringLiteral("测试中..."));
    QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), 30000);
    QCOMPARE(done.count(), 1);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QStringLiteral("11"));
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqpostype")), QStringLiteral("0"));
    QVERIFY(tileChecked(page.at(0)));
    QVERIFY(tileChecked(guide.at(0)));
    QVERIFY(!tileChecked(page.at(1)));

    // Import at once with the selected preset.
    clearToasts(w);
    w->on_pushButton_guide_sync_clicked();
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(QStringLiteral("已接收商品数量：2")), 30000);
    QVERIFY(!w->waitingBox());
}

void TstSettingWidgetDataSource::presetTestPutsInForceOnlyWhatPassed_data()
{
    QTest::addColumn<bool>("reachable");   // the typed port is the server's; else a closed one
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("interval");     // the refresh timer's afterwards, ms
    QTest::newRow("failed trial of another port") << false << "测试失败" << 180000;
    QTest::newRow("passed trial, every 5 minutes") << true << "测试成功" << 300000;
}

// The MariaDB preset is in force, fetched 自动 every 3 minutes. Its dialog's
// 测试 stores what it typed only when the test passed: after a failed trial
// the timed imports still read the preset as it was.
void TstSettingWidgetDataSource::presetTestPutsInForceOnlyWhatPassed()
{
    QFETCH(bool, reachable);
    QFETCH(QString, notice);
    QFETCH(int, interval);
    applyPresetsText(mariaPresets().replace(QStringLiteral("\"frequ\":0"), QStringLiteral("\"frequ\":3")), true);
    QVERIFY((*store)->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {QStringLiteral("11")}));
    QVERIFY((*store)->setKeyValue(QStringLiteral("k = 'db_set'"), QStringLiteral("sqautomodel"), QStringLiteral("1")));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QPointer<DbInfoNet> dialog = openDialog(tiles(w, "widget_temp").value(0));
    QVERIFY(dialog);
    if (reachable)
        field<QComboBox>(dialog, "comboBox_frequency")->setCurrentIndex(5);
    else
        field<QLineEdit>(dialog, "lineEdit_port")->setText(QString::number(LoopbackHttpServer::closedPort()));
    ToastRecorder toasts(w);
    field<QPushButton>(dialog, "pushButton_test")->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
    QTRY_VERIFY(toasts.contains(notice));
    FetchingDataList stored;
    findPresets(QStringLiteral("11"), stored);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().port, QString::number(mariadb.port()));
    QCOMPARE(stored.first().frequ, reachable ? 5 : 3);
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QStringLiteral("11"));
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY((*store)->execSqlValues({{QStringLiteral("delete from pr"), {}}}));

    // The next start reads the presets file.
    g_presetsText.clear();
    g_presetList.clear();
    restartImport();
    auto *timer = fetching->findChild<QTimer *>(QStringLiteral("refreshTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), interval);
    QSignalSpy notices(fetching.get(), &Fetching::reminderMsg);
    QTRY_COMPARE_WITH_TIMEOUT(productCount(QStringLiteral("2001")), 1, 30000);
    QCOMPARE(notices.count(), 0);
}

// A preset whose test passes but whose selection the store refuses is told;
// no tile shows it as selected.
void TstSettingWidgetDataSource::refusedPresetSelectionIsTold()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    FetchLabel *tile = tiles(w, "widget_temp").value(0);
    QVERIFY(tile);
    QPointer<DbInfoNet> dialog = openDialog(tile);
    QVERIFY(dialog);
    QVERIFY(refuseWrites(store->get(), "db", "select_temp"));
    ToastRecorder toasts(w);
    QSignalSpy done(tile, &FetchLabel::doneSig);
    child<QPushButton>(dialog, QStringLiteral("pushButton_test"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
    QVERIFY(toasts.contains(QStringLiteral("保存失败，设置未写入")));
    QCOMPARE(done.count(), 0);
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QString());
    QVERIFY(!tileChecked(tile));
}

void TstSettingWidgetDataSource::dialogSaveCancelAndSqlite()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    FetchLabel *sqliteTile = tiles(w, "widget_temp").at(1);
    sqliteTile->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->click();
    auto *dialog = w->findChild<DbInfoNet *>();
    QVERIFY(dialog);
    auto *ip = child<QLineEdit>(dialog, QStringLiteral("lineEdit_ip"));
    QVERIFY(!ip->isEnabled());
    QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("lineEdit_account"))->isEnabled());
    QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEdit_pswd"))->isEnabled());
    QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEdit_pswd"))->echoMode(), QLineEdit::Password);

    auto *type = child<QComboBox>(dialog, QStringLiteral("comboBox_sqtype"));
    type->setCurrentText(QStringLiteral("SqlServer"));
    QVERIFY(ip->isEnabled());
    ip->setText(QStringLiteral("10.0.0.5"));
    child<QLineEdit>(dialog, QStringLiteral("lineEdit_port"))->setText(QStringLiteral("1433"));
    QSignalSpy done(dialog, &DbInfoNet::doneSig);
    QSignalSpy closed(dialog, &DbInfoNet::closeSig);
    child<QPushButton>(dialog, QStringLiteral("pushButton_enter"))->click();
    QCOMPARE(lastToast(dialog), QStringLiteral("设置完成，请核查设置参数后，\n点击【测试】按钮，查看测试结果。"));
    QCOMPARE(done.count() + closed.count(), 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dbSetValue(store->get(), QStringLiteral("sqpostype")), QStringLiteral("0"));
    FetchingDataList saved;
    findPresets(QStringLiteral("x'2"), saved);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().lx, QStringLiteral("SqlServer"));
    QCOMPARE(saved.first().ip, QStringLiteral("10.0.0.5"));
    QCOMPARE(saved.first().port, QStringLiteral("1433"));

    // Cancel drops what the fields hold since.
    ip->setText(QStringLiteral("10.9.9.9"));
    QPointer<DbInfoNet> open = dialog;
    child<QPushButton>(dialog, QStringLiteral("pushButton_cancel"))->click();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(open.isNull());
    findPresets(QStringLiteral("x'2"), saved);
    QCOMPARE(saved.last().ip, QStringLiteral("10.0.0.5"));
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QString());
}

void TstSettingWidgetDataSource::presetListDownload()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(tiles(w, "widget_temp").size(), 2);
    cloud->setReply("/peloapi/index.php/api/token/get/DEV%207", 200, R"({"ok":true,"token":"t&1"})");
    cloud->setReply("/peloapi/index.php/core/doit/see_page/v_bsqs", 200,
                    R"({"ok":true,"data":[{"rid":"11","mc":"renamed","lx":"Mysql","frequ":1},)"
                    R"({"rid":"30","mc":"new one","lx":"Oracle","frequ":2}]})");
    w->on_pushButton_guide_update_temp_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(QStringLiteral("成功")), 10000);

    const QList<LoopbackHttpRequest> requests = cloud->requests();
    QCOMPARE(requests.size(), 2);
    const QUrlQuery tokenQuery(QString::fromLatin1(requests.at(0).query));
    QCOMPARE(tokenQuery.queryItemValue(QStringLiteral("code")).size(), 32);
    QCOMPARE(requests.at(1).method, QByteArray("POST"));
    QCOMPARE(QUrlQuery(QString::fromLatin1(requests.at(1).query)).queryItemValue(QStringLiteral("token"),
                                                                                  QUrl::FullyDecoded),
             QStringLiteral("t&1"));
    QCOMPARE(QUrl::fromPercentEncoding(requests.at(1).body), QStringLiteral("wr=oslx='win'"));

    // Updated in place, the missing preset's tile kept, the new id at the end.
    QList<FetchLabel *> page = tiles(w, "widget_temp");
    QCOMPARE(page.size(), 3);
    QCOMPARE(page.at(0)->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->text(),
             QStringLiteral("renamed"));
    QCOMPARE(page.at(1)->getDataBh(), QStringLiteral("x'2"));
    QCOMPARE(page.at(2)->getDataBh(), QStringLiteral("30"));
    QCOMPARE(tiles(w, "widget_guide_template").size(), 3);
}

void TstSettingWidgetDataSource::restoreDefaultsReachesOpenDialog()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    FetchLabel *tile = tiles(w, "widget_temp").at(1);
    tile->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->click();
    auto *dialog = w->findChild<DbInfoNet *>();
    QVERIFY(dialog);
    child<QLineEdit>(dialog, QStringLiteral("lineEdit_database"))->setText(QStringLiteral("edited.db"));
    child<QPushButton>(dialog, QStringLiteral("pushButton_enter"))->click();

    cloud->setReply("/peloapi/index.php/api/token/get/DEV%207", 200, R"({"ok":true,"token":"abc"})");
    cloud->setReply("/peloapi/index.php/core/doit/see_page/v_bsqs", 200, mariaPresets().toUtf8());
    QSignalSpy reset(tile, &FetchLabel::resetTemplete);
    child<QPushButton>(dialog, QStringLiteral("pushButton_reset"))->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(reset.first().first().toString(), QStringLiteral("x'2"));
    QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(dialog, QStringLiteral("lineEdit_database"))->text(),
                              QStringLiteral("none.db"), 10000);
    QVERIFY(toastTexts(dialog).contains(QStringLiteral("恢复默认值成功")));
    QVERIFY(!toastTexts(w).contains(QStringLiteral("成功")));   // a restore downloads silently
}

void TstSettingWidgetDataSource::waitingBoxAlwaysCloses_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QString>("toast");
    QTest::newRow("import refused while paused") << "paused" << "取数已暂停";
    QTest::newRow("test of a closed port") << "closed" << "测试失败";
}

void TstSettingWidgetDataSource::waitingBoxAlwaysCloses()
{
    QFETCH(QString, flow);
    QFETCH(QString, toast);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->click();
    child<QComboBox>(w, QStringLiteral("comboBox_sqtype"))->setCurrentText(QStringLiteral("Mysql"));
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqip"))->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(w, QStringLiteral("lineEdit_sqport"))->setText(QString::number(LoopbackHttpServer::closedPort()));
    child<QAbstractButton>(w, QStringLiteral("pushButton_save"))->click();
    if (flow == QLatin1String("paused")) {
        fetching->setPaused(true);
        child<QAbstractButton>(w, QStringLiteral("pushButton_sync"))->click();
        QVERIFY(answerMessageBox(true));
    } else {
        child<QAbstractButton>(w, QStringLiteral("pushButton_test"))->click();
        QVERIFY(w->waitingBox());
    }
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(toast), 30000);
    QVERIFY(!w->waitingBox());
    QTRY_VERIFY(w->findChildren<Waiting *>().isEmpty());
    QVERIFY(w->findChild<WindowCover *>()->isHidden());
}

// The preset list's download shows no busy box: its failures tell what
// failed and leave the box of another operation up.
void TstSettingWidgetDataSource::cloudFailureLeavesOtherBusyBox_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QString>("toast");
    QTest::newRow("cloud refuses the token") << "refused" << "device unknown";
    QTest::newRow("cloud refuses the token without a reason") << "refused bare" << "获取token失败";
    QTest::newRow("cloud grants no token") << "no token" << "获取token失败";
    QTest::newRow("cloud does not answer") << "silent" << "更新模板失败";
    QTest::newRow("cloud sends no presets document") << "garbage" << "更新模板失败";
}

void TstSettingWidgetDataSource::cloudFailureLeavesOtherBusyBox()
{
    QFETCH(QString, flow);
    QFETCH(QString, toast);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    const QByteArray token = "/peloapi/index.php/api/token/get/DEV%207";
    if (flow == QLatin1String("refused")) {
        cloud->setReply(token, 200, R"({"ok":false,"msg":"device unknown"})");
    } else if (flow == QLatin1String("refused bare")) {
        cloud->setReply(token, 200, R"({"ok":false})");
    } else if (flow == QLatin1String("no token")) {
        cloud->setReply(token, 200, R"({"ok":true,"token":""})");
    } else if (flow == QLatin1String("silent")) {
        cloud->setSilent(token);
    } else {
        cloud->setReply(token, 200, R"({"ok":true,"token":"t"})");
        cloud->setReply("/peloapi/index.php/core/doit/see_page/v_bsqs", 200, "<html>busy</html>");
    }
    child<QAbstractButton>(w, QStringLiteral("pushButton_upd_temp"))->click();
    QVERIFY(!w->waitingBox());
    // Another page's operation holds the busy box while the cloud answers.
    w->showWaiting(QStringLiteral("busy"), SettingWidget::Busy::ModelUpdate);
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(toast), 30000);
    QVERIFY(!toastTexts(w).contains(QStringLiteral("成功")));
    QVERIFY(w->waitingBox());
    QCOMPARE(tiles(w, "widget_temp").size(), 0);
    w->hideWaiting(SettingWidget::Busy::ModelUpdate);
    QVERIFY(!w->waitingBox());
    QTRY_VERIFY(w->findChild<WindowCover *>()->isHidden());
}

// The page's tile and the guide's tile of a preset are one record: what is
// saved in one is what the other shows and tests.
void TstSettingWidgetDataSource::guideSaveReachesPageTile()
{
    const quint16 closed = LoopbackHttpServer::closedPort();
    applyPresetsText(mariaPresets(QStringLiteral("backup"), closed), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, QStringLiteral("pushButton_guide"))->click();
    while (answerMessageBox(false)) {
    }
    DbInfoNet *guideDialog = openDialog(tiles(w, "widget_guide_template").at(0));
    QVERIFY(guideDialog);
    auto *port = field<QLineEdit>(guideDialog, "lineEdit_port");
    QCOMPARE(port->text(), QString::number(closed));
    port->setText(QString::number(mariadb.port()));
    field<QPushButton>(guideDialog, "pushButton_enter")->click();
    QCOMPARE(lastToast(guideDialog), savedToast);
    QPointer<DbInfoNet> closing = guideDialog;
    field<QPushButton>(guideDialog, "pushButton_cancel")->click();
    QTRY_VERIFY(closing.isNull());

    child<QAbstractButton>(w, QStringLiteral("pushButton_normal"))->click();
    FetchLabel *pageTile = tiles(w, "widget_temp").at(0);
    DbInfoNet *pageDialog = openDialog(pageTile);
    QVERIFY(pageDialog);
    QCOMPARE(field<QLineEdit>(pageDialog, "lineEdit_port")->text(), QString::number(mariadb.port()));
    QPointer<DbInfoNet> open = pageDialog;
    field<QPushButton>(pageDialog, "pushButton_test")->click();
    QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), 30000);
    QVERIFY(toastTexts(w).contains(QStringLiteral("测试成功")));
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QStringLiteral("11"));
    QVERIFY(tileChecked(pageTile));
    QVERIFY(tileChecked(tiles(w, "widget_guide_template").at(0)));
    FetchingDataList stored;
    findPresets(QStringLiteral("11"), stored);
    QCOMPARE(stored.value(0).port, QString::number(mariadb.port()));
}

// A download that arrives while a connection dialog is open renames the
// tiles and leaves what is being typed alone.
void TstSettingWidgetDataSource::downloadKeepsTypedText()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    cloud->setReply("/peloapi/index.php/api/token/get/DEV%207", 200, R"({"ok":true,"token":"abc"})");
    // The download also gives the preset another refresh frequency.
    QString downloaded = mariaPresets(QStringLiteral("renamed"));
    downloaded.replace(QStringLiteral("\"frequ\":3"), QStringLiteral("\"frequ\":7"));
    cloud->setReply("/peloapi/index.php/core/doit/see_page/v_bsqs", 200, downloaded.toUtf8());
    // Asked for before the dialog opens; the answer comes while it is open.
    child<QAbstractButton>(w, QStringLiteral("pushButton_upd_temp"))->click();
    DbInfoNet *dialog = openDialog(tiles(w, "widget_temp").at(1));
    QVERIFY(dialog);
    auto *database = field<QLineEdit>(dialog, "lineEdit_database");
    database->setText(QStringLiteral("typed.db"));
    QTRY_VERIFY_WITH_TIMEOUT(tileName(tiles(w, "widget_temp").at(1)) == QLatin1String("renamed"), 10000);
    QVERIFY(toastTexts(w).contains(QStringLiteral("成功")));
    QCOMPARE(database->text(), QStringLiteral("typed.db"));
    QVERIFY(!toastTexts(dialog).contains(QStringLiteral("恢复默认值成功")));

    field<QPushButton>(dialog, "pushButton_enter")->click();
    FetchingDataList stored;
    findPresets(QStringLiteral("x'2"), stored);
    QCOMPARE(stored.value(0).database, QStringLiteral("typed.db"));
    QCOMPARE(stored.value(0).mc, QStringLiteral("renamed"));
    // Only the field changed here went onto the downloaded preset.
    QCOMPARE(stored.value(0).frequ, 7);
    QCOMPARE(field<QComboBox>(dialog, "comboBox_frequency")->currentIndex(), 7);
}

// The result of a test whose dialog was cancelled neither closes the next
// dialog nor selects its preset.
void TstSettingWidgetDataSource::cancelledTestLeavesNextDialog()
{
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QSignalSpy results(fetching.get(), &Fetching::testRes);
    DbInfoNet *first = openDialog(tiles(w, "widget_temp").at(0));
    QVERIFY(first);
    field<QPushButton>(first, "pushButton_test")->click();
    field<QPushButton>(first, "pushButton_cancel")->click();
    QPointer<DbInfoNet> second = openDialog(tiles(w, "widget_temp").at(1));
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, 30000);
    QVERIFY(results.first().first().toBool());
    QCoreApplication::processEvents();
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(field<QPushButton>(second, "pushButton_test")->text(), QStringLiteral("测试"));
    QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QString());
    QVERIFY(!tileChecked(tiles(w, "widget_temp").at(0)));
    QVERIFY(!tileChecked(tiles(w, "widget_temp").at(1)));
    // The cover stays while the second dialog is open.
    QVERIFY(!w->findChild<WindowCover *>()->isHidden());
}

void TstSettingWidgetDataSource::unwritablePresetsFile_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<bool>("fullDisk");   // else a folder stands in the file's place
    QTest::newRow("save in the dialog") << "save" << false;
    QTest::newRow("passed test in the dialog") << "test" << false;
    QTest::newRow("preset list download") << "download" << false;
    QTest::newRow("save on a full disk") << "save" << true;
    QTest::newRow("passed test on a full disk") << "test" << true;
}

// "freq.os" cannot be written: nothing says it was done, what is used stays
// what the file holds, and a full disk leaves the file as it was.
void TstSettingWidgetDataSource::unwritablePresetsFile()
{
    QFETCH(QString, flow);
    QFETCH(bool, fullDisk);
    applyPresetsText(mariaPresets(), true);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QByteArray fileBefore;
    if (fullDisk) {
        QFile file(presetsFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        fileBefore = file.readAll();
        QVERIFY(fileBefore.size() > 64);
    } else {
        // A folder in the file's place cannot be opened for writing (not even by root).
        QVERIFY(QFile::remove(presetsFileName()));
        QVERIFY(QDir().mkdir(presetsFileName()));
    }
    const QString before = g_presetsText;
    FetchLabel *tile = tiles(w, "widget_temp").at(1);

    if (flow == QLatin1String("download")) {
        cloud->setReply("/peloapi/index.php/api/token/get/DEV%207", 200, R"({"ok":true,"token":"abc"})");
        cloud->setReply("/peloapi/index.php/core/doit/see_page/v_bsqs", 200,
                        mariaPresets(QStringLiteral("renamed")).toUtf8());
        child<QAbstractButton>(w, QStringLiteral("pushButton_upd_temp"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(QStringLiteral("更新模板失败")), 10000);
        QVERIFY(!toastTexts(w).contains(QStringLiteral("成功")));
        QCOMPARE(tileName(tile), QStringLiteral("backup"));
    } else if (flow == QLatin1String("test")) {
        // A file that is there: the test passes, and storing what passed is
        // refused. Nothing is selected; the dialog closes.
        const QString pos = makeSqlitePos();
        QPointer<DbInfoNet> dialog = openDialog(tile);
        QVERIFY(dialog);
        field<QLineEdit>(dialog, "lineEdit_database")->setText(pos);
        ToastRecorder toasts(w);
        {
            // Room for 64 bytes until the answer: the new presets file does not fit.
            std::optional<decltype(limitFileSize(64))> limit;
            if (fullDisk)
                limit.emplace(limitFileSize(64));
            field<QPushButton>(dialog, "pushButton_test")->click();
            QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
        }
        QVERIFY(toasts.contains(QStringLiteral("测试成功")));
        QTRY_VERIFY(toasts.contains(QStringLiteral("保存失败，设置未写入")));
        QCOMPARE(rowValue(store->get(), QStringLiteral("select_temp")), QString());
        QVERIFY(!tileChecked(tile));
        QCOMPARE(tile->record()->database, QStringLiteral("none.db"));
    } else {
        DbInfoNet *dialog = openDialog(tile);
        QVERIFY(dialog);
        field<QLineEdit>(dialog, "lineEdit_database")->setText(QStringLiteral("other.db"));
        auto *test = field<QPushButton>(dialog, "pushButton_test");
        auto *button = field<QPushButton>(dialog, flow == QLatin1String("save") ? "pushButton_enter" : "pushButton_test");
        if (fullDisk) {
            // Room for 64 bytes: the new presets file does not fit.
            const auto limit = limitFileSize(64);
            button->click();
        } else {
            button->click();
        }
        QCOMPARE(lastToast(dialog), QStringLiteral("保存失败，设置未写入"));
        QVERIFY(!toastTexts(dialog).contains(savedToast));
        QVERIFY(dialog->isVisible());
        QCOMPARE(field<QLineEdit>(dialog, "lineEdit_database")->text(), QStringLiteral("other.db"));
        // Nothing unstored is tested.
        QVERIFY(test->isEnabled());
        QCOMPARE(test->text(), QStringLiteral("测试"));
        QVERIFY(fetching->findChildren<QThread *>().isEmpty());
        QCOMPARE(tile->record()->database, QStringLiteral("none.db"));
    }
    QCOMPARE(g_presetsText, before);
    FetchingDataList stored;
    findPresets(QStringLiteral("x'2"), stored);
    QCOMPARE(stored.value(0).database, QStringLiteral("none.db"));
    QCOMPARE(stored.value(0).mc, QStringLiteral("backup"));
    if (fullDisk) {
        QFile file(presetsFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fileBefore);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir().entryList({presetsFileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
                 QStringList{presetsFileName()});
        // And the next start reads the presets the shop had.
        g_presetsText.clear();
        g_presetList.clear();
        loadPresets();
        QCOMPARE(g_presetsText, before);
    }
    QDir().rmdir(presetsFileName());
}

void TstSettingWidgetDataSource::noticeLeavesBatchLearning_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("notice");
    QTest::newRow("timed import fails") << true << "取数失败";
    QTest::newRow("plain test fails") << false << "测试失败";
}

// A notice of the import engine ends only the operation it belongs to: the
// busy box of batch learning, which still runs, stays up.
void TstSettingWidgetDataSource::noticeLeavesBatchLearning()
{
    QFETCH(bool, import);
    QFETCH(QString, notice);
    // The service learns the folder for longer than the test runs.
    LoopbackHttpServer service;
    service.setSilent("/yalo/ai/gallery/batchlearn");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    client.setRequestTimeout(120000);
    store->hub()->client = &client;
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("batch_path"), QStringLiteral("/tmp/x"));
    for (const auto &[key, value] : {std::pair<const char *, QString>{"sqtype", QStringLiteral("Mysql")},
                                     {"sqip", QStringLiteral("127.0.0.1")},
                                     {"sqport", QString::number(LoopbackHttpServer::closedPort())}})
        (*store)->setKeyValue(QStringLiteral("k = 'db_set'"), QLatin1String(key), value);

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    child<QAbstractButton>(w, QStringLiteral("pushButton_ai"))->click();
    child<QPushButton>(w, QStringLiteral("pushButton_start_batch"))->click();
    QVERIFY(w->isBatchLearning());
    Waiting *box = w->waitingBox();
    QVERIFY(box);

    QSignalSpy notices(fetching.get(), &Fetching::reminderMsg);
    if (import)
        QVERIFY(fetching->startFetch(1));   // as the refresh timer starts it
    else
        fetching->testConnection(customDataSource());
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(w).contains(notice), 30000);
    QCOMPARE(notices.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(w->waitingBox(), box);
    QVERIFY(w->isBatchLearning());
    QVERIFY(!w->findChild<WindowCover *>()->isHidden());

    delete window.data();
    store->hub()->client = nullptr;
}

// A notice that comes while the settings window is hidden is the window in
// front's to tell; the hidden window shows none.
void TstSettingWidgetDataSource::hiddenWindowTellsNoNotice()
{
    for (const auto &[key, value] : {std::pair<const char *, QString>{"sqtype", QStringLiteral("Mysql")},
                                     {"sqip", QStringLiteral("127.0.0.1")},
                                     {"sqport", QString::number(LoopbackHttpServer::closedPort())}})
        (*store)->setKeyValue(QStringLiteral("k = 'db_set'"), QLatin1String(key), value);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QAbstractButton>(w, QStringLiteral("pushButton_back"))->click();
    QVERIFY(!w->isVisible());
    QSignalSpy notices(fetching.get(), &Fetching::reminderMsg);
    fetching->testConnection(customDataSource());
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(notices.first().first().toString(), QStringLiteral("测试失败"));
    QVERIFY(toastTexts(w).isEmpty());
}

void TstSettingWidgetDataSource::screenshots()
{
    applyPresetsText(mariaPresets(QStringLiteral("备用收银库")), true);
    (*store)->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                             {QStringLiteral("11")});
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->createFetchLabels();
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_datasource_presets")).isEmpty());
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_hand"))->click();
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_datasource_handmade")).isEmpty());
    child<QAbstractButton>(w, QStringLiteral("pushButton_pos_auto"))->click();
    tiles(w, "widget_temp").at(0)->findChild<QPushButton *>(QStringLiteral("pushButton_name"))->click();
    auto *dialog = w->findChild<DbInfoNet *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->size(), QSize(538, 394));
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_datasource_dialog")).isEmpty());
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("dbinfonet")).isEmpty());
}

QTEST_MAIN(TstSettingWidgetDataSource)
#include "tst_settingwidgetdatasource.moc"
