#include <QtTest>
#include <QNetworkDatagram>
#include <QSqlDatabase>
#include <QUdpSocket>

#include <QtGui/private/qzipwriter_p.h>

#include <memory>

#include "sqlite.h"
#include "stubhub.h"
#include "syncdata.h"
#include "synclistener.h"

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

// Another device's sync dialog: sends datagrams from its own port and reads
// the answers that come back to it.
class Peer
{
public:
    Peer() { socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return socket.localPort(); }
    void send(const QByteArray &datagram, quint16 to) { socket.writeDatagram(datagram, QHostAddress::LocalHost, to); }
    void sendText(int type, const QString &text, quint16 to)
    {
        const QByteArray payload = text.toUtf8();
        send(makeSyncHeader(type, payload.size(), false) + payload, to);
    }
    void announce(int type, const QString &name, qint64 size, quint16 to)
    {
        const QByteArray payload = (name + QLatin1Char(':') + QString::number(size)).toUtf8();
        send(makeSyncHeader(type, payload.size(), true) + payload, to);
    }
    // The next answer; the listener runs in this thread, so the wait keeps
    // the event loop going.
    QByteArray answer()
    {
        QElapsedTimer clock;
        clock.start();
        while (!socket.hasPendingDatagrams() && clock.elapsed() < 10000)
            QTest::qWait(10);
        return socket.hasPendingDatagrams() ? socket.receiveDatagram().data() : QByteArray();
    }

private:
    QUdpSocket socket;
};

QByteArray fileChunk(const QByteArray &content, int index)
{
    return SyncData::chunk(index, SyncData::chunkCount(content.size()), content.mid(index * SyncData::chunkBytes, SyncData::chunkBytes));
}

// A ZIP archive with one entry of the given name. Names Qt's writer would
// clean up are written as a same-length placeholder and patched in after.
QByteArray zipWith(const QString &entryName, const QByteArray &content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString placeholder(entryName.size(), QLatin1Char('Q'));
    {
        QZipWriter zip(&buffer);
        zip.addFile(placeholder, content);
        zip.close();
    }
    QByteArray bytes = buffer.data();
    bytes.replace(placeholder.toLatin1(), entryName.toLatin1());
    return bytes;
}

} // namespace

// The receiving end over real UDP on loopback: two listeners on free ports,
// each with its own program folder, sharing the test's store.
class TstSyncListener : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void searchAnswered();
    void settingsMergedKeepingOwnKeys();
    void mergedSettings_data();
    void mergedSettings();
    void peerNotAllowed();
    void chunksReorderedAndRepeated();
    void hostileCsvRoundTrip();
    void silenceAbandonsTransfer();
    void spoofedChunksRefused_data();
    void spoofedChunksRefused();
    void unknownFileNamesRefused_data();
    void unknownFileNamesRefused();
    void archiveEntriesChecked_data();
    void archiveEntriesChecked();
    void logoExtractedIntoItsFolder();
    void learnedDataOnlyIntoServiceFolder();
    void endOfSyncAnsweredFirst();
    void secondReceiver();

private:
    void setSystemSet(const QString &text);
    QString row(const QString &name) const;
    // The store's CSV export of a catalogue of `count` products (and the
    // named ones); the table is empty again afterwards.
    QByteArray exportedCatalogue(int count, const QStringList &names = {});
    // Sends a whole file transfer from peer and waits for the listener's verdict.
    bool transfer(SyncListener &listener, Peer &peer, int type, const QString &name, const QByteArray &content);

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<SqLite> store;
    std::unique_ptr<StubHub> hub;
    std::unique_ptr<SyncListener> first;
    std::unique_ptr<SyncListener> second;
};

void TstSyncListener::initTestCase()
{
    QVERIFY(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    store = std::make_unique<SqLite>();
    hub = std::make_unique<StubHub>();
    hub->sqLite = store.get();
    hub->loadStyleTable();
}

void TstSyncListener::cleanupTestCase()
{
    hub.reset();
    store.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
    QDir::setCurrent(previous);
}

void TstSyncListener::init()
{
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    first = std::make_unique<SyncListener>(nullptr, 0, dir.filePath(QStringLiteral("a")));
    second = std::make_unique<SyncListener>(nullptr, 0, dir.filePath(QStringLiteral("b")));
    for (SyncListener *listener : {first.get(), second.get()}) {
        QVERIFY(listener->isListening());
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});   // loopback peers are others here
    }
    setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:127.0.0.1;pluginMode:0;}"));
    store->deleteSqlValue(QString(), QStringLiteral("pr"));
}

void TstSyncListener::cleanup()
{
    first.reset();
    second.reset();
}

void TstSyncListener::setSystemSet(const QString &text)
{
    store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"),
                          {text, QStringLiteral("system_set")});
}

QString TstSyncListener::row(const QString &name) const
{
    const SqlRows rows = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"), {name});
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

QByteArray TstSyncListener::exportedCatalogue(int count, const QStringList &names)
{
    QStringList all = names;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("product %1 with a name long enough to fill the chunks").arg(i);
    for (int i = 0; i < all.size(); ++i)
        store->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("C%1").arg(i), all.at(i)},
                              QStringLiteral("pr"));
    const QString exported = store->exportCsv(QStringLiteral("pr"));
    QFile file(exported);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    file.remove();
    store->deleteSqlValue(QString(), QStringLiteral("pr"));
    return content;
}

bool TstSyncListener::transfer(SyncListener &listener, Peer &peer, int type, const QString &name,
                               const QByteArray &content)
{
    QSignalSpy handled(&listener, &SyncListener::itemHandled);
    peer.announce(type, name, content.size(), listener.localPort());
    for (int i = 0; i < SyncData::chunkCount(content.size()); ++i)
        peer.send(fileChunk(content, i), listener.localPort());
    if (!handled.wait(10000) && handled.isEmpty())
        return false;
    return handled.last().at(0).toInt() == type && handled.last().at(1).toBool();
}

void TstSyncListener::searchAnswered()
{
    Peer peer;
    peer.send(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    const QByteArray answer = peer.answer();
    SyncHeader header;
    QVERIFY(SyncData::readHeader(answer, &header));
    QCOMPARE(header.type, int(SyncSearch));
    QCOMPARE(answer.mid(SyncHeader::size).left(2), QByteArray("7:"));
    QCOMPARE(header.length, answer.size() - SyncHeader::size);
}

void TstSyncListener::settingsMergedKeepingOwnKeys()
{
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendText(SyncSystemSet, QStringLiteral("{cur_scale_no_other:3;pluginMode:1;sync_peers:10.0.0.9;}"),
                  first->localPort());
    QVERIFY(handled.wait(10000));
    const QString stored = row(QStringLiteral("system_set"));
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("pluginMode")), QStringLiteral("1"));
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("cur_scale_no")), QStringLiteral("7"));
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("sync_peers")), QStringLiteral("127.0.0.1"));
    QVERIFY(!stored.contains(QLatin1String("_other")));
}

void TstSyncListener::mergedSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("merged");
    QTest::newRow("scale number put back")
        << int(SyncSystemSet) << "{a:1;cur_scale_no_other:3;}" << "{cur_scale_no:7;}" << "{a:1;cur_scale_no:7;}";
    QTest::newRow("no local scale number")
        << int(SyncSystemSet) << "{a:1;cur_scale_no_other:3;}" << "{}" << "{a:1;}";
    QTest::newRow("empty text stays empty") << int(SyncSystemSet) << "" << "{cur_scale_no:7;}" << "";
    QTest::newRow("virtual port kept")
        << int(SyncWeightSet) << "{isVirtualPort_other:1;baud:9600;}" << "{isVirtualPort:0;baud:4800;}"
        << "{baud:9600;isVirtualPort:0;}";
    QTest::newRow("ai keys kept")
        << int(SyncAiSet) << "{extracted_code_other:1;x:2;}" << "{extracted_code:5;ai_data_last_upload_date:d;}"
        << "{x:2;extracted_code:5;ai_data_last_upload_date:d;}";
    QTest::newRow("other rows as received") << int(SyncFilterSku) << "{cur_scale_no:3;}" << "{}" << "{cur_scale_no:3;}";
}

void TstSyncListener::mergedSettings()
{
    QFETCH(int, type);
    QFETCH(QString, received);
    QFETCH(QString, local);
    QTEST(SyncListener::mergedSettings(type, received, local), "merged");
}

// Without the sender on the allow-list only the search is answered.
void TstSyncListener::peerNotAllowed()
{
    setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:10.0.0.9;}"));
    store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"),
                          {QStringLiteral("{kept:1;}"), QStringLiteral("filter_sku")});
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    QSignalSpy ended(first.get(), &SyncListener::syncEnded);
    peer.sendText(SyncFilterSku, QStringLiteral("{taken:1;}"), first->localPort());
    peer.send(makeSyncHeader(SyncEnd, 0, false), first->localPort());
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 2, 10000);
    QCOMPARE(handled.at(0).at(1).toBool(), false);
    QCOMPARE(handled.at(1).at(1).toBool(), false);
    QCOMPARE(row(QStringLiteral("filter_sku")), QStringLiteral("{kept:1;}"));
    QVERIFY(ended.isEmpty());
    peer.send(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    QVERIFY(!peer.answer().isEmpty());
}

// Chunks 2, 0, 0, 2, 1 give the file in index order; repeats are ignored.
void TstSyncListener::chunksReorderedAndRepeated()
{
    const QByteArray content = exportedCatalogue(40);
    QVERIFY(SyncData::chunkCount(content.size()) >= 3);
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.announce(SyncGoods, QStringLiteral("pr.csv"), content.size(), first->localPort());
    QList<int> order;
    for (int i = SyncData::chunkCount(content.size()) - 1; i >= 0; --i)
        order << i << 0;
    for (int index : order)
        peer.send(fileChunk(content, index), first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), true);
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 40);
}

// Product names with quotes, commas, line breaks and SQL go out through the
// store's export and come back into the table unchanged.
void TstSyncListener::hostileCsvRoundTrip()
{
    const QStringList names{QStringLiteral("Apple \"Gala\", red"), QStringLiteral("line\nbreak"),
                            QStringLiteral("'); DROP TABLE pr; --"), QStringLiteral("西瓜,\"大\"")};
    const QByteArray content = exportedCatalogue(0, names);

    Peer peer;
    QSignalSpy synced(first.get(), &SyncListener::syncData);
    QVERIFY(transfer(*first, peer, SyncGoods, QStringLiteral("pr.csv"), content));
    QCOMPARE(synced.size(), 1);
    const SqlRows rows = store->selectSqlValue(QStringLiteral("bh,mc"), QString(), QStringLiteral("pr"));
    QStringList got;
    for (const QList<QVariant> &r : rows)
        got << r.at(1).toString();
    got.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(got, expected);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/pr.csv"))));
}

void TstSyncListener::silenceAbandonsTransfer()
{
    first->setSilenceTimeout(300);
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    const QByteArray content = QByteArray("x").repeated(2500);
    peer.announce(SyncGoods, QStringLiteral("pr.csv"), content.size(), first->localPort());
    peer.send(fileChunk(content, 0), first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), false);
    QVERIFY(!first->isReceivingFile());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/pr.csv"))));
    // The listener takes the next datagram as a datagram again.
    peer.send(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    QVERIFY(!peer.answer().isEmpty());
}

void TstSyncListener::spoofedChunksRefused_data()
{
    QTest::addColumn<QByteArray>("spoof");
    const QByteArray content = QByteArray("y").repeated(2500);
    QTest::newRow("count larger than announced") << SyncData::chunk(3, 1000, "zzzz");
    QTest::newRow("index beyond the count") << SyncData::chunk(5, 3, content.left(1024));
    QTest::newRow("negative index") << SyncData::chunk(-1, 3, content.left(1024));
    QTest::newRow("chunk longer than its share") << SyncData::chunk(2, 3, content.left(1024));
    QTest::newRow("shorter than a chunk header") << QByteArray("abc");
}

// A chunk that does not fit the announced size is dropped; a chunk from
// another sender never joins the transfer.
void TstSyncListener::spoofedChunksRefused()
{
    QFETCH(QByteArray, spoof);
    const QByteArray content = exportedCatalogue(30);
    Peer peer;
    Peer intruder;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.announce(SyncGoods, QStringLiteral("pr.csv"), content.size(), first->localPort());
    peer.send(spoof, first->localPort());
    intruder.send(fileChunk(QByteArray(content.size(), 'Z'), 0), first->localPort());
    for (int i = 0; i < SyncData::chunkCount(content.size()); ++i)
        peer.send(fileChunk(content, i), first->localPort());
    QTRY_VERIFY_WITH_TIMEOUT(!handled.isEmpty() && handled.last().at(0).toInt() == int(SyncGoods), 10000);
    QVERIFY(handled.last().at(1).toBool());
    QVERIFY(!first->isReceivingFile());
}

void TstSyncListener::unknownFileNamesRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::newRow("parent folder") << int(SyncGoods) << "../pr.csv" << qint64(10);
    QTest::newRow("absolute path") << int(SyncGoods) << "/tmp/pr.csv" << qint64(10);
    QTest::newRow("folder inside") << int(SyncLogo) << "plugins/logo.zip" << qint64(10);
    QTest::newRow("name of another item") << int(SyncLogo) << "pr.csv" << qint64(10);
    QTest::newRow("store file") << int(SyncAiData) << "db/pelo.db" << qint64(10);
    QTest::newRow("size over the cap") << int(SyncGoods) << "pr.csv" << SyncListener::maxFileSize + 1;
    QTest::newRow("size not a number") << int(SyncGoods) << "pr.csv" << qint64(-5);
}

void TstSyncListener::unknownFileNamesRefused()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.announce(type, name, size, first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), false);
    QVERIFY(!first->isReceivingFile());
}

void TstSyncListener::archiveEntriesChecked_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("extracted");
    QTest::newRow("logo in its folder") << "plugins/logo/shop.png" << true;
    QTest::newRow("climbs out with ..") << "plugins/logo/../../evil.png" << false;
    QTest::newRow("starts with ..") << "../evil.png" << false;
    QTest::newRow("absolute") << "/tmp/yalo-evil.png" << false;
    QTest::newRow("outside the logo folder") << "db/pelo.db" << false;
    QTest::newRow("backslash climb") << "plugins\\logo\\..\\..\\evil" << false;
}

void TstSyncListener::archiveEntriesChecked()
{
    QFETCH(QString, entry);
    QFETCH(bool, extracted);
    const QString root = dir.filePath(QStringLiteral("zip"));
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString zipPath = dir.filePath(QStringLiteral("test.zip"));
    QFile zip(zipPath);
    QVERIFY(zip.open(QIODevice::WriteOnly));
    zip.write(zipWith(entry, "picture"));
    zip.close();
    QCOMPARE(SyncListener::extractArchive(zipPath, root, QStringLiteral("plugins/logo/")), extracted);
    QCOMPARE(QFile::exists(root + QStringLiteral("/plugins/logo/shop.png")), extracted);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil.png"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/yalo-evil.png")));
}

void TstSyncListener::logoExtractedIntoItsFolder()
{
    Peer peer;
    QSignalSpy logo(first.get(), &SyncListener::logoReceived);
    QVERIFY(transfer(*first, peer, SyncLogo, QStringLiteral("logo.zip"), zipWith(QStringLiteral("plugins/logo/shop.png"), "png")));
    QCOMPARE(logo.size(), 1);
    QFile picture(dir.filePath(QStringLiteral("a/plugins/logo/shop.png")));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), QByteArray("png"));
}

void TstSyncListener::learnedDataOnlyIntoServiceFolder()
{
    Peer peer;
    QSignalSpy exitAsked(first.get(), &SyncListener::serviceExitRequested);
    QVERIFY(transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"),
                     zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), "gallery")));
    QCOMPARE(exitAsked.size(), 1);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a/YALO_Service_gRPC/yalo.db"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/ai0.zip"))));
    // The same archive aimed at the store is refused.
    QVERIFY(!transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"), zipWith(QStringLiteral("db/pelo.db"), "x")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/db/pelo.db"))));
}

void TstSyncListener::endOfSyncAnsweredFirst()
{
    Peer peer;
    QSignalSpy ended(first.get(), &SyncListener::syncEnded);
    peer.send(makeSyncHeader(SyncEnd, 0, false), first->localPort());
    QVERIFY(ended.wait(10000));
    QCOMPARE(peer.answer(), makeSyncHeader(SyncEnd, 0, false));
}

// Each listener answers for itself and takes what is sent to it.
void TstSyncListener::secondReceiver()
{
    Peer peer;
    for (SyncListener *listener : {first.get(), second.get()}) {
        peer.send(makeSyncHeader(SyncSearch, 0, false), listener->localPort());
        QVERIFY(!peer.answer().isEmpty());
    }
    QVERIFY(transfer(*second, peer, SyncLogo, QStringLiteral("logo.zip"), zipWith(QStringLiteral("plugins/logo/b.png"), "b")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b/plugins/logo/b.png"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/plugins/logo/b.png"))));
}

QTEST_MAIN(TstSyncListener)
#include "tst_synclistener.moc"
