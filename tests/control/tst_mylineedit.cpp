/*
 * Tests MyLineEdit's tap handling. A left click emits clicked with the field's object name, and
 * asks the TouchKeyboard instance to open unless the field has a tool tip, is read-only or is
 * disabled. RecordingKeyboard is installed as that instance before each test and removed after.
 * Tests that need a real start reset it to null and use FakeOnboard, a shell script named onboard
 * placed first on PATH that records each start. With it, onboardStartsOnce checks that presses
 * start one keyboard at a time and a new one once the old one has exited.
 */
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "mylineedit.h"
#include "touchkeyboard.h"

// Stands in for the system keyboard and remembers whether it was asked.
class RecordingKeyboard : public TouchKeyboard
{
public:
    // Counts each request and reports success without showing anything.
    bool open() override
    {
        ++opened;
        return true;
    }
    int opened = 0;
};

class TstMyLineEdit : public QObject
{
    Q_OBJECT

private slots:
    // Resets the count so each test sees only its own opens.
    void init() { TouchKeyboard::setInstance(&keyboard); keyboard.opened = 0; }
    void cleanup() { TouchKeyboard::setInstance(nullptr); }
    void tapOpensKeyboard_data();
    void tapOpensKeyboard();
    void otherButtonsOnlyPass();
    void onboardStartsOnce_data();
    void onboardStartsOnce();
    void onboardMissingIsIgnored();
    void slotSetText();

private:
    RecordingKeyboard keyboard;
};

namespace {

// Only the xcb platform counts as a display; offscreen runs skip the start checks.
bool onDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A stand-in "onboard" on PATH: each start appends the value of
// FAKE_ONBOARD_TAG and its pid to the record, then runs until the stop file
// appears.
class FakeOnboard
{
public:
    // Writes the script into a temporary directory, makes it executable and prepends that
    // directory to PATH, so a lookup of onboard finds it first. FAKE_ONBOARD_RECORD tells the
    // script where to append.
    FakeOnboard()
        : savedPath(qgetenv("PATH"))
    {
        QFile script(bin.filePath(QStringLiteral("onboard")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "echo \"$FAKE_ONBOARD_TAG $$\" >> \"$FAKE_ONBOARD_RECORD\"\n"
                     "while [ ! -e \"$FAKE_ONBOARD_RECORD.stop\" ]; do sleep 0.05; done\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
        qputenv("FAKE_ONBOARD_RECORD", QFile::encodeName(record()));
    }
    // Stops every start before PATH is restored, so no script keeps running after the test.
    ~FakeOnboard()
    {
        stopAll();
        qputenv("PATH", savedPath);
    }

    QString record() const { return bin.filePath(QStringLiteral("starts")); }
    // "tag pid" per start, oldest first.
    QStringList starts() const
    {
        QFile file(record());
        // No record file means nothing has started yet, which gives an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList tags() const
    {
        QStringList all;
        // Keeps the first word of each line: the tag set by the press that caused the start.
        for (const QString &line : starts())
            all << line.section(QLatin1Char(' '), 0, 0);
        return all;
    }
    // Ends every start and waits until each process is gone.
    bool stopAll()
    {
        // Creating the stop file makes every running script leave its loop.
        QFile stop(record() + QStringLiteral(".stop"));
        stop.open(QIODevice::WriteOnly);
        stop.close();
        // Gives up after 30 s and returns false, so the caller's QVERIFY fails instead of hanging.
        QDeadlineTimer deadline(30000);
        for (const QString &line : starts()) {
            const QString pid = line.section(QLatin1Char(' '), 1, 1);
            while (isAlive(pid)) {
                if (deadline.hasExpired())
                    return false;
                QTest::qWait(20);
            }
        }
        // Removing the stop file lets a later start keep running until the next stopAll.
        QFile::remove(stop.fileName());
        return true;
    }

private:
    // Reads the process state from /proc. A missing entry, or state Z (exited but not reaped),
    // counts as gone.
    static bool isAlive(const QString &pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The state follows the command name in parentheses, which may contain spaces, so it is
        // located after the last ')' plus one space.
        return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
    }

    QTemporaryDir bin;
    QByteArray savedPath;
};

// Sets the tag before the click, so a process started by this press inherits it and writes it to
// the record.
void press(MyLineEdit &field, const char *tag)
{
    qputenv("FAKE_ONBOARD_TAG", tag);
    QTest::mouseClick(&field, Qt::LeftButton);
}

} // namespace

void TstMyLineEdit::tapOpensKeyboard_data()
{
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("clicked");
    QTest::newRow("plain field opens it") << QString() << false << true << 1 << 1;
    // A tool tip or the read-only flag blocks only the keyboard; the clicked signal still fires.
    QTest::newRow("tool tip keeps it closed") << QStringLiteral("条码") << false << true << 0 << 1;
    QTest::newRow("read-only keeps it closed") << QString() << true << true << 0 << 1;
    // A disabled widget gets no mouse events at all.
    QTest::newRow("disabled keeps it closed") << QString() << false << false << 0 << 0;
}

void TstMyLineEdit::tapOpensKeyboard()
{
    QFETCH(QString, toolTip);
    QFETCH(bool, readOnly);
    QFETCH(bool, enabled);
    QFETCH(int, opened);
    QFETCH(int, clicked);
    MyLineEdit field;
    field.setObjectName(QStringLiteral("lineEdit_price"));
    field.setToolTip(toolTip);
    field.setReadOnly(readOnly);
    field.setEnabled(enabled);
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    QTest::mouseClick(&field, Qt::LeftButton);
    QCOMPARE(keyboard.opened, opened);
    QCOMPARE(taps.count(), clicked);
    // The signal carries the field's object name as its first argument.
    if (clicked)
        QCOMPARE(taps.at(0).at(0).toString(), QStringLiteral("lineEdit_price"));
}

void TstMyLineEdit::otherButtonsOnlyPass()
{
    MyLineEdit field;
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    QTest::mouseClick(&field, Qt::RightButton);
    QCOMPARE(taps.count(), 0);
    QCOMPARE(keyboard.opened, 0);
}

void TstMyLineEdit::onboardStartsOnce_data()
{
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("starts");
    QTest::newRow("plain field") << QString() << false << true << true;
    // A numeric field has a tool tip: its window opens the keypad on the tap instead.
    QTest::newRow("tool tip") << QStringLiteral("1") << false << true << false;
    QTest::newRow("read-only") << QString() << true << true << false;
    QTest::newRow("disabled") << QString() << false << false << false;
}

void TstMyLineEdit::onboardStartsOnce()
{
    QFETCH(QString, toolTip);
    QFETCH(bool, readOnly);
    QFETCH(bool, enabled);
    QFETCH(bool, starts);
    // Drops the recording keyboard so the fields go through the instance that starts onboard from
    // PATH.
    TouchKeyboard::setInstance(nullptr);
    FakeOnboard onboard;
    MyLineEdit field;
    field.setToolTip(toolTip);
    field.setReadOnly(readOnly);
    field.setEnabled(enabled);
    // A second field with neither tool tip nor read-only flag, whose presses start the keyboard
    // when none is running.
    MyLineEdit plain;
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    press(field, "field");
    if (!onDisplay()) {
        // Drawn offscreen there is no screen to show a keyboard on.
        QVERIFY(!TouchKeyboard::instance()->open());
        QVERIFY(onboard.starts().isEmpty());
        QSKIP("the keyboard starts only on a display: run under Xvfb (QT_QPA_PLATFORM=xcb)");
    }
    QCOMPARE(taps.count(), enabled ? 1 : 0);
    // A plain field pressed next starts the keyboard unless one runs already:
    // the first start names the press that made it.
    press(plain, "plain");
    // The start is polled for up to 20 s, so it need not have happened during the click itself.
    QTRY_VERIFY_WITH_TIMEOUT(!onboard.starts().isEmpty(), 20000);
    // Exactly one start: tagged field when the first field may start it, otherwise plain from the
    // second press.
    QCOMPARE(onboard.tags(), QStringList{QLatin1String(starts ? "field" : "plain")});

    // While it runs, presses start no second one; once it has gone, the next press does.
    press(plain, "again");
    press(field, "again");
    // Ends the single running keyboard and waits for it to exit, so the next press may start a new
    // one.
    QVERIFY(onboard.stopAll());
    press(plain, "after");
    // Two starts in total show that both again presses started nothing.
    QTRY_COMPARE_WITH_TIMEOUT(onboard.tags().size(), 2, 20000);
    QCOMPARE(onboard.tags().last(), QStringLiteral("after"));
}

void TstMyLineEdit::onboardMissingIsIgnored()
{
    // No keyboard program here is no error for the field.
    TouchKeyboard::setInstance(nullptr);
    const QByteArray savedPath = qgetenv("PATH");
    QTemporaryDir empty;
    // PATH holds only an empty directory, so no onboard program can be found.
    qputenv("PATH", QFile::encodeName(empty.path()));
    MyLineEdit field;
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    QTest::mouseClick(&field, Qt::LeftButton);
    // Asking directly must fail quietly. PATH is restored before any check can abort the test.
    const bool opened = TouchKeyboard::instance()->open();
    qputenv("PATH", savedPath);
    QCOMPARE(taps.count(), 1);
    QVERIFY(!opened);
}

void TstMyLineEdit::slotSetText()
{
    MyLineEdit field;
    // Text set through the slot appears unchanged.
    field.slotSetText(QStringLiteral("6901234567892"));
    QCOMPARE(field.text(), QStringLiteral("6901234567892"));
}

QTEST_MAIN(TstMyLineEdit)
#include "tst_mylineedit.moc"
