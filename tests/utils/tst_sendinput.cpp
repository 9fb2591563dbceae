/*
 * Exercises the hand-off between YaloSendInput in the front end and the real sendinput program.
 * The program runs either as a QProcess child or is started by the front end itself. Both sides
 * share one block in shared memory, guarded by its lock: the front end writes a command with its
 * text and focus point, and the program marks the command Done once it has taken it. The test
 * attaches an observer to the same block to read it. Because DISPLAY is unset, the test reads what
 * the program would have typed from a log file kept per test. Hung programs are simulated by
 * stopping the child and later sending it SIGCONT.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <cstring>

#include "barcodeoutput.h"
#include "focuspoint.h"
#include "managerwidget.h"
#include "sendinput.h"
#include "sendinputblock.h"
#include "typist.h"

namespace {

QString programFile()
{
    // The program file comes from the build folder named in YALO_BUILD_DIR; initTestCase fails
    // when the file is not there.
    return qEnvironmentVariable("YALO_BUILD_DIR") + QStringLiteral("/bin/sendinput");
}

} // namespace

// The hand-off to the keyboard-input program: the real `sendinput` program
// as a child process, sharing the block and the semaphore with the front end.
class TstSendInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void constructionMarksIdle();
    void textBlockLayout_data();
    void textBlockLayout();
    void tooLongTextIsRefused();
    void programTakesEveryCommandOnce();
    void delayWrittenBeforeStartIsTaken();
    void nothingHandedOverWithoutProgram();
    void restartedProgramTakesNewText();
    void untakenTextIsNeverTypedLate();
    void hungProgramGetsNoHandOff();
    void laterHandOffHoldsNothing();
    void quitChangesOnlyTheCommand();
    void foreignSegmentAtTheKey_data();
    void foreignSegmentAtTheKey();

private:
    SendInputBlock block();
    bool programRunning();
    bool startProgram(QProcess &process);
    QStringList typedLines();
    void endDetachedProgram();

    // Holds the log files, one per test function, each named after its function.
    QTemporaryDir dir;
    QString logPath;
    // Attached in initTestCase to the same block that the front end and the program use, so tests
    // can read it and write to it directly.
    QSharedMemory observer;
};

void TstSendInput::initTestCase()
{
    // A keyboard-input block of this test's own (the child programs inherit it).
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    QVERIFY(QFile::exists(programFile()));
    qunsetenv("DISPLAY");   // the program logs instead of typing
    observer.setKey(SendInputLink::memoryKey());
    QVERIFY(SendInputLink::attachBlock(observer));
    // A text that finds no program running asks the hub to start one.
    QCOMPARE(HubInterface::instance(), static_cast<HubInterface *>(ManagerWidget::instance()));
}

void TstSendInput::init()
{
    logPath = dir.filePath(QStringLiteral("typed-%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(logPath);
    qputenv("YALO_SENDINPUT_LOG", logPath.toLocal8Bit());
    // Points at a file that does not exist, so any start the front end tries fails unless a test
    // sets the real program, as restartedProgramTakesNewText does.
    qputenv("YALO_PROGRAM_SENDINPUT", dir.filePath(QStringLiteral("missing")).toLocal8Bit());
    // The global output settings are reset so that each test starts from keyboard output at focus
    // 0, 0.
    g_outputType = KeyboardOutput;
    g_focusX = 0;
    g_focusY = 0;
    // A program left running by the previous test would take this test's commands.
    QVERIFY(!programRunning());
}

void TstSendInput::cleanup()
{
    endDetachedProgram();
}

SendInputBlock TstSendInput::block()
{
    // The snapshot is copied under the lock, so the command, position and text all come from the
    // same moment.
    SendInputBlock copy;
    observer.lock();
    std::memcpy(&copy, observer.constData(), sizeof copy);
    observer.unlock();
    return copy;
}

bool TstSendInput::programRunning()
{
    // Probed under the block's lock, as the front end does, so that the
    // probe never meets a program taking its lock.
    observer.lock();
    const bool running = SendInputLink::isProgramRunning();
    observer.unlock();
    return running;
}

bool TstSendInput::startProgram(QProcess &process)
{
    process.setProgram(programFile());
    // The program's output goes straight into the test's own output.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(5000);
    // A started process is not enough: the test waits until the program is seen as running, for at
    // most five seconds, and gives up early if the process exits.
    while (!programRunning()) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        QTest::qWait(5);
    }
    return true;
}

QStringList TstSendInput::typedLines()
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline. A missing log gives an empty
    // list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstSendInput::endDetachedProgram()
{
    // A program that the front end started has no QProcess here, so its pid is read from the lock
    // file and it is ended with SIGTERM.
    QLockFile lock(SendInputLink::lockFilePath());
    qint64 pid = 0;
    QString host, application;
    if (programRunning() && lock.getLockInfo(&pid, &host, &application) && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        QTRY_VERIFY(!programRunning());
    }
}

void TstSendInput::constructionMarksIdle()
{
    auto *raw = static_cast<SendInputBlock *>(observer.data());
    observer.lock();
    // Puts a junk value in the command word and a known x, to show which of them construction
    // rewrites.
    raw->command = 77;
    raw->x = 1234;
    observer.unlock();
    YaloSendInput sendInput;
    QVERIFY(sendInput.isBlockAttached());
    QCOMPARE(block().command, qint32(Idle));
    QCOMPARE(block().x, 1234);   // only the command word is written
}

void TstSendInput::textBlockLayout_data()
{
    QTest::addColumn<int>("outputType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::newRow("string output") << 0 << "2012345001508\r" << 0;
    QTest::newRow("keyboard output") << 1 << "2012345001508" << 1;
    // Only output type 0 gives style 0; every other value, negative ones included, gives 1.
    QTest::newRow("other output types type key by key") << 4 << "A" << 1;
    QTest::newRow("negative output type") << -1 << "A" << 1;
    // 102 bytes is the longest text that fits; 103 bytes is refused in tooLongTextIsRefused.
    QTest::newRow("exactly 102 bytes") << 1 << QString(102, QLatin1Char('7')) << 1;
    // U+82F9 takes three bytes in UTF-8, so 34 of them make exactly 102 bytes.
    QTest::newRow("Chinese takes three bytes each") << 1 << QString(34, QChar(0x82F9)) << 1;
}

void TstSendInput::textBlockLayout()
{
    QFETCH(int, outputType);
    QFETCH(QString, text);
    QFETCH(int, style);
    QProcess program;
    QVERIFY(startProgram(program));
    YaloSendInput sendInput;
    g_outputType = outputType;
    g_focusX = 640;
    g_focusY = -12;
    QVERIFY(sendInput.sendText(text));
    QTRY_COMPARE(block().command, qint32(Done));

    const SendInputBlock written = block();
    QCOMPARE(written.x, 640);
    QCOMPARE(written.y, -12);
    QCOMPARE(int(written.keyboardOutput), style);
    const QByteArray bytes = text.toUtf8();
    // The text is stored as UTF-8 bytes followed by a terminating zero.
    QCOMPARE(QByteArray(written.text, bytes.size()), bytes);
    QCOMPARE(written.text[bytes.size()], '\0');
    if (bytes.size() == 102)
        QCOMPARE(reinterpret_cast<const char *>(&written)[115], '\0');
    QTRY_COMPARE(typedLines().size(), 1);   // taken first, then typed
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
}

void TstSendInput::tooLongTextIsRefused()
{
    QProcess program;
    QVERIFY(startProgram(program));
    YaloSendInput sendInput;
    QVERIFY(sendInput.sendText(QStringLiteral("first")));
    QTRY_COMPARE(block().command, qint32(Done));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("103 bytes does not fit")));
    // 103 ASCII bytes, one more than fits.
    QVERIFY(!sendInput.sendText(QString(103, QLatin1Char('8'))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("103 bytes does not fit")));
    // 34 three-byte characters plus one ASCII byte also make 103 bytes.
    QVERIFY(!sendInput.sendText(QString(34, QChar(0x82F9)) + QLatin1Char('x')));
    // A refused text leaves the text already in the block untouched.
    QCOMPARE(QByteArray(block().text), QByteArray("first"));

    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    // Each text line in the log holds x, y, style and the text itself; the refused texts never
    // reach the log.
    QCOMPARE(typedLines(), (QStringList{"text 0 0 1 first", "quit"}));
}

void TstSendInput::programTakesEveryCommandOnce()
{
    QProcess program;
    QVERIFY(startProgram(program));
    YaloSendInput sendInput;
    g_focusX = 10;
    g_focusY = 20;
    // Back to back: each waits until the program has taken the one before.
    sendInput.setOutputDelay(5);
    QVERIFY(sendInput.sendText(QStringLiteral("one\r")));
    QVERIFY(sendInput.sendText(QStringLiteral("two\\\n")));
    QVERIFY(sendInput.sendText(QStringLiteral("苹果")));
    QTRY_COMPARE(block().command, qint32(Done));
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(typedLines(), (QStringList{"delay 5", "text 10 20 1 one\\r", "text 10 20 1 two\\\\\\n",
                                        "text 10 20 1 苹果", "quit"}));
}

void TstSendInput::delayWrittenBeforeStartIsTaken()
{
    YaloSendInput sendInput;
    sendInput.setOutputDelay(35);
    // With no program running, the delay command stays pending in the block.
    QCOMPARE(block().command, qint32(SetOutputDelay));
    QProcess program;
    QVERIFY(startProgram(program));
    // The new program takes the pending command at startup, before startProgram returns.
    QCOMPARE(block().command, qint32(Done));
    QVERIFY(sendInput.sendText(QStringLiteral("after")));
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(typedLines(), (QStringList{"text 0 0 1 after", "quit"}));
}

void TstSendInput::nothingHandedOverWithoutProgram()
{
    YaloSendInput sendInput;
    // No program, and none can be started: refused, nothing left behind.
    QTest::ignoreMessage(QtWarningMsg, "keyboard-input program not running; starting it");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("text not handed over: lost")));
    QVERIFY(!sendInput.sendText(QStringLiteral("lost")));
    // The refused text is taken back out, so the block shows Idle again and the later program
    // finds nothing to type.
    QCOMPARE(block().command, qint32(Idle));

    // A program that starts later does not type it.
    QProcess program;
    QVERIFY(startProgram(program));
    QVERIFY(sendInput.sendText(QStringLiteral("kept")));
    QTRY_COMPARE(block().command, qint32(Done));
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(typedLines(), (QStringList{"text 0 0 1 kept", "quit"}));
}

void TstSendInput::restartedProgramTakesNewText()
{
    // This time the variable points at the real program file, so the front end starts the program
    // itself after its warning.
    qputenv("YALO_PROGRAM_SENDINPUT", programFile().toLocal8Bit());
    YaloSendInput sendInput;
    QTest::ignoreMessage(QtWarningMsg, "keyboard-input program not running; starting it");
    QVERIFY(sendInput.sendText(QStringLiteral("first pick")));
    QTRY_COMPARE(block().command, qint32(Done));
    QVERIFY(sendInput.sendText(QStringLiteral("second pick")));
    sendInput.sendQuitCommand();
    // There is no QProcess handle to wait on, so the test polls until the program is gone.
    QTRY_VERIFY(!programRunning());
    QCOMPARE(typedLines(), (QStringList{"text 0 0 1 first pick", "text 0 0 1 second pick", "quit"}));
}

void TstSendInput::untakenTextIsNeverTypedLate()
{
    QProcess first;
    QVERIFY(startProgram(first));
    YaloSendInput sendInput;
    // The program hangs: the text is not taken, so it is not handed over
    // and is taken back from the block.
    QVERIFY(stopTypistOutsideLock(first));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not take the text: stuck")));
    QString reason;
    QVERIFY(!sendInput.sendText(QStringLiteral("stuck"), &reason));
    QVERIFY(!reason.isEmpty());
    // The untaken text is withdrawn rather than left for the program to find later.
    QCOMPARE(block().command, qint32(Idle));
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    QVERIFY(!programRunning());

    // A new program clears it instead of typing it late; the next text is
    // typed once and the lost one is reported.
    QProcess second;
    QVERIFY(startProgram(second));
    QVERIFY(sendInput.sendText(QStringLiteral("fresh")));
    QTRY_COMPARE(block().command, qint32(Done));
    sendInput.sendQuitCommand();
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(typedLines(), (QStringList{"text 0 0 1 fresh", "quit"}));
}

void TstSendInput::hungProgramGetsNoHandOff()
{
    QProcess program;
    QVERIFY(startProgram(program));
    YaloSendInput sendInput;
    QVERIFY(sendInput.sendText(QStringLiteral("before")));
    // The program hangs: neither pick is reported as handed over, and the
    // second does not write over the first.
    QVERIFY(stopTypistOutsideLock(program));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not take the text: first")));
    QString reason;
    QVERIFY(!sendInput.sendText(QStringLiteral("first"), &reason));
    QVERIFY(!reason.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not take the text: second")));
    reason.clear();
    QVERIFY(!sendInput.sendText(QStringLiteral("second"), &reason));
    QVERIFY(!reason.isEmpty());
    // Going on, it types neither late; the next pick is handed over.
    ::kill(static_cast<pid_t>(program.processId()), SIGCONT);
    reason.clear();
    QVERIFY2(sendInput.sendText(QStringLiteral("after"), &reason), qPrintable(reason));
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    // The lines are joined into one string so that a failure shows the whole log at once.
    QCOMPARE(typedLines().join(QLatin1Char('|')), QStringLiteral("text 0 0 1 before|text 0 0 1 after|quit"));
}

void TstSendInput::laterHandOffHoldsNothing()
{
    QProcess program;
    QVERIFY(startProgram(program));
    YaloSendInput sendInput;
    QObject context;
    QList<QPair<bool, QString>> ended;
    // Each hand-off reports exactly once through this callback, giving whether the text was taken
    // and, if not, why.
    const auto record = [&ended](bool taken, const QString &reason) { ended.append({taken, reason}); };

    // Taken: told once the program took it.
    sendInput.sendTextLater(QStringLiteral("before"), &context, record);
    // A long timeout, since the hand-off completes asynchronously.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    QCOMPARE(ended.at(0), qMakePair(true, QString()));

    // The program hangs: the call returns at once, a text meanwhile is
    // refused, and the hand-off ends as not taken.
    QVERIFY(stopTypistOutsideLock(program));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not take the text: first")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("text before, text not handed over: second")));
    sendInput.sendTextLater(QStringLiteral("first"), &context, record);
    // The call returns at once and leaves the hand-off pending, so nothing is reported yet.
    QCOMPARE(ended.size(), 1);
    QVERIFY(sendInput.isHandingOver());
    sendInput.sendTextLater(QStringLiteral("second"), &context, record);
    // A text sent while a hand-off is pending is refused at once and reported as not taken, with a
    // reason.
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(1).first, false);
    QVERIFY(!ended.at(1).second.isEmpty());
    // The pending hand-off ends as not taken once the front end stops waiting, and it leaves the
    // block Idle.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 20000);
    QCOMPARE(ended.at(2).first, false);
    QVERIFY(!ended.at(2).second.isEmpty());
    QVERIFY(!sendInput.isHandingOver());
    QCOMPARE(block().command, qint32(Idle));

    // Going on, it types neither; the next text is taken.
    ::kill(static_cast<pid_t>(program.processId()), SIGCONT);
    sendInput.sendTextLater(QStringLiteral("after"), &context, record);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 4, 20000);
    QCOMPARE(ended.at(3), qMakePair(true, QString()));
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(typedLines().join(QLatin1Char('|')), QStringLiteral("text 0 0 1 before|text 0 0 1 after|quit"));
}

void TstSendInput::quitChangesOnlyTheCommand()
{
    QProcess program;
    QVERIFY(startProgram(program));
    YaloSendInput sendInput;
    g_focusX = 33;
    g_focusY = 44;
    QVERIFY(sendInput.sendText(QStringLiteral("last")));
    QTRY_COMPARE(block().command, qint32(Done));
    sendInput.sendQuitCommand();
    QVERIFY(program.waitForFinished(5000));
    const SendInputBlock after = block();
    // The program took the quit command and marked it Done; the position and text stay those of
    // the last pick.
    QCOMPARE(after.command, qint32(Done));
    QCOMPARE(after.x, 33);
    QCOMPARE(after.y, 44);
    QCOMPARE(QByteArray(after.text), QByteArray("last"));
}

// The system key of a segment comes from its key file's inode, so another
// program's segment, or one a killed process left, can sit at the block's
// key. Both sides must still meet in a block of their own, and the other
// segment stays as it was.
void TstSendInput::foreignSegmentAtTheKey_data()
{
    QTest::addColumn<bool>("inUse");
    QTest::newRow("left by a killed process") << false;
    QTest::newRow("held by another program") << true;
}

void TstSendInput::foreignSegmentAtTheKey()
{
    QFETCH(bool, inUse);
    // The pid and the data tag make the key unique for each run and each row.
    const QString key = QStringLiteral("YaloSendInputCollision-%1-%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QTest::currentDataTag());
    QSharedMemory front;
    front.setKey(key);
    const QString keyFile = front.nativeKey();
    {
        // The key file must exist, because ftok derives a key from its inode.
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Derived from the same key file, so the foreign segment sits at the system key that the
    // block's key maps to.
    const key_t systemKey = ftok(QFile::encodeName(keyFile).constData(), 'Q');
    QVERIFY(systemKey != -1);
    // IPC_EXCL makes the test fail if a segment already sits at that key, instead of reusing it.
    // The size of 8 bytes lets the blockSize check below show that the front end got a segment of
    // its own.
    const int foreign = shmget(systemKey, 8, IPC_CREAT | IPC_EXCL | 0600);
    QVERIFY(foreign != -1);
    // Only the in-use case attaches. In the abandoned case no process is attached, as with a
    // segment left by a killed process.
    void *foreignData = inUse ? shmat(foreign, nullptr, 0) : nullptr;
    // Runs on every way out of the test, failed checks included, so the foreign segment is never
    // left behind.
    auto removeForeign = qScopeGuard([&] {
        if (foreignData)
            shmdt(foreignData);
        shmctl(foreign, IPC_RMID, nullptr);
    });
    if (inUse) {
        QVERIFY(foreignData != reinterpret_cast<void *>(-1));
        // Seven letters plus the terminating zero fill the eight bytes.
        std::memcpy(foreignData, "theirs!", 8);
    }

    QVERIFY(SendInputLink::attachBlock(front));
    QCOMPARE(front.size(), SendInputLink::blockSize);
    QSharedMemory program;
    program.setKey(key);
    QVERIFY(SendInputLink::attachBlock(program));
    front.lock();
    // A command written through one handle must be read through the other, which shows that both
    // sides share one segment.
    static_cast<SendInputBlock *>(front.data())->command = SetOutputDelay;
    front.unlock();
    program.lock();
    QCOMPARE(static_cast<const SendInputBlock *>(program.constData())->command, qint32(SetOutputDelay));
    program.unlock();

    struct shmid_ds state;
    const bool foreignLeft = shmctl(foreign, IPC_STAT, &state) == 0;
    // IPC_STAT fails once the abandoned segment has been removed.
    QCOMPARE(foreignLeft, inUse);   // an abandoned one is cleared away
    if (inUse) {
        QCOMPARE(int(state.shm_segsz), 8);
        QCOMPARE(QByteArray(static_cast<const char *>(foreignData)), QByteArray("theirs!"));
    }
}

QTEST_MAIN(TstSendInput)
#include "tst_sendinput.moc"
