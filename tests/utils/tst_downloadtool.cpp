/*
 * Checks DownloadTool against a local HTTP server that serves fixed bodies, error statuses,
 * redirects and replies that stall until told to send more. Each tool downloads into a temporary
 * folder and reports through sigProgress (received, total, fraction) and exactly one
 * sigDownloadFinished carrying success. Rows check what the folder holds afterwards. A success
 * leaves only the named file with the served bytes, a failure can delete an older file of the same
 * name, and a cancel keeps the .part file without signalling. init and cleanup create and destroy
 * the folder and server for each row.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "downloadtool.h"
#include "filebytes.h"
#include "loopbackhttpserver.h"

namespace {

// Sorted so the comparison does not depend on the order the file system lists entries.
QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The i/251 term shifts the i*7 sequence, so 300000 bytes do not repeat every 256 bytes and a
// misplaced chunk changes the content.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 251);
    return data;
}

} // namespace

class TstDownloadTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesFile_data();
    void storesFile();
    void failures_data();
    void failures();
    void unsizedReplyReportsNegativeFraction();
    void cancelKeepsPartialWithoutSignal();
    void emptyFolderMeansDownloadBesideProgram();

private:
    // Both are created in init and deleted in cleanup, so each row starts with an empty folder and
    // a fresh server.
    QTemporaryDir *dir = nullptr;
    LoopbackHttpServer *server = nullptr;
};

void TstDownloadTool::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    server = new LoopbackHttpServer;
    QVERIFY(server->isListening());
    server->setReply("/lib/libYaloScale.so", 200, pattern(300000), "application/octet-stream");
    server->setReply("/new/scaleserial.so", 200, "redirected body", "application/octet-stream");
    server->setReply("/folder/", 200, "index", "text/html");
    server->setRedirect("/old/scaleserial.so", "/new/scaleserial.so");
    // /hop1 sends a 301 to the full address of /old/scaleserial.so, which redirects again to /new,
    // making two hops.
    server->setRedirect("/hop1", server->url("/old/scaleserial.so").toEncoded(), 301);
    server->setRedirect("/loop", "/loop");
    // A redirect to a file: address, which the tool is expected to reject.
    server->setRedirect("/local", "file:///etc/hostname");
    server->setReply("/missing.so", 404, "no");
    server->setReply("/broken.so", 500, "no");
}

void TstDownloadTool::cleanup()
{
    delete server;
    delete dir;
}

void TstDownloadTool::storesFile_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("plain download") << QByteArray("/lib/libYaloScale.so") << "libYaloScale.so" << pattern(300000);
    // An address whose path ends in '/' has no file name, so the body is stored as "tmp".
    QTest::newRow("address ending in / is stored as tmp") << QByteArray("/folder/") << "tmp" << QByteArray("index");
    QTest::newRow("redirect") << QByteArray("/old/scaleserial.so") << "scaleserial.so" << QByteArray("redirected body");
    // After two hops the file is still named after the first path, hop1, not the final one.
    QTest::newRow("two redirects keep the first name")
        << QByteArray("/hop1") << "hop1" << QByteArray("redirected body");
}

void TstDownloadTool::storesFile()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    // An older file of the same name is replaced from the start.
    QFile old(dir->filePath(name));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // 500000 bytes is longer than any body here, so a leftover tail would show if the file were
    // appended to or overwritten in place.
    old.write(QByteArray(500000, 'o'));
    old.close();

    DownloadTool tool(server->url(path).toString(), dir->path());
    QSignalSpy finished(&tool, &DownloadTool::sigDownloadFinished);
    QSignalSpy progress(&tool, &DownloadTool::sigProgress);
    tool.startDownload();

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The folder must hold only the final file, with no .part file left.
    QCOMPARE(entries(dir->path()), QStringList{name});
    QCOMPARE(fileBytes(dir->filePath(name)), content);
    QVERIFY(!progress.isEmpty());
    // The last progress report gives received bytes equal to the body size and a fraction of
    // exactly 1.0.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
    QCOMPARE(progress.last().at(2).toDouble(), 1.0);
}

void TstDownloadTool::failures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("saveIn");      // relative to the temporary folder
    QTest::addColumn<QStringList>("left");    // what the folder holds afterwards

    // A 404 for missing.so removes the older missing.so; a 500 for broken.so leaves it.
    QTest::newRow("status 404 deletes the older file") << "/missing.so" << "" << QStringList{};
    QTest::newRow("status 500") << "/broken.so" << "" << QStringList{"missing.so"};
    // A refused connection to /missing.so also deletes the older file of that name.
    QTest::newRow("refused port") << "refused" << "" << QStringList{};
    QTest::newRow("empty address") << "" << "" << QStringList{"missing.so"};
    QTest::newRow("malformed address") << "http://[::1" << "" << QStringList{"missing.so"};
    QTest::newRow("redirect loop") << "/loop" << "" << QStringList{"missing.so"};
    QTest::newRow("redirect to a local file") << "/local" << "" << QStringList{"missing.so"};
    // missing.so is a file, so a folder missing.so/sub cannot be created.
    QTest::newRow("folder cannot be made") << "/lib/libYaloScale.so" << "missing.so/sub" << QStringList{"missing.so"};
    QTest::newRow("transfer stalls") << "/stalled.so" << "" << QStringList{"missing.so"};
    // The folder named libYaloScale.so blocks the download, and it is left in place.
    QTest::newRow("name taken by a folder") << "/lib/libYaloScale.so" << "" << QStringList{"libYaloScale.so", "missing.so"};
}

void TstDownloadTool::failures()
{
    QFETCH(QString, url);
    QFETCH(QString, saveIn);
    QFETCH(QStringList, left);

    // A file that a failed download of its name must not leave behind.
    QFile old(dir->filePath("missing.so"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The folder is made and then removed at once, except in the row that needs the name taken.
    QVERIFY(QDir(dir->path()).mkdir("libYaloScale.so"));
    if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "name taken by a folder")
        QVERIFY(QDir(dir->path()).rmdir("libYaloScale.so"));

    QString address = url;
    // closedPort gives a local port with nothing listening, so the connection is refused.
    if (url == "refused")
        address = QStringLiteral("http://127.0.0.1:%1/missing.so").arg(LoopbackHttpServer::closedPort());
    else if (url.startsWith('/'))
        address = server->url(url.toUtf8()).toString();

    DownloadTool tool(address, saveIn.isEmpty() ? dir->path() : dir->filePath(saveIn));
    if (url == "/stalled.so") {
        // Part of the body, then nothing: the transfer gives up.
        server->setStalledReply("/stalled.so", 100000, QByteArray(1000, 's'));
        tool.setTransferTimeout(500);
    }
    QSignalSpy finished(&tool, &DownloadTool::sigDownloadFinished);
    tool.startDownload();

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(entries(dir->path()), left);
}

void TstDownloadTool::unsizedReplyReportsNegativeFraction()
{
    // A length of -1 makes the reply carry no size, so the tool cannot know the total.
    server->setStalledReply("/stream.bin", -1, "no length ");
    DownloadTool tool(server->url("/stream.bin").toString(), dir->path());
    QSignalSpy finished(&tool, &DownloadTool::sigDownloadFinished);
    QSignalSpy progress(&tool, &DownloadTool::sigProgress);
    tool.startDownload();

    // Progress signals are spaced out by the network layer: keep data coming
    // until one is reported.
    QByteArray sent = "no length ";
    // Each poll sends five more bytes and records them in sent until a progress signal arrives.
    QTRY_VERIFY_WITH_TIMEOUT((server->sendMore("/stream.bin", "more "), sent += "more ", !progress.isEmpty()), 10000);
    // An unknown total is reported as -1 with a negative fraction.
    QCOMPARE(progress.first().at(1).toLongLong(), qint64(-1));
    QVERIFY(progress.first().at(2).toDouble() < 0);

    server->closeStalled("/stream.bin");
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The stored file must be a prefix of what was sent and at least as long as the first reported
    // byte count.
    QVERIFY(sent.startsWith(fileBytes(dir->filePath("stream.bin"))));
    QVERIFY(fileBytes(dir->filePath("stream.bin")).size() >= progress.first().at(0).toInt());
}

void TstDownloadTool::cancelKeepsPartialWithoutSignal()
{
    server->setStalledReply("/big.bin", 1000000, QByteArray(4096, 'p'));
    DownloadTool tool(server->url("/big.bin").toString(), dir->path());
    QSignalSpy finished(&tool, &DownloadTool::sigDownloadFinished);
    tool.startDownload();

    // The body is written to big.bin.part while it arrives; 4096 bytes means the first chunk is
    // stored.
    QTRY_COMPARE(QFileInfo(dir->filePath("big.bin.part")).size(), qint64(4096));
    tool.cancelDownload();

    // A later download on another tool is the barrier for any late signal.
    DownloadTool barrier(server->url("/folder/").toString(), dir->filePath("barrier"));
    QSignalSpy barrierDone(&barrier, &DownloadTool::sigDownloadFinished);
    barrier.startDownload();
    QVERIFY(barrierDone.wait(10000));

    // Cancelling sends no finished signal and keeps the partial file with its 4096 bytes.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(entries(dir->path()), (QStringList{"barrier", "big.bin.part"}));
    QCOMPARE(QFileInfo(dir->filePath("big.bin.part")).size(), qint64(4096));
}

void TstDownloadTool::emptyFolderMeansDownloadBesideProgram()
{
    // The process id in the name keeps concurrent runs from sharing the file beside the program.
    const QString name = QStringLiteral("tst_downloadtool_%1.bin").arg(QCoreApplication::applicationPid());
    server->setReply("/" + name.toUtf8(), 200, "beside");
    const QString expected = QCoreApplication::applicationDirPath() + "/download/" + name;

    // An empty folder makes the tool save into download/ under the program's own directory.
    DownloadTool tool(server->url("/" + name.toUtf8()).toString(), QString());
    QSignalSpy finished(&tool, &DownloadTool::sigDownloadFinished);
    tool.startDownload();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(fileBytes(expected), QByteArray("beside"));
    // The file lies outside the temporary folder, so the test deletes it itself.
    QFile::remove(expected);
}

QTEST_GUILESS_MAIN(TstDownloadTool)
#include "tst_downloadtool.moc"
