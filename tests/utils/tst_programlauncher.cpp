/*
 * Tests how ProgramLauncher maps a given name to a program file and how it starts that file.
 * Before each test, init makes a fresh temporary folder the working directory, because the default
 * lookup happens there. After each test, cleanup clears the configured path and the environment
 * override and then restores the old working directory, so no test sees another's settings. Small
 * shell scripts written by writeScript stand in for the programs.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "filebytes.h"
#include "programlauncher.h"

namespace {

void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    // Without the owner execute bit the launcher treats the file as not runnable, as
    // refusesWhatCannotRun checks.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

} // namespace

class TstProgramLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void programName_data();
    void programName();
    void whereProgramsAreFound();
    void startsWithArguments();
    void refusesWhatCannotRun_data();
    void refusesWhatCannotRun();

private:
    QTemporaryDir *dir = nullptr;
    QString startDir;
};

void TstProgramLauncher::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    // Remembered so that cleanup can return there before the temporary folder is deleted.
    startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TstProgramLauncher::cleanup()
{
    ProgramLauncher::setProgramPath("upgrade", QString());
    qunsetenv("YALO_PROGRAM_UPGRADE");
    QDir::setCurrent(startDir);
    delete dir;
}

void TstProgramLauncher::programName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("name");

    QTest::newRow("Windows name") << "upgrade.exe" << "upgrade";
    QTest::newRow("upper-case extension") << "SETUPC.EXE" << "SETUPC";
    QTest::newRow("already plain") << "sendinput" << "sendinput";
    // The leading folder is dropped, and so is a trailing .exe in either case; any other extension
    // stays.
    QTest::newRow("folder dropped") << "YALO_Service_gRPC/YALOService.exe" << "YALOService";
    QTest::newRow("other extension kept") << "load.ini" << "load.ini";
}

void TstProgramLauncher::programName()
{
    QFETCH(QString, given);
    QFETCH(QString, name);
    QCOMPARE(ProgramLauncher::programName(given), name);
}

void TstProgramLauncher::whereProgramsAreFound()
{
    // The working directory (the program's folder) by default.
    QCOMPARE(ProgramLauncher::programPath("upgrade.exe"), dir->filePath("upgrade"));
    // The environment overrides it, a configured path overrides both.
    qputenv("YALO_PROGRAM_UPGRADE", "/opt/yalo/upgrade");
    QCOMPARE(ProgramLauncher::programPath("upgrade"), QString("/opt/yalo/upgrade"));
    // The path is set under "upgrade.exe" but read under "upgrade": both names map to the same
    // program, so they share one setting, which beats the environment value.
    ProgramLauncher::setProgramPath("upgrade.exe", dir->filePath("bin/updater"));
    QCOMPARE(ProgramLauncher::programPath("upgrade"), dir->filePath("bin/updater"));
    // An empty path clears the setting, and the environment value applies again.
    ProgramLauncher::setProgramPath("upgrade", QString());
    QCOMPARE(ProgramLauncher::programPath("upgrade"), QString("/opt/yalo/upgrade"));
}

void TstProgramLauncher::startsWithArguments()
{
    writeScript(dir->filePath("upgrade"), "echo \"$# $*\" > \"$PWD/started.txt\"");
    QVERIFY(ProgramLauncher::isAvailable("upgrade.exe"));
    qint64 pid = 0;
    QVERIFY(ProgramLauncher::start("upgrade.exe", {"1", "two words"}, dir->path(), &pid));
    QVERIFY(pid > 0);
    // A "$#" of 2 shows that "two words" arrived as one argument. The check is polled because the
    // script runs asynchronously and writes into its working directory.
    QTRY_COMPARE(fileBytes(dir->filePath("started.txt")), QByteArray("2 1 two words\n"));
}

void TstProgramLauncher::refusesWhatCannotRun_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing") << "none";
    QTest::newRow("not executable") << "plain";
    QTest::newRow("a folder") << "folder";
}

void TstProgramLauncher::refusesWhatCannotRun()
{
    QFETCH(QString, setup);
    // "none" writes nothing at all, and "plain" writes a script that never gets the execute bit.
    if (setup == "plain") {
        QFile file(dir->filePath("upgrade"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch ran\n");
    } else if (setup == "folder") {
        QVERIFY(QDir(dir->path()).mkdir("upgrade"));
    }
    QVERIFY(!ProgramLauncher::isAvailable("upgrade"));
    QVERIFY(!ProgramLauncher::start("upgrade"));
}

QTEST_GUILESS_MAIN(TstProgramLauncher)
#include "tst_programlauncher.moc"
