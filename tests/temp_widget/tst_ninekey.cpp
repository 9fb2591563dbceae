/*
 * Widget tests for the NineKey numeric keypad, checked through its buttons, its line edit and the
 * signals it emits. KeyLog records enterEventSig, keyEndEventSig and closeEventSig as one ordered
 * list, so each test can compare the exact order of reports against an expected list. Each test
 * builds its own keypad, either embedded in a parent widget or as its own window, and only then
 * attaches a KeyLog, so text set beforehand is not recorded. The constructor that takes a point
 * and a parent is placed with the static keypadPosition, which the placement table checks with
 * pure numbers before any widget is built. initTestCase must run first, because it loads the fonts
 * and the style table that the widgets read.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "fontsetup.h"
#include "ninekey.h"
#include "screenshot.h"
#include "stubhub.h"

// Records the keypad's signals in the order they come.
struct KeyLog
{
    // Entries are appended in emission order, and the texts are the values the keypad passed at
    // the moment of each signal.
    QStringList events;   // "enter:<text>", "end:<text>", "close"

    // The connections have no context object, so the log must stay alive for as long as the keypad
    // can still emit.
    void attach(NineKey *key)
    {
        // The signals pass a QString by reference, so these lambdas copy the text at emission
        // time.
        QObject::connect(key, &NineKey::enterEventSig, [this](QString &text) { events << "enter:" + text; });
        QObject::connect(key, &NineKey::keyEndEventSig, [this](QString &text) { events << "end:" + text; });
        QObject::connect(key, &NineKey::closeEventSig, [this] { events << QStringLiteral("close"); });
    }
};

class TstNineKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placement_data();
    void placement();
    void placedBesideParentUsesPrimaryScreen();
    void nullParentIgnoresPoint();
    void keys_data();
    void keys();
    void okReportsTextTwiceThenCloses();
    void autoCloseOffKeepsKeypadOpen();
    void exitAndCloseReportOnlyClose_data();
    void exitAndCloseReportOnlyClose();
    void rememberedSelectionIsReplacedEverywhere();
    void selectAllThenDigitReplacesText();
    void setTextEmitsNothing();
    void hardwareTypingReportedOnlyByOk();
    void dotCanBeDisabled();
    void receiverChangesDoNotReachLine();
    void passwordPromptMasksInputAndLogsNothing();
    void embeddedHasNoTitle();
    void styleEntryAndScreenshot();

private:
    // Loaded once in initTestCase; styleEntryAndScreenshot compares the keypad's style sheet
    // against this table's "NineKey" entry.
    StubHub hub;   // the hub the widget reaches: the style table, nothing else
    // Finds a keypad button by its object name; a name that does not exist gives nullptr, and the
    // tests then dereference it.
    static QPushButton *key(NineKey *pad, const char *name)
    {
        return pad->findChild<QPushButton *>(QLatin1String(name));
    }
    // The keypad's single text field, whose object name is "lineEdit".
    static QLineEdit *line(NineKey *pad) { return pad->findChild<QLineEdit *>(QStringLiteral("lineEdit")); }
};

void TstNineKey::initTestCase()
{
    FontSetup::install();
    hub.loadStyleTable();
}

// Every row uses a keypad of 358×394. Worked bounds: at y 1000 on 1920×1080 the top stops at 1080
// − 394 − 50 = 636, and on 800×600 it stops at 600 − 394 − 50 = 156. On an 800×300 screen that
// bound is negative, so the top clamp to 0 wins.
void TstNineKey::placement_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("expected");
    const QSize fullHd(1920, 1080);
    QTest::newRow("beside the point") << QPoint(100, 300) << 0 << fullHd << QPoint(100, 222);
    // The x offset is added to the point: 100 + 205 = 305.
    QTest::newRow("offset to the right of a field") << QPoint(100, 300) << 205 << fullHd << QPoint(305, 222);
    QTest::newRow("too wide goes left of the point") << QPoint(1700, 300) << 5 << fullHd << QPoint(1332, 222);
    // 1562 + 358 = 1920 exactly fills the width, so this x is kept. At 1700 the keypad would pass
    // the edge and goes to the left instead.
    QTest::newRow("exactly at the right edge stays") << QPoint(1562, 300) << 0 << fullHd << QPoint(1562, 222);
    QTest::newRow("top clamps to 0") << QPoint(100, 0) << 0 << fullHd << QPoint(100, 0);
    QTest::newRow("keeps 50 px free at the bottom") << QPoint(100, 1000) << 0 << fullHd << QPoint(100, 636);
    QTest::newRow("small screen, y 300") << QPoint(100, 300) << 0 << QSize(800, 600) << QPoint(100, 156);
    QTest::newRow("screen lower than the keypad") << QPoint(10, 100) << 0 << QSize(800, 300) << QPoint(10, 0);
}

void TstNineKey::placement()
{
    QFETCH(QPoint, point);
    QFETCH(int, xOffset);
    QFETCH(QSize, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(NineKey::keypadPosition(point.x(), point.y(), xOffset, QSize(358, 394), screen), expected);
}

// The widget reads the real primary screen size, so the expected position is computed from that
// same size rather than from fixed numbers.
void TstNineKey::placedBesideParentUsesPrimaryScreen()
{
    QWidget parent;
    parent.resize(1000, 800);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Arguments as in the other tests: point, title, x offset, parent, and a flag that is false
    // throughout. The title must appear in label_title.
    auto *pad = new NineKey(50, 300, QStringLiteral("去皮"), 10, &parent, false);
    QCOMPARE(pad->pos(), NineKey::keypadPosition(50, 300, 10, QSize(358, 394), screen));
    QVERIFY(!pad->isWindow());
    QCOMPARE(pad->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("去皮"));
}

// Without a parent the keypad becomes a visible window centred on the primary screen, and the
// given point has no effect.
void TstNineKey::nullParentIgnoresPoint()
{
    QPointer<NineKey> pad = new NineKey(700, 500, QStringLiteral("计件"), 0, nullptr, false);
    QVERIFY(pad->isWindow());
    QVERIFY(pad->isVisible());
    // The comparison uses an 800×600 screen only to get some point-based position that must differ
    // from where the keypad actually is.
    QVERIFY(pad->pos() != NineKey::keypadPosition(700, 500, 0, pad->size(), QSize(800, 600)));
    // Without a window manager nothing else would move it off the top-left corner.
    QVERIFY((pad->geometry().center() - QGuiApplication::primaryScreen()->geometry().center()).manhattanLength() <= 2);
    pad->close();
    // close() leads to deferred deletion, so the QPointer is only cleared once the event loop has
    // run.
    QTRY_VERIFY(pad.isNull());
}

void TstNineKey::keys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("digits append")
        << QString() << QStringList{"pushButton_1", "pushButton_2", "pushButton_d", "pushButton_5"}
        << QStringList{"enter:1", "enter:12", "enter:12.", "enter:12.5"};
    // The keypad does not reject a second point, so ".." is reported.
    QTest::newRow("several points pass unchecked")
        << QString() << QStringList{"pushButton_d", "pushButton_d"} << QStringList{"enter:.", "enter:.."};
    // Backspace on empty text still emits enterEventSig, carrying the empty string.
    QTest::newRow("backspace on empty still reports")
        << QString() << QStringList{"pushButton_x"} << QStringList{"enter:"};
    QTest::newRow("backspace removes the last character")
        << QStringLiteral("789") << QStringList{"pushButton_x", "pushButton_x"} << QStringList{"enter:78", "enter:7"};
}

void TstNineKey::keys()
{
    QFETCH(QString, start);
    QFETCH(QStringList, presses);
    QFETCH(QStringList, expected);
    QWidget parent;
    auto *pad = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    // setText emits nothing (see setTextEmitsNothing), so the log starts clean even though it is
    // attached afterwards.
    pad->setText(start);
    KeyLog log;
    log.attach(pad);
    for (const QString &name : presses)
        key(pad, name.toLatin1().constData())->click();
    QCOMPARE(log.events, expected);
}

// The two-argument constructor with a null parent gives a standalone window; with auto-close left
// at its default, OK reports the text through both signals and then deletes the keypad.
void TstNineKey::okReportsTextTwiceThenCloses()
{
    QPointer<NineKey> pad = new NineKey(QStringLiteral("密码"), nullptr);
    pad->setText(QStringLiteral("0451"));
    KeyLog log;
    log.attach(pad);
    key(pad, "pushButton_y")->click();
    QCOMPARE(log.events, (QStringList{"enter:0451", "end:0451"}));
    QTRY_VERIFY(pad.isNull());
}

// With auto-close off, OK emits its two reports and leaves the keypad open; exit reports only
// "close".
void TstNineKey::autoCloseOffKeepsKeypadOpen()
{
    QWidget form;
    QPointer<NineKey> pad = new NineKey(&form);
    pad->setAutoClose(false);
    KeyLog log;
    log.attach(pad);
    key(pad, "pushButton_3")->click();
    key(pad, "pushButton_y")->click();
    key(pad, "pushButton_exit")->click();
    QCOMPARE(log.events, (QStringList{"enter:3", "enter:3", "end:3", "close"}));
    // Flushing pending deleteLater calls here makes the following isNull check meaningful: a
    // deletion that had merely been posted would otherwise still be waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pad.isNull());
    QVERIFY(!pad->isHidden());
}

void TstNineKey::exitAndCloseReportOnlyClose_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("退出") << QStringLiteral("pushButton_exit");
    QTest::newRow("X") << QStringLiteral("pushButton_close");
}

// Both buttons report only "close" and never the text "12", and the keypad is then deleted.
void TstNineKey::exitAndCloseReportOnlyClose()
{
    QFETCH(QString, button);
    QWidget parent;
    QPointer<NineKey> pad = new NineKey(0, 0, QStringLiteral("计件"), 0, &parent, false);
    pad->setText(QStringLiteral("12"));
    KeyLog log;
    log.attach(pad);
    key(pad, button.toLatin1().constData())->click();
    QCOMPARE(log.events, QStringList{"close"});
    QTRY_VERIFY(pad.isNull());
}

// A selection made in the line edit is remembered. The next key replaces it everywhere it applies:
// "1212" with the first "12" selected becomes "55" after pressing 5, because both occurrences of
// "12" are replaced.
void TstNineKey::rememberedSelectionIsReplacedEverywhere()
{
    QWidget parent;
    parent.show();
    auto *pad = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    // The parent is shown before waiting, and activated only after it is exposed; focus checks
    // need an active window.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // On a real display only the active window's widgets take the focus.
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    pad->setText(QStringLiteral("1212"));
    QLineEdit *edit = line(pad);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setSelection(0, 2);   // the clerk selects the first "12"
    KeyLog log;
    log.attach(pad);
    key(pad, "pushButton_5")->click();
    QCOMPARE(log.events, QStringList{"enter:55"});
    QCOMPARE(edit->text(), QStringLiteral("55"));
    // The remembered selection is used once; the next key appends.
    key(pad, "pushButton_6")->click();
    QCOMPARE(edit->text(), QStringLiteral("556"));
}

// selectAll selects the whole text and leaves the cursor at 0, and the next digit replaces
// everything instead of appending.
void TstNineKey::selectAllThenDigitReplacesText()
{
    QWidget parent;
    auto *pad = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    pad->setText(QStringLiteral("0.250"));
    pad->selectAll();
    QCOMPARE(line(pad)->selectedText(), QStringLiteral("0.250"));
    QCOMPARE(line(pad)->cursorPosition(), 0);
    KeyLog log;
    log.attach(pad);
    key(pad, "pushButton_7")->click();
    QCOMPARE(log.events, QStringList{"enter:7"});
}

// setText and setPlaceholderText change only the line edit and report nothing. The line keeps a
// black text-colour style sheet.
void TstNineKey::setTextEmitsNothing()
{
    QWidget parent;
    auto *pad = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    KeyLog log;
    log.attach(pad);
    pad->setText(QStringLiteral("42"));
    pad->setPlaceholderText(QStringLiteral("请输入密码"));
    QVERIFY(log.events.isEmpty());
    QCOMPARE(line(pad)->text(), QStringLiteral("42"));
    QCOMPARE(line(pad)->placeholderText(), QStringLiteral("请输入密码"));
    QCOMPARE(line(pad)->styleSheet(), QStringLiteral("QLineEdit{color:#000000;}"));
}

// Typing into the line with real key events emits nothing; only OK reports the typed text, "308".
void TstNineKey::hardwareTypingReportedOnlyByOk()
{
    QWidget parent;
    parent.show();
    auto *pad = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    KeyLog log;
    log.attach(pad);
    QTest::keyClicks(line(pad), QStringLiteral("308"));
    QVERIFY(log.events.isEmpty());
    key(pad, "pushButton_y")->click();
    QCOMPARE(log.events, (QStringList{"enter:308", "end:308"}));
}

// A disabled dot button ignores click(), so no signal at all follows.
void TstNineKey::dotCanBeDisabled()
{
    QWidget parent;
    auto *pad = new NineKey(0, 0, QStringLiteral("计件"), 0, &parent, false);
    pad->setDotEnabled(false);
    KeyLog log;
    log.attach(pad);
    QPushButton *dot = key(pad, "pushButton_d");
    QVERIFY(!dot->isEnabled());
    dot->click();   // a disabled button ignores clicks
    QVERIFY(log.events.isEmpty());
}

// Receivers get the text by reference. Overwriting it in an enterEventSig slot changes neither the
// line edit nor what keyEndEventSig later carries.
void TstNineKey::receiverChangesDoNotReachLine()
{
    QWidget parent;
    auto *pad = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    QString seenByEnd;
    // Auto-close is switched off after these connections but before OK is pressed, so the line can
    // still be read after OK.
    connect(pad, &NineKey::enterEventSig, this, [](QString &text) { text = QStringLiteral("changed"); });
    connect(pad, &NineKey::keyEndEventSig, this, [&seenByEnd](QString &text) { seenByEnd = text; });
    pad->setAutoClose(false);
    key(pad, "pushButton_9")->click();
    key(pad, "pushButton_y")->click();
    QCOMPARE(line(pad)->text(), QStringLiteral("9"));
    QCOMPARE(seenByEnd, QStringLiteral("9"));
}

// Every Qt message produced while the password is set, focused and selected is captured and must
// not contain it.
void TstNineKey::passwordPromptMasksInputAndLogsNothing()
{
    QStringList logged;
    // A capture-less lambda is needed to convert to QtMessageHandler, so it reaches the list
    // through this static pointer.
    static QStringList *sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });

    QPointer<NineKey> pad = new NineKey(QStringLiteral("密码"), nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(pad.data()));
    pad->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pad.data()));
    // The password keypad is an application-modal window with a masked line edit.
    QCOMPARE(pad->windowModality(), Qt::ApplicationModal);
    QLineEdit *edit = line(pad);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    pad->setText(QStringLiteral("8642"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    // The previous handler is restored before the checks, so QVERIFY2's own output goes to the
    // normal log.
    qInstallMessageHandler(previous);
    for (const QString &message : qAsConst(logged))
        QVERIFY2(!message.contains(QLatin1String("8642")), qPrintable(message));

    // The selection is still remembered for the next key.
    KeyLog log;
    log.attach(pad);
    key(pad, "pushButton_1")->click();
    QCOMPARE(log.events, QStringList{"enter:1"});
    pad->close();
}

// The keypad built with only a parent is embedded, hides widget_title and shows its text in plain,
// unmasked form.
void TstNineKey::embeddedHasNoTitle()
{
    QWidget form;
    form.show();
    auto *pad = new NineKey(&form);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!pad->isWindow());
    QVERIFY(!pad->findChild<QWidget *>(QStringLiteral("widget_title"))->isVisible());
    QCOMPARE(line(pad)->echoMode(), QLineEdit::Normal);
}

void TstNineKey::styleEntryAndScreenshot()
{
    QPointer<NineKey> pad = new NineKey(QStringLiteral("密码"), nullptr);
    pad->setPlaceholderText(QStringLiteral("请输入密码"));
    // initStyle applies the style table's "NineKey" entry, which must not be empty, and it sets an
    // icon on the backspace key.
    pad->initStyle();
    QCOMPARE(pad->styleSheet(), hub.styleSheet(QStringLiteral("NineKey")));
    QVERIFY(!pad->styleSheet().isEmpty());
    QVERIFY(!key(pad, "pushButton_x")->icon().isNull());
    QVERIFY(QTest::qWaitForWindowExposed(pad.data()));
    QVERIFY(!saveScreenshot(pad, QStringLiteral("ninekey_password")).isEmpty());

    QWidget parent;
    parent.resize(400, 420);
    // The second, embedded keypad is never shown itself. It is captured as a widget inside an
    // unshown parent of 400×420.
    auto *field = new NineKey(0, 0, QStringLiteral("去皮"), 0, &parent, false);
    field->setText(QStringLiteral("1.5"));
    QVERIFY(!saveScreenshot(field, QStringLiteral("ninekey_form_look")).isEmpty());
    pad->close();
}

QTEST_MAIN(TstNineKey)
#include "tst_ninekey.moc"
