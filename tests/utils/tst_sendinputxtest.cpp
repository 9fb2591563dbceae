/*
 * Starts a private Xvfb server, maps a full-screen window of the test's own and gives it input
 * focus, then drives the sendinput program through a shared-memory block and a system semaphore.
 * The test attaches the block, starts the program with DISPLAY set to the Xvfb display, and waits
 * until the block reports the program running. It then writes a TypeText command under the block's
 * lock and releases the semaphore. typedSoFar drains KeyPress events from the window to collect
 * the typed text, XQueryPointer checks where the pointer went, and a Quit command ends the program
 * before cleanupTestCase closes the display and stops Xvfb.
 */
#include <QDeadlineTimer>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "sendinputblock.h"

// The keyboard-input program typing with XTest on a private Xvfb display
// into a window of the test's own, which records the keys it gets.
class TstSendInputXTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typesAtFocusPoint();

private:
    QString typedSoFar(int timeoutMs, int expectedLength);

    QProcess xvfb;
    QByteArray displayName;
    Display *display = nullptr;
    Window window = 0;
};

void TstSendInputXTest::initTestCase()
{
    // A keyboard-input block of this test's own (the child programs inherit it).
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    // findExecutable searches PATH; a missing Xvfb skips the whole case instead of failing it.
    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbProgram.isEmpty())
        QSKIP("Xvfb is not installed");
    // -displayfd reports the display number Xvfb picked for itself.
    xvfb.setProgram(xvfbProgram);
    // With -displayfd 1, Xvfb writes the chosen number to its own standard output, which is read
    // below; the 640x480 screen matches the window created later.
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
    xvfb.start();
    QVERIFY(xvfb.waitForStarted(5000));
    QDeadlineTimer deadline(10000);
    QByteArray number;
    // The number may arrive in pieces, so output is gathered until a newline or the 10 s deadline;
    // for example "99\n" gives displayName ":99".
    while (!number.contains('\n') && !deadline.hasExpired()) {
        xvfb.waitForReadyRead(100);
        number += xvfb.readAllStandardOutput();
    }
    QVERIFY2(number.contains('\n'), "Xvfb reported no display");
    displayName = ":" + number.trimmed();
    display = XOpenDisplay(displayName.constData());
    QVERIFY(display);

    // The window covers the whole screen from the origin, so the command's point (123, 45) falls
    // inside it.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
    // KeyPress feeds typedSoFar; Exposure is needed only for the wait below.
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    XMapWindow(display, window);
    // Focus can only go to a window that is shown.
    XEvent exposed;
    // XWindowEvent blocks until the Expose event arrives, so the focus request is made only once
    // the window is mapped.
    XWindowEvent(display, window, ExposureMask, &exposed);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // XSync makes the server act on the focus request before the program starts typing.
    XSync(display, False);
}

void TstSendInputXTest::cleanupTestCase()
{
    if (display)
        XCloseDisplay(display);
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
}

// Polls until expectedLength characters have arrived or the timeout passes, and returns whatever
// was gathered, so a short or wrong result shows up in the caller's QCOMPARE.
QString TstSendInputXTest::typedSoFar(int timeoutMs, int expectedLength)
{
    QString typed;
    const QDeadlineTimer deadline(timeoutMs);
    while (typed.size() < expectedLength && !deadline.hasExpired()) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != KeyPress)
                continue;
            char buffer[16];
            KeySym symbol = 0;
            // XLookupString turns the keycode and shift state into Latin-1 text; a modifier press
            // gives count 0 and adds nothing, so "A" counts as one character even if Shift was
            // pressed first.
            const int count = XLookupString(&event.xkey, buffer, sizeof buffer, &symbol, nullptr);
            typed += QString::fromLatin1(buffer, count);
        }
        // qWait keeps Qt's events running and avoids a busy loop between polls.
        QTest::qWait(5);
    }
    return typed;
}

void TstSendInputXTest::typesAtFocusPoint()
{
    QSharedMemory memory(SendInputLink::memoryKey());
    QVERIFY2(SendInputLink::attachBlock(memory), qPrintable(memory.errorString()));
    QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName));
    // The log path lies in a temporary folder; the check near the end shows that with
    // keyboardOutput set the text is typed and this file is never written.
    environment.insert(QStringLiteral("YALO_SENDINPUT_LOG"), dir.filePath(QStringLiteral("typed.log")));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("YALO_BUILD_DIR") + QStringLiteral("/bin/sendinput"), QStringList());
    QVERIFY(program.waitForStarted(5000));
    auto running = [&] {
        memory.lock();
        const bool result = SendInputLink::isProgramRunning();
        memory.unlock();
        return result;
    };
    QTRY_VERIFY(running());

    QSystemSemaphore semaphore(SendInputLink::semaphoreKey(), 0, QSystemSemaphore::Open);
    // The block is filled under the lock and the semaphore is released only afterwards, so the
    // program cannot read a half-written command.
    auto command = [&](const std::function<void(SendInputBlock &)> &fill) {
        memory.lock();
        fill(*static_cast<SendInputBlock *>(memory.data()));
        memory.unlock();
        semaphore.release();
    };
    command([](SendInputBlock &block) {
        block.command = TypeText;
        block.x = 123;
        block.y = 45;
        block.keyboardOutput = 1;
        // Clearing the buffer first leaves every byte after the terminator zero.
        std::memset(block.text, 0, sizeof block.text);
        std::strcpy(block.text, "Ab1.5\r");
    });
    // Six characters, counting the final \r that Return produces through XLookupString.
    QCOMPARE(typedSoFar(10000, 6), QStringLiteral("Ab1.5\r"));

    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    QCOMPARE(rootX, 123);
    QCOMPARE(rootY, 45);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("typed.log"))));   // typed, not logged

    command([](SendInputBlock &block) { block.command = Quit; });
    QVERIFY(program.waitForFinished(5000));
}

QTEST_MAIN(TstSendInputXTest)
#include "tst_sendinputxtest.moc"
