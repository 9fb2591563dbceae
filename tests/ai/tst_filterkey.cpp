// The keyword windows on a real store: the list read from `nolearn_key` and
// `filter_key`, adding (duplicates refused), switching, renaming by whole
// keys (特 never touches 特价) and deleting, each checked on the exact row
// text; and the edit window's pages and signals.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "filteredit.h"
#include "filteritem.h"
#include "filterkey.h"
#include "fontsetup.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "tempstore.h"

namespace {

// The condition that selects the nolearn_key row. It is passed to FilterKey as the row to show and
// edit.
const QString noLearn = QStringLiteral("k = 'nolearn_key'");

} // namespace

// Each test opens a FilterKey over a fresh store. It then drives the list's slots, buttons or
// FilterEdit pages, and compares the stored row text and the shown rows exactly.
class TstFilterKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void defaultRows_data();
    void defaultRows();
    void edits_data();
    void edits();
    void addOverRowChangedMeanwhile_data();
    void addOverRowChangedMeanwhile();
    void addThroughEditWindow();
    void exitSignalsOnce();
    void editWindowPages();
    void screenshots();

private:
    QString rowText(const QString &key) const
    {
        return store->get()->selectSqlValue("v", "k = ?", "db", {key}).value(0).value(0).toString();
    }
    // The bind list gives the new text before the key, which is the reverse of the order in which
    // the two condition strings are passed.
    void setRowText(const QString &key, const QString &text)
    {
        QVERIFY(store->get()->updateSqlValue("k = ?", "v = ?", "db", {text, key}));
    }
    // Each row is written as its key plus "+" when on or "-" when off. For example, an off 特惠
    // becomes "特惠-", so one string list compares the order and the flags together.
    QStringList shownRows() const
    {
        QStringList rows;
        for (int i = 0; i < list->rowCount(); ++i)
            rows << list->row(i)->getKey() + (list->row(i)->isOn() ? QStringLiteral("+") : QStringLiteral("-"));
        return rows;
    }
    // Only a visible FilterEdit counts, so a closed edit window still waiting to be deleted is not
    // taken for a new one.
    FilterEdit *openEdit() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *edit = qobject_cast<FilterEdit *>(top); edit && edit->isVisible())
                return edit;
        return nullptr;
    }

    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> opener;
    // A QPointer, because the list window deletes itself on exit, as exitSignalsOnce checks.
    QPointer<FilterKey> list;
};

void TstFilterKey::init()
{
    store = std::make_unique<TempStore>();
    opener = std::make_unique<QWidget>();
    opener->resize(1024, 768);
}

void TstFilterKey::cleanup()
{
    // FilterEdit windows are top-level, so they are deleted here one by one before the opener and
    // the store go.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<FilterEdit *>(top))
            delete top;
    opener.reset();
    store.reset();
}

void TstFilterKey::defaultRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("flag");
    // Both rows start with the same twelve keys in the same order. Every nolearn_key entry is off
    // and every filter_key entry is on.
    QTest::newRow("no-learn keywords") << "nolearn_key" << "不学习商品过滤关键字" << "-";
    QTest::newRow("picture keywords") << "filter_key" << "商品图片匹配过滤关键字" << "+";
}

void TstFilterKey::defaultRows()
{
    QFETCH(QString, row);
    QFETCH(QString, title);
    QFETCH(QString, flag);
    // The condition string is built from the row name, the same form as noLearn.
    list = new FilterKey(opener.get(), QStringLiteral("k = '%1'").arg(row));
    QCOMPARE(list->findChild<QLabel *>("label")->text(), title);
    QStringList expected;
    for (const char *key : {"特惠", "特价", "半价", "折价", "打折", "临时", "系列", "新鲜", "特级", "一级", "二级", "三级"})
        expected << QString::fromUtf8(key) + flag;
    QCOMPARE(shownRows(), expected);
}

void TstFilterKey::edits_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("storeRefuses");   // the keyword row is read-only

    // Rows are stored as {key:flag;...}. An added key goes to the end, switched on.
    QTest::newRow("add after the others") << "{特惠:0;}" << "add" << "苹果" << "" << "{特惠:0;苹果:1;}"
                                          << QStringList{"特惠-", "苹果+"} << false << false;
    // A key already listed is refused with the message 失败, and the row is left as it was.
    QTest::newRow("add listed, switched off") << "{特惠:0;}" << "add" << "特惠" << "" << "{特惠:0;}"
                                              << QStringList{"特惠-"} << true << false;
    QTest::newRow("add with separator") << "{特惠:0;}" << "add" << "a;b" << "" << "{特惠:0;}"
                                        << QStringList{"特惠-"} << true << false;
    // An empty key and a key containing ';' are both refused.
    QTest::newRow("add empty") << "{特惠:0;}" << "add" << "" << "" << "{特惠:0;}" << QStringList{"特惠-"} << true << false;
    // A quote is stored unchanged in the row text.
    QTest::newRow("add with quote") << "{}" << "add" << "o'k" << "" << "{o'k:1;}" << QStringList{"o'k+"} << false << false;
    // With no operation the row is not rewritten. Flag 2 shows as on, and "x" shows as off.
    QTest::newRow("flag 2 reads on") << "{特:2;特价:x;}" << "none" << "" << "" << "{特:2;特价:x;}"
                                     << QStringList{"特+", "特价-"} << false << false;
    // Only the exact key 特 is switched; 特价 keeps its flag.
    QTest::newRow("switch off") << "{特价:1;特:1;}" << "switch" << "特" << "0" << "{特价:1;特:0;}"
                                << QStringList{"特价+", "特-"} << false << false;
    // Renaming keeps the key's place and flag.
    QTest::newRow("rename whole key") << "{特价:1;特:0;}" << "rename" << "特" << "惠" << "{特价:1;惠:0;}"
                                      << QStringList{"特价+", "惠-"} << false << false;
    // Renaming to the same name leaves the row unchanged and shows no message.
    QTest::newRow("rename to itself") << "{特:0;}" << "rename" << "特" << "特" << "{特:0;}" << QStringList{"特-"}
                                      << false << false;
    QTest::newRow("rename with quote") << "{特:1;}" << "rename" << "特" << "o'k" << "{o'k:1;}"
                                       << QStringList{"o'k+"} << false << false;
    QTest::newRow("delete whole key") << "{特价:1;特:0;半价:1;}" << "delete" << "特" << ""
                                      << "{特价:1;半价:1;}" << QStringList{"特价+", "半价+"} << false << false;
    QTest::newRow("delete from empty list") << "{}" << "delete" << "特" << "" << "{}" << QStringList{} << false << false;

    // The row refuses: the list shows what it still has.
    const QString kept = QStringLiteral("{特价:1;特:0;}");
    const QStringList keptRows{"特价+", "特-"};
    // When the store refuses the write, the message is 保存失败 and the list still shows the stored
    // rows.
    QTest::newRow("add, row refuses") << kept << "add" << "苹果" << "" << kept << keptRows << true << true;
    QTest::newRow("switch, row refuses") << kept << "switch" << "特" << "" << kept << keptRows << true << true;
    QTest::newRow("rename, row refuses") << kept << "rename" << "特" << "惠" << kept << keptRows << true << true;
    QTest::newRow("delete, row refuses") << kept << "delete" << "特" << "" << kept << keptRows << true << true;
}

void TstFilterKey::edits()
{
    QFETCH(QString, before);
    QFETCH(QString, operation);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, after);
    QFETCH(QStringList, rows);
    QFETCH(bool, refused);
    QFETCH(bool, storeRefuses);

    setRowText("nolearn_key", before);
    // Kept so the test can check at the end that the filter_key row was not touched.
    const QString other = rowText("filter_key");
    list = new FilterKey(opener.get(), noLearn);
    // Writes are refused only after the list has loaded, so it opens with the stored rows.
    if (storeRefuses)
        QVERIFY(refuseWrites(store->get(), "db", "nolearn_key"));
    if (operation == "add") {
        list->addKeySlot(a);
    } else if (operation == "switch") {
        // Switching is done by clicking the enable button on the row whose key matches.
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->row(i)->getKey() == a)
                list->row(i)->findChild<QPushButton *>("pushButton_enable")->click();
    } else if (operation == "rename") {
        list->chgKeySlot(a, b);
    } else if (operation == "delete") {
        list->delKeySlot(a);
    }
    QCOMPARE(rowText("nolearn_key"), after);
    QCOMPARE(shownRows(), rows);
    const auto toasts = list->findChildren<ReminderLabel *>();
    // A message appears exactly in the refused cases.
    QCOMPARE(!toasts.isEmpty(), refused);
    if (refused)
        QCOMPARE(toasts.first()->text(), storeRefuses ? QStringLiteral("保存失败") : QStringLiteral("失败"));
    QCOMPARE(rowText("filter_key"), other);
}

void TstFilterKey::addOverRowChangedMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile");   // what a device sync stored after the list opened
    QTest::addColumn<QString>("after");
    // The sync added 苹果 switched off. Adding it again switches it on rather than refusing it as a
    // duplicate or listing it twice.
    QTest::newRow("the sync added it, switched off") << "{特惠:0;苹果:0;}" << "{特惠:0;苹果:1;}";
    // The added key goes after the keys the sync stored.
    QTest::newRow("the sync added others") << "{特惠:0;梨:1;}" << "{特惠:0;梨:1;苹果:1;}";
    // An emptied row ends up holding only the added key.
    QTest::newRow("the sync emptied the row") << "" << "{苹果:1;}";
}

// The list opened with {特惠:0;}; 苹果 added through the edit window goes
// onto the row as the sync left it, once.
void TstFilterKey::addOverRowChangedMeanwhile()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, after);
    setRowText("nolearn_key", "{特惠:0;}");
    list = new FilterKey(opener.get(), noLearn);
    setRowText("nolearn_key", meanwhile);
    list->findChild<QPushButton *>("pushButton_add")->click();
    FilterEdit *edit = openEdit();
    QVERIFY(edit);
    edit->findChild<QLineEdit *>("lineEdit_addvalue")->setText("苹果");
    edit->findChild<QPushButton *>("pushButton_add")->click();
    QCOMPARE(rowText("nolearn_key"), after);
    // The list shows its own rows plus 苹果, not the keys the sync stored meanwhile.
    QCOMPARE(shownRows(), (QStringList{"特惠-", "苹果+"}));
    QVERIFY(list->findChildren<ReminderLabel *>().isEmpty());
}

void TstFilterKey::addThroughEditWindow()
{
    setRowText("nolearn_key", "{特惠:0;}");
    list = new FilterKey(opener.get(), noLearn);
    list->findChild<QPushButton *>("pushButton_add")->click();
    FilterEdit *edit = openEdit();
    QVERIFY(edit);
    // The add button opens the edit window on page 2.
    QCOMPARE(edit->currentPage(), 2);
    edit->findChild<QLineEdit *>("lineEdit_addvalue")->setText("苹果");
    edit->findChild<QPushButton *>("pushButton_add")->click();
    QCOMPARE(rowText("nolearn_key"), QStringLiteral("{特惠:0;苹果:1;}"));

    // A row click opens the edit page with its keyword; save renames.
    list->findChild<QListWidget *>("listWidget_keys")->itemClicked(
        list->findChild<QListWidget *>("listWidget_keys")->item(1));
    // QTRY, because the edit window may appear after the event loop runs.
    QTRY_VERIFY((edit = openEdit()));
    QCOMPARE(edit->currentPage(), 1);
    QCOMPARE(edit->findChild<QLineEdit *>("lineEdit_value")->text(), QStringLiteral("苹果"));
    edit->findChild<QLineEdit *>("lineEdit_value")->setText("苹果干");
    edit->findChild<QPushButton *>("pushButton_save")->click();
    // Saving renames 苹果 in place and keeps its flag of 1.
    QCOMPARE(rowText("nolearn_key"), QStringLiteral("{特惠:0;苹果干:1;}"));
}

void TstFilterKey::exitSignalsOnce()
{
    list = new FilterKey(opener.get(), noLearn);
    QSignalSpy closing(list.data(), &FilterKey::closeEventSig);
    list->findChild<QPushButton *>("pushButton_exit")->click();
    // The exit button emits closeEventSig once, and then the list deletes itself.
    QCOMPARE(closing.count(), 1);
    QTRY_VERIFY(list.isNull());
}

void TstFilterKey::editWindowPages()
{
    QPointer<FilterEdit> edit = new FilterEdit(nullptr);
    QSignalSpy adds(edit.data(), &FilterEdit::addEventSig);
    QSignalSpy changes(edit.data(), &FilterEdit::chgEventSig);
    QSignalSpy deletes(edit.data(), &FilterEdit::delEventSig);
    edit->setKey("特");
    // Pages -1 and 3 are ignored and the window stays on page 1.
    edit->setCurrentPage(1);
    edit->setCurrentPage(-1);
    edit->setCurrentPage(3);
    QCOMPARE(edit->currentPage(), 1);
    edit->findChild<QLineEdit *>("lineEdit_value")->setText("改");
    // Delete opens the confirm page 0, and cancel goes back to page 1.
    edit->findChild<QPushButton *>("pushButton_del")->click();
    QCOMPARE(edit->currentPage(), 0);
    edit->findChild<QPushButton *>("pushButton_cancel")->click();
    QCOMPARE(edit->currentPage(), 1);
    edit->findChild<QPushButton *>("pushButton_del")->click();
    // Enter on the confirm page emits delEventSig, and the window then deletes itself.
    edit->findChild<QPushButton *>("pushButton_enter")->click();
    // The stored keyword, not the edited text.
    QCOMPARE(deletes.count(), 1);
    QCOMPARE(deletes.first().first().toString(), QStringLiteral("特"));
    QTRY_VERIFY(edit.isNull());

    edit = new FilterEdit(nullptr);
    QSignalSpy adds2(edit.data(), &FilterEdit::addEventSig);
    edit->setCurrentPage(2);
    // Add with an empty field still emits addEventSig with an empty text. The list is what refuses
    // it, as the add-empty case in edits shows.
    edit->findChild<QPushButton *>("pushButton_add")->click();
    QCOMPARE(adds2.count(), 1);
    QCOMPARE(adds2.first().first().toString(), QString());
    QTRY_VERIFY(edit.isNull());

    // Each closer is pressed on the page it belongs to: page 1 for pushButton_exit and page 2 for
    // the others. Each one closes the window without emitting add or change.
    for (const char *closer : {"pushButton_back", "pushButton_exits", "pushButton_exit"}) {
        edit = new FilterEdit(nullptr);
        QSignalSpy any(edit.data(), &FilterEdit::addEventSig);
        QSignalSpy anyChange(edit.data(), &FilterEdit::chgEventSig);
        edit->setCurrentPage(QByteArray(closer) == "pushButton_exit" ? 1 : 2);
        edit->findChild<QPushButton *>(closer)->click();
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(any.count() + anyChange.count(), 0);
    }
    // The first window, which only deleted a key, emitted no add or change signal.
    QCOMPARE(adds.count() + changes.count(), 0);
}

void TstFilterKey::screenshots()
{
    list = new FilterKey(opener.get(), noLearn);
    opener->show();
    // The opener is shown first, so the list is captured inside it.
    QVERIFY(!saveScreenshot(list, QStringLiteral("filterkey")).isEmpty());
    auto *edit = new FilterEdit(nullptr);
    edit->setKey("特惠");
    edit->setCurrentPage(1);
    QVERIFY(!saveScreenshot(edit, QStringLiteral("filteredit")).isEmpty());
    // Closed after its screenshot.
    edit->close();
}

QTEST_MAIN(TstFilterKey)
#include "tst_filterkey.moc"
