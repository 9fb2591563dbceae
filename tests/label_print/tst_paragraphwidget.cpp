#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "dialogprobe.h"
#include "addparagraph.h"
#include "paragraphwidget.h"
#include "screenshot.h"
#include "tempstore.h"

// The paragraph list window over a real store.
class TstParagraphWidget : public QObject
{
    Q_OBJECT
private slots:
    void listsRowsNumbered();
    void pressOpensEditorAndReloads();
    void englishIsWiderAndCentred();

private:
    static AddParagraph *openEditor();
};

AddParagraph *TstParagraphWidget::openEditor()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<AddParagraph *>(top); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

void TstParagraphWidget::listsRowsNumbered()
{
    TempStore store;
    store.hub()->loadStyleTable();
    QWidget parent;
    parent.resize(1024, 768);
    auto *window = new ParagraphWidget(&parent);
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QCOMPARE(table->columnCount(), 9);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->horizontalHeaderItem(8)->text(), QStringLiteral("段落8"));
    QCOMPARE(window->size(), QSize(600, 560));
    QCOMPARE(window->pos(), QPoint(212, 104));

    store->execSqlValues({{QStringLiteral("insert into paragraph (id, part1, part2) values (3, 'a', '产地')"), {}},
                          {QStringLiteral("insert into paragraph (id, part1) values (7, 'b')"), {}},
                          {QStringLiteral("insert into paragraph (id, part1) values (12, 'c\"')"), {}}});
    window->loadParagraphs();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("c\""));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("产地"));
    parent.show();
    saveScreenshot(window, QStringLiteral("paragraphwidget"));

    QSignalSpy closed(window, &ParagraphWidget::closeSig);
    QPointer<ParagraphWidget> alive(window);
    window->findChild<QPushButton *>(QStringLiteral("pushButton_exit"))->click();
    QCOMPARE(closed.size(), 1);
    QTRY_VERIFY(alive.isNull());
}

void TstParagraphWidget::pressOpensEditorAndReloads()
{
    TempStore store;
    store->execSqlValues({{QStringLiteral("insert into paragraph (id, part1) values (3, 'a')"), {}},
                          {QStringLiteral("insert into paragraph (id, part1) values (7, 'b')"), {}}});
    QWidget parent;
    parent.resize(1024, 768);
    parent.show();
    auto *window = new ParagraphWidget(&parent);
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    emit table->cellPressed(1, 5);
    AddParagraph *editor = openEditor();
    QVERIFY(editor);
    QVERIFY(window->isHidden());
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_part_1"))->text(), QStringLiteral("b"));
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_part_1"))->setText(QStringLiteral("bb"));
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(window->isVisible());
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("bb"));

    window->findChild<QPushButton *>(QStringLiteral("pushButton_add"))->click();
    editor = openEditor();
    QVERIFY(editor);
    QVERIFY(window->isHidden());
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
    QVERIFY(window->isVisible());
    QCOMPARE(table->rowCount(), 2);
    delete window;
}

void TstParagraphWidget::englishIsWiderAndCentred()
{
    TempStore store;
    store.hub()->chinese = false;
    QWidget parent;
    parent.resize(1024, 768);
    auto *window = new ParagraphWidget(&parent);
    QCOMPARE(window->width(), 920);
    QCOMPARE(window->pos(), QPoint(52, 104));
    delete window;
}

QTEST_MAIN(TstParagraphWidget)
#include "tst_paragraphwidget.moc"
