// The side panel's learning-records dialog and the product editor it opens,
// when a recognition answered by the stand-in service closes the dialog while
// the editor is open: 保存 and 删除 in the editor still reach the store and
// are told, or are refused and told; never silently lost.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "camerapictures.h"
#include "candidatetile.h"
#include "deleterecord.h"
#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "goodsnew.h"
#include "hubparts.h"
#include "mainwidget.h"
#include "mytablewidget.h"
#include "refusedwrites.h"
#include "servicefixture.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

GoodsNew *openEditor()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<GoodsNew *>(top); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

} // namespace

class TstLearningRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void editorOutlivesDialogClosedByRecognition_data();
    void editorOutlivesDialogClosedByRecognition();
    void deleteAnswerToldAfterDialogWent();

private:
    // The clerk's search for product 1001 shows its tile; its secondary
    // action opens the learning records, given in `records`.
    void openRecordsOfTile(QPointer<DeleteRecord> &records)
    {
        QString typed = QStringLiteral("1001");
        panel->softKeyEditSlot(typed);
        auto *tiles = panel->findChild<MyTableWidget *>(QStringLiteral("widget_image"));
        QTRY_COMPARE(tiles->count(), 1);
        QTest::mouseClick(tiles->widgetAt(0), Qt::RightButton, {}, QPoint(30, 30));
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!records)
                records = qobject_cast<DeleteRecord *>(top);
        }
    }

    QString nameOf(const QString &code) const
    {
        return (*store)->selectSqlValue(QStringLiteral("mc"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
            .value(0)
            .value(0)
            .toString();
    }

    std::unique_ptr<ServiceFixture> service;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloHttpThread> client;
    QPointer<MainWidget> panel;
};

void TstLearningRecords::initTestCase()
{
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<SerialData>("SerialData");
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-records-" + QByteArray::number(QCoreApplication::applicationPid()));
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    service = std::make_unique<ServiceFixture>(1);
    QCOMPARE(service->prepareModel(), QString());
    QVERIFY(firstGoods().save(QDir(service->cameraFolder(0)).filePath(QStringLiteral("1.png"))));
    QVERIFY(service->start());
}

void TstLearningRecords::cleanupTestCase()
{
    service.reset();
}

void TstLearningRecords::init()
{
    store = std::make_unique<TempStore>();
    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw"), {"1001", "11", "苹果", "5", "kg"},
                                     QStringLiteral("pr"))
            >= 0);
    (*store)->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("rec_sleep"), QStringLiteral("0"));
    client = std::make_unique<YaloHttpThread>();
    client->setServiceAddress(QStringLiteral("127.0.0.1"), service->port());
    client->setWebSocketPort(service->webSocketPort());
    client->setRequestTimeout(20000);
    store->hub()->client = client.get();
    store->hub()->mode = 0;
    panel = hubParts().createMainWidget(false, false);
    QVERIFY(panel);
    store->hub()->panel = panel.data();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
}

void TstLearningRecords::cleanup()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<YaloMessageBox *>(top) || qobject_cast<GoodsNew *>(top) || qobject_cast<DeleteRecord *>(top))
            top->close();
    }
    delete panel.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    client.reset();
    store.reset();
}

void TstLearningRecords::editorOutlivesDialogClosedByRecognition_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("refused");   // the product table refuses every change
    QTest::addColumn<QString>("told");
    QTest::newRow("save stored") << "save" << false << "成功";
    QTest::newRow("save refused") << "save" << true << "失败";
    QTest::newRow("delete stored") << "delete" << false << "成功";
}

void TstLearningRecords::editorOutlivesDialogClosedByRecognition()
{
    QFETCH(QString, action);
    QFETCH(bool, refused);
    QFETCH(QString, told);
    // The clerk's search shows the product's tile; its secondary action opens
    // the learning records, and 商品编辑 the editor.
    QPointer<DeleteRecord> records;
    openRecordsOfTile(records);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(records && records->isVisible());
    records->findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
    QPointer<GoodsNew> editor = openEditor();
    QVERIFY(editor);
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("红苹果"));

    // A recognition answered while the editor is open closes the dialog.
    QSignalSpy replies(client.get(), &YaloHttpThread::recReplyFor);
    panel->softKeyRecSlot(-1);
    QVERIFY(replies.wait(20000));
    QTRY_VERIFY(records.isNull());
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text(), QStringLiteral("红苹果"));

    if (refused)
        QVERIFY(refuseWrites(store->get(), "pr"));
    ToastRecorder toasts(panel);
    if (action == QLatin1String("save")) {
        editor->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        QCOMPARE(nameOf(QStringLiteral("1001")), refused ? QStringLiteral("苹果") : QStringLiteral("红苹果"));
        // Refused: the editor stays with what was typed.
        QCOMPARE(editor.isNull() || !editor->isVisible(), !refused);
    } else {
        editor->findChild<QPushButton *>(QStringLiteral("pushButton_del"))->click();
        QVERIFY(answerMessageBox(true));
        QCOMPARE((*store)->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"),
                                         {QStringLiteral("1001")}),
                 0);
        QTRY_VERIFY(editor.isNull() || !editor->isVisible());
    }
    QCOMPARE(toasts.texts(), QStringList{told});
}

// A delete of the latest learning record still in flight when a recognition
// answered and took the dialog away: its answer, when it comes, is told on
// the panel. The service's place is a loopback server here, so that the
// delete's answer is held until the dialog has gone.
void TstLearningRecords::deleteAnswerToldAfterDialogWent()
{
    LoopbackHttpServer loopback;
    loopback.setReply("/yalo/ai/recognition", 200, R"({"code":1,"sku_ids":["1001"]})", "application/json");
    const QByteArray done = R"({"code":1})";
    loopback.setStalledReply("/yalo/ai/gallery/deletesku", done.size(), QByteArray());
    client->setServiceAddress(QStringLiteral("127.0.0.1"), loopback.port());
    QPointer<DeleteRecord> records;
    openRecordsOfTile(records);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(records && records->isVisible());
    ToastRecorder toasts(panel);

    records->findChild<QPushButton *>(QStringLiteral("pushButton_del_nearest"))->click();
    QTRY_COMPARE(loopback.requestCount("/yalo/ai/gallery/deletesku"), 1);
    QSignalSpy replies(client.get(), &YaloHttpThread::recReplyFor);
    panel->softKeyRecSlot(-1);
    QVERIFY(replies.wait(20000));
    QTRY_VERIFY(records.isNull());
    QVERIFY(!toasts.contains(QStringLiteral("刪除成功")));

    loopback.sendMore("/yalo/ai/gallery/deletesku", done);
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("刪除成功")), 20000);
}

QTEST_MAIN(TstLearningRecords)
#include "tst_learningrecords.moc"
