/*
 * Runs a helper program that really crashes, then checks what the next start makes of it. The
 * child runs with the temporary store's folder as its working directory and must end with a crash
 * exit and a non-empty crash.dmp. CrashReport::takePreviousCrash then returns a message whose
 * start tells an ordinary crash from one during speech creation. A speech crash also stores
 * tts_status and weight_set speech as 0. A second call returns nothing, and the speech marker file
 * is gone.
 */
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "crashreport.h"
#include "refusedwrites.h"
#include "tempstore.h"

// A real crashing child leaves its files; the next start reads them.
class TstCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void crash_data();
    void crash();
    void noCrash_noMessage();

private:
    // The helper sits beside the test binary; the test waits up to 30 s and treats any exit other
    // than a crash as a failure.
    static void crashChild(const QString &folder, const QStringList &arguments)
    {
        QProcess child;
        child.setWorkingDirectory(folder);
        child.start(QCoreApplication::applicationDirPath() + "/crashchild", arguments);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

void TstCrashReport::crash_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("ttsStatus");
    QTest::addColumn<QString>("speech");
    // Naming a row makes the store refuse every write to it, to check that the two speech writes
    // happen together or not at all.
    QTest::addColumn<QString>("refusedRow");   // a row of `db` the store refuses to change; empty: none
    QTest::newRow("ordinary crash") << QStringList() << "软件异常退出" << "" << "" << "";
    // A crash inside speech creation writes "0" to both tts_status and weight_set speech.
    QTest::newRow("while making speech") << QStringList{"--in-tts"} << "TTS创建异常" << "0" << "0" << "";
    // Both or neither: the block alone would leave speech shown on and silent.
    QTest::newRow("speech settings refused") << QStringList{"--in-tts"} << "TTS创建异常" << "" << "" << "weight_set";
}

void TstCrashReport::crash()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, messageStart);
    QFETCH(QString, ttsStatus);
    QFETCH(QString, speech);
    QFETCH(QString, refusedRow);
    TempStore store;
    // The refusal has to be in place before the child crashes and before the report is taken.
    if (!refusedRow.isEmpty())
        QVERIFY(refuseWrites(store.get(), QStringLiteral("db"), refusedRow));
    crashChild(store.path(), arguments);
    QVERIFY(QFile::exists("crash.dmp"));
    QVERIFY(QFile("crash.dmp").size() > 0);

    const QString message = CrashReport::takePreviousCrash(store.get());
    QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    QCOMPARE(store->selectSqlValue("v", "k = 'tts_status'", "db").value(0).value(0).toString(), ttsStatus);
    QCOMPARE(store->selectKeyValues({"speech"}, "v", "k = 'weight_set'", "db").value(0), speech);
    // Taken once: the following start is an ordinary one.
    QVERIFY(CrashReport::takePreviousCrash(store.get()).isEmpty());
    QVERIFY(!QFile::exists(CrashReport::ttsMarkerFile()));
}

void TstCrashReport::noCrash_noMessage()
{
    TempStore store;
    QVERIFY(CrashReport::takePreviousCrash(store.get()).isEmpty());
    // With no crash files present, nothing is reported and tts_status is never written.
    QCOMPARE(store->selectSqlValue("v", "k = 'tts_status'", "db").value(0).value(0).toString(), QString());
}

QTEST_GUILESS_MAIN(TstCrashReport)
#include "tst_crashreport.moc"
