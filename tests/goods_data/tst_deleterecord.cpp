// The learning-records dialog: each way it ends, what it sends to the service
// and what it does to table `pr`; against the stand-in service, success is
// told only when the records are gone, and a silent or stopped service keeps
// the dialog open with the reason.

#include <QtTest>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "camerapictures.h"

#include "deleterecord.h"
#include "dialogprobe.h"
#include "galleryprobe.h"
#include "goodsnew.h"
#include "loopbackhttpserver.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "serviceoutage.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"

namespace {

GoodsNew *openEditor()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<GoodsNew *>(top); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

void click(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

} // namespace

class TstDeleteRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void closeEndsWithoutCode();
    void deleteButtonsSendCount_data();
    void deleteButtonsSendCount();
    void missingProductCannotBeEdited();
    void editorOutcome_data();
    void editorOutcome();
    void deleteAnsweredByService_data();
    void deleteAnsweredByService();
    void noServiceClient();

private:
    int countOf(const QString &code);
    int samplesInService(const QString &code) { return gallerySamples(service->workingDirectory(), code); }
    void useService();

    ServiceFixture *service = nullptr;
    std::unique_ptr<QWidget> panel;

    TempStore *store = nullptr;
    LoopbackHttpServer *server = nullptr;
    YaloHttpThread *client = nullptr;
};

void TstDeleteRecord::initTestCase()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        return;
    service = new ServiceFixture(1);
    QCOMPARE(service->prepareModel(), QString());
    QVERIFY(firstGoods().save(QDir(service->cameraFolder(0)).filePath(QStringLiteral("goods.png"))));
    QVERIFY(service->start());
}

void TstDeleteRecord::cleanupTestCase()
{
    delete service;
}

void TstDeleteRecord::init()
{
    store = new TempStore;
    store->get()->insertSqlValues(QStringLiteral("bh,mc,lsj,jzfs,dw"),
                                  QList<QVariantList>{{"1001", "青苹果", "8.8", "称重", "千克"}},
                                  QStringLiteral("pr"));
    server = new LoopbackHttpServer;
    server->setReply("/yalo/ai/gallery/deletesku", 200, R"({"code":1})");
    client = new YaloHttpThread;
    client->setServiceAddress(QStringLiteral("127.0.0.1"), server->port());
}

void TstDeleteRecord::cleanup()
{
    // A test that stopped or ended the service leaves it running again.
    if (service)
        QVERIFY(resumeService(*service));
    panel.reset();
    for (QWidget *top : QApplication::topLevelWidgets())
        top->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete client;
    delete server;
    delete store;
}

int TstDeleteRecord::countOf(const QString &code)
{
    return store->get()->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"), {code});
}

void TstDeleteRecord::closeEndsWithoutCode()
{
    auto *dialog = new DeleteRecord(QStringLiteral("1001"), QStringLiteral("青苹果"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_name"))->text(), QStringLiteral("青苹果"));
    QSignalSpy closed(dialog, &DeleteRecord::deleteRecordClosed);
    QPointer<DeleteRecord> alive(dialog);
    click(dialog, "pushButton_close");
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toString(), QString());
    QTRY_VERIFY(alive.isNull());
}

void TstDeleteRecord::deleteButtonsSendCount_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("count");
    QTest::newRow("latest record") << QByteArray("pushButton_del_nearest") << "1";
    QTest::newRow("all records") << QByteArray("pushButton_del_all") << "0";
}

void TstDeleteRecord::deleteButtonsSendCount()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, count);
    auto *dialog = new DeleteRecord(QStringLiteral("1001"), QStringLiteral("青苹果"));
    QSignalSpy closed(dialog, &DeleteRecord::deleteRecordClosed);
    QSignalSpy received(server, &LoopbackHttpServer::requestReceived);
    click(dialog, button.constData());
    // The dialog ends once the service has answered.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
    QCOMPARE(closed.first().first().toString(), QString());
    QVERIFY(received.count() > 0 || received.wait(5000));
    const LoopbackHttpRequest request = server->requests().first();
    QCOMPARE(request.path, QByteArray("/yalo/ai/gallery/deletesku"));
    QUrlQuery query(QString::fromUtf8(request.query));
    QCOMPARE(query.queryItemValue(QStringLiteral("sku_id")), QStringLiteral("1001"));
    QCOMPARE(query.queryItemValue(QStringLiteral("count")), count);
    // Learning records only: the product row stays.
    QCOMPARE(countOf(QStringLiteral("1001")), 1);
}

void TstDeleteRecord::missingProductCannotBeEdited()
{
    auto *dialog = new DeleteRecord(QStringLiteral("9999"), QStringLiteral("gone"));
    QSignalSpy closed(dialog, &DeleteRecord::deleteRecordClosed);
    click(dialog, "pushButton_edit");
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toString(), QString());
    QVERIFY(!openEditor());
    bool toasted = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<ReminderLabel *>(top); toast && toast->text() == QStringLiteral("无法打开编辑"))
            toasted = true;
    }
    QVERIFY(toasted);
}

void TstDeleteRecord::editorOutcome_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("closedWith");
    QTest::addColumn<int>("oldRows");
    QTest::addColumn<int>("newRows");
    QTest::addColumn<QString>("toast");
    QTest::newRow("saved under a new code: the code it has now") << "save" << "1002" << 0 << 1 << "成功";
    QTest::newRow("save refused by the store: editor stays, failure shown") << "refused" << "" << 1 << 0 << "失败";
    QTest::newRow("cancelled: empty") << "cancel" << "" << 1 << 0 << "";
    QTest::newRow("deleted: the code, row gone") << "delete" << "1001" << 0 << 0 << "成功";
}

void TstDeleteRecord::editorOutcome()
{
    QFETCH(QString, action);
    QFETCH(QString, closedWith);
    QFETCH(int, oldRows);
    QFETCH(int, newRows);
    QFETCH(QString, toast);
    if (action == QLatin1String("refused"))
        QVERIFY(store->get()->execSqlValues({{"create trigger stopUpdate before update on pr begin "
                                              "select raise(abort, 'refused'); end", {}}}));

    auto *dialog = new DeleteRecord(QStringLiteral("1001"), QStringLiteral("青苹果"));
    QSignalSpy closed(dialog, &DeleteRecord::deleteRecordClosed);
    click(dialog, "pushButton_edit");
    GoodsNew *editor = openEditor();
    QVERIFY(editor);
    QCOMPARE(closed.count(), 0);

    if (action == QLatin1String("save") || action == QLatin1String("refused")) {
        auto *code = editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_number"));
        code->setText(QStringLiteral("1002"));
        click(editor, "pushButton_ok");
        if (action == QLatin1String("refused")) {
            // Nothing typed is lost: the editor stays as typed until it is closed.
            QCOMPARE(closed.count(), 0);
            QCOMPARE(openEditor(), editor);
            QCOMPARE(code->text(), QStringLiteral("1002"));
            click(editor, "pushButton");
        }
    } else if (action == QLatin1String("cancel")) {
        click(editor, "pushButton");
    } else {
        click(editor, "pushButton_del");
        QVERIFY(answerMessageBox(true));
    }
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toString(), closedWith);
    QCOMPARE(countOf(QStringLiteral("1001")), oldRows);
    QCOMPARE(countOf(QStringLiteral("1002")), newRows);
    QStringList toasts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *label = qobject_cast<ReminderLabel *>(top))
            toasts << label->text();
    }
    QVERIFY2(toast.isEmpty() || toasts.contains(toast), qPrintable(toasts.join(", ")));
    QVERIFY2(action != QLatin1String("refused") || !toasts.contains(QStringLiteral("成功")),
             qPrintable(toasts.join(", ")));
}

void TstDeleteRecord::useService()
{
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setRequestTimeout(10000);
    // The hub's window that a toast of success goes on.
    panel = std::make_unique<QWidget>();
    panel->resize(600, 400);
    panel->show();
    store->hub()->panel = panel.get();
    store->hub()->client = client;
}

void TstDeleteRecord::deleteAnsweredByService_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("serviceState");
    QTest::addColumn<int>("samplesLeft");   // of 3; -1: not checked
    QTest::addColumn<QString>("failure");   // empty: success
    QTest::newRow("latest, running") << QByteArray("pushButton_del_nearest") << "running" << 2 << "";
    QTest::newRow("all, running") << QByteArray("pushButton_del_all") << "running" << 0 << "";
    // A stopped process keeps the request and may carry it out once it goes on.
    QTest::newRow("latest, silent") << QByteArray("pushButton_del_nearest") << "silent" << -1
                                    << "删除失败：识别服务未响应";
    QTest::newRow("all, silent") << QByteArray("pushButton_del_all") << "silent" << -1 << "删除失败：识别服务未响应";
    QTest::newRow("all, ended") << QByteArray("pushButton_del_all") << "ended" << 3 << "删除失败：识别服务未连接";
}

void TstDeleteRecord::deleteAnsweredByService()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, serviceState);
    QFETCH(int, samplesLeft);
    QFETCH(QString, failure);
    if (!service)
        QSKIP("YALOService is not built");
    useService();
    const QString code = QStringLiteral("DR%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' '));
    QVERIFY(learnFromCamera(service->process(), code, 3));
    QCOMPARE(samplesInService(code), 3);

    QVERIFY(setServiceState(*service, *client, serviceState));

    auto *dialog = new DeleteRecord(code, QStringLiteral("青苹果"));
    QPointer<DeleteRecord> alive(dialog);
    // Owned by the windows they watch.
    const ToastRecorder &onPanel = *new ToastRecorder(panel.get());
    const ToastRecorder &onDialog = *new ToastRecorder(dialog);
    QSignalSpy closed(dialog, &DeleteRecord::deleteRecordClosed);
    QStringList buttons{"pushButton_close", "pushButton_del_nearest", "pushButton_del_all", "pushButton_edit"};
    click(dialog, button.constData());
    if (failure.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 15000);
        QCOMPARE(closed.first().first().toString(), QString());
        QCOMPARE(onPanel.texts(), QStringList{QStringLiteral("刪除成功")});
        QCOMPARE(samplesInService(code), samplesLeft);
        QTRY_VERIFY(alive.isNull());
        return;
    }

    // Waiting for the answer: no second press, no way out that hides it.
    if (serviceState == QLatin1String("silent")) {
        for (const QString &name : buttons)
            QVERIFY2(!dialog->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
    }
    QTRY_VERIFY_WITH_TIMEOUT(onDialog.contains(failure), 15000);
    QVERIFY2(!onPanel.contains(QStringLiteral("刪除成功")), qPrintable(onPanel.texts().join(", ")));
    QVERIFY(!onDialog.contains(QStringLiteral("刪除成功")));
    QCOMPARE(closed.count(), 0);
    QVERIFY(!alive.isNull() && dialog->isVisible());
    for (const QString &name : buttons)
        QVERIFY2(dialog->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
    if (samplesLeft >= 0)
        QCOMPARE(samplesInService(code), samplesLeft);
    if (serviceState == QLatin1String("ended"))
        QVERIFY(!saveScreenshot(dialog, QStringLiteral("deleterecord_not_deleted")).isEmpty());

    // The service is back: the same dialog deletes on a second press.
    QVERIFY(resumeService(*service, client));
    click(dialog, button.constData());
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 15000);
    QVERIFY(onPanel.contains(QStringLiteral("刪除成功")));
    if (button == "pushButton_del_all")
        QCOMPARE(samplesInService(code), 0);
    QTRY_VERIFY(alive.isNull());
}

void TstDeleteRecord::noServiceClient()
{
    // No service link at all: nothing to tell but that.
    delete client;
    client = nullptr;
    auto *dialog = new DeleteRecord(QStringLiteral("1001"), QStringLiteral("青苹果"));
    const ToastRecorder &onDialog = *new ToastRecorder(dialog);
    QSignalSpy closed(dialog, &DeleteRecord::deleteRecordClosed);
    click(dialog, "pushButton_del_all");
    QCOMPARE(onDialog.texts(), QStringList{QStringLiteral("删除失败：识别服务未连接")});
    QCOMPARE(closed.count(), 0);
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_del_all"))->isEnabled());
}

QTEST_MAIN(TstDeleteRecord)
#include "tst_deleterecord.moc"
