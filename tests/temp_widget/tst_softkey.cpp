/*
 * Widget tests for the SoftKey on-screen keyboard, driven by clicking its buttons by object name
 * and watching its signals. init builds a fresh panel with a SoftKey child before each test, and
 * cleanup deletes the panel and the keyboard with it, so no state carries between tests. The tests
 * pin down timing as well as content: character keys change the line at once but report
 * editEventSig about 200 ms later with the line's text at that time, while the clear, back, rec,
 * page, hide and pause keys report at once. Setters such as setText, clearInput and
 * setPauseChecked change the widget without emitting anything.
 */
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "fontsetup.h"
#include "screenshot.h"
#include "stubhub.h"
#include "softkey.h"

class TstSoftKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void characterKeysReportLater();
    void clearBeforePendingEdit();
    void backKey_data();
    void backKey();
    void recClearsFirst();
    void controlKeys_data();
    void controlKeys();
    void pauseReportsCheckedState();
    void setPauseCheckedIsSilent();
    void setTextSwitchesFontSilently();
    void lineTakesAtMostHundred();
    void pageKeys_data();
    void pageKeys();
    void windowAndStyle();

private:
    // Loaded once in initTestCase; windowAndStyle compares the keyboard's style sheet with this
    // table's "SoftKey" entry.
    StubHub hub;   // the hub the widget reaches: the style table, nothing else
    // Valid only between init and cleanup, because it reads the current keyboard; a name that does
    // not exist gives nullptr.
    QPushButton *key(const char *name) const { return keyboard->findChild<QPushButton *>(QLatin1String(name)); }
    QLineEdit *line() const { return keyboard->findChild<QLineEdit *>(QStringLiteral("lineEdit")); }

    QWidget *panel = nullptr;
    SoftKey *keyboard = nullptr;
};

void TstSoftKey::initTestCase()
{
    FontSetup::install();
    hub.loadStyleTable();
}

// The keyboard is a child of panel, even though it is its own window (see windowAndStyle), so
// deleting panel in cleanup deletes both.
void TstSoftKey::init()
{
    panel = new QWidget;
    keyboard = new SoftKey(panel);
}

void TstSoftKey::cleanup()
{
    delete panel;
}

// Two presses give two delayed reports, each read from the line as it stands when it fires, so
// both carry "A1". The "00" key appends two characters at once.
void TstSoftKey::characterKeysReportLater()
{
    QSignalSpy edits(keyboard, &SoftKey::editEventSig);
    key("pushButton_a")->click();
    key("pushButton_1")->click();
    QCOMPARE(line()->text(), QStringLiteral("A1"));
    QCOMPARE(edits.count(), 0);   // each press reports 200 ms later
    QTRY_COMPARE(edits.count(), 2);
    QCOMPARE(edits.at(0).at(0).toString(), QStringLiteral("A1"));
    QCOMPARE(edits.at(1).at(0).toString(), QStringLiteral("A1"));
    key("pushButton_00")->click();
    QTRY_COMPARE(edits.count(), 3);
    QCOMPARE(edits.at(2).at(0).toString(), QStringLiteral("A100"));
}

// The clear key reports at once. The edit still pending from "q" follows later and reads the now
// empty line, so the order is clear first and then an empty edit.
void TstSoftKey::clearBeforePendingEdit()
{
    QStringList order;
    connect(keyboard, &SoftKey::editEventSig, this, [&order](const QString &text) { order << "edit:" + text; });
    connect(keyboard, &SoftKey::clearEventSig, this, [&order] { order << QStringLiteral("clear"); });
    key("pushButton_q")->click();
    key("pushButton_clear")->click();
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, (QStringList{"clear", "edit:"}));
}

void TstSoftKey::backKey_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("empty line reports nothing") << QString() << QStringList();
    QTest::newRow("A1 reports A at once") << QStringLiteral("A1") << QStringList{"A"};
}

// The spy is read straight after the click without waiting, so it only sees reports the back key
// emits at once. From "A1" it reports "A"; on an empty line it reports nothing.
void TstSoftKey::backKey()
{
    QFETCH(QString, start);
    QFETCH(QStringList, reported);
    keyboard->setText(start);
    QSignalSpy edits(keyboard, &SoftKey::editEventSig);
    key("pushButton_back")->click();
    QStringList seen;
    for (const QList<QVariant> &args : qAsConst(edits))
        seen << args.at(0).toString();
    QCOMPARE(seen, reported);
}

// The rec key empties the line before it emits recEventSig, so the slot reads an empty text.
void TstSoftKey::recClearsFirst()
{
    keyboard->setText(QStringLiteral("XG"));
    QString textAtSignal = QStringLiteral("unset");
    connect(keyboard, &SoftKey::recEventSig, this, [&] { textAtSignal = keyboard->text(); });
    key("pushButton_rec")->click();
    QCOMPARE(textAtSignal, QString());
}

void TstSoftKey::controlKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hide") << QStringLiteral("pushButton_hide_key") << QStringLiteral("hide");
    QTest::newRow("上一页") << QStringLiteral("pushButton_previous") << QStringLiteral("page:-1");
    QTest::newRow("下一页") << QStringLiteral("pushButton_next") << QStringLiteral("page:1");
    QTest::newRow("清除") << QStringLiteral("pushButton_clear") << QStringLiteral("clear");
}

void TstSoftKey::controlKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    QStringList seen;
    connect(keyboard, &SoftKey::hideEventKey, this, [&seen] { seen << QStringLiteral("hide"); });
    connect(keyboard, &SoftKey::pageEventSig, this, [&seen](int op) { seen << QStringLiteral("page:%1").arg(op); });
    connect(keyboard, &SoftKey::clearEventSig, this, [&seen] { seen << QStringLiteral("clear"); });
    connect(keyboard, &SoftKey::editEventSig, this, [&seen] { seen << QStringLiteral("edit"); });
    keyboard->setText(QStringLiteral("AB"));
    // In the middle of a list, where both page keys can be pressed.
    keyboard->setPageCount(3);
    keyboard->updatePageButtons(2, false);
    key(button.toLatin1().constData())->click();
    // 250 ms is longer than the 200 ms edit delay, so any stray delayed edit would show up in the
    // list.
    QTest::qWait(250);   // no character key was pressed: nothing may follow
    QCOMPARE(seen, QStringList{expected});
}

// The pause key is checkable; each click reports its new checked state, first true and then false.
void TstSoftKey::pauseReportsCheckedState()
{
    QSignalSpy pauses(keyboard, &SoftKey::pauseEventSig);
    key("pushButton_pause")->click();
    key("pushButton_pause")->click();
    QCOMPARE(pauses.count(), 2);
    QCOMPARE(pauses.at(0).at(0).toBool(), true);
    QCOMPARE(pauses.at(1).at(0).toBool(), false);
}

void TstSoftKey::setPauseCheckedIsSilent()
{
    QSignalSpy pauses(keyboard, &SoftKey::pauseEventSig);
    keyboard->setPauseChecked(true);
    QVERIFY(key("pushButton_pause")->isChecked());
    QCOMPARE(pauses.count(), 0);
}

// A non-empty text sets an 18px font and clearInput sets 13px. Neither reports an edit, even after
// more than the 200 ms delay, and the line stays read-only.
void TstSoftKey::setTextSwitchesFontSilently()
{
    QSignalSpy edits(keyboard, &SoftKey::editEventSig);
    keyboard->setText(QStringLiteral("PG"));
    QCOMPARE(line()->styleSheet(), QStringLiteral("QLineEdit {font-size: 18px;}"));
    keyboard->clearInput();
    QCOMPARE(line()->styleSheet(), QStringLiteral("QLineEdit {font-size: 13px;}"));
    QTest::qWait(250);
    QCOMPARE(edits.count(), 0);
    QVERIFY(line()->isReadOnly());
}

// The line holds at most 100 characters. A key pressed on a full line adds nothing, yet its
// delayed report still comes and carries the unchanged text.
void TstSoftKey::lineTakesAtMostHundred()
{
    keyboard->setText(QString(100, QLatin1Char('9')));
    QSignalSpy edits(keyboard, &SoftKey::editEventSig);
    key("pushButton_z")->click();
    QCOMPARE(keyboard->text().size(), 100);
    QVERIFY(edits.wait(1000));
    QCOMPARE(edits.at(0).at(0).toString(), QString(100, QLatin1Char('9')));
}

void TstSoftKey::pageKeys_data()
{
    QTest::addColumn<int>("count");
    // The page column is used only with atEnd: page 0 without atEnd skips updatePageButtons,
    // leaving only setPageCount.
    QTest::addColumn<int>("page");      // 0 with atEnd false: only setPageCount
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<bool>("previousEnabled");
    QTest::addColumn<bool>("nextEnabled");
    QTest::newRow("3 pages, first") << 3 << 0 << false << false << true;
    QTest::newRow("3 pages, in between") << 3 << 2 << false << true << true;
    QTest::newRow("3 pages, at the end") << 3 << 0 << true << true << false;
    // Page 1 counts as the top again: previous is disabled and next is enabled.
    QTest::newRow("3 pages, back at the top") << 3 << 1 << false << false << true;
    QTest::newRow("2 pages, in between") << 2 << 2 << false << true << true;
    QTest::newRow("2 pages, at the end") << 2 << 0 << true << true << false;
    // Nothing to page: both keys grey.
    QTest::newRow("1 page") << 1 << 0 << false << false << false;
    QTest::newRow("1 page, top") << 1 << 1 << false << false << false;
    QTest::newRow("1 page, at the end") << 1 << 0 << true << false << false;
    QTest::newRow("no pages") << 0 << 0 << false << false << false;
    // A count of −1 calls nothing, so this row shows the state of a fresh keyboard: both keys
    // disabled.
    QTest::newRow("no count given yet") << -1 << 0 << false << false << false;
}

void TstSoftKey::pageKeys()
{
    QFETCH(int, count);
    QFETCH(int, page);
    QFETCH(bool, atEnd);
    QFETCH(bool, previousEnabled);
    QFETCH(bool, nextEnabled);
    if (count >= 0)
        keyboard->setPageCount(count);
    if (page != 0 || atEnd)
        keyboard->updatePageButtons(page, atEnd);
    QCOMPARE(key("pushButton_previous")->isEnabled(), previousEnabled);
    QCOMPARE(key("pushButton_next")->isEnabled(), nextEnabled);
}

// The keyboard is a frameless, always-on-top tool window that starts hidden, and setPosition
// places it exactly at the given point once shown.
void TstSoftKey::windowAndStyle()
{
    QVERIFY(keyboard->isWindow());
    QVERIFY(!keyboard->isVisible());   // the side panel shows it
    const Qt::WindowFlags flags = keyboard->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QCOMPARE(keyboard->styleSheet(), hub.styleSheet(QStringLiteral("SoftKey")));
    // The line edit carries exactly one action.
    QCOMPARE(line()->actions().size(), 1);
    keyboard->setPosition(30, 40);
    keyboard->show();
    QVERIFY(QTest::qWaitForWindowExposed(keyboard));
    QCOMPARE(keyboard->pos(), QPoint(30, 40));
    keyboard->setText(QStringLiteral("XHS"));
    keyboard->setPageCount(3);
    QVERIFY(!saveScreenshot(keyboard, QStringLiteral("softkey")).isEmpty());
}

QTEST_MAIN(TstSoftKey)
#include "tst_softkey.moc"
