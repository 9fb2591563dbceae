// The template chooser on a real store: pages of nine cards built as the
// list scrolls, the content height for the whole list, the filters (checked
// on the templates they select), applying across the tabs, removal and
// closing.

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "labelselection.h"
#include "labeltemplategrid.h"
#include "labeltemplaterows.h"
#include "labeltemplete.h"
#include "mytablewidget.h"
#include "screenshot.h"
#include "sendinput.h"
#include "tempstore.h"

namespace {

// Collects the names of the cards the grid has built so far, in display order, so a test sees what
// is on screen rather than the whole filtered list.
QStringList shownNames(LabelTemplateGrid *grid)
{
    QStringList names;
    for (LabelTemplete *card : grid->cards())
        names << card->getLabelPrint().name;
    return names;
}

// Finds a descendant widget by object name and type. Every caller dereferences the result at once,
// so the names used here must match the form's object names exactly.
template<typename T>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

} // namespace

// Each slot builds its own TempStore and a fresh LabelSelection and closes it at the end, so no
// test sees another test's rows or windows.
class TstLabelSelection : public QObject
{
    Q_OBJECT
private slots:
    void pagesOfShared_data();
    void pagesOfShared();
    void ownPagesAfterAddCard();
    void emptySharedList();
    void filters_data();
    void filters();
    void sizeListAndTypingDoNotSearch();
    void applyAcrossTabs();
    void removalOfApplied();
    void closeAlwaysReports();
    void screenshot();
};

// Cards come in pages of nine. Twenty templates give 9 cards on opening, then 18 and 20 after two
// scrolls to the bottom, and a third scroll adds nothing. The rows column is the number of card
// rows that the content height must reserve for the whole list.
void TstLabelSelection::pagesOfShared_data()
{
    QTest::addColumn<int>("templates");
    QTest::addColumn<QList<int>>("cardsPerScroll");   // cards after opening, then after each threshold
    QTest::addColumn<int>("rows");
    QTest::newRow("20 shared") << 20 << QList<int>{9, 18, 20, 20} << 7;
    QTest::newRow("9 shared") << 9 << QList<int>{9, 9} << 3;
}

void TstLabelSelection::pagesOfShared()
{
    QFETCH(int, templates);
    QFETCH(QList<int>, cardsPerScroll);
    QFETCH(int, rows);
    TempStore store;
    // The third field 1 marks these rows shared. The type-2 row and the language-2 row stored
    // after them must stay out of the shared grid of a type-0 chooser, as the size check on
    // templates() shows.
    for (int i = 0; i < templates; ++i)
        addTemplateRow(store.get(), {QStringLiteral("shared %1").arg(i), 0, 1});
    addTemplateRow(store.get(), {QStringLiteral("other type"), 2, 1});
    addTemplateRow(store.get(), {QStringLiteral("language 2"), 0, 1, 0, 2});

    auto *chooser = new LabelSelection(0);
    QVERIFY(chooser->isVisible());
    LabelTemplateGrid *grid = chooser->grid(true);
    QCOMPARE(grid->templates().size(), templates);
    // The page count rounds up: (20 + 8) / 9 = 3 and (9 + 8) / 9 = 1.
    QCOMPARE(grid->pageCount(), (templates + 8) / 9);
    QCOMPARE(grid->cards().size(), cardsPerScroll.first());
    // Newest first: the list is ordered by id descending.
    QCOMPARE(grid->cards().first()->getLabelPrint().name, QStringLiteral("shared %1").arg(templates - 1));

    auto *grids = child<MyTableWidget>(chooser, QStringLiteral("widget_public_label"));
    auto *content = child<QWidget>(chooser, QStringLiteral("scrollAreaWidget_public_label"));
    // The height covers every row of the list, not just the built page. Each row takes a card's
    // height plus 10, and 10 more is added once. The check is retried for up to ten seconds
    // because the layout may settle only after the window is shown.
    QTRY_COMPARE_WITH_TIMEOUT(content->height(), rows * (grids->widgetAt(0)->height() + 10) + 10, 10000);

    QScrollBar *bar = child<QScrollArea>(chooser, QStringLiteral("scrollArea_public_label"))->verticalScrollBar();
    for (int i = 1; i < cardsPerScroll.size(); ++i) {
        // Each call at the bar's maximum builds one more page. Past the last page the count stays
        // put, which the repeated 20 and the repeated 9 check.
        chooser->publicTempleteScrolled(bar->maximum());
        QCOMPARE(grid->cards().size(), cardsPerScroll.at(i));
    }
    // The chooser was created without a parent, and close is what disposes of it;
    // closeAlwaysReports checks that it gets deleted.
    chooser->close();
}

// A type-2 chooser's own tab puts an add card in slot 0. Nine own templates therefore fill 1 + 8
// slots on the first page and leave one template for a second page.
void TstLabelSelection::ownPagesAfterAddCard()
{
    TempStore store;
    for (int i = 0; i < 9; ++i)
        addTemplateRow(store.get(), {QStringLiteral("own %1").arg(i), 2, 0});
    auto *chooser = new LabelSelection(2);
    LabelTemplateGrid *grid = chooser->grid(false);
    QCOMPARE(grid->pageCount(), 2);
    auto *grids = child<MyTableWidget>(chooser, QStringLiteral("widget_private_label"));
    // The nine widgets are the add card plus eight template cards; the add card is not among
    // grid->cards().
    QCOMPARE(grids->count(), 9);
    QCOMPARE(qobject_cast<LabelTemplete *>(grids->widgetAt(0))->cardMode(), 2);
    QCOMPARE(shownNames(grid).size(), 8);
    QCOMPARE(shownNames(grid).first(), QStringLiteral("own 8"));
    // Any value past the bottom loads the next page, and the last, oldest template lands at the
    // end.
    chooser->privateTempleteScrolled(1000000);
    QCOMPARE(shownNames(grid).size(), 9);
    QCOMPARE(shownNames(grid).last(), QStringLiteral("own 0"));
    chooser->close();
}

// With no shared rows there are no pages, and scroll calls at 0 or at 500 must build nothing.
void TstLabelSelection::emptySharedList()
{
    TempStore store;
    auto *chooser = new LabelSelection(0);
    LabelTemplateGrid *grid = chooser->grid(true);
    QCOMPARE(grid->pageCount(), 0);
    chooser->publicTempleteScrolled(0);
    chooser->publicTempleteScrolled(500);
    QCOMPARE(grid->cards().size(), 0);
    QCOMPARE(child<MyTableWidget>(chooser, QStringLiteral("widget_private_label"))->count(), 1);   // the add card
    chooser->close();
}

// Language index 1 selects rows stored with language 1, and index 2 selects rows stored with
// language 3. The search text is literal, so 50% does not match 500 off and a_b does not match
// aXb.
void TstLabelSelection::filters_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("shared, all") << true << QString() << 0 << QString()
                                 << QStringList{"it's", "aXb", "a_b", "500 off", "50% off", "xabcx", "abc"};
    QTest::newRow("English") << true << QString() << 2 << QString() << QStringList{"aXb", "a_b", "xabcx"};
    QTest::newRow("中文") << true << QString() << 1 << QString() << QStringList{"it's", "500 off", "50% off", "abc"};
    QTest::newRow("contains abc") << true << QString() << 0 << QStringLiteral("abc") << QStringList{"xabcx", "abc"};
    QTest::newRow("percent is literal") << true << QString() << 0 << QStringLiteral("50%") << QStringList{"50% off"};
    QTest::newRow("underscore is literal") << true << QString() << 0 << QStringLiteral("a_b") << QStringList{"a_b"};
    QTest::newRow("quote") << true << QString() << 0 << QStringLiteral("it's") << QStringList{"it's"};
    QTest::newRow("size") << true << QStringLiteral("60 * 40") << 0 << QString() << QStringList{"500 off", "50% off", "xabcx"};
    QTest::newRow("size, English, abc") << true << QStringLiteral("60 * 40") << 2 << QStringLiteral("abc")
                                        << QStringList{"xabcx"};
    QTest::newRow("own, contains own") << false << QString() << 0 << QStringLiteral("own") << QStringList{"own b", "own a"};
}

void TstLabelSelection::filters()
{
    QFETCH(bool, shared);
    QFETCH(QString, size);
    QFETCH(int, language);
    QFETCH(QString, search);
    QFETCH(QStringList, names);
    TempStore store;
    const struct { const char *name; int language; int width; int height; } rows[] = {
        {"abc", 1, 40, 30}, {"xabcx", 3, 60, 40}, {"50% off", 1, 60, 40}, {"500 off", 1, 60, 40},
        {"a_b", 3, 40, 30}, {"aXb", 3, 40, 30}, {"it's", 1, 40, 30}};
    for (const auto &row : rows)
        addTemplateRow(store.get(), {QString::fromUtf8(row.name), 0, 1, 0, row.language, row.width, row.height});
    // These rows must never show on the shared tab, even when their name contains abc. The
    // language-2 row and the type-2 row are always left out, and the own rows show only on the
    // private tab.
    addTemplateRow(store.get(), {QStringLiteral("abc language 2"), 0, 1, 0, 2});
    addTemplateRow(store.get(), {QStringLiteral("own a"), 0, 0});
    addTemplateRow(store.get(), {QStringLiteral("own b"), 0, 0});
    addTemplateRow(store.get(), {QStringLiteral("abc other type"), 2, 1});

    auto *chooser = new LabelSelection(0);
    const QString tab = shared ? QStringLiteral("public") : QStringLiteral("private");
    auto *sizes = child<QComboBox>(chooser, QStringLiteral("comboBox_%1_label_size").arg(tab));
    QCOMPARE(sizes->itemText(0), QStringLiteral("全部"));
    // Two sizes occur among the seven shared rows, and each is listed once after the all entry.
    if (shared)
        QCOMPARE(sizes->count(), 3);   // "全部", "40 * 30", "60 * 40"
    if (!size.isEmpty())
        sizes->setCurrentIndex(sizes->findText(size));
    child<QComboBox>(chooser, QStringLiteral("comboBox_%1_label_language").arg(tab))->setCurrentIndex(language);
    child<QLineEdit>(chooser, QStringLiteral("lineEdit_%1_label_search").arg(tab))->setText(search);
    // Only this click applies the size, language and text set above.
    child<QPushButton>(chooser, QStringLiteral("pushButton_%1_label_search").arg(tab))->click();
    // A search orders by the applied flag alone: compare as sets.
    QStringList shown = shownNames(chooser->grid(shared));
    shown.sort();
    names.sort();
    QCOMPARE(shown, names);
    chooser->close();
}

// Typing in the search box filters nothing, and neither does refilling the size list while text is
// present. Only the search button narrows the grid to abc.
void TstLabelSelection::sizeListAndTypingDoNotSearch()
{
    TempStore store;
    addTemplateRow(store.get(), {QStringLiteral("abc"), 0, 1});
    addTemplateRow(store.get(), {QStringLiteral("xyz"), 0, 1});
    auto *chooser = new LabelSelection(0);
    auto *search = child<QLineEdit>(chooser, QStringLiteral("lineEdit_public_label_search"));
    QTest::keyClicks(search, QStringLiteral("abc"));
    QCOMPARE(shownNames(chooser->grid(true)).size(), 2);
    chooser->initTempleteList(true);   // refills the size list
    QCOMPARE(shownNames(chooser->grid(true)).size(), 2);
    child<QPushButton>(chooser, QStringLiteral("pushButton_public_label_search"))->click();
    QCOMPARE(shownNames(chooser->grid(true)), QStringList{"abc"});
    chooser->close();
}

// Apply is exclusive per type across both tabs. Applying the own card clears the shared one on
// screen, in the store and in its button's checked state, and the POS link then holds the own
// template as its type-0 template.
void TstLabelSelection::applyAcrossTabs()
{
    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    const int shared = addTemplateRow(store.get(), {QStringLiteral("shared"), 0, 1, 1});
    const int own = addTemplateRow(store.get(), {QStringLiteral("own"), 0, 0});
    auto *chooser = new LabelSelection(0);
    LabelTemplete *sharedCard = chooser->grid(true)->cards().first();
    LabelTemplete *ownCard = chooser->grid(false)->cards().first();
    QVERIFY(sharedCard->isApply());
    ownCard->findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->click();
    QVERIFY(!sharedCard->isApply());
    QVERIFY(!sharedCard->findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->isChecked());
    QVERIFY(ownCard->isApply());
    QCOMPARE(applyOf(store.get(), shared), 0);
    QCOMPARE(applyOf(store.get(), own), 1);
    QCOMPARE(posLink.labelTemplateOfType(0).id, own);
    chooser->close();
}

// The applied own row is the first card even though it was stored first, so applied rows rank
// ahead of id order. Its row is deleted behind the chooser's back before the card reports the
// removal.
void TstLabelSelection::removalOfApplied()
{
    TempStore store;
    const int gone = addTemplateRow(store.get(), {QStringLiteral("gone"), 0, 0, 1});
    addTemplateRow(store.get(), {QStringLiteral("kept"), 0, 0});
    auto *chooser = new LabelSelection(0);
    QSignalSpy removed(chooser, &LabelSelection::removeApplySignal);
    LabelTemplete *card = chooser->grid(false)->cards().first();
    QCOMPARE(card->getLabelPrint().id, gone);
    store->execSqlValues({{QStringLiteral("delete from labelTemplete where id = ?"), {gone}}});
    int listedAtSignal = -1;
    // The lambda runs inside the emit, because sender and receiver share a thread. It records the
    // list size the chooser holds at the moment it signals.
    connect(chooser, &LabelSelection::removeApplySignal, this,
            [&] { listedAtSignal = chooser->grid(false)->templates().size(); });
    emit card->removeSignal(true, 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toInt(), 0);
    QCOMPARE(listedAtSignal, 2);   // emitted before the reload
    QCOMPARE(shownNames(chooser->grid(false)), QStringList{"kept"});
    chooser->close();
}

// Closing reports through applySignal once, even when nothing was applied. The QPointer turns null
// when the window is deleted, and QTRY waits for that in case deletion happens later in the event
// loop.
void TstLabelSelection::closeAlwaysReports()
{
    TempStore store;
    QPointer<LabelSelection> chooser = new LabelSelection(2);
    QSignalSpy closed(chooser.data(), &LabelSelection::applySignal);
    child<QPushButton>(chooser, QStringLiteral("pushButton_close"))->click();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(chooser.isNull());
}

// Eleven shared templates each carry the same gray PNG preview as base64. Their sizes alternate
// between 40 * 30 and 60 * 40, and the fourth is applied. Only nine cards are built, yet the
// content height counts all four rows.
void TstLabelSelection::screenshot()
{
    TempStore store;
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::lightGray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (int i = 0; i < 11; ++i) {
        TemplateRow row{QStringLiteral("共享模板 %1").arg(i + 1), 0, 1, i == 3 ? 1 : 0, 1, i % 2 ? 60 : 40, i % 2 ? 40 : 30};
        row.imageBase64 = QString::fromLatin1(png.toBase64());
        addTemplateRow(store.get(), row);
    }
    auto *chooser = new LabelSelection(0);
    // Rendering is captured only from an exposed window; a non-empty saved path is taken as
    // success.
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    auto *content = child<QWidget>(chooser, QStringLiteral("scrollAreaWidget_public_label"));
    auto *grids = child<MyTableWidget>(chooser, QStringLiteral("widget_public_label"));
    QTRY_COMPARE(content->height(), 4 * (grids->widgetAt(0)->height() + 10) + 10);
    QVERIFY(!saveScreenshot(chooser, QStringLiteral("labelselection")).isEmpty());
    chooser->close();
}

QTEST_MAIN(TstLabelSelection)
#include "tst_labelselection.moc"
