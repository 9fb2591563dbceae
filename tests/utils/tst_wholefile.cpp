// Files the program rewrites, written on a full disk (a write limit): the
// writer says it failed, the old file is still there whole and nothing
// half-written is left beside it.

#include <QDir>
#include <QtTest>

#include "fetchingpresets.h"
#include "filesizelimit.h"
#include "labeltemplatefile.h"
#include "serviceconfig.h"
#include "tempstore.h"
#include "wholefile.h"

class TstWholeFile : public QObject
{
    Q_OBJECT
private slots:
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void writesAndReplaces();
};

namespace {

// Written into the target before each failing write; the target must read back as exactly these
// bytes afterwards.
const QByteArray oldBytes = "[setting]\nver = the file as it was before this save\n";

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TstWholeFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    // The presets row writes to the name presetsFileName() gives; the other rows use fixed names
    // relative to the current directory.
    QTest::newRow("presets") << "presets" << presetsFileName();
    QTest::newRow("csv export") << "csv" << "db.csv";
    QTest::newRow("label template file") << "template" << "label.txt";
    QTest::newRow("service configuration") << "service" << "config.ini";
    QTest::newRow("helper") << "helper" << "plain.bin";
}

void TstWholeFile::fullDiskKeepsOldFile()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    TempStore store;
    // Fills the preset globals with one P1 record whose sqls holds 2048 characters; they are
    // cleared again at the end of the test.
    g_presetsText = QStringLiteral(R"({"ok":true,"data":[{"rid":"P1","sqls":"%1"}]})").arg(QString(2048, 'x'));
    g_presetList = parsePresets();
    {
        // The inner scope closes the file, so the old bytes are on disk before the limit and the
        // writer run.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(oldBytes), qint64(oldBytes.size()));
    }

    bool written = true;
    {
        // Room for 256 bytes: each new file is larger.
        const auto limit = limitFileSize(256);
        if (writer == QLatin1String("presets")) {
            FetchingData record;
            record.rid = QStringLiteral("P1");
            record.sqls = QString(2048, 'y');
            written = writePreset(record);
        } else if (writer == QLatin1String("csv")) {
            // exportCsv reports failure by returning an empty string.
            written = !store->exportCsv(QStringLiteral("db")).isEmpty();
        } else if (writer == QLatin1String("service")) {
            written = ServiceConfig::writeVersion(file, QString(2048, 'v'));
        } else if (writer == QLatin1String("template")) {
            LabelPrint label;
            label.name = QString(2048, 'z');
            written = LabelTemplateFile::write(file, label);
        } else {
            QString error;
            written = writeWholeFile(file, QByteArray(4096, 'w'), &error);
            // On failure the helper must also fill in its error text.
            QVERIFY(!error.isEmpty());
        }
    }
    QVERIFY(!written);
    QCOMPARE(readAll(file), oldBytes);
    // Lists every file starting with the target's name, hidden ones included. Only the target may
    // remain, so a temporary left beside it would show up here.
    QCOMPARE(QDir::current().entryList({file + QLatin1Char('*')}, QDir::Files | QDir::Hidden), QStringList{file});
    g_presetsText.clear();
    g_presetList.clear();
}

void TstWholeFile::writesAndReplaces()
{
    TempStore store;
    QVERIFY(writeWholeFile(QStringLiteral("a.bin"), oldBytes));
    QCOMPARE(readAll(QStringLiteral("a.bin")), oldBytes);
    // The shorter "new" replaces the longer old content; reading back exactly "new" shows that no
    // tail of the old bytes is left.
    QVERIFY(writeWholeFile(QStringLiteral("a.bin"), "new"));
    QCOMPARE(readAll(QStringLiteral("a.bin")), QByteArray("new"));
    // A folder that is not there: told, nothing made.
    QVERIFY(!writeWholeFile(QStringLiteral("missing/a.bin"), "new"));
    // The writer must not create the missing folder while failing.
    QVERIFY(!QFileInfo::exists(QStringLiteral("missing")));
}

QTEST_GUILESS_MAIN(TstWholeFile)
#include "tst_wholefile.moc"
