// System page actions of the settings window on a fresh store with a
// stand-in hub: the update offer (and that a press shows the answer to its
// own question only, against the stand-in service, also stopped), the backup
// restore, starting with the session through a temporary XDG folder, and the
// shop's logo and title.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "autostart.h"
#include "dialogprobe.h"
#include "filedialogprobe.h"
#include "hubparts.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "programlauncher.h"
#include "serviceprocess.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "stoppedprocess.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

#include <csignal>
#include <sys/types.h>

namespace {

template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace

class TstSettingWidgetSystemActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void updateOffer_data();
    void updateOffer();
    void updateRunsAfterConfirmation();
    void upgradeAnswersOwnPressOnly();
    void upgradeOfferOneQuestionPerPress();
    void restoreBackup();
    void startWithSession();
    void startWithSessionFailure();
    void logoChosenAndSaved();
    void logoOutsideFolderNeverDeleted();
    void logoUnreadableReported();
    void logoNeedsTitleAndPicture();
    void logoUnchangedWhenSaveFails_data();
    void logoUnchangedWhenSaveFails();

private:
    SettingWidget *makeWindow();
    QString row(const QString &key) const
    {
        return store->get()
            ->selectSqlValue("v", QStringLiteral("k = '%1'").arg(key), "db")
            .value(0)
            .value(0)
            .toString();
    }
    QString writePicture(const QString &name, int width, int height) const
    {
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        const QString path = QDir(pictures.path()).filePath(name);
        return picture.save(path) ? path : QString();
    }

    QTemporaryDir config;
    QTemporaryDir pictures;
    std::unique_ptr<TempStore> store;
    QPointer<SettingWidget> window;
};

void TstSettingWidgetSystemActions::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication::setApplicationName(QStringLiteral("YaloPlugin"));
    QApplication::setQuitOnLastWindowClosed(false);   // as the program runs
    // The main window's upgrade retries come every 200 ms instead of minutes.
    qputenv("YALO_UPGRADE_RETRY_MS", "200");
}

void TstSettingWidgetSystemActions::init()
{
    store = std::make_unique<TempStore>();
}

void TstSettingWidgetSystemActions::cleanup()
{
    closeMessageBoxes();
    // The rows of the offer table share one window (it reads only the
    // version); every other test builds its own.
    if (QTest::currentTestFunction() != QByteArray("updateOffer"))
        delete window.data();
    store.reset();
    ProgramLauncher::setProgramPath(QStringLiteral("upgrade"), QString());
}

SettingWidget *TstSettingWidgetSystemActions::makeWindow()
{
    delete window.data();
    return openSettingsWindow(store->hub(), window);
}

void TstSettingWidgetSystemActions::updateOffer_data()
{
    QTest::addColumn<QString>("ver");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("toast");   // when it does not ask
    const QString latest = QStringLiteral("当前已经是最新版本!");
    const QString unknown = QStringLiteral("无法检查更新：未配置更新来源");
    QTest::newRow("newer, mode 1") << "3.6.0" << "http://x/u" << "1" << true << QString();
    QTest::newRow("newer, mode 3") << "3.6.0" << "http://x/u" << "3" << true << QString();
    QTest::newRow("newer by number, not by text") << "3.10.0" << "http://x/u" << "1" << true << QString();
    QTest::newRow("equal") << "3.5.0" << "http://x/u" << "1" << false << latest;
    QTest::newRow("older") << "3.4.9" << "http://x/u" << "1" << false << latest;
    QTest::newRow("older, longer text") << "3.4.10" << "http://x/u" << "1" << false << latest;
    // No update source: nothing is known about a newer version.
    QTest::newRow("newer without address") << "3.6.0" << "" << "1" << false << unknown;
    QTest::newRow("no version, no address") << "" << "" << "" << false << unknown;
}

void TstSettingWidgetSystemActions::updateOffer()
{
    QFETCH(QString, ver);
    QFETCH(QString, url);
    QFETCH(QString, mode);
    QFETCH(bool, asks);
    QFETCH(QString, toast);
    SettingWidget *w = window ? window.data() : makeWindow();
    QVERIFY(w);
    clearToasts(w);
    w->upgradeInfoSlot(ver, url, mode);
    if (asks) {
        QVERIFY(messageBoxText().contains(QStringLiteral("当前升级的版本为3.5.0, 新版本为%1, 请问确定要升级吗？").arg(ver)));
        QCOMPARE(lastToast(w), QString());
        // Without an updater the confirmed offer reports that it cannot run.
        QVERIFY(answerMessageBox(true));
        QCOMPARE(lastToast(w), QStringLiteral("升级程序不可用"));
    } else {
        QVERIFY(!openMessageBox());
        QCOMPARE(lastToast(w), toast);
    }
}

void TstSettingWidgetSystemActions::updateRunsAfterConfirmation()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    const QString marker = QDir(store->path()).filePath("updater-ran");
    const QString updater = QDir(store->path()).filePath("upgrade-stand-in");
    QFile script(updater);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProgramLauncher::setProgramPath(QStringLiteral("upgrade"), updater);

    QString ver = "3.6.0", url = "http://x/u", mode = "2";
    w->upgradeInfoSlot(ver, url, mode);   // mode 2 asks as well
    QVERIFY(openMessageBox());
    QTest::qWait(100);
    QVERIFY(!QFile::exists(marker));
    QTimer::singleShot(0, [] { answerMessageBox(true); });
    QCOMPARE(runMainLoop(), 169);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QVERIFY(QFile::exists(QDir(store->path()).filePath("download/load.ini")));
}

// 模型升级 with the service stopped says that it did not answer; 版本更新
// shows its answer once (the service has no update source, so it cannot
// check), and the main window's retries of the same question (five of them:
// the first five minutes' worth) show nothing more here.
void TstSettingWidgetSystemActions::upgradeAnswersOwnPressOnly()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    ServiceProcess service;
    QVERIFY(service.start());
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    client.setRequestTimeout(1500);
    StubHub *hub = store->hub();
    hub->client = &client;
    std::unique_ptr<MainWidget> panel(hubParts().createMainWidget(false, false));
    hub->panel = panel.get();
    const auto forget = qScopeGuard([this, hub] {
        delete window.data();
        hub->settings = nullptr;
        hub->panel = nullptr;
        hub->client = nullptr;
    });
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    window = hubParts().createSettingWidget();
    hub->settings = window.data();
    QTRY_VERIFY_WITH_TIMEOUT(window->isPageReady(), 5000);
    window->show();
    ToastRecorder toasts(window);
    {
        Stopped stopped(service.process().processId());
        child<QPushButton>(window, "pushButton_modelu")->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("识别服务未响应")), 10000);
    }
    const QString latest = QStringLiteral("无法检查更新：未配置更新来源");
    child<QPushButton>(window, "pushButton_update")->click();
    QTRY_COMPARE_WITH_TIMEOUT(toasts.texts().count(latest), 1, 10000);
    // The hub's question at start: its empty answer starts the main window's retries.
    client.requestUpgradeInfo(false);
    QTRY_VERIFY_WITH_TIMEOUT(panel->upgradeQuestion().retries() >= 6, 30000);
    QCOMPARE(toasts.texts(), (QStringList{QStringLiteral("识别服务未响应"), latest}));
}

// An update source that offers a newer version: one 版本更新 press asks one
// question, the settings window's; the main window, which takes the same kind
// of answer for its own questions, asks none.
void TstSettingWidgetSystemActions::upgradeOfferOneQuestionPerPress()
{
    LoopbackHttpServer source;
    source.setReply("/yalo/sys/upgradeinfo", 200, R"({"code":1,"msg":"success","ver":"3.6.0","url":"http://x/u","mode":"1"})",
                    "application/json");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), source.port());
    client.setRequestTimeout(10000);
    StubHub *hub = store->hub();
    hub->client = &client;
    std::unique_ptr<MainWidget> panel(hubParts().createMainWidget(false, false));
    hub->panel = panel.get();
    const auto forget = qScopeGuard([this, hub] {
        closeMessageBoxes();
        delete window.data();
        hub->settings = nullptr;
        hub->panel = nullptr;
        hub->client = nullptr;
    });
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    window = hubParts().createSettingWidget();
    hub->settings = window.data();
    QTRY_VERIFY_WITH_TIMEOUT(window->isPageReady(), 5000);
    auto questions = [] {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<YaloMessageBox *>(w); box && box->isVisible()
                && box->findChild<QLabel *>(QStringLiteral("label_content"))->text().contains(QStringLiteral("3.6.0")))
                ++count;
        return count;
    };
    child<QPushButton>(window, "pushButton_update")->click();
    QTRY_VERIFY_WITH_TIMEOUT(questions() > 0, 10000);
    // Both windows would have taken the one answer in the same turn.
    QCoreApplication::processEvents();
    QCOMPARE(questions(), 1);
    QCOMPARE(source.requestCount("/yalo/sys/upgradeinfo"), 1);
}

void TstSettingWidgetSystemActions::restoreBackup()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *list = child<QComboBox>(w, "comboBox_backup");
    list->clear();
    child<QPushButton>(w, "pushButton_backup_reset")->click();
    QCOMPARE(lastToast(w), QStringLiteral("没有可恢复的备份文件"));
    QVERIFY(!openMessageBox());

    list->addItem(QStringLiteral("20261212"));
    child<QPushButton>(w, "pushButton_backup_reset")->click();
    QVERIFY(messageBoxText().contains(QStringLiteral("确认恢复备份：20261212？")));
    QVERIFY(answerMessageBox(false));
    QVERIFY(store->hub()->restoreRequests.isEmpty());

    child<QPushButton>(w, "pushButton_backup_reset")->click();
    int requestsAtExit = -1;
    QTimer::singleShot(0, [this, &requestsAtExit] {
        answerMessageBox(true);
        requestsAtExit = store->hub()->restoreRequests.size();
    });
    QCOMPARE(runMainLoop(), 773);
    QCOMPARE(requestsAtExit, 1);
    QCOMPARE(store->hub()->restoreRequests.value(0), qMakePair(true, QStringLiteral("20261212")));
}

void TstSettingWidgetSystemActions::startWithSession()
{
    const QString folder = Autostart::folder();
    QVERIFY(folder.startsWith(config.path()));
    QDir().mkpath(folder);
    // Entries of other programs, one with our name as its start.
    for (const char *other : {"other.desktop", "YaloPlugin-helper.desktop"}) {
        QFile file(QDir(folder).filePath(other));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=other\n");
    }

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *toggle = child<QPushButton>(w, "pushButton_startup");
    QVERIFY(!toggle->isChecked());

    toggle->click();
    QVERIFY(toggle->isChecked());
    QCOMPARE(lastToast(w), QString());
    QFile entry(QDir(folder).filePath("YaloPlugin.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    QVERIFY2(text.contains(QStringLiteral("Exec=\"%1\"\n").arg(QCoreApplication::applicationFilePath())),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Type=Application")));

    // A new window reads the state back.
    delete window.data();
    w = makeWindow();
    QVERIFY(w);
    toggle = child<QPushButton>(w, "pushButton_startup");
    QVERIFY(toggle->isChecked());

    toggle->click();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!QFile::exists(entry.fileName()));
    QCOMPARE(lastToast(w), QString());
    QVERIFY(QFile::exists(QDir(folder).filePath("other.desktop")));
    QVERIFY(QFile::exists(QDir(folder).filePath("YaloPlugin-helper.desktop")));
}

void TstSettingWidgetSystemActions::startWithSessionFailure()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *toggle = child<QPushButton>(w, "pushButton_startup");
    // Our entry's place is taken by a folder: it can be neither written nor
    // removed.
    const QString entry = Autostart::entryPath(QStringLiteral("YaloPlugin"));
    QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
    toggle->click();
    QVERIFY(!toggle->isChecked());
    QCOMPARE(lastToast(w), QStringLiteral("开启开机自启动失败"));
    QDir(entry).removeRecursively();
}

void TstSettingWidgetSystemActions::logoChosenAndSaved()
{
    const QString picture = writePicture(QStringLiteral("shop.png"), 512, 256);
    QVERIFY(!picture.isEmpty());
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    answerFileDialog(picture);
    child<QPushButton>(w, "pushButton_custom_logo")->click();
    QCOMPARE(child<QPushButton>(w, "pushButton_custom_logo")->iconSize(), QSize(128, 64));
    QCOMPARE(row("logo_path"), QString());   // nothing stored before Save
    child<QLineEdit>(w, "lineEdit_custom_title")->setText(QStringLiteral("鲜果店"));
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QCOMPARE(lastToast(w), QStringLiteral("保存成功"));
    QCOMPARE(row("logo_path"), QStringLiteral("./plugins/logo/shop.png"));
    QCOMPARE(row("custom_title"), QStringLiteral("鲜果店"));
    QCOMPARE(QImage(QStringLiteral("plugins/logo/shop.png")).size(), QSize(128, 64));
    QCOMPARE(store->hub()->trayIconRebuilds, 1);

    // Reopened: only the title changes.
    delete window.data();
    w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_custom_title")->text(), QStringLiteral("鲜果店"));
    child<QLineEdit>(w, "lineEdit_custom_title")->setText(QStringLiteral("果园"));
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QCOMPARE(lastToast(w), QStringLiteral("保存成功"));
    QCOMPARE(row("custom_title"), QStringLiteral("果园"));
    QVERIFY(QFile::exists(QStringLiteral("plugins/logo/shop.png")));

    // A second picture replaces the copy: new written, old removed.
    const QString second = writePicture(QStringLiteral("second.jpg"), 100, 300);
    answerFileDialog(second);
    child<QPushButton>(w, "pushButton_custom_logo")->click();
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QCOMPARE(row("logo_path"), QStringLiteral("./plugins/logo/second.jpg"));
    QCOMPARE(QImage(QStringLiteral("plugins/logo/second.jpg")).size(), QSize(42, 128));
    QVERIFY(!QFile::exists(QStringLiteral("plugins/logo/shop.png")));

    // Back to the built-in logo: the copy goes, the title row stays.
    clearToasts(w);
    child<QPushButton>(w, "pushButton_custom_reset")->click();
    QCOMPARE(lastToast(w), QStringLiteral("恢复默认成功"));
    QCOMPARE(row("logo_path"), QString());
    QCOMPARE(row("custom_title"), QStringLiteral("果园"));
    QVERIFY(!QFile::exists(QStringLiteral("plugins/logo/second.jpg")));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_custom_title")->text(), QString());
}

void TstSettingWidgetSystemActions::logoOutsideFolderNeverDeleted()
{
    // A stored path outside the logo folder (as another device could sync).
    const QString outside = QDir(store->path()).filePath(QStringLiteral("outside.png"));
    QImage(10, 10, QImage::Format_RGB32).save(outside);
    store->get()->updateSqlValue("k = 'logo_path'", "v = ?", "db", {outside});
    store->get()->updateSqlValue("k = 'custom_title'", "v = ?", "db", {QStringLiteral("店")});
    const QString dotted = QStringLiteral("./plugins/logo/../../outside.png");

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_custom_title")->text(), QStringLiteral("店"));
    answerFileDialog(writePicture(QStringLiteral("new.png"), 64, 64));
    child<QPushButton>(w, "pushButton_custom_logo")->click();
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QCOMPARE(row("logo_path"), QStringLiteral("./plugins/logo/new.png"));
    QVERIFY(QFile::exists(outside));

    store->get()->updateSqlValue("k = 'logo_path'", "v = ?", "db", {dotted});
    QVERIFY(QFile::exists(dotted));
    child<QPushButton>(w, "pushButton_custom_reset")->click();
    QCOMPARE(row("logo_path"), QString());
    QVERIFY(QFile::exists(outside));
}

void TstSettingWidgetSystemActions::logoUnreadableReported()
{
    const QString broken = QDir(pictures.path()).filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    answerFileDialog(broken);
    child<QPushButton>(w, "pushButton_custom_logo")->click();
    QCOMPARE(lastToast(w), QStringLiteral("图片加载失败"));
    child<QLineEdit>(w, "lineEdit_custom_title")->setText(QStringLiteral("店"));
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QVERIFY(lastToast(w) != QStringLiteral("保存成功"));
    QCOMPARE(row("logo_path"), QString());
}

void TstSettingWidgetSystemActions::logoNeedsTitleAndPicture()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // A typed name without a picture marks the logo button.
    child<QLineEdit>(w, "lineEdit_custom_title")->setText(QStringLiteral("店"));
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QCOMPARE(child<QPushButton>(w, "pushButton_custom_logo")->styleSheet(), QStringLiteral("border-color: red;"));
    QCOMPARE(row("custom_title"), QString());

    // A picture without a name marks the name field.
    answerFileDialog(writePicture(QStringLiteral("a.png"), 20, 20));
    child<QPushButton>(w, "pushButton_custom_logo")->click();
    child<QLineEdit>(w, "lineEdit_custom_title")->clear();
    child<QPushButton>(w, "pushButton_custom_save")->click();
    QCOMPARE(child<QLineEdit>(w, "lineEdit_custom_title")->styleSheet(), QStringLiteral("border-color: red;"));
    QCOMPARE(row("logo_path"), QString());
}

void TstSettingWidgetSystemActions::logoUnchangedWhenSaveFails_data()
{
    QTest::addColumn<QString>("refused");   // the row the store refuses to change
    QTest::addColumn<QString>("picture");   // the picture chosen next; empty: 恢复默认
    QTest::newRow("name refused, picture of the stored name") << "custom_title" << "shop.png";
    QTest::newRow("name refused, picture of another name") << "custom_title" << "other.png";
    QTest::newRow("logo refused, picture of the stored name") << "logo_path" << "shop.png";
    QTest::newRow("back to the built-in logo refused") << "logo_path" << "";
}

// A save the store refuses says "保存失败" and changes no logo: not the
// rows, not the stored copy, not the tray, not what the frame shows.
void TstSettingWidgetSystemActions::logoUnchangedWhenSaveFails()
{
    QFETCH(QString, refused);
    QFETCH(QString, picture);
    // The shop's logo in use, as an earlier save left it.
    QVERIFY(QDir().mkpath(QStringLiteral("plugins/logo")));
    QImage stored(128, 64, QImage::Format_ARGB32);
    stored.fill(Qt::darkCyan);
    QVERIFY(stored.save(QStringLiteral("plugins/logo/shop.png")));
    store->get()->updateSqlValue("k = 'logo_path'", "v = ?", "db", {QStringLiteral("./plugins/logo/shop.png")});
    store->get()->updateSqlValue("k = 'custom_title'", "v = ?", "db", {QStringLiteral("鲜果店")});
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_custom_title")->text(), QStringLiteral("鲜果店"));
    const int rebuilds = store->hub()->trayIconRebuilds;

    QVERIFY(store->get()->execSqlValues(
        {{QStringLiteral("create trigger refuse before update on db when new.k = '%1' "
                         "begin select raise(abort, 'refused'); end").arg(refused), {}}}));
    ToastRecorder toasts(w);
    if (picture.isEmpty()) {
        child<QPushButton>(w, "pushButton_custom_reset")->click();
    } else {
        // Another picture of the same name from another folder would replace the copy.
        QTemporaryDir elsewhere;
        QImage next(100, 300, QImage::Format_ARGB32);
        next.fill(Qt::darkRed);
        const QString path = QDir(elsewhere.path()).filePath(picture);
        QVERIFY(next.save(path));
        answerFileDialog(path);
        child<QPushButton>(w, "pushButton_custom_logo")->click();
        child<QLineEdit>(w, "lineEdit_custom_title")->setText(QStringLiteral("新名字"));
        child<QPushButton>(w, "pushButton_custom_save")->click();
    }
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    QCOMPARE(row("logo_path"), QStringLiteral("./plugins/logo/shop.png"));
    QCOMPARE(row("custom_title"), QStringLiteral("鲜果店"));
    QCOMPARE(QImage(QStringLiteral("plugins/logo/shop.png")).size(), QSize(128, 64));
    QCOMPARE(QDir(QStringLiteral("plugins/logo")).entryList(QDir::Files), QStringList{QStringLiteral("shop.png")});
    QCOMPARE(store->hub()->trayIconRebuilds, rebuilds);
    if (picture.isEmpty()) {
        // The frame still shows the logo and name in use.
        QCOMPARE(child<QLineEdit>(w, "lineEdit_custom_title")->text(), QStringLiteral("鲜果店"));
        QCOMPARE(child<QPushButton>(w, "pushButton_custom_logo")->iconSize(), QSize(128, 64));
    }
}

QTEST_MAIN(TstSettingWidgetSystemActions)
#include "tst_settingwidgetsystemactions.moc"
