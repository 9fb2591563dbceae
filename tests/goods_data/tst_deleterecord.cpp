// The learning-records dialog: each way it ends, what it sends to the service
// and what it does to table `pr`.

#include <QtTest>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "deleterecord.h"
#include "dialogprobe.h"
#include "goodsnew.h"
#include "loopbackhttpserver.h"
#include "sqlite.h"
#include "tempstore.h"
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
    void init();
    void cleanup();

    void closeEndsWithoutCode();
    void deleteButtonsSendCount_data();
    void deleteButtonsSendCount();
    void missingProductCannotBeEdited();
    void editorOutcome_data();
    void editorOutcome();

private:
    int countOf(const QString &code);

    TempStore *store = nullptr;
    LoopbackHttpServer *server = nullptr;
    YaloHttpThread *client = nullptr;
};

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
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toString(), QString());
    QVERIFY(received.wait(5000));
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
    QTest::newRow("saved under a new code: the opening code") << "save" << "1001" << 0 << 1 << "成功";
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

QTEST_MAIN(TstDeleteRecord)
#include "tst_deleterecord.moc"
