/*
 * Tests the side panel (MainWidget) against a fresh TempStore made for each test. Each test writes
 * a settings row or string list into the store, builds the panel and usually shows it, then checks
 * children found by object name, the store's rows or the hub's flags. cleanup deletes the panel
 * before it resets the store, so the panel never outlives the store it reads. PagingWatchdog
 * guards a single paging call with a thread that ends the whole process if that call never
 * returns.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "dialogprobe.h"
#include "functionmenu.h"
#include "positionwidget.h"
#include "fontsetup.h"
#include "mainwidget.h"
#include "movewidget.h"
#include "mytablewidget.h"
#include "softkey.h"
#include "sqlite.h"
#include "tempstore.h"
#include "utils.h"
#include "winscalebutton.h"

// The side panel's stored settings, main buttons, pinning, and the limits of
// moving and resizing the window.
class TstMainWidgetLayout : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, whereas init and cleanup run around every test function and
    // every data row.
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void tileColumns_data();
    void tileColumns();
    void pagingWithUnusableColumnRow_data();
    void pagingWithUnusableColumnRow();
    void mainButtons_data();
    void mainButtons();
    void priceButtonGreyWhenOff();
    void pinByLongPress();
    void moveLimits();
    void resizeLimits();
    void touchOnWeightZeroes_data();
    void touchOnWeightZeroes();
    void popupClosedBySameTouch();
    void positionPickerOverPanel();

private:
    // Searches all of the panel's descendants for the given object name and type, so panel must
    // already be built when this is called.
    template <typename T> T *child(const char *name) const { return panel->findChild<T *>(QLatin1String(name)); }
    // Returns the named field of the db row whose k equals key, or an empty string when no row
    // matches, since value(0) on an empty list gives a default QString.
    QString row(const QString &key, const QString &field) const;
    void pressRight(QWidget *widget);

    // A new store for each test, so no setting written by one row leaks into the next.
    std::unique_ptr<TempStore> store;
    // Owned here and deleted in cleanup; tests that rebuild the panel delete the old one first.
    MainWidget *panel = nullptr;
};

void TstMainWidgetLayout::init()
{
    store = std::make_unique<TempStore>();
}

void TstMainWidgetLayout::cleanup()
{
    // The panel goes first because it still holds the store's hub and connection while it is
    // destroyed.
    delete panel;
    panel = nullptr;
    store.reset();
}

QString TstMainWidgetLayout::row(const QString &key, const QString &field) const
{
    // The key is pasted into the condition between single quotes, so it must not contain a quote
    // itself.
    return store->get()
        ->selectKeyValues({field}, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(key), QStringLiteral("db"))
        .value(0);
}

// A long touch arrives as a right-button press and release.
void TstMainWidgetLayout::pressRight(QWidget *widget)
{
    // Press and release follow with no delay, so the button must act on the right button itself
    // rather than on how long the press lasts.
    QTest::mousePress(widget, Qt::RightButton);
    QTest::mouseRelease(widget, Qt::RightButton);
}

void TstMainWidgetLayout::tileColumns_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("four") << "4" << 4 << "4";
    QTest::newRow("six") << "6" << 6 << "6";
    // Values above 6 are shown as 6, but the stored row keeps the clerk's value: 9 displays six
    // columns and still reads back as "9".
    QTest::newRow("nine shows six and stays stored") << "9" << 6 << "9";
    QTest::newRow("seven shows six and stays stored") << "7" << 6 << "7";
    // Zero and negative values fall to one column, while empty or non-numeric text falls to the
    // default of four.
    QTest::newRow("zero is one column") << "0" << 1 << "0";
    QTest::newRow("negative is one column") << "-3" << 1 << "-3";
    QTest::newRow("empty is the default four") << "" << 4 << "";
    QTest::newRow("text is the default four") << "x" << 4 << "x";
}

void TstMainWidgetLayout::tileColumns()
{
    QFETCH(QString, stored);
    QFETCH(int, columns);
    QFETCH(QString, storedAfter);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'show_setting'"), QStringLiteral("col"), stored));
    panel = new MainWidget(false, false);
    panel->show();   // the settings are applied on show
    QCOMPARE(child<MyTableWidget>("widget_image")->columnCount(), columns);
    // Reading the row back checks that the panel never writes the clamped value back to the store.
    QCOMPARE(row(QStringLiteral("show_setting"), QStringLiteral("col")), storedAfter);
}

// Ends the test program when the panel's paging does not come back: a loop
// that adds no tiles would otherwise hold the test until CTest kills it.
class PagingWatchdog
{
public:
    // The thread starts inside the constructor and waits at most `seconds`; the predicate also
    // covers a notify that lands before the wait begins.
    explicit PagingWatchdog(int seconds)
        : thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!doneChanged.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
                std::fprintf(stderr, "FAIL: the panel's paging did not end within %d s\n", seconds);
                // _Exit skips destructors and QtTest's report, so the stderr line and exit code 1
                // are the only trace of the hang.
                std::_Exit(1);
            }
        })
    {
    }
    ~PagingWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // done is set under the mutex so the waiting thread sees it whether it is already
            // waiting or about to wait.
            done = true;
        }
        doneChanged.notify_all();
        // Joining here makes the end of the guarded scope wait until the watchdog thread has
        // finished.
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    // Declared last, so the mutex, condition and flag it uses are built before the thread starts
    // and outlive its join.
    std::thread thread;
};

void TstMainWidgetLayout::pagingWithUnusableColumnRow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("zero") << "0";
    QTest::newRow("empty") << "";
    QTest::newRow("negative") << "-1";
}

// A `col` of 0 or nothing from a synced or hand-edited row: scrolling the
// candidates to the end adds the tiles that are left and comes back.
void TstMainWidgetLayout::pagingWithUnusableColumnRow()
{
    QFETCH(QString, stored);
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'show_setting'"), QStringLiteral("col"), stored));
    const int products = 60;
    QList<QVariantList> rows;
    for (int i = 0; i < products; ++i)
        rows.append({QStringLiteral("7%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("桃"), QStringLiteral("t")});
    store->get()->insertSqlValues(QStringLiteral("bh,mc,zjf"), rows, QStringLiteral("pr"));

    panel = new MainWidget(false, false);
    // Small enough that the first page overflows the scroll area.
    panel->resize(865, 465);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // The clerk types on the panel's keyboard.
    emit panel->findChild<SoftKey *>()->editEventSig(QStringLiteral("桃"));
    auto *grid = child<MyTableWidget>("widget_image");
    QTRY_VERIFY(grid->count() > 0);
    QVERIFY(grid->columnCount() >= 1);
    QScrollBar *bar = child<QScrollArea>("scrollArea")->verticalScrollBar();
    // A maximum above zero shows that the tiles overflow and there is a bottom to scroll to.
    QTRY_VERIFY(bar->maximum() > 0);
    const int shown = grid->count();
    QVERIFY(shown < products);

    {
        PagingWatchdog watchdog(60);
        // Reaching the bottom triggers the next page synchronously; leaving the block joins the
        // watchdog, which ends the run after 60 s.
        bar->setValue(bar->maximum());
    }
    // More tiles than before shows that the remaining products were appended.
    QVERIFY(grid->count() > shown);
}

void TstMainWidgetLayout::mainButtons_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("texts");   // pushButton_peel, _zero, _price
    QTest::newRow("chosen functions") << "5,9,3" << QStringList{"置顶", "手动\n取数", "折扣"};
    // Two entries are too few to apply, so all three buttons keep the texts from the form.
    QTest::newRow("two entries keep the form's") << "0,1" << QStringList{"去皮", "归零", "改价"};
    QTest::newRow("index past the list names nothing") << "0,1,42" << QStringList{"去皮", "归零", ""};
    // Only the out-of-range entry names nothing; the other indices still pick their functions.
    QTest::newRow("negative index names nothing") << "-1,7,8" << QStringList{"", "快速\n学习", "焦点\n定位"};
}

void TstMainWidgetLayout::mainButtons()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, texts);
    saveStringList(QStringLiteral("main_button_list"), stored.split(QLatin1Char(',')));
    panel = new MainWidget(false, false);
    // The panel is not shown here: the button texts are already set once the constructor returns.
    QCOMPARE(child<QPushButton>("pushButton_peel")->text(), texts.at(0));
    QCOMPARE(child<QPushButton>("pushButton_zero")->text(), texts.at(1));
    QCOMPARE(child<QPushButton>("pushButton_price")->text(), texts.at(2));
}

void TstMainWidgetLayout::priceButtonGreyWhenOff()
{
    panel = new MainWidget(false, false);
    auto *price = child<QPushButton>("pushButton_price");
    QVERIFY(!price->isCheckable());
    // With ischange unset the price button is a grey, non-checkable button.
    QVERIFY(price->styleSheet().contains(QStringLiteral("rgba(166, 166, 166, 1)")));

    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("ischange"),
                                      QStringLiteral("1")));
    // Reloads the settings on the existing panel, so the same button pointer sees the change.
    panel->loadPanelSettings();
    QVERIFY(price->isCheckable());
    QVERIFY(price->styleSheet().isEmpty());
}

void TstMainWidgetLayout::pinByLongPress()
{
    panel = new MainWidget(false, false);
    panel->show();
    auto *top = child<QPushButton>("pushButton_top");
    StubHub *hub = store->hub();

    // A tap never pins; it explains the long press.
    QTest::mouseClick(top, Qt::LeftButton);
    QVERIFY(!hub->locked);
    // A plain left click shows the hint toast instead of pinning.
    QCOMPARE(lastToast(panel), QStringLiteral("长按2s置顶窗口"));

    pressRight(top);
    QVERIFY(hub->locked);
    QVERIFY(top->isChecked());
    // A second long press on the pinned button unpins it and clears its checked state.
    pressRight(top);
    QVERIFY(!hub->locked);
    QVERIFY(!top->isChecked());
}

void TstMainWidgetLayout::moveLimits()
{
    panel = new MainWidget(false, false);
    panel->show();
    auto *handle = child<MoveWidget>("widget_A");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Starting at (100, 100) lets both clamping directions change the position.
    panel->move(100, 100);

    // The delta is subtracted from the position.
    emit handle->moveEventSig(QPoint(100000, 100000));
    // 100 − 100000 is far below zero, so both coordinates clamp to the screen's top-left corner.
    QCOMPARE(panel->pos(), QPoint(0, 0));
    emit handle->moveEventSig(QPoint(-100000, -100000));
    // Moving the other way clamps x so the handle's width still fits inside the screen.
    QCOMPARE(panel->x(), screen.width() - handle->width());
    // y also keeps room for the main bar below the handle.
    QCOMPARE(panel->y(), screen.height() - handle->height() - child<QWidget>("widget_main_bar")->height());

    // Only the end of a move writes maining_pos; the moves before it leave the stored value alone.
    emit handle->finishMoveSig(QPoint(0, 0));
    QCOMPARE(readIntPair(QStringLiteral("maining_pos")), qMakePair(panel->x(), panel->y()));

    // A panel that may not move stays put.
    QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("ismove"),
                                      QStringLiteral("0")));
    // With ismove set to 0, later move deltas are ignored.
    panel->loadPanelSettings();
    const QPoint before = panel->pos();
    emit handle->moveEventSig(QPoint(50, 50));
    QCOMPARE(panel->pos(), before);
}

void TstMainWidgetLayout::resizeLimits()
{
    panel = new MainWidget(false, false);
    panel->show();
    panel->move(0, 0);
    auto *handle = child<WinScaleButton>("pushButton_win_scale");
    // Huge negative deltas drive the size down to its lower limits.
    emit handle->windowSizeChanged(-5000, -5000);
    // 420 px leave room for the search keyboard under the panel, 465 hold the bottom bar.
    auto *keyboard = panel->findChild<SoftKey *>();
    QVERIFY(keyboard);
    QCOMPARE(panel->width(), 650);
    QCOMPARE(panel->height(), keyboard->isVisible() ? 420 : 465);
    emit handle->windowSizeChangedFinish();
    // Only the finishing signal stores the size under maining_size.
    QCOMPARE(readIntPair(QStringLiteral("maining_size")), qMakePair(panel->width(), panel->height()));
}

void TstMainWidgetLayout::touchOnWeightZeroes_data()
{
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("tareAfter");
    QTest::newRow("tap zeroes") << 0 << "(0)(kg)";
    // Each move steps x by one pixel, but the release lands back at the press point, so the number
    // of move events decides: ten still count as a tap, eleven as a drag.
    QTest::newRow("ten moves are still a tap") << 10 << "(0)(kg)";
    QTest::newRow("a drag does not zero") << 11 << "(0.5)(kg)";
}

void TstMainWidgetLayout::touchOnWeightZeroes()
{
    QFETCH(int, moves);
    QFETCH(QString, tareAfter);
    panel = new MainWidget(false, false);
    panel->show();
    QString tare = QStringLiteral("0.5");
    panel->tareEnteredSlot(tare);
    auto *weight = child<QLabel>("label_gweight");
    auto *tareLabel = child<QLabel>("label_tare_weight");
    QCOMPARE(tareLabel->text(), QStringLiteral("(0.5)(kg)"));

    QTest::mousePress(weight, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    for (int i = 0; i < moves; ++i) {
        // No button changes in the event, while the left button is reported as held.
        QMouseEvent move(QEvent::MouseMove, QPointF(6 + i, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(weight, &move);
    }
    QTest::mouseRelease(weight, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(tareLabel->text(), tareAfter);
}

void TstMainWidgetLayout::popupClosedBySameTouch()
{
    panel = new MainWidget(false, false);
    panel->show();
    auto *button = child<QPushButton>("pushButton_function");
    auto *menu = panel->findChild<FunctionMenu *>();
    QVERIFY(menu);

    button->click();
    QVERIFY(button->isChecked());
    QVERIFY(menu->isVisible());
    // The popup opens at a fixed 230 by 270.
    QCOMPARE(menu->size(), QSize(230, 270));

    // The touch on the button first closes the popup, then clicks the button.
    menu->hide();
    // Hiding the menu alone clears the button's checked state.
    QVERIFY(!button->isChecked());
    button->click();
    // The click that follows the close neither reopens the menu nor checks the button.
    QVERIFY(!button->isChecked());
    QVERIFY(!menu->isVisible());
}

void TstMainWidgetLayout::positionPickerOverPanel()
{
    panel = new MainWidget(false, false);
    panel->show();
    panel->pushButton_point_clicked();
    PositionWidget *picker = nullptr;
    // The picker is a separate top-level window, not a child of the panel, so it is found among
    // the application's windows.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<PositionWidget *>(top))
            picker = found;
    }
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QVERIFY(!panel->isVisible());
    QVERIFY(store->hub()->otherWindowOpen);
    // cleanup deletes only the panel, so the picker is deleted here.
    delete picker;
}

// Creates the application and runs the private slots in declaration order, once per data row.
QTEST_MAIN(TstMainWidgetLayout)
#include "tst_mainwidgetlayout.moc"
