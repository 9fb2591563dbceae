#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>

#include <thread>
#include <vector>

#include "filebytes.h"
#include "loghandler.h"

namespace {

const QString logDir = QStringLiteral("YALO_Service_gRPC/YALOLog/WinLog");
QDateTime fakeNow;
QDateTime fakeClock() { return fakeNow; }
// A clock that logs, as code called while a record is written might.
QDateTime talkingClock()
{
    qWarning("from inside the handler");
    return fakeNow;
}

void logDebug(const QString &msg)
{
    const QMessageLogContext context("src/tst.cpp", 7, "void f()", "default");
    messageOutput(QtDebugMsg, context, msg);
}

// Creates a log file of the given size whose modification time lies `age`
// minutes in the past.
void makeLogFile(const QString &name, qint64 size, int age)
{
    QFile file(logDir + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * age),
                             QFileDevice::FileModificationTime));
}

QStringList folderEntries()
{
    QStringList names = QDir(logDir).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class TstLogHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordFormat_data();
    void recordFormat();
    void fileChoice_data();
    void fileChoice();
    void keepsTenNewest();
    void unknownTypeStillRotates();
    void threadsWriteWholeRecords();
    void messageFromInsideTheHandler();
    void fatalRecordReachesDisk();
    void newFileOwnerOnly();
    void logExcerpt_data();
    void logExcerpt();

private:
    QTemporaryDir *workDir = nullptr;
    QString startDir;
};

void TstLogHandler::init()
{
    startDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
    QVERIFY(QDir().mkpath(logDir));
    fakeNow = QDateTime(QDate(2026, 5, 10), QTime(12, 0, 0, 123));
    setLogClock(&fakeClock);
}

void TstLogHandler::cleanup()
{
    setLogClock(nullptr);
    QDir::setCurrent(startDir);
    delete workDir;
    workDir = nullptr;
}

void TstLogHandler::recordFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QByteArray>("record");

    const QByteArray time = "2026-05-10 12:00:00.123";
    QTest::newRow("debug, Windows path") << int(QtDebugMsg) << QByteArray("C:\\src\\utils\\a.cpp")
        << QByteArray("void f()") << "hello"
        << "[Debug] [" + time + " a.cpp void f() Line:42]: hello\n\r\n";
    QTest::newRow("info, Unix path") << int(QtInfoMsg) << QByteArray("/home/dev/utils/b.cpp")
        << QByteArray("int g(int)") << "x"
        << "[Info] [" + time + " b.cpp int g(int) Line:42]: x\n\r\n";
    QTest::newRow("warning, bare name") << int(QtWarningMsg) << QByteArray("c.cpp")
        << QByteArray("h") << "w"
        << "[Warning] [" + time + " c.cpp h Line:42]: w\n\r\n";
    QTest::newRow("critical, mixed separators") << int(QtCriticalMsg) << QByteArray("a\\b/c\\d.cpp")
        << QByteArray("k") << "c"
        << "[Critical] [" + time + " d.cpp k Line:42]: c\n\r\n";
    QTest::newRow("no file or function") << int(QtDebugMsg) << QByteArray() << QByteArray()
        << "m" << "[Debug] [" + time + "   Line:42]: m\n\r\n";
    QTest::newRow("placeholders kept, UTF-8") << int(QtDebugMsg) << QByteArray("e.cpp")
        << QByteArray("%1") << QString::fromUtf8("价格 %2 %5")
        << "[Debug] [" + time + " e.cpp %1 Line:42]: " + QByteArray("价格 %2 %5") + "\n\r\n";
}

void TstLogHandler::recordFormat()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, function);
    QFETCH(QString, msg);
    QFETCH(QByteArray, record);

    QDir(logDir).removeRecursively();
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), 42,
                                     function.isNull() ? nullptr : function.constData(), "default");
    messageOutput(QtMsgType(type), context, msg);

    // The missing folder was made and the record went into a file named for now.
    QCOMPARE(folderEntries(), QStringList{"yalo_20260510_120000.log"});
    QCOMPARE(fileBytes(logDir + "/yalo_20260510_120000.log"), record);
    QCOMPARE(QTextCodec::codecForLocale()->name(), QByteArray("UTF-8"));
}

void TstLogHandler::fileChoice_data()
{
    QTest::addColumn<QStringList>("existing");   // "name:size", newest first
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("after");

    const QString now = "yalo_20260510_120000.log";
    QTest::newRow("empty folder starts a file named for now")
        << QStringList{} << now << QStringList{now};
    QTest::newRow("today's file of exactly 2 MiB is still used")
        << QStringList{"yalo_20260510_080000.log:2097152"} << "yalo_20260510_080000.log"
        << QStringList{"yalo_20260510_080000.log"};
    QTest::newRow("today's file over 2 MiB starts a new one")
        << QStringList{"yalo_20260510_080000.log:2097153"} << now
        << QStringList{"yalo_20260510_080000.log", now};
    QTest::newRow("yesterday's file starts a new one")
        << QStringList{"yalo_20260509_235959.log:10"} << now
        << QStringList{"yalo_20260509_235959.log", now};
    QTest::newRow("file named for later is set aside")
        << QStringList{"yalo_20260510_130000.log:10", "yalo_20260510_080000.log:10"}
        << "yalo_20260510_080000.log"
        << QStringList{"yalo_20260510_080000.log", "yalo_20260510_130000.log.error"};
    QTest::newRow("only a file named for later")
        << QStringList{"yalo_20260511_000000.log:5"} << now
        << QStringList{now, "yalo_20260511_000000.log.error"};
    QTest::newRow("newest by modification time wins over name")
        << QStringList{"yalo_20260510_070000.log:10", "yalo_20260510_090000.log:10"}
        << "yalo_20260510_070000.log"
        << QStringList{"yalo_20260510_070000.log", "yalo_20260510_090000.log"};
}

void TstLogHandler::fileChoice()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, target);
    QFETCH(QStringList, after);

    QHash<QString, qint64> sizes;
    for (int i = 0; i < existing.size(); ++i) {
        const QStringList parts = existing.at(i).split(':');
        makeLogFile(parts.at(0), parts.at(1).toLongLong(), i + 1);
        sizes.insert(parts.at(0), parts.at(1).toLongLong());
    }

    logDebug("chosen");

    QCOMPARE(folderEntries(), after);
    const QByteArray content = fileBytes(logDir + '/' + target);
    QVERIFY(content.endsWith("]: chosen\n\r\n"));
    QCOMPARE(qint64(content.size()) - sizes.value(target), qint64(QByteArray("]: chosen\n\r\n").size()
             + QByteArray("[Debug] [2026-05-10 12:00:00.123 tst.cpp void f() Line:7").size()));
    QCOMPARE(content.count("chosen"), 1);
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (it.key() != target && QFile::exists(logDir + '/' + it.key()))
            QCOMPARE(QFileInfo(logDir + '/' + it.key()).size(), it.value());
    }
}

void TstLogHandler::keepsTenNewest()
{
    // Twelve files of today, the newest over the size limit.
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("yalo_20260510_%1.log").arg(110000 - i * 100);
        makeLogFile(name, i == 0 ? 2097153 : 10, i + 1);
        names << name;
    }

    logDebug("first");
    // The ten newest remain and a new file took the record: eleven for now.
    QStringList expected = names.mid(0, 10);
    expected << "yalo_20260510_120000.log";
    expected.sort();
    QCOMPARE(folderEntries(), expected);

    fakeNow = fakeNow.addSecs(1);
    logDebug("second");
    // The next message goes to the new file and deletes the oldest.
    expected.removeAll(names.at(9));
    QCOMPARE(folderEntries(), expected);
    QVERIFY(fileBytes(logDir + "/yalo_20260510_120000.log").endsWith("]: second\n\r\n"));
}

void TstLogHandler::unknownTypeStillRotates()
{
    makeLogFile("yalo_20260510_080000.log", 10, 2);
    makeLogFile("yalo_20260601_000000.log", 10, 1);

    const QMessageLogContext context("f.cpp", 1, "f", "default");
    messageOutput(QtMsgType(42), context, "ignored");

    QVERIFY(QFile::exists(logDir + "/yalo_20260601_000000.log.error"));
    QCOMPARE(QFileInfo(logDir + "/yalo_20260510_080000.log").size(), qint64(10));
}

void TstLogHandler::threadsWriteWholeRecords()
{
    constexpr int threadCount = 4;
    constexpr int perThread = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < perThread; ++n)
                logDebug(QStringLiteral("thread %1 message %2 %3").arg(t).arg(n).arg(QString(40, 'x')));
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    const QStringList files = folderEntries();
    QCOMPARE(files.size(), 1);
    const QByteArray content = fileBytes(logDir + '/' + files.first());
    QVERIFY(content.endsWith("\n\r\n"));
    const QStringList records = QString::fromUtf8(content).split("\n\r\n", Qt::SkipEmptyParts);
    QCOMPARE(records.size(), threadCount * perThread);

    const QRegularExpression shape(
        QStringLiteral("^\\[Debug\\] \\[2026-05-10 12:00:00\\.123 tst\\.cpp void f\\(\\) Line:7\\]: "
                       "thread (\\d) message (\\d+) x{40}$"));
    QSet<QString> seen;
    for (const QString &record : records) {
        const QRegularExpressionMatch match = shape.match(record);
        QVERIFY2(match.hasMatch(), qPrintable(record));
        seen.insert(match.captured(1) + ':' + match.captured(2));
    }
    QCOMPARE(seen.size(), threadCount * perThread);
}

void TstLogHandler::messageFromInsideTheHandler()
{
    setLogClock(&talkingClock);
    const QtMessageHandler previous = qInstallMessageHandler(messageOutput);
    qDebug("outer");
    qInstallMessageHandler(previous);

    const QByteArray content = fileBytes(logDir + "/yalo_20260510_120000.log");
    QVERIFY(content.endsWith("]: outer\n\r\n"));
    QVERIFY(!content.contains("from inside"));
}

void TstLogHandler::fatalRecordReachesDisk()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--fatal-in", workDir->path()});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList files = folderEntries();
    QCOMPARE(files.size(), 1);
    const QByteArray content = fileBytes(logDir + '/' + files.first());
    QVERIFY2(content.startsWith("[Fatal] [") && content.endsWith("]: the end\n\r\n"), content.constData());
}

void TstLogHandler::newFileOwnerOnly()
{
    logDebug("first");
    const QString path = logDir + "/yalo_20260510_120000.log";
    QCOMPARE(fileBytes(path).isEmpty(), false);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
}

void TstLogHandler::logExcerpt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("excerpt");

    QTest::newRow("short text whole")      << "hello" << 1024 << "hello";
    QTest::newRow("exactly the limit")     << QString(8, 'x') << 8 << QString(8, 'x');
    QTest::newRow("cut with its size")     << QString(10, 'x') << 8 << QString(8, 'x') + "... (10 bytes)";
    // "苹" is three bytes: a cut inside it goes back to its start.
    QTest::newRow("cut on a character")    << QStringLiteral("ab苹果") << 4 << "ab... (8 bytes)";
    QTest::newRow("1 KiB of a large text") << QString(40000, 'y') << 1024 << QString(1024, 'y') + "... (40000 bytes)";
}

void TstLogHandler::logExcerpt()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, excerpt);
    QCOMPARE(::logExcerpt(text, maxBytes), excerpt);
}

// The child of fatalRecordReachesDisk: logs one fatal message in the folder
// it is given.
static int fatalChild(const char *folder)
{
    QDir::setCurrent(QString::fromLocal8Bit(folder));
    qInstallMessageHandler(messageOutput);
    qFatal("the end");
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--fatal-in") == 0)
        return fatalChild(argv[2]);
    QCoreApplication app(argc, argv);
    TstLogHandler test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loghandler.moc"
