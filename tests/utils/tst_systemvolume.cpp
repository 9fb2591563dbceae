/*
 * Tests getSystemVolume and setSystemVolume through the backend installed with
 * MasterVolume::setSystem, along with parsing of pactl output and the null backend. Before each
 * test, init writes an executable shell script named pactl into a fresh temporary directory. The
 * script appends its arguments to a "calls" file, prints the contents of "answer" and exits with
 * the number stored in "code". Each test sets answer and code through answer(), runs the code
 * under test, then reads calls() to check which commands were issued. cleanup uninstalls the
 * backend before destroying it and the directory.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "mastervolume.h"
#include "pactlvolume.h"
#include "systemvolume.h"

// The master volume through `pactl`, played here by a small script that
// records its arguments and answers what the test says; and the null
// backend used when there is no audio output.
class TstSystemVolume : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseLevel_data();
    void parseLevel();
    void levelFromPactl_data();
    void levelFromPactl();
    void setSystemVolume_data();
    void setSystemVolume();
    void nullBackend();
    void missingProgram();

private:
    void answer(const QByteArray &text, int exitCode);
    QStringList calls() const;

    // A new directory is made for each test, so the calls file starts empty and no row sees the
    // invocations of an earlier one.
    std::unique_ptr<QTemporaryDir> dir;
    // setSystem is given only the raw pointer from this, so cleanup uninstalls it before resetting
    // this.
    std::unique_ptr<PactlVolume> pactl;
};

void TstSystemVolume::init()
{
    dir = std::make_unique<QTemporaryDir>();
    const QString script = dir->filePath(QStringLiteral("pactl"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script finds its files next to itself through dirname "$0", so the current directory
    // does not matter. "$*" joins the arguments with spaces, so each invocation becomes one line
    // such as "get-sink-volume @DEFAULT_SINK@".
    file.write("#!/bin/sh\n"
               "here=$(dirname \"$0\")\n"
               "echo \"$*\" >> \"$here/calls\"\n"
               "cat \"$here/answer\"\n"
               "exit $(cat \"$here/code\")\n");
    file.close();
    // Without owner-execute permission the backend could not run the script at all.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    // Writes answer and code up front, so the script has both files to read even in tests that
    // never call answer().
    answer("", 0);
    pactl = std::make_unique<PactlVolume>(script);
    MasterVolume::setSystem(pactl.get());
}

void TstSystemVolume::cleanup()
{
    // Uninstalls before freeing, so the global backend never points at a destroyed PactlVolume.
    MasterVolume::setSystem(nullptr);
    pactl.reset();
    dir.reset();
}

// Both files are truncated, so each call replaces the previous answer and exit code. The QFile
// objects close on leaving scope, flushing the data before the script can read it.
void TstSystemVolume::answer(const QByteArray &text, int exitCode)
{
    QFile out(dir->filePath(QStringLiteral("answer")));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    QFile code(dir->filePath(QStringLiteral("code")));
    QVERIFY(code.open(QIODevice::WriteOnly | QIODevice::Truncate));
    code.write(QByteArray::number(exitCode));
}

QStringList TstSystemVolume::calls() const
{
    QFile in(dir->filePath(QStringLiteral("calls")));
    // No file means the script never ran, which gives the empty list the no-call rows compare
    // against.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The expected level is the percent figure pactl prints. With 30% and 60% on two channels the
// result is 60, the louder one. Text without a Volume line, or empty text, gives -1.
void TstSystemVolume::parseLevel_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("level");
    QTest::newRow("full volume reads 100")
        << "Volume: front-left: 65536 / 100% / 0.00 dB,   front-right: 65536 / 100% / 0.00 dB\n"
           "        balance 0.00\n"
        << 100;
    QTest::newRow("half") << "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: 32768 /  50% / -18.06 dB\n"
                          << 50;
    // 45000 / 65536 is 68.66%, so 69 follows whether it is read from the percent column or rounded
    // from the raw value.
    QTest::newRow("level rounds to nearest") << "Volume: mono: 45000 /  69% / -9.80 dB\n" << 69;
    QTest::newRow("louder channel counts")
        << "Volume: front-left: 19661 /  30% / -31.37 dB,   front-right: 39322 /  60% / -13.31 dB\n" << 60;
    QTest::newRow("muted at zero") << "Volume: mono: 0 /   0% / -inf dB\n" << 0;
    QTest::newRow("above normal") << "Volume: mono: 98304 / 150% / 10.57 dB\n" << 150;
    QTest::newRow("no volume line") << "Failure: No such entity\n" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstSystemVolume::parseLevel()
{
    QFETCH(QString, answer);
    QFETCH(int, level);
    QCOMPARE(PactlVolume::parseLevel(answer), level);
}

// A nonzero exit yields -1 whatever the text says.
void TstSystemVolume::levelFromPactl_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("level");
    QTest::newRow("default sink") << QByteArray("Volume: mono: 32768 /  50% / -18.06 dB\n") << 0 << 50;
    QTest::newRow("no default sink") << QByteArray("Failure: No such entity\n") << 1 << -1;
    QTest::newRow("no sound server") << QByteArray("Connection failure: Connection refused\n") << 1 << -1;
}

void TstSystemVolume::levelFromPactl()
{
    QFETCH(QByteArray, text);
    QFETCH(int, exitCode);
    QFETCH(int, level);
    answer(text, exitCode);
    QCOMPARE(getSystemVolume(), level);
    // The level is fetched with exactly one query of the default sink.
    QCOMPARE(calls(), QStringList{"get-sink-volume @DEFAULT_SINK@"});
}

// Values 0 to 100 send a percent, and a nonzero exit then gives false. -1 and -2 only change mute
// and return false even on exit 0. Any other out-of-range value sends nothing.
void TstSystemVolume::setSystemVolume_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::newRow("50") << 50 << 0 << true << QStringList{"set-sink-volume @DEFAULT_SINK@ 50%"};
    QTest::newRow("0") << 0 << 0 << true << QStringList{"set-sink-volume @DEFAULT_SINK@ 0%"};
    QTest::newRow("100") << 100 << 0 << true << QStringList{"set-sink-volume @DEFAULT_SINK@ 100%"};
    QTest::newRow("sink refuses") << 50 << 1 << false << QStringList{"set-sink-volume @DEFAULT_SINK@ 50%"};
    QTest::newRow("101 changes nothing") << 101 << 0 << false << QStringList{};
    QTest::newRow("-3 changes nothing") << -3 << 0 << false << QStringList{};
    QTest::newRow("-1 mutes") << -1 << 0 << false << QStringList{"set-sink-mute @DEFAULT_SINK@ 1"};
    QTest::newRow("-2 unmutes") << -2 << 0 << false << QStringList{"set-sink-mute @DEFAULT_SINK@ 0"};
}

void TstSystemVolume::setSystemVolume()
{
    QFETCH(int, value);
    QFETCH(int, exitCode);
    QFETCH(bool, result);
    QFETCH(QStringList, expectedCalls);
    answer("", exitCode);
    // Called with :: to reach the free function, because this slot has the same name.
    QCOMPARE(::setSystemVolume(value), result);
    QCOMPARE(calls(), expectedCalls);
}

// With NullMasterVolume installed, reading gives -1 and every set fails, and the empty calls()
// shows the script never ran.
void TstSystemVolume::nullBackend()
{
    NullMasterVolume none;
    MasterVolume::setSystem(&none);
    QCOMPARE(getSystemVolume(), -1);
    QVERIFY(!::setSystemVolume(50));
    QVERIFY(!::setSystemVolume(-1));
    QCOMPARE(calls(), QStringList{});
}

void TstSystemVolume::missingProgram()
{
    // A path that does not exist: the level is -1 and both setters report failure.
    PactlVolume missing(dir->filePath(QStringLiteral("no-such-pactl")));
    QCOMPARE(missing.level(), -1);
    QVERIFY(!missing.setLevel(50));
    QVERIFY(!missing.setMuted(true));
}

QTEST_GUILESS_MAIN(TstSystemVolume)
#include "tst_systemvolume.moc"
