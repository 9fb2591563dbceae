#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "dialogprobe.h"
#include "addparagraph.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "tempstore.h"

// The paragraph editor writing table `paragraph` on a real store.
class TstAddParagraph : public QObject
{
    Q_OBJECT
private slots:
    void addStoresTextsExactly_data();
    void addStoresTextsExactly();
    void editChangesOneRow();
    void wrongPartCountStaysNew_data();
    void wrongPartCountStaysNew();
    void deleteUnlinksProducts();
    void cancelWritesNothing();
    void refusedWriteIsTold_data();
    void refusedWriteIsTold();
    void opensCentred_data();
    void opensCentred();

private:
    static QStringList row(TempStore &store, int id);
    static void fill(AddParagraph *editor, const QStringList &parts);
};

QStringList TstAddParagraph::row(TempStore &store, int id)
{
    const SqlRows rows = store->selectSqlValue(QStringLiteral("part1, part2, part3, part4, part5, part6, part7, part8"),
                                               QStringLiteral("id = ?"), QStringLiteral("paragraph"), {id});
    QStringList parts;
    if (!rows.isEmpty())
        for (const QVariant &value : rows.first())
            parts << value.toString();
    return parts;
}

void TstAddParagraph::fill(AddParagraph *editor, const QStringList &parts)
{
    for (int i = 0; i < parts.size(); ++i)
        editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_part_%1").arg(i + 1))->setText(parts.at(i));
}

void TstAddParagraph::addStoresTextsExactly_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", "", "", ""};
    QTest::newRow("awkward texts") << QStringList{"a\"b", "it's", "%1 %2", "C:\\x", "part2", "id", "type", "产地：山东"};
}

void TstAddParagraph::addStoresTextsExactly()
{
    QFETCH(QStringList, parts);
    TempStore store;
    auto *editor = new AddParagraph;
    QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->isHidden());
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("pushButton_exit"))->isHidden());
    QSignalSpy reload(editor, &AddParagraph::reloadSig);
    fill(editor, parts);
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(reload.size(), 1);
    const SqlRows ids = store->selectSqlValue(QStringLiteral("id"), QString(), QStringLiteral("paragraph"));
    QCOMPARE(ids.size(), 1);
    QCOMPARE(row(store, ids.first().first().toInt()), parts);
}

void TstAddParagraph::editChangesOneRow()
{
    TempStore store;
    for (int i = 1; i <= 5; ++i)
        store->insertSqlValue(QStringLiteral("part1"), QVariantList{QStringLiteral("p%1").arg(i)}, QStringLiteral("paragraph"));
    store->insertSqlValue(QStringLiteral("bh, mc, paragraphId"), QVariantList{"1", "苹果", 5}, QStringLiteral("pr"));
    store.hub()->loadStyleTable();
    const QStringList parts{"x\"", "'", "%9", "\\", "e", "f", "g", "h"};
    auto *editor = new AddParagraph;
    editor->setEditData(5, QStringList{"p5", "", "", "", "", "", "", ""});
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("段落编辑"));
    QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("pushButton_exit"))->isHidden());
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->isHidden());
    saveScreenshot(editor, QStringLiteral("addparagraph_edit"));
    fill(editor, parts);
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(row(store, 5), parts);
    QCOMPARE(row(store, 4).first(), QStringLiteral("p4"));
    QCOMPARE(store->countSqlValue(QStringLiteral("paragraph"), QStringLiteral("*"), QString()), 5);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"), QStringLiteral("paragraphId = 5")), 1);
}

void TstAddParagraph::wrongPartCountStaysNew_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("seven") << 7;
    QTest::newRow("nine") << 9;
}

void TstAddParagraph::wrongPartCountStaysNew()
{
    QFETCH(int, count);
    TempStore store;
    store->insertSqlValue(QStringLiteral("part1"), QVariantList{QStringLiteral("old")}, QStringLiteral("paragraph"));
    auto *editor = new AddParagraph;
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("t%1").arg(i);
    editor->setEditData(1, parts);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("新增段落"));
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("pushButton_exit"))->isHidden());
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(store->countSqlValue(QStringLiteral("paragraph"), QStringLiteral("*"), QString()), 2);
    QCOMPARE(row(store, 1).first(), QStringLiteral("old"));
}

void TstAddParagraph::deleteUnlinksProducts()
{
    TempStore store;
    for (int i = 1; i <= 5; ++i)
        store->insertSqlValue(QStringLiteral("part1"), QVariantList{QStringLiteral("p%1").arg(i)}, QStringLiteral("paragraph"));
    store->insertSqlValue(QStringLiteral("bh, paragraphId"), QVariantList{"1", 5}, QStringLiteral("pr"));
    store->insertSqlValue(QStringLiteral("bh, paragraphId"), QVariantList{"2", 5}, QStringLiteral("pr"));
    store->insertSqlValue(QStringLiteral("bh, paragraphId"), QVariantList{"3", 4}, QStringLiteral("pr"));
    auto *editor = new AddParagraph;
    QPointer<AddParagraph> alive(editor);
    editor->setEditData(5, QStringList{"p5", "", "", "", "", "", "", ""});
    QSignalSpy reload(editor, &AddParagraph::reloadSig);
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(reload.size(), 1);
    QTRY_VERIFY(alive.isNull());
    QVERIFY(row(store, 5).isEmpty());
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"), QStringLiteral("paragraphId is null")), 2);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"), QStringLiteral("paragraphId = 4")), 1);
}

void TstAddParagraph::cancelWritesNothing()
{
    TempStore store;
    store.hub()->loadStyleTable();
    auto *editor = new AddParagraph;
    saveScreenshot(editor, QStringLiteral("addparagraph_new"));
    QSignalSpy closed(editor, &AddParagraph::closeSig);
    fill(editor, QStringList{"a"});
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QVERIFY(answerMessageBox(false));
    QVERIFY(editor->isVisible());
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_exit"))->click();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(store->countSqlValue(QStringLiteral("paragraph"), QStringLiteral("*"), QString()), 0);
}

void TstAddParagraph::refusedWriteIsTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("toast");
    QTest::newRow("new") << "new" << "保存失败";
    QTest::newRow("edit") << "edit" << "保存失败";
    QTest::newRow("delete") << "delete" << "删除失败";
}

// The store refuses the paragraph: told in the editor, which stays open
// with its texts; the list is not told of a change.
void TstAddParagraph::refusedWriteIsTold()
{
    QFETCH(QString, action);
    QFETCH(QString, toast);
    TempStore store;
    store->insertSqlValue(QStringLiteral("part1"), QVariantList{QStringLiteral("old")}, QStringLiteral("paragraph"));
    QVERIFY(refuseWrites(store.get(), QStringLiteral("paragraph")));
    auto *editor = new AddParagraph;
    QPointer<AddParagraph> alive(editor);
    if (action != QLatin1String("new"))
        editor->setEditData(1, QStringList{"old", "", "", "", "", "", "", ""});
    fill(editor, QStringList{"typed"});
    QSignalSpy reload(editor, &AddParagraph::reloadSig);
    const QString button = action == QLatin1String("delete") ? QStringLiteral("pushButton_delete")
                                                             : QStringLiteral("pushButton_save");
    editor->findChild<QPushButton *>(button)->click();
    QVERIFY(answerMessageBox(true));
    QStringList toasts;
    for (ReminderLabel *label : editor->findChildren<ReminderLabel *>())
        toasts << label->text();
    QCOMPARE(toasts, QStringList{toast});
    QCOMPARE(reload.size(), 0);
    QVERIFY(alive);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_part_1"))->text(), QStringLiteral("typed"));
    QCOMPARE(store->countSqlValue(QStringLiteral("paragraph"), QStringLiteral("*"), QString()), 1);
    QCOMPARE(row(store, 1).first(), QStringLiteral("old"));
    delete editor;
}

void TstAddParagraph::opensCentred_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("no parent: on the screen") << false;
    QTest::newRow("over its parent window") << true;
}

void TstAddParagraph::opensCentred()
{
    // No window manager places the editor (offscreen here, a kiosk's bare X server).
    QFETCH(bool, withParent);
    TempStore store;
    QWidget window;
    window.setGeometry(60, 40, 700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<AddParagraph> editor = new AddParagraph(withParent ? &window : nullptr);
    QVERIFY(editor->isWindow());
    const QRect over = withParent ? window.geometry() : QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(editor->pos(), QPoint(over.x() + (over.width() - editor->width()) / 2,
                                   over.y() + (over.height() - editor->height()) / 2));
    delete editor;
}

QTEST_MAIN(TstAddParagraph)
#include "tst_addparagraph.moc"
