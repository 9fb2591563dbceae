/*
 * Checks MainWidget::searchCondition against a product table held in a TempStore, then checks the
 * panel that uses it: the candidate tile grid, the sort setting, the learning-records popup and
 * the soft keyboard's page keys. init builds a fresh store and seeds seven products, and cleanup
 * drops the store, so no test sees another test's rows or settings. The helper codes() asks
 * searchCondition for a WHERE text and its bind list, and hands both to selectSqlValue. The panel
 * tests write their setting into the store first, then construct the MainWidget and type through
 * softKeyEditSlot or the keyboard buttons.
 */
#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "candidatetile.h"
#include "deleterecord.h"
#include "mainwidget.h"
#include "mytablewidget.h"
#include "softkey.h"
#include "sqlite.h"
#include "tempstore.h"

// The panel's product search condition, run against a real product table:
// typed text is bound, never spliced, and "%", "_" and quotes match only
// themselves.
class TstMainWidgetSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void condition_data();
    void condition();
    void order_data();
    void order();
    void atMostHundredRows();
    void typedTextShowsTiles_data();
    void typedTextShowsTiles();
    void emptySortOrdersAscending();
    void learningRecordsBlockThePanel();
    void keyboardPageKeys_data();
    void keyboardPageKeys();

private:
    // Returns the bh column of every matching row, in the database's order. The typed text travels
    // only through the bind list that searchCondition fills.
    QStringList codes(const QString &text, bool exact, int sort) const;
    void addProduct(const QString &code, const QString &plu, const QString &name, const QString &initials);

    std::unique_ptr<TempStore> store;
};

void TstMainWidgetSearch::init()
{
    store = std::make_unique<TempStore>();
    // The seed rows each cover a case: "12" and "120" (plu "12") for exact numbers, "3" and "4"
    // for a literal percent sign, "5" for a quote, "6" for an underscore, and "a12" for a code
    // that starts with a letter.
    addProduct(QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("苹果"), QStringLiteral("pg"));
    addProduct(QStringLiteral("120"), QStringLiteral("12"), QStringLiteral("香蕉"), QStringLiteral("xj"));
    addProduct(QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("五折50%"), QStringLiteral("wz"));
    addProduct(QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("500g装"), QStringLiteral("zz"));
    addProduct(QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("O'Brien土豆"), QStringLiteral("td"));
    addProduct(QStringLiteral("6"), QStringLiteral("11"), QStringLiteral("a_b"), QStringLiteral("ab"));
    addProduct(QStringLiteral("a12"), QStringLiteral("13"), QStringLiteral("梨"), QStringLiteral("l"));
}

void TstMainWidgetSearch::cleanup()
{
    store.reset();
}

void TstMainWidgetSearch::addProduct(const QString &code, const QString &plu, const QString &name,
                                     const QString &initials)
{
    // The insert must return zero or more; a failed insert fails the test inside init.
    QVERIFY(store->get()->insertSqlValue(QStringLiteral("bh,plu,mc,zjf"), {code, plu, name, initials},
                                         QStringLiteral("pr"))
            >= 0);
}

QStringList TstMainWidgetSearch::codes(const QString &text, bool exact, int sort) const
{
    QVariantList binds;
    const QString where = MainWidget::searchCondition(text, exact, sort, binds);
    QStringList found;
    const SqlRows rows = store->get()->selectSqlValue(QStringLiteral("bh"), where, QStringLiteral("pr"), binds);
    for (const auto &row : rows) {
        if (!row.value(0).toString().isEmpty())   // no match reads as one empty row
            found << row.value(0).toString();
    }
    return found;
}

void TstMainWidgetSearch::condition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("found");   // ascending by code
    // "0012" compares as the number 12, so it matches code "12" and also "120" through its plu
    // "12".
    QTest::newRow("exact: leading zeros compare as numbers") << "0012" << true << QStringList{"12", "120"};
    QTest::newRow("exact: letters first searches the text") << "a12" << true << QStringList{"a12"};
    // All three codes contain "12". The expected order puts the letter code first, then the
    // numeric codes by value.
    QTest::newRow("contains 12") << "12" << false << QStringList{"a12", "12", "120"};
    // As a wildcard, "50%" would also match "500g装" (code 4); as a literal it matches only
    // "五折50%".
    QTest::newRow("percent is literal") << "50%" << false << QStringList{"3"};
    // As a wildcard, "_" would match every row; as a literal it matches only "a_b".
    QTest::newRow("underscore is literal") << "_" << false << QStringList{"6"};
    QTest::newRow("quote") << "O'Brien" << false << QStringList{"5"};
    QTest::newRow("quote and injection text") << "' or '1'='1" << false << QStringList{};
    // "xj" is found through the initials column (zjf) of code "120".
    QTest::newRow("initials") << "xj" << false << QStringList{"120"};
    // With no text, all seven seeded codes come back.
    QTest::newRow("empty text finds every row")
        << "" << false << QStringList{"a12", "3", "4", "5", "6", "12", "120"};
}

void TstMainWidgetSearch::condition()
{
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QStringList, found);
    QCOMPARE(codes(text, exact, 0), found);
}

void TstMainWidgetSearch::order_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("ascending") << 0 << QStringList{"12", "120"};
    QTest::newRow("descending") << 1 << QStringList{"120", "12"};
}

void TstMainWidgetSearch::order()
{
    QFETCH(int, sort);
    QFETCH(QStringList, found);
    // With sort 0 the exact search for "12" comes back ascending, with 1 descending.
    QCOMPARE(codes(QStringLiteral("12"), true, sort), found);
    // Any other value leaves the order to the database: the same rows.
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), codes(QStringLiteral("12"), true, 2).size());
}

void TstMainWidgetSearch::atMostHundredRows()
{
    QList<QVariantList> rows;
    // The codes run "9000" to "9119". All 120 rows share a name that none of the seeded rows
    // contain.
    for (int i = 0; i < 120; ++i)
        rows.append({QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("桃"), QStringLiteral("t")});
    store->get()->insertSqlValues(QStringLiteral("bh,mc,zjf"), rows, QStringLiteral("pr"));
    // Although 120 rows match, the condition returns only 100.
    QCOMPARE(codes(QStringLiteral("桃"), false, 0).size(), 100);
}

void TstMainWidgetSearch::typedTextShowsTiles_data()
{
    QTest::addColumn<QString>("exactSetting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tiles");
    QTest::newRow("quote") << "0" << "O'Brien" << 1;
    QTest::newRow("percent") << "0" << "50%" << 1;
    QTest::newRow("contains") << "0" << "12" << 3;
    QTest::newRow("exact number") << "1" << "0012" << 2;
}

void TstMainWidgetSearch::typedTextShowsTiles()
{
    QFETCH(QString, exactSetting);
    QFETCH(QString, text);
    QFETCH(int, tiles);
    // isProductSearchAly chooses the mode: "0" means contains and "1" means exact. The expected
    // tile counts equal the row counts that condition expects for the same text.
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isProductSearchAly"),
                                      exactSetting));
    MainWidget panel(false, false);
    panel.show();
    panel.softKeyEditSlot(text);
    auto *grid = panel.findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QTRY_COMPARE(grid->count(), tiles);
}

// An empty sort setting is the stored default, ascending by code, as on
// the scale front end: by number, codes of one number by their text.
void TstMainWidgetSearch::emptySortOrdersAscending()
{
    // "7" and "007" are both the number 7. Codes with the same number are then ordered by text, so
    // "007" comes before "7".
    addProduct(QStringLiteral("7"), QString(), QStringLiteral("桃"), QString());
    addProduct(QStringLiteral("007"), QString(), QStringLiteral("杏"), QString());
    // An empty sort value must act like ascending order.
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'show_setting'"), QStringLiteral("sort"), QString()));
    MainWidget panel(false, false);
    panel.show();
    QString all;
    panel.softKeyEditSlot(all);
    auto *grid = panel.findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    // The tiles of the first page are made now, the rest as it scrolls.
    QTRY_VERIFY(grid->count() >= 7);
    QStringList codes;
    for (int i = 0; i < grid->count(); ++i)
        codes << static_cast<CandidateTile *>(grid->widgetAt(i))->getData()->code;
    const QStringList ordered{"a12", "3", "4", "5", "6", "007", "7", "12", "120"};
    // Only the tiles built so far are compared, each against the same position in the full order.
    QCOMPARE(codes, ordered.mid(0, codes.size()));
}

void TstMainWidgetSearch::learningRecordsBlockThePanel()
{
    MainWidget panel(false, false);
    panel.show();
    QVERIFY(!panel.isPopupOpen());
    // The dialog is a top-level DeleteRecord, not a child of the panel, so the test finds it among
    // the application's top-level widgets.
    panel.openLearningRecords(QStringLiteral("12"), QStringLiteral("苹果"));
    DeleteRecord *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<DeleteRecord *>(top))
            dialog = found;
    }
    QVERIFY(dialog);
    QVERIFY(panel.isPopupOpen());
    // The close signal alone clears the popup state. The test then deletes the dialog itself.
    emit dialog->deleteRecordClosed(QStringLiteral("12"));
    QVERIFY(!panel.isPopupOpen());
    delete dialog;
}

void TstMainWidgetSearch::keyboardPageKeys_data()
{
    QTest::addColumn<int>("products");        // found by typing "Q"; 0 types nothing
    QTest::addColumn<int>("nextPresses");     // -1: until the end of the list
    QTest::addColumn<bool>("previousEnabled");
    QTest::addColumn<bool>("nextEnabled");
    QTest::newRow("no tiles") << 0 << 0 << false << false;
    QTest::newRow("one row, all in view") << 1 << 0 << false << false;
    QTest::newRow("many rows, first page") << 40 << 0 << false << true;
    QTest::newRow("many rows, a page down") << 40 << 1 << true << true;
    QTest::newRow("many rows, last page") << 40 << -1 << true << false;
}

void TstMainWidgetSearch::keyboardPageKeys()
{
    QFETCH(int, products);
    QFETCH(int, nextPresses);
    QFETCH(bool, previousEnabled);
    QFETCH(bool, nextEnabled);
    QList<QVariantList> rows;
    for (int i = 0; i < products; ++i)
        rows.append({QStringLiteral("%1").arg(800 + i), QStringLiteral("柿子"), QStringLiteral("qq")});
    if (!rows.isEmpty())
        store->get()->insertSqlValues(QStringLiteral("bh,mc,zjf"), rows, QStringLiteral("pr"));
    MainWidget panel(false, false);
    panel.show();
    auto *keyboard = panel.findChild<SoftKey *>();
    QVERIFY(keyboard);
    const auto key = [keyboard](const char *name) {
        return keyboard->findChild<QPushButton *>(QLatin1String(name));
    };
    auto *grid = panel.findChild<MyTableWidget *>(QStringLiteral("widget_image"));
    QPushButton *previous = key("pushButton_previous");
    QPushButton *next = key("pushButton_next");
    if (products > 0) {
        // With no products the test types nothing, and the grid stays empty.
        key("pushButton_q")->click();
        QTRY_VERIFY(grid->count() > 0);
    }
    // When nextPresses is -1, the test presses next until the key is disabled, with a cap of 200
    // presses so the loop always ends.
    for (int i = 0; nextPresses < 0 ? next->isEnabled() && i < 200 : i < nextPresses; ++i) {
        // Wait until the tiles are laid out and the key may page.
        QTRY_VERIFY(next->isEnabled());
        next->click();
    }
    QTRY_COMPARE(previous->isEnabled(), previousEnabled);
    QTRY_COMPARE(next->isEnabled(), nextEnabled);
    // Clearing the search leaves nothing to page.
    key("pushButton_clear")->click();
    QTRY_VERIFY(!previous->isEnabled() && !next->isEnabled());
}

QTEST_MAIN(TstMainWidgetSearch)
#include "tst_mainwidgetsearch.moc"
