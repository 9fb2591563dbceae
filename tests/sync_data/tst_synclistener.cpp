/*
 * Drives the sync listener end to end over real UDP on loopback. Peer plays another device: it
 * seals datagrams under the shop's key, announces files and sends their chunks, and reads the
 * sealed answers that come back. The ZIP helpers build archives with chosen entry names,
 * permissions and false declared sizes. init() gives each test two fresh listeners, one on folder
 * a and one on folder b inside a temporary directory that is also the working directory; both
 * share one store whose system_set row sets the scale number, allow-list and key. Tests wait on
 * the listener's signals, then check store rows, files on disk and the outcome lines of the
 * end-of-sync answer.
 */
#include <QtTest>
#include <QNetworkDatagram>
#include <QSqlDatabase>
#include <QUdpSocket>
#include <QtEndian>

#include <QtGui/private/qzipwriter_p.h>

#include <memory>
#include <optional>

#include "filesizelimit.h"
#include "gallerydatabase.h"
#include "refusedwrites.h"
#include "serialthread.h"
#include "servicefixture.h"
#include "yalohttpthread.h"
#include "sqlite.h"
#include "stubhub.h"
#include "syncdata.h"
#include "pricegroups.h"
#include "synclistener.h"

namespace {

// Passed as the address argument of every seal and unseal in this file, and the address every peer
// sends from, so sealing and checking agree on one address.
const QString kLoopback = QStringLiteral("127.0.0.1");
// The shop's shared secret as written into sync_key. SyncData::macKey turns it into the key that
// Peer seals with and unseals answers with. Tests that drop it from system_set see their sealed
// datagrams refused.
const QString kShopKey = QStringLiteral("the shop's sync key");

// Another device's sync dialog: sends datagrams from its own port and reads
// the answers that come back to it. send() seals each datagram under the
// shop's key for the listener on loopback, as the senders do; sendRaw() sends
// the bytes as they are.
class Peer
{
public:
    // Binds to loopback on a port the system picks, so several peers can run at once, each with
    // its own source port; the intruder and second-socket tests depend on that port differing.
    Peer() { socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return socket.localPort(); }
    void sendRaw(const QByteArray &datagram, quint16 to) { socket.writeDatagram(datagram, QHostAddress::LocalHost, to); }
    // Seals as a request made for the loopback address; everything the listener is meant to accept
    // goes through here, while sendRaw carries searches and prebuilt forgeries unchanged.
    void send(const QByteArray &datagram, quint16 to)
    {
        sendRaw(SyncData::seal(datagram, SyncData::macKey(kShopKey), SyncData::Direction::Request, kLoopback), to);
    }
    // Builds an unsealed text item: a header carrying the type, the UTF-8 byte length (not the
    // character count) and a cleared third flag, then the bytes. For example "同步" is six bytes, so
    // the header carries 6. It is static so data-driven tests can seal the same item in their own
    // ways.
    static QByteArray text(int type, const QString &text, quint32 sync = 0)
    {
        const QByteArray payload = text.toUtf8();
        return makeSyncHeader(type, payload.size(), false, sync) + payload;
    }
    void sendText(int type, const QString &text, quint16 to, quint32 sync = 0) { send(Peer::text(type, text, sync), to); }
    // Announces a file as "name:size" text with the header's third flag set, e.g. "pr.csv:5000";
    // the size is the byte count of the whole content. Tests pass negative or oversized sizes
    // through here to check refusal.
    void announce(int type, const QString &name, qint64 size, quint16 to, quint32 sync = 0)
    {
        const QByteArray payload = (name + QLatin1Char(':') + QString::number(size)).toUtf8();
        send(makeSyncHeader(type, payload.size(), true, sync) + payload, to);
    }
    // A whole transfer; `left out`: chunk indexes that get lost on the way.
    void sendFile(int type, const QString &name, const QByteArray &content, quint16 to, quint32 sync = 0,
                  const QList<int> &leftOut = {})
    {
        announce(type, name, content.size(), to, sync);
        // Chunk i covers content from i*chunkBytes, at most chunkBytes long, and carries the total
        // count so it can be checked against the announced size. Indexes in leftOut are never
        // sent, leaving the transfer incomplete for the listener to abandon or report.
        for (int i = 0; i < SyncData::chunkCount(content.size()); ++i) {
            if (!leftOut.contains(i))
                send(SyncData::chunk(i, SyncData::chunkCount(content.size()),
                                     content.mid(i * SyncData::chunkBytes, SyncData::chunkBytes)),
                     to);
        }
    }
    // The answer to an end of sync, opened: its sync id and outcome lines.
    bool endAnswer(quint32 *sync, QString *outcomes)
    {
        // Any failed step returns false and leaves both outputs unchanged: no answer within
        // answer()'s wait, a seal that is not an answer under the shop's key, an unreadable header
        // or a type other than the end of sync. The outcome text is the body after the header, one
        // line per item such as 32:1 or 32:0:incomplete.
        SyncData::Sealed sealed;
        SyncHeader header;
        if (!SyncData::unseal(answer(), SyncData::macKey(kShopKey), SyncData::Direction::Answer,
                              QStringLiteral("127.0.0.1"), &sealed)
            || !SyncData::readHeader(sealed.body, &header) || header.type != SyncEnd)
            return false;
        *sync = header.sync;
        *outcomes = QString::fromUtf8(sealed.body.mid(SyncHeader::size));
        return true;
    }
    // Looks once without waiting; tests call it right after a verdict to show that no answer was
    // written.
    bool hasAnswer() const { return socket.hasPendingDatagrams(); }
    // The next answer; the listener runs in this thread, so the wait keeps
    // the event loop going.
    QByteArray answer()
    {
        // Polls every 10 ms for up to 10 s and takes only the first pending datagram, so a test
        // expecting two answers calls it twice; on timeout it returns empty bytes.
        QElapsedTimer clock;
        clock.start();
        while (!socket.hasPendingDatagrams() && clock.elapsed() < 10000)
            QTest::qWait(10);
        return socket.hasPendingDatagrams() ? socket.receiveDatagram().data() : QByteArray();
    }

private:
    // One socket per peer: its port is both where datagrams leave from and where answers return
    // to.
    QUdpSocket socket;
};

// Chunk index of content, built exactly as Peer::sendFile builds it, for tests that send chunks
// one at a time in their own order.
QByteArray fileChunk(const QByteArray &content, int index)
{
    return SyncData::chunk(index, SyncData::chunkCount(content.size()), content.mid(index * SyncData::chunkBytes, SyncData::chunkBytes));
}

// A ZIP archive of the given entries, in order. Names Qt's writer would
// clean up are written as a same-length placeholder and patched in after.
QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries,
                 QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner, bool compressed = true)
{
    // The writer lives in the inner scope and is closed before buffer.data() is read, because
    // QZipWriter writes the central directory when it closes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QList<QPair<QByteArray, QByteArray>> names;
    {
        QZipWriter zip(&buffer);
        zip.setCreationPermissions(permissions);
        zip.setCompressionPolicy(compressed ? QZipWriter::AlwaysCompress : QZipWriter::NeverCompress);
        for (int i = 0; i < entries.size(); ++i) {
            const QString &name = entries.at(i).first;
            const bool folder = name.endsWith(QLatin1Char('/'));
            // Pads the index on the left with Q up to the name's length minus any trailing slash:
            // entry 0 named "../evil.png" (11 characters) is written as "QQQQQQQQQQ0". Equal
            // lengths keep every name-length field and offset in the archive correct after the
            // bytes are swapped back.
            const QString placeholder = QStringLiteral("%1").arg(i, name.size() - (folder ? 1 : 0), 10, QLatin1Char('Q'));
            // Keeps the placeholder (with the slash back on for folders) and the real name as
            // Latin-1 byte pairs for the replace after writing.
            names << qMakePair((placeholder + (folder ? QStringLiteral("/") : QString())).toLatin1(), name.toLatin1());
            // Folder entries go in as directories; the stored pair carries the trailing slash so
            // it matches the directory name as written.
            if (folder)
                zip.addDirectory(placeholder);
            else
                zip.addFile(placeholder, entries.at(i).second);
        }
        zip.close();
    }
    QByteArray bytes = buffer.data();
    // QByteArray::replace swaps every occurrence, so each entry gets its real name in both its
    // local header and its central directory record.
    for (const auto &name : qAsConst(names))
        bytes.replace(name.first, name.second);
    return bytes;
}

QByteArray zipWith(const QString &entryName, const QByteArray &content)
{
    return zipOf({{entryName, content}});
}

// Patches the uncompressed size that every record of the archive declares
// for entries of `actual` bytes: the sizes then lie.
QByteArray withDeclaredSize(QByteArray zip, quint32 actual, quint32 declared)
{
    // Scans every byte offset for the record signature and rewrites the 32-bit little-endian size
    // at sizeAt only where it equals actual. Other entries keep their true sizes: in the
    // good-picture row the 3-byte entry is untouched and only the 4 MiB entry claims 1024. The at
    // + 30 bound keeps the read at sizeAt + 4 (at most 28) inside the buffer.
    auto patch = [&](quint32 signature, int sizeAt) {
        for (int at = 0; at + 30 <= zip.size(); ++at) {
            if (qFromLittleEndian<quint32>(zip.constData() + at) == signature
                && qFromLittleEndian<quint32>(zip.constData() + at + sizeAt) == actual)
                qToLittleEndian<quint32>(declared, zip.data() + at + sizeAt);
        }
    };
    // Offset 22 of a ZIP local file header and offset 24 of a central directory record hold the
    // uncompressed size.
    patch(0x04034b50u, 22);   // local headers
    patch(0x02014b50u, 24);   // central directory
    return zip;
}

// Files and folders under root, staging folders included, as relative paths.
QStringList filesUnder(const QString &root)
{
    // Hidden and system entries are listed so dot-named staging folders are counted; the list is
    // sorted so two snapshots compare equal when nothing changed.
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

// The receiving end over real UDP on loopback: two listeners on free ports,
// each with its own program folder, sharing the test's store.
class TstSyncListener : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in declaration order, each test between init() and cleanup(), and
    // each _data slot supplies the rows for the slot of the same name.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void searchAnswered();
    void settingsMergedKeepingOwnKeys();
    void mergedSettings_data();
    void mergedSettings();
    void peerNotAllowed();
    void forgedOrUnsignedRefused_data();
    void forgedOrUnsignedRefused();
    void replayRefused_data();
    void replayRefused();
    void everyOwnKeyKept_data();
    void everyOwnKeyKept();
    void emptyAllowListTakesSealed();
    void deviceOwnKeysKept_data();
    void deviceOwnKeysKept();
    void pathInFileMessageNeverTouched_data();
    void pathInFileMessageNeverTouched();
    void learnedDataBringsOnlyItsFiles_data();
    void learnedDataBringsOnlyItsFiles();
    void bombsRefusedLeavingNothing_data();
    void bombsRefusedLeavingNothing();
    void sendersToListenerEndToEnd();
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
    void learnedDataWaitsForTheService();
    void goneRowStoredAgain();
    void endOfSyncAnsweredFirst();
    void endAnswerListsEachOutcome_data();
    void endAnswerListsEachOutcome();
    void secondReceiver();
    void productsOnlyWithTheirGroups_data();
    void productsOnlyWithTheirGroups();
    void eachSyncAnsweredWithItsOwn();
    void secondLearnedDataWhileTheFirstWaits();
    void syncedGalleryCheckedWhole();
    void syncedReaderSettingsRun_data();
    void syncedReaderSettingsRun();
    void syncedLanSyncAskedOfTheService();
    void logoPathOnlyWithItsPicture_data();
    void logoPathOnlyWithItsPicture();
    void nextFileOfTheSameSender_data();
    void nextFileOfTheSameSender();
    void unaskedLearnedDataNotCountedIntoASync();
    void galleryNotPutInKeepsItsJournal();

private:
    // Overwrites the whole system_set row, so each call drops every key missing from text; tests
    // use this to remove the key, narrow or widen the allow-list.
    void setSystemSet(const QString &text);
    // Value of the named db row, or an empty string when the row is missing, which
    // goneRowStoredAgain relies on.
    QString row(const QString &name) const;
    // The store's CSV export of a catalogue of `count` products (and the
    // named ones); the table is empty again afterwards.
    QByteArray exportedCatalogue(int count, const QStringList &names = {});
    // Sends a whole file transfer from peer and waits for the listener's verdict.
    bool transfer(SyncListener &listener, Peer &peer, int type, const QString &name, const QByteArray &content);

    // Temporary directory holding folders a and b and serving as the working directory for the
    // whole run.
    QTemporaryDir dir;
    // Working directory before initTestCase, put back by cleanupTestCase.
    QString previous;
    // The one store both listeners and the tests read and write, created after the working
    // directory moves.
    std::unique_ptr<SqLite> store;
    // Stub hub wired to the store; single tests attach a scale reader or a service client to it
    // and detach them with a scope guard.
    std::unique_ptr<StubHub> hub;
    // Listener on folder a, made anew by init() so no transfer or pending sync carries over
    // between tests.
    std::unique_ptr<SyncListener> first;
    std::unique_ptr<SyncListener> second;
};

void TstSyncListener::initTestCase()
{
    QVERIFY(dir.isValid());
    previous = QDir::currentPath();
    // Relative paths such as pr.csv and plugins/logo, which the system's senders read in
    // sendersToListenerEndToEnd, then resolve inside the temporary directory.
    QDir::setCurrent(dir.path());
    // The store is created after the directory change, and the hub is pointed at it before its
    // style table is loaded.
    store = std::make_unique<SqLite>();
    hub = std::make_unique<StubHub>();
    hub->sqLite = store.get();
    hub->loadStyleTable();
}

void TstSyncListener::cleanupTestCase()
{
    // The hub holds a raw pointer to the store, so it goes first; the named connection is removed
    // only after the store that used it is destroyed, as QSqlDatabase requires.
    hub.reset();
    store.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
    QDir::setCurrent(previous);
}

void TstSyncListener::init()
{
    // Both program folders must exist before listeners are made on them; port 0 lets each listener
    // take a free port, read back through localPort().
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    first = std::make_unique<SyncListener>(nullptr, 0, dir.filePath(QStringLiteral("a")));
    second = std::make_unique<SyncListener>(nullptr, 0, dir.filePath(QStringLiteral("b")));
    for (SyncListener *listener : {first.get(), second.get()}) {
        QVERIFY(listener->isListening());
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});   // loopback peers are others here
        // No service runs here: it has ended as soon as it is asked to.
        connect(listener, &SyncListener::serviceExitRequested, listener, &SyncListener::serviceStopped);
    }
    // Scale number 7 is what a search answer begins with, and loopback on the allow-list plus the
    // shop's key lets Peer's sealed datagrams through.
    setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:127.0.0.1;pluginMode:0;sync_key:%1;}").arg(kShopKey));
    store->deleteSqlValue(QString(), QStringLiteral("pr"));
}

void TstSyncListener::cleanup()
{
    // Destroying the listeners closes their sockets and drops any transfer a test left open,
    // before init() binds new ones.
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
    // The given names come first with codes C0 upward, then the generated products; their long
    // names make larger catalogues span several chunks, which tests check with chunkCount before
    // relying on it.
    QStringList all = names;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("product %1 with a name long enough to fill the chunks").arg(i);
    for (int i = 0; i < all.size(); ++i)
        store->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("C%1").arg(i), all.at(i)},
                              QStringLiteral("pr"));
    // exportCsv returns the path it wrote. The bytes are read, then the file and the rows are
    // removed, so the catalogue exists only as bytes to send; an unreadable export yields empty
    // bytes.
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
    // The spy exists before the announcement, so no verdict can arrive unobserved.
    QSignalSpy handled(&listener, &SyncListener::itemHandled);
    peer.announce(type, name, content.size(), listener.localPort());
    for (int i = 0; i < SyncData::chunkCount(content.size()); ++i)
        peer.send(fileChunk(content, i), listener.localPort());
    // If the verdict is already in the spy when wait() times out, it still counts. Only the last
    // verdict is judged, and it must be for this type and a success, so an earlier verdict for
    // another item does not decide.
    if (!handled.wait(10000) && handled.isEmpty())
        return false;
    return handled.last().at(0).toInt() == type && handled.last().at(1).toBool();
}

// The search is answered with a seal under the shop's key made for the
// asker; a device without the key does not answer.
void TstSyncListener::searchAnswered()
{
    Peer peer;
    // A search needs no seal and goes raw, yet its answer comes back sealed as an answer made for
    // the loopback asker.
    peer.sendRaw(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    SyncData::Sealed answer;
    QVERIFY(SyncData::unseal(peer.answer(), SyncData::macKey(kShopKey), SyncData::Direction::Answer, kLoopback,
                             &answer));
    SyncHeader header;
    QVERIFY(SyncData::readHeader(answer.body, &header));
    QCOMPARE(header.type, int(SyncSearch));
    // The body after the header begins with the scale number 7 from system_set followed by a
    // colon.
    QCOMPARE(answer.body.mid(SyncHeader::size).left(2), QByteArray("7:"));
    // The header's length counts only the bytes after the header.
    QCOMPARE(header.length, answer.body.size() - SyncHeader::size);

    // Without sync_key the device has nothing to seal an answer with: the search is reported as
    // not handled and no answer goes out.
    setSystemSet(QStringLiteral("{cur_scale_no:7;}"));
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendRaw(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    QVERIFY(handled.wait(10000) || !handled.isEmpty());
    QCOMPARE(handled.first().at(1).toBool(), false);
    // An answer would have been written before the search was handled.
    QVERIFY(!peer.hasAnswer());
}

void TstSyncListener::settingsMergedKeepingOwnKeys()
{
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    // The sender writes its own scale number as cur_scale_no_other and its own allow-list
    // 10.0.0.9. The stored row takes weighting, keeps this device's 7 and loopback allow-list, and
    // holds no _other key.
    peer.sendText(SyncSystemSet, QStringLiteral("{cur_scale_no_other:3;weighting:1;sync_peers:10.0.0.9;}"),
                  first->localPort());
    QVERIFY(handled.wait(10000));
    const QString stored = row(QStringLiteral("system_set"));
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("weighting")), QStringLiteral("1"));
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("cur_scale_no")), QStringLiteral("7"));
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("sync_peers")), QStringLiteral("127.0.0.1"));
    QVERIFY(!stored.contains(QLatin1String("_other")));
}

void TstSyncListener::mergedSettings_data()
{
    // Each row gives a row type, the received text, this device's row and the expected result. The
    // result lists the received keys that are taken, in received order, then this device's own
    // keys in its order. For example, received {updatePublicKey:THEIRS;cloudAddress:c;} with local
    // {updatePublicKey:MINE;} gives {cloudAddress:c;updatePublicKey:MINE;}.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("merged");
    QTest::newRow("scale number put back")
        << int(SyncSystemSet) << "{a:1;cur_scale_no_other:3;}" << "{cur_scale_no:7;}" << "{a:1;cur_scale_no:7;}";
    QTest::newRow("no local scale number")
        << int(SyncSystemSet) << "{a:1;cur_scale_no_other:3;}" << "{}" << "{a:1;}";
    // With nothing received, the result is this device's own keys alone, or an empty string rather
    // than {} when it has none.
    QTest::newRow("empty text keeps the own keys")
        << int(SyncSystemSet) << "" << "{cur_scale_no:7;}" << "{cur_scale_no:7;}";
    QTest::newRow("empty text stays empty") << int(SyncSystemSet) << "" << "{weighting:0;}" << "";
    // A final pair without its semicolon is still read. The sender's sync_peers is dropped
    // although this device has none, and deviceId x gives way to the local D1.
    QTest::newRow("unclosed last pair")
        << int(SyncSystemSet) << "{sync_peers:6.6.6.6;deviceId:x;weighting:1}"
        << "{cur_scale_no:7;deviceId:D1;}" << "{weighting:1;cur_scale_no:7;deviceId:D1;}";
    // Of a repeated received key the first value is kept; the sender's cur_scale_no is dropped in
    // favour of the local 7.
    QTest::newRow("a key twice: the first, as read")
        << int(SyncSystemSet) << "{a:1;a:2;cur_scale_no:3;}" << "{cur_scale_no:7;}" << "{a:1;cur_scale_no:7;}";
    QTest::newRow("update key stays")
        << int(SyncSystemSet) << "{updatePublicKey:THEIRS;cloudAddress:c;}" << "{updatePublicKey:MINE;}"
        << "{cloudAddress:c;updatePublicKey:MINE;}";
    QTest::newRow("virtual port kept")
        << int(SyncWeightSet) << "{isVirtualPort_other:1;baud:9600;}" << "{isVirtualPort:0;baud:4800;}"
        << "{baud:9600;isVirtualPort:0;}";
    QTest::newRow("ai keys kept")
        << int(SyncAiSet) << "{extracted_code_other:1;x:2;}" << "{extracted_code:5;ai_data_last_upload_date:d;}"
        << "{x:2;extracted_code:5;ai_data_last_upload_date:d;}";
    QTest::newRow("the device's own mode, password, presets key and scale port")
        << int(SyncSystemSet)
        << "{weighting:1;pluginMode:2;isPassword:0;settingPassword:THEIRS;presetsKey:THEIRS;cur_scale_type:DJ;"
           "cur_scale_port:COM9;cur_scale_baud:115200;}"
        << "{pluginMode:1;isPassword:1;settingPassword:MINE;presetsKey:MINE;cur_scale_type:YT;"
           "cur_scale_port:/dev/ttyS3;cur_scale_baud:4800;}"
        << "{weighting:1;pluginMode:1;isPassword:1;settingPassword:MINE;presetsKey:MINE;cur_scale_type:YT;"
           "cur_scale_port:/dev/ttyS3;cur_scale_baud:4800;}";
    // A device without a password takes none from the peer: isPassword and settingPassword are
    // dropped rather than copied.
    QTest::newRow("no password here: none taken")
        << int(SyncSystemSet) << "{weighting:1;isPassword:1;settingPassword:THEIRS;}" << "{}" << "{weighting:1;}";
    QTest::newRow("the device's own virtual port")
        << int(SyncWeightSet) << "{virtualPort:/dev/pts/1;baud:9600;}" << "{virtualPort:/dev/pts/7;}"
        << "{baud:9600;virtualPort:/dev/pts/7;}";
    QTest::newRow("the device's own camera")
        << int(SyncAiSet) << "{rec_video:Their camera;rec_weight:0.1;}" << "{rec_video:My camera;}"
        << "{rec_weight:0.1;rec_video:My camera;}";
    // Rows outside the settings rows pass through as received, keys that look like own keys
    // included.
    QTest::newRow("other rows as received") << int(SyncFilterSku) << "{cur_scale_no:3;}" << "{}" << "{cur_scale_no:3;}";
}

void TstSyncListener::mergedSettings()
{
    QFETCH(int, type);
    QFETCH(QString, received);
    QFETCH(QString, local);
    // mergedSettings is static, so these rows check the merge rules with no socket or store
    // involved.
    QTEST(SyncListener::mergedSettings(type, received, local), "merged");
}

// Without the sender on the allow-list only the search is answered.
void TstSyncListener::peerNotAllowed()
{
    setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:10.0.0.9;sync_key:%1;}").arg(kShopKey));
    store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"),
                          {QStringLiteral("{kept:1;}"), QStringLiteral("filter_sku")});
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    QSignalSpy ended(first.get(), &SyncListener::syncEnded);
    peer.sendText(SyncFilterSku, QStringLiteral("{taken:1;}"), first->localPort());
    peer.send(makeSyncHeader(SyncEnd, 0, false), first->localPort());
    // Both the sealed item and the sealed end are reported, each as not handled; filter_sku keeps
    // its value and no syncEnded follows.
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 2, 10000);
    QCOMPARE(handled.at(0).at(1).toBool(), false);
    QCOMPARE(handled.at(1).at(1).toBool(), false);
    QCOMPARE(row(QStringLiteral("filter_sku")), QStringLiteral("{kept:1;}"));
    QVERIFY(ended.isEmpty());
    // The raw search, which is outside the allow-list check, is still answered.
    peer.sendRaw(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    QVERIFY(!peer.answer().isEmpty());
}

// What a listener must refuse without a valid seal: it applies nothing and
// does not end a sync.
void TstSyncListener::forgedOrUnsignedRefused_data()
{
    // Each row names one way a datagram fails: no seal at all, a wrong key, bytes changed after
    // sealing, a seal made for another address or for the answer direction, or a receiving device
    // with no key.
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"unsigned", "unsigned end of sync", "another key", "payload changed after sealing",
                             "sealed for another device", "an answer's seal", "no sync key on this device"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TstSyncListener::forgedOrUnsignedRefused()
{
    QFETCH(QString, kind);
    // filter_sku starts as {kept:1;}, so any application of {taken:1;} would show in the row.
    setDbRowValue(store.get(), QStringLiteral("filter_sku"), QStringLiteral("{kept:1;}"));
    const QByteArray item = Peer::text(SyncFilterSku, QStringLiteral("{taken:1;}"));
    const QByteArray key = SyncData::macKey(kShopKey);
    const auto request = SyncData::Direction::Request;
    QByteArray datagram;
    if (kind == QLatin1String("unsigned")) {
        datagram = item;
    } else if (kind == QLatin1String("unsigned end of sync")) {
        datagram = makeSyncHeader(SyncEnd, 0, false);
    } else if (kind == QLatin1String("another key")) {
        datagram = SyncData::seal(item, SyncData::macKey(QStringLiteral("a guess")), request, kLoopback);
    } else if (kind == QLatin1String("payload changed after sealing")) {
        datagram = SyncData::seal(item, key, request, kLoopback);
        // Overwrites five bytes just past the header inside the sealed datagram, so its contents
        // no longer match the seal.
        datagram.replace(SyncHeader::size + 1, 5, "kept:");
    } else if (kind == QLatin1String("sealed for another device")) {
        datagram = SyncData::seal(item, key, request, QStringLiteral("127.0.0.9"));
    } else if (kind == QLatin1String("an answer's seal")) {
        datagram = SyncData::seal(item, key, SyncData::Direction::Answer, kLoopback);
    } else {
        // The row loses sync_key but keeps loopback on the allow-list; the datagram itself is
        // sealed correctly.
        setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:127.0.0.1;}"));
        datagram = SyncData::seal(item, key, request, kLoopback);
    }
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    QSignalSpy ended(first.get(), &SyncListener::syncEnded);
    peer.sendRaw(datagram, first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), false);
    QCOMPARE(row(QStringLiteral("filter_sku")), QStringLiteral("{kept:1;}"));
    QVERIFY(ended.isEmpty());
    // No answer came before the answer to a search sent after it (without
    // a key not even that one: an answer is written before its search is
    // handled).
    peer.sendRaw(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    if (kind == QLatin1String("no sync key on this device")) {
        // Two verdicts are expected: the refused item and the search that cannot be answered.
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 2, 10000);
        QVERIFY(!peer.hasAnswer());
        return;
    }
    SyncHeader header;
    // The first answer to arrive must be the search's, which shows the refused item produced none.
    QVERIFY(SyncData::readHeader(peer.answer(), &header));
    QCOMPARE(header.type, int(SyncSearch));
}

// A datagram is taken once, and only while its stamp is fresh.
void TstSyncListener::replayRefused_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"the same datagram again", "stamped ten minutes ago", "stamped ten minutes ahead",
                             "stamped before the listener started"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TstSyncListener::replayRefused()
{
    QFETCH(QString, kind);
    setDbRowValue(store.get(), QStringLiteral("filter_sku"), QStringLiteral("{kept:1;}"));
    const QByteArray item = Peer::text(SyncFilterSku, QStringLiteral("{taken:1;}"));
    const QByteArray key = SyncData::macKey(kShopKey);
    // A fixed nonce and stamp sealed in explicitly let the test resend identical bytes or move the
    // stamp alone.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const quint64 nonce = QRandomGenerator::global()->generate64();
    qint64 stamp = now;
    // Ten minutes either way falls outside the accepted skew; one minute back falls inside it but
    // before the listener, which init() created moments earlier.
    if (kind == QLatin1String("stamped ten minutes ago"))
        stamp = now - 10 * 60 * 1000;
    else if (kind == QLatin1String("stamped ten minutes ahead"))
        stamp = now + 10 * 60 * 1000;
    else if (kind == QLatin1String("stamped before the listener started"))
        stamp = now - 60 * 1000;   // within the skew, but the listener is younger
    const QByteArray datagram = SyncData::seal(item, key, SyncData::Direction::Request, kLoopback, stamp, nonce);

    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    // The first delivery must be taken; filter_sku is then put back, so a second application would
    // show.
    if (kind == QLatin1String("the same datagram again")) {
        peer.sendRaw(datagram, first->localPort());
        QVERIFY(handled.wait(10000));
        QCOMPARE(handled.takeFirst().at(1).toBool(), true);
        QCOMPARE(row(QStringLiteral("filter_sku")), QStringLiteral("{taken:1;}"));
        setDbRowValue(store.get(), QStringLiteral("filter_sku"), QStringLiteral("{kept:1;}"));
    }
    // The repeated or stale datagram is refused and the row keeps {kept:1;}.
    peer.sendRaw(datagram, first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), false);
    QCOMPARE(row(QStringLiteral("filter_sku")), QStringLiteral("{kept:1;}"));
}

// Keys that belong to this device are never taken from a peer, however often
// the received row names them; the rest of the row is taken.
void TstSyncListener::deviceOwnKeysKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kept");   // empty: the key must be absent
    // Starts a system_set row and returns it, so the remaining four columns chain on.
    const auto systemRow = [](const char *name) -> QTestData & { return QTest::newRow(name) << int(SyncSystemSet); };
    // A repeated own key is still dropped when this device has none of it: the expected count is
    // zero.
    systemRow("scale number twice, none here")
        << "{}" << "{cur_scale_no:99;cur_scale_no:99;}" << "cur_scale_no" << "";
    systemRow("scale number twice, one here")
        << "{cur_scale_no:7;}" << "{cur_scale_no:99;cur_scale_no:98;}" << "cur_scale_no" << "7";
    systemRow("scale number as the last pair")
        << "{}" << "{a:1;cur_scale_no:99}" << "cur_scale_no" << "";
    systemRow("device id of the peer") << "{deviceId:D1;}" << "{deviceId:EVIL;}" << "deviceId" << "D1";
    systemRow("device id, none here") << "{}" << "{deviceId:EVIL;deviceId:EVIL;}" << "deviceId" << "";
    // This device's key from the system row stays, whatever key the peer sends.
    systemRow("sync key of the peer") << "{}" << "{sync_key:another;}" << "sync_key" << kShopKey;
    systemRow("allow-list of the peer")
        << "{}" << "{sync_peers:6.6.6.6;sync_peers:6.6.6.6;}" << "sync_peers" << "127.0.0.1";
    systemRow("update key of the peer")
        << "{updatePublicKey:MINE;}" << "{updatePublicKey:THEIRS;}" << "updatePublicKey" << "MINE";
    systemRow("update key, none here") << "{}" << "{updatePublicKey:THEIRS;}" << "updatePublicKey" << "";
    systemRow("mode of the peer") << "{pluginMode:0;}" << "{pluginMode:1;}" << "pluginMode" << "0";
    systemRow("password switched off by the peer") << "{isPassword:1;}" << "{isPassword:0;}" << "isPassword" << "1";
    systemRow("password of the peer")
        << "{settingPassword:MINE;}" << "{settingPassword:THEIRS;}" << "settingPassword" << "MINE";
    systemRow("presets key of the peer") << "{presetsKey:MINE;}" << "{presetsKey:THEIRS;}" << "presetsKey" << "MINE";
    systemRow("presets key, none here") << "{}" << "{presetsKey:THEIRS;}" << "presetsKey" << "";
    systemRow("scale port of the peer")
        << "{cur_scale_port:/dev/ttyS3;}" << "{cur_scale_port:COM9;}" << "cur_scale_port" << "/dev/ttyS3";
    systemRow("scale speed of the peer")
        << "{cur_scale_baud:4800;}" << "{cur_scale_baud:115200;}" << "cur_scale_baud" << "4800";
    systemRow("scale type of the peer") << "{cur_scale_type:YT;}" << "{cur_scale_type:DJ;}" << "cur_scale_type"
                                        << "YT";
    systemRow("POS link on the LAN, off at the peer")
        << "{posLinkLan:1;}" << "{posLinkLan:0;}" << "posLinkLan" << "1";
    systemRow("POS link on the LAN, none here") << "{}" << "{posLinkLan:1;}" << "posLinkLan" << "";
    // The scale on this device's port, its camera and its address.
    QTest::newRow("capacity of the peer's scale")
        << int(SyncWeightSet) << "{max_weight:1;}" << "{max_weight:0;}" << "max_weight" << "1";
    QTest::newRow("capacity, none here") << int(SyncWeightSet) << "{}" << "{max_weight:7;}" << "max_weight" << "";
    QTest::newRow("division of the peer's scale")
        << int(SyncWeightSet) << "{decimal_type:2;}" << "{decimal_type:3;}" << "decimal_type" << "2";
    QTest::newRow("division, none here") << int(SyncWeightSet) << "{}" << "{decimal_type:1;}" << "decimal_type" << "";
    QTest::newRow("virtual port of the peer")
        << int(SyncWeightSet) << "{virtualPort:/dev/pts/7;}" << "{virtualPort:/dev/pts/1;}" << "virtualPort"
        << "/dev/pts/7";
    QTest::newRow("camera of the peer")
        << int(SyncAiSet) << "{rec_video:My camera;}" << "{rec_video:Their camera;}" << "rec_video" << "My camera";
    QTest::newRow("address of the peer")
        << int(SyncAiSet) << "{ip:10.0.0.7;}" << "{ip:10.0.0.9;}" << "ip" << "10.0.0.7";
}

// However the received row is shaped, every key of this device stays as it
// was, and the readable rest of the row is taken.
void TstSyncListener::everyOwnKeyKept_data()
{
    QTest::addColumn<QString>("received");
    QTest::newRow("unclosed last pair") << "{sync_peers:6.6.6.6;deviceId:x;weighting:1}";
    QTest::newRow("own keys twice")
        << "{cur_scale_no:1;cur_scale_no:2;weighting:1;sync_key:a;sync_key:b;updatePublicKey:P;updatePublicKey:Q;}";
    QTest::newRow("own keys last")
        << "{weighting:1;cur_scale_no:9;deviceId:x;sync_peers:6.6.6.6;sync_key:k;updatePublicKey:P;}";
    QTest::newRow("own keys last, unclosed") << "{weighting:1;deviceId:x;updatePublicKey:P}";
    QTest::newRow("without braces") << "weighting:1;cur_scale_no:9;sync_peers:6.6.6.6";
    QTest::newRow("brace inside a pair") << "{weighting:1;x}cur_scale_no:9;deviceId:{y}z;}";
    QTest::newRow("empty") << "";
}

void TstSyncListener::everyOwnKeyKept()
{
    QFETCH(QString, received);
    // This device's row holds the five own keys plus weighting:0, so every received shape is
    // checked against the same values.
    const QString mine = QStringLiteral("{cur_scale_no:7;deviceId:D1;weighting:0;sync_peers:127.0.0.1;"
                                        "sync_key:%1;updatePublicKey:MINE;}").arg(kShopKey);
    setSystemSet(mine);
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendText(SyncSystemSet, received, first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), true);
    const QString stored = row(QStringLiteral("system_set"));
    // Each own key keeps its value and appears exactly once; the pattern counts a key only at the
    // start or after { or ;, so a longer name ending in the same letters does not count.
    for (const QString &key : {"cur_scale_no", "deviceId", "sync_peers", "sync_key", "updatePublicKey"}) {
        QCOMPARE(SqLite::getValue(stored, key), SqLite::getValue(mine, key));
        QCOMPARE(stored.count(QRegularExpression(QStringLiteral("(^|[{;])%1:").arg(key))), 1);
    }
    // With an empty text only the own keys are checked, because no weighting was sent.
    if (!received.isEmpty())
        QCOMPARE(SqLite::getValue(stored, QStringLiteral("weighting")), QStringLiteral("1"));
}

// With no allow-list the seal alone decides.
void TstSyncListener::emptyAllowListTakesSealed()
{
    // sync_peers is absent from the row, yet the sealed item from loopback is applied.
    setSystemSet(QStringLiteral("{cur_scale_no:7;sync_key:%1;}").arg(kShopKey));
    setDbRowValue(store.get(), QStringLiteral("filter_sku"), QStringLiteral("{kept:1;}"));
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendText(SyncFilterSku, QStringLiteral("{taken:1;}"), first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), true);
    QCOMPARE(row(QStringLiteral("filter_sku")), QStringLiteral("{taken:1;}"));
}

void TstSyncListener::deviceOwnKeysKept()
{
    QFETCH(int, type);
    QFETCH(QString, local);
    QFETCH(QString, received);
    QFETCH(QString, key);
    QFETCH(QString, kept);
    // System row that keeps Peer's datagrams accepted whichever row type is under test.
    const QString system = QStringLiteral("{sync_peers:127.0.0.1;sync_key:%1;}").arg(kShopKey);
    QString mine = type == SyncSystemSet ? system : QStringLiteral("{}");
    // weighting:0 sits in the local row, so the received weighting:1 shows that the rest of the
    // row was taken.
    SqLite::setValue(mine, QStringLiteral("weighting"), QStringLiteral("0"));
    // Strips the braces and splits local into pairs; the key is the text before the first colon
    // and the value everything after it.
    for (const QString &pair : local.mid(1, local.size() - 2).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        SqLite::setValue(mine, pair.section(QLatin1Char(':'), 0, 0), pair.section(QLatin1Char(':'), 1));
    const QString rowName = type == SyncSystemSet ? QStringLiteral("system_set")
                            : type == SyncWeightSet ? QStringLiteral("weight_set")
                                                    : QStringLiteral("ai_set");
    // For the system row the whole local row goes into system_set; for the other rows system_set
    // gets only the allow-list and key, and the tested row is written just below.
    setSystemSet(type == SyncSystemSet ? mine : system);
    const QString before = row(rowName);
    // Puts the tested row back as it was, whatever the checks decide.
    const auto restore = qScopeGuard([&] { setDbRowValue(store.get(), rowName, before); });
    if (type != SyncSystemSet)
        QVERIFY(setDbRowValue(store.get(), rowName, mine));
    QString sent = received;
    // Inserted right after the opening brace: {deviceId:EVIL;} is sent as
    // {weighting:1;deviceId:EVIL;}.
    sent.insert(1, QStringLiteral("weighting:1;"));

    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendText(type, sent, first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), true);
    const QString stored = row(rowName);
    QCOMPARE(SqLite::getValue(stored, QStringLiteral("weighting")), QStringLiteral("1"));
    // The escaped key, anchored at the start or after { or ;, counts real occurrences: 0 when kept
    // is empty, otherwise 1.
    const QRegularExpression pairs(QStringLiteral("(^|[{;])%1:").arg(QRegularExpression::escape(key)));
    QCOMPARE(stored.count(pairs), kept.isEmpty() ? 0 : 1);
    QCOMPARE(SqLite::getValue(stored, key), kept);
}

// A file item sent as a text names a path: nothing at that path (or at the
// known name) is read, imported, unpacked or deleted.
void TstSyncListener::pathInFileMessageNeverTouched_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("payload");
    // ABS: is replaced by an absolute path inside the temporary directory before sending; the
    // other payloads stay relative names.
    QTest::newRow("products by absolute path") << int(SyncGoods) << "ABS:victim.csv";
    QTest::newRow("products up and out") << int(SyncGoods) << "../victim.csv";
    QTest::newRow("products by the known name") << int(SyncGoods) << "pr.csv";
    QTest::newRow("learned data up and out") << int(SyncAiData) << "../victim.zip";
    QTest::newRow("learned data by absolute path") << int(SyncAiData) << "ABS:victim.zip";
    QTest::newRow("logo by absolute path") << int(SyncLogo) << "ABS:logo-victim.zip";
}

void TstSyncListener::pathInFileMessageNeverTouched()
{
    QFETCH(int, type);
    QFETCH(QString, payload);
    // The catalogue is exported first because exporting empties pr; K1 is then the only product,
    // so any import would change the count of 1.
    const QByteArray csv = exportedCatalogue(3);
    store->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("K1"), QStringLiteral("kept")},
                          QStringLiteral("pr"));
    // The victims are a CSV beside the folders, one at the known name inside a, and two archives
    // whose entries would land in the service and logo folders if unpacked.
    const QMap<QString, QByteArray> victims{
        {dir.filePath(QStringLiteral("victim.csv")), csv},
        {dir.filePath(QStringLiteral("a/pr.csv")), csv},
        {dir.filePath(QStringLiteral("victim.zip")), zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), "evil")},
        {dir.filePath(QStringLiteral("logo-victim.zip")), zipWith(QStringLiteral("plugins/logo/evil.png"), "evil")}};
    for (auto it = victims.cbegin(); it != victims.cend(); ++it) {
        QFile file(it.key());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    if (payload.startsWith(QLatin1String("ABS:")))
        payload = dir.filePath(payload.mid(4));

    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    QSignalSpy exitAsked(first.get(), &SyncListener::serviceExitRequested);
    // The path travels as a plain text item, not as an announcement, so no file content is sent.
    peer.sendText(type, payload, first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), false);
    // Each victim must keep its bytes; each is removed afterwards so nothing carries into the next
    // row.
    for (auto it = victims.cbegin(); it != victims.cend(); ++it) {
        QFile file(it.key());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(it.key()));
        QCOMPARE(file.readAll(), it.value());
        file.close();
        file.remove();
    }
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/YALO_Service_gRPC/yalo.db"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/plugins/logo/evil.png"))));
    // Not even the service is asked to stop, as it is before learned data goes in.
    QVERIFY(exitAsked.isEmpty());
}

// Learned data brings the service's database and its folders only, and
// nothing it brings can be run; a refused archive changes nothing.
void TstSyncListener::learnedDataBringsOnlyItsFiles_data()
{
    using Entries = QList<QPair<QString, QByteArray>>;
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("applied");
    const QString db = QStringLiteral("YALO_Service_gRPC/yalo.db");
    const QString program = QStringLiteral("YALO_Service_gRPC/YALOService");
    // A shell script under the service program's name; like every refused row, it must leave the
    // service folder exactly as it was.
    QTest::newRow("the service program") << Entries{{program, "#!/bin/sh\necho taken\n"}} << false;
    QTest::newRow("the model file") << Entries{{QStringLiteral("YALO_Service_gRPC/model.onnx"), "evil"}} << false;
    QTest::newRow("a library beside the service")
        << Entries{{QStringLiteral("YALO_Service_gRPC/libyalo.so"), "evil"}} << false;
    // A good database followed by a forbidden entry gets the whole archive refused, database
    // included.
    QTest::newRow("the database, then the program") << Entries{{db, "new gallery"}, {program, "evil"}} << false;
    // Directory entries for the service folder and its backup folder, then a database built by
    // galleryDatabase: the one row expected to apply.
    QTest::newRow("what the export writes")
        << Entries{{QStringLiteral("YALO_Service_gRPC/"), {}}, {QStringLiteral("YALO_Service_gRPC/AI_Pic_Backup/"), {}},
                   {db, galleryDatabase(QStringLiteral("new gallery"))}}
        << true;
}

void TstSyncListener::learnedDataBringsOnlyItsFiles()
{
    using Entries = QList<QPair<QString, QByteArray>>;
    QFETCH(Entries, entries);
    QFETCH(bool, applied);
    const QString root = dir.filePath(QStringLiteral("a"));
    const QString service = root + QStringLiteral("/YALO_Service_gRPC");
    // A fresh service folder with program, model and database, so every row starts from the same
    // files.
    QDir(service).removeRecursively();
    QDir().mkpath(service);
    const QMap<QString, QByteArray> live{{QStringLiteral("YALOService"), "the real service"},
                                         {QStringLiteral("model.onnx"), "the real model"},
                                         {QStringLiteral("yalo.db"), "old gallery"}};
    for (auto it = live.cbegin(); it != live.cend(); ++it) {
        QFile file(service + QLatin1Char('/') + it.key());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    // Entries are archived with these permissions, execute bits included. The real program gets
    // them too, so its isExecutable check holds both before and after.
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                        | QFile::ExeOther | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(service + QStringLiteral("/YALOService"), runnable);
    // Snapshot of every path under a, staging folders included, compared after the transfer.
    const QStringList before = filesUnder(root);

    Peer peer;
    QSignalSpy exitAsked(first.get(), &SyncListener::serviceExitRequested);
    QCOMPARE(transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"), zipOf(entries, runnable)), applied);
    // With init()'s connection the service stops as soon as it is asked, so an applied archive
    // asks exactly once and a refused one never.
    QCOMPARE(exitAsked.size(), applied ? 1 : 0);
    // The same paths afterwards: nothing extracted beside the database, no staging folder left.
    QCOMPARE(filesUnder(root), before);
    auto content = [&](const QString &name) {
        QFile file(service + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QCOMPARE(content(QStringLiteral("YALOService")), QByteArray("the real service"));
    QCOMPARE(content(QStringLiteral("model.onnx")), QByteArray("the real model"));
    QCOMPARE(content(QStringLiteral("yalo.db")),
             applied ? galleryDatabase(QStringLiteral("new gallery")) : QByteArray("old gallery"));
    QVERIFY(QFileInfo(service + QStringLiteral("/YALOService")).isExecutable());
    // The database written from the archive carries no execute bit for anyone, whatever the
    // archive declared.
    if (applied) {
        const QFile::Permissions got = QFile::permissions(service + QStringLiteral("/yalo.db"));
        QVERIFY(!(got & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser)));
    }
}

// Entries whose sizes lie inflate only as far as they declared: the archive
// is refused, and nothing it held, not even the entries before the bomb, is
// left anywhere.
void TstSyncListener::bombsRefusedLeavingNothing_data()
{
    // 4 MiB of zeros compresses to a small archive whose entry inflates far beyond the 1024 bytes
    // patched in as its size.
    const quint32 inflated = 4 * 1024 * 1024;
    const QByteArray zeros(int(inflated), '\0');
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("archive");
    QTest::newRow("learned data declaring 1 KiB")
        << int(SyncAiData) << "ai0.zip"
        << withDeclaredSize(zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), zeros), inflated, 1024);
    QTest::newRow("logo declaring 1 KiB")
        << int(SyncLogo) << "logo.zip"
        << withDeclaredSize(zipWith(QStringLiteral("plugins/logo/shop.png"), zeros), inflated, 1024);
    QTest::newRow("a good picture before the bomb")
        << int(SyncLogo) << "logo.zip"
        << withDeclaredSize(zipOf({{QStringLiteral("plugins/logo/a.png"), "png"},
                                   {QStringLiteral("plugins/logo/shop.png"), zeros}}),
                            inflated, 1024);
    // Stored without compression, so the data sits as plain bytes in the archive and can be
    // altered in place.
    QByteArray crc = zipOf({{QStringLiteral("plugins/logo/a.png"), "png"}, {QStringLiteral("plugins/logo/shop.png"), "png2"}},
                           QFile::ReadOwner | QFile::WriteOwner, false);
    crc.replace("png2", "pngX");   // stored entries: the data no longer fits its checksum
    QTest::newRow("a damaged entry after a good one") << int(SyncLogo) << "logo.zip" << crc;
}

void TstSyncListener::bombsRefusedLeavingNothing()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, archive);
    const QString root = dir.filePath(QStringLiteral("a"));
    // The plugins and service folders are rebuilt, so each row starts with only the old database
    // under a.
    QDir(root + QStringLiteral("/plugins")).removeRecursively();
    QDir(root + QStringLiteral("/YALO_Service_gRPC")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/YALO_Service_gRPC"));
    QFile db(root + QStringLiteral("/YALO_Service_gRPC/yalo.db"));
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.write("old gallery");
    db.close();
    const QStringList before = filesUnder(root);

    Peer peer;
    QSignalSpy logo(first.get(), &SyncListener::logoReceived);
    QVERIFY(!transfer(*first, peer, type, name, archive));
    QVERIFY(logo.isEmpty());
    QCOMPARE(filesUnder(root), before);
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), QByteArray("old gallery"));
}

// The system's own senders to a listener, sealed under the shop's key: every
// item arrives and the end of sync is answered with a sealed answer that
// lists each item as applied.
void TstSyncListener::sendersToListenerEndToEnd()
{
    const QByteArray csv = exportedCatalogue(5);
    QFile products(QStringLiteral("pr.csv"));   // the working folder is the test's
    QVERIFY(products.open(QIODevice::WriteOnly));
    products.write(csv);
    products.close();
    // The logo sender is given this relative path, which resolves inside the test's working
    // directory.
    QDir().mkpath(QStringLiteral("plugins/logo"));
    QFile picture(QStringLiteral("plugins/logo/sent.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("picture bytes");
    picture.close();

    QSignalSpy handled(second.get(), &SyncListener::itemHandled);
    QSignalSpy ended(second.get(), &SyncListener::syncEnded);
    const quint16 port = second->localPort();
    // The system's own senders, given a loopback address, the second listener's port and the
    // relative paths written above.
    sendSqlData(kLoopback, port, SyncCustomTitle, QStringLiteral("同步的标题"));
    sendGoodsData(kLoopback, port, SyncGoods, QStringLiteral("pr.csv"));
    sendLogoData(kLoopback, port, SyncLogo, QStringLiteral("plugins/logo/sent.png"));
    Peer dialog;
    // sealedRequest seals the end of sync without an explicit key from the test; the answer
    // returns to dialog's socket.
    dialog.sendRaw(SyncData::sealedRequest(makeSyncHeader(SyncEnd, 0, false), kLoopback), port);
    // Up to 20 s, since three transfers run before the end; a syncEnded already in the spy also
    // counts.
    QVERIFY(ended.wait(20000) || !ended.isEmpty());
    QList<int> applied;
    // Every verdict must be a success, in sending order, with the end of sync last.
    for (const QList<QVariant> &item : qAsConst(handled)) {
        QVERIFY2(item.at(1).toBool(), qPrintable(QString::number(item.at(0).toInt())));
        applied << item.at(0).toInt();
    }
    QCOMPARE(applied, (QList<int>{SyncCustomTitle, SyncGoods, SyncLogo, SyncEnd}));
    QCOMPARE(row(QStringLiteral("custom_title")), QStringLiteral("同步的标题"));
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 5);
    QFile received(dir.filePath(QStringLiteral("b/plugins/logo/sent.png")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), QByteArray("picture bytes"));
    SyncData::Sealed answer;
    QVERIFY(SyncData::unseal(dialog.answer(), SyncData::macKey(kShopKey), SyncData::Direction::Answer, kLoopback,
                             &answer));
    // The answer lists what became of each item.
    const QByteArray outcomes = "256:1\n32:1\n128:1";
    QCOMPARE(answer.body, makeSyncHeader(SyncEnd, outcomes.size(), false) + outcomes);
    // Nothing of the transfers stays behind: no staging folder, no archive.
    for (const QString &left : filesUnder(dir.filePath(QStringLiteral("b"))))
        QVERIFY2(left.startsWith(QLatin1String("plugins")), qPrintable(left));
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
    // For n chunks this sends n-1, 0, n-2, 0, … 0, 0: with n = 3 it is 2, 0, 1, 0, 0, 0, so chunk
    // 0 arrives four times and the others arrive backwards.
    for (int i = SyncData::chunkCount(content.size()) - 1; i >= 0; --i)
        order << i << 0;
    for (int index : order)
        peer.send(fileChunk(content, index), first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), true);
    // All 40 rows are imported, so the file was assembled by index despite the order and the
    // repeats.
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
    // syncData must be emitted once for the applied catalogue.
    QSignalSpy synced(first.get(), &SyncListener::syncData);
    QVERIFY(transfer(*first, peer, SyncGoods, QStringLiteral("pr.csv"), content));
    QCOMPARE(synced.size(), 1);
    const SqlRows rows = store->selectSqlValue(QStringLiteral("bh,mc"), QString(), QStringLiteral("pr"));
    QStringList got;
    // Only the names are compared, both sides sorted, because the order of the table is not part
    // of the check.
    for (const QList<QVariant> &r : rows)
        got << r.at(1).toString();
    got.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(got, expected);
    // The received CSV is not left under its known name in folder a.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/pr.csv"))));
}

void TstSyncListener::silenceAbandonsTransfer()
{
    // 300 ms without a datagram from the sender is enough to abandon the transfer.
    first->setSilenceTimeout(300);
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    const QByteArray content = QByteArray("x").repeated(2500);
    peer.announce(SyncGoods, QStringLiteral("pr.csv"), content.size(), first->localPort());
    // Only chunk 0 is sent, so the transfer can end only through silence, reported as not handled.
    peer.send(fileChunk(content, 0), first->localPort());
    QVERIFY(handled.wait(10000));
    QCOMPARE(handled.first().at(1).toBool(), false);
    QVERIFY(!first->isReceivingFile());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/pr.csv"))));
    // The listener takes the next datagram as a datagram again.
    peer.sendRaw(makeSyncHeader(SyncSearch, 0, false), first->localPort());
    QVERIFY(!peer.answer().isEmpty());
}

void TstSyncListener::spoofedChunksRefused_data()
{
    QTest::addColumn<QByteArray>("spoof");
    const QByteArray content = QByteArray("y").repeated(2500);
    // Claims a count of 1000, far more than the announced size allows.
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
    // The spoof goes between the announcement and the real chunks; the intruder, from another
    // port, sends an all-Z chunk 0 of matching size.
    peer.send(spoof, first->localPort());
    intruder.send(fileChunk(QByteArray(content.size(), 'Z'), 0), first->localPort());
    // Repeated indexes are ignored, so a bad chunk taken here would stay in the file in place of
    // the real one.
    for (int i = 0; i < SyncData::chunkCount(content.size()); ++i)
        peer.send(fileChunk(content, i), first->localPort());
    // The spoofs may draw verdicts of their own, so the wait is for a verdict of the goods type,
    // which must be a success.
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
    // One byte over the listener's cap; the next row announces pr.csv:-5.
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
    // Only the announcement is sent: the verdict comes from it alone and no transfer stays open.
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
    // Backslashes as separators must not let an entry climb out either.
    QTest::newRow("backslash climb") << "plugins\\logo\\..\\..\\evil" << false;
}

void TstSyncListener::archiveEntriesChecked()
{
    QFETCH(QString, entry);
    QFETCH(bool, extracted);
    const QString root = dir.filePath(QStringLiteral("zip"));
    // A fresh zip folder for each row; extractArchive is called directly with the logo type, with
    // no sockets involved.
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString zipPath = dir.filePath(QStringLiteral("test.zip"));
    QFile zip(zipPath);
    QVERIFY(zip.open(QIODevice::WriteOnly));
    zip.write(zipWith(entry, "picture"));
    zip.close();
    QCOMPARE(SyncListener::extractArchive(zipPath, root, SyncLogo), extracted);
    QCOMPARE(QFile::exists(root + QStringLiteral("/plugins/logo/shop.png")), extracted);
    // Both escape targets, the parent of the root and /tmp, must stay empty whatever the row.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil.png"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/yalo-evil.png")));
}

void TstSyncListener::logoExtractedIntoItsFolder()
{
    Peer peer;
    QSignalSpy logo(first.get(), &SyncListener::logoReceived);
    QVERIFY(transfer(*first, peer, SyncLogo, QStringLiteral("logo.zip"), zipWith(QStringLiteral("plugins/logo/shop.png"), "png")));
    // logoReceived is emitted once for the unpacked logo.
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
                     zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("gallery")))));
    QCOMPARE(exitAsked.size(), 1);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a/YALO_Service_gRPC/yalo.db"))));
    // The received archive itself is not kept in the program folder.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/ai0.zip"))));
    // The same archive aimed at the store is refused.
    QVERIFY(!transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"), zipWith(QStringLiteral("db/pelo.db"), "x")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/db/pelo.db"))));
}

// Learned data replaces the service's database only after the service has
// ended: until then what the service learns stays in the old one.
void TstSyncListener::learnedDataWaitsForTheService()
{
    const QString db = dir.filePath(QStringLiteral("a/YALO_Service_gRPC/yalo.db"));
    QDir().mkpath(QFileInfo(db).path());
    QFile old(db);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old gallery");
    old.close();
    auto content = [&db] {
        QFile file(db);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Drops init()'s instant stop, so the service counts as running until the test calls
    // serviceStopped().
    disconnect(first.get(), &SyncListener::serviceExitRequested, first.get(), nullptr);
    QSignalSpy exitAsked(first.get(), &SyncListener::serviceExitRequested);
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    Peer peer;
    const QByteArray archive = zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("new gallery")));
    peer.announce(SyncAiData, QStringLiteral("ai0.zip"), archive.size(), first->localPort());
    for (int i = 0; i < SyncData::chunkCount(archive.size()); ++i)
        peer.send(fileChunk(archive, i), first->localPort());
    // The data is ready and the service is asked to stop, but no verdict is given yet.
    QVERIFY(exitAsked.wait(10000) || !exitAsked.isEmpty());
    // The service still runs: its database is the old one.
    QCOMPARE(content(), QByteArray("old gallery"));
    QVERIFY(handled.isEmpty());

    // The swap and the verdict both happen inside serviceStopped(), so they are checked at once
    // without waiting.
    first->serviceStopped();
    QCOMPARE(content(), galleryDatabase(QStringLiteral("new gallery")));
    QCOMPARE(handled.size(), 1);
    QCOMPARE(handled.first().at(0).toInt(), int(SyncAiData));
    QCOMPARE(handled.first().at(1).toBool(), true);
    // Nothing waits any more, nothing is left behind.
    first->serviceStopped();
    QCOMPARE(handled.size(), 1);
    QStringList left = filesUnder(dir.filePath(QStringLiteral("a")));
    // Any relative path containing .sync- counts as a staging leftover, at whatever depth under a.
    QVERIFY2(left.filter(QStringLiteral(".sync-")).isEmpty(), qPrintable(left.join(QLatin1Char(','))));
}

// A settings row missing from this device's store is made again with what
// was received, and the end of sync says so.
void TstSyncListener::goneRowStoredAgain()
{
    // Deletes the row outright, so storing the received settings needs a new row rather than an
    // update.
    store->deleteSqlValue(QStringLiteral("k = 'show_setting'"), QStringLiteral("db"));
    QVERIFY(row(QStringLiteral("show_setting")).isEmpty());
    Peer peer;
    peer.sendText(SyncShowSetting, QStringLiteral("{columns:4;}"), first->localPort());
    peer.send(makeSyncHeader(SyncEnd, 0, false), first->localPort());
    SyncData::Sealed answer;
    QVERIFY(SyncData::unseal(peer.answer(), SyncData::macKey(kShopKey), SyncData::Direction::Answer, kLoopback,
                             &answer));
    // The answer lists one line: the settings item, applied.
    QCOMPARE(answer.body.mid(SyncHeader::size), QByteArray("16384:1"));
    QCOMPARE(row(QStringLiteral("show_setting")), QStringLiteral("{columns:4;}"));
}

void TstSyncListener::endOfSyncAnsweredFirst()
{
    Peer peer;
    QSignalSpy ended(first.get(), &SyncListener::syncEnded);
    // An end with nothing sent before it: its answer is a bare header with length zero.
    peer.send(makeSyncHeader(SyncEnd, 0, false), first->localPort());
    QVERIFY(ended.wait(10000));
    SyncData::Sealed answer;
    QVERIFY(SyncData::unseal(peer.answer(), SyncData::macKey(kShopKey), SyncData::Direction::Answer, kLoopback,
                             &answer));
    QCOMPARE(answer.body, makeSyncHeader(SyncEnd, 0, false));
}

// Each listener answers for itself and takes what is sent to it.
void TstSyncListener::secondReceiver()
{
    Peer peer;
    // Each listener answers a search on its own port.
    for (SyncListener *listener : {first.get(), second.get()}) {
        peer.sendRaw(makeSyncHeader(SyncSearch, 0, false), listener->localPort());
        QVERIFY(!peer.answer().isEmpty());
    }
    QVERIFY(transfer(*second, peer, SyncLogo, QStringLiteral("logo.zip"), zipWith(QStringLiteral("plugins/logo/b.png"), "b")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b/plugins/logo/b.png"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a/plugins/logo/b.png"))));
}


// The end-of-sync answer lists what became of every item the asking device
// sent since its last end; a catalogue not applied leaves the one there was.
void TstSyncListener::endAnswerListsEachOutcome_data()
{
    QTest::addColumn<QString>("mishap");
    QTest::addColumn<QString>("outcomes");
    // Each row names the mishap the test arranges and the exact outcome text expected in the end
    // answer.
    QTest::newRow("products applied") << QString() << "32:1";
    QTest::newRow("a cut products file") << "cut" << "32:0:file";
    QTest::newRow("a products file not UTF-8") << "not UTF-8" << "32:0:file";
    QTest::newRow("another version's columns") << "columns" << "32:0:file";
    QTest::newRow("a chunk lost") << "lost" << "32:0:incomplete";
    QTest::newRow("no staging file can be written") << "unwritable" << "32:0:write";
    QTest::newRow("another device's transfer under way") << "busy" << "32:0:busy";
    QTest::newRow("a logo archive against the rules") << "logo" << "128:0:archive";
    // What this device could not write is its own failure, not the archive's.
    QTest::newRow("a logo not unpacked: the disk is full") << "logo, disk full" << "128:0:write";
    QTest::newRow("a logo not put in place: a folder in its place") << "logo, folder" << "128:0:store";
    QTest::newRow("learned data not unpacked: the disk is full") << "data, disk full" << "16:0:write";
    QTest::newRow("learned data not put in place: a folder in its place") << "data, folder" << "16:0:store";
    // Groups and products both applied; the groups, though sent first, appear on the second line.
    QTest::newRow("price groups with their products") << "groups" << "32:1\n65536:1";
    // Groups alone are refused for want of products.
    QTest::newRow("price groups without products") << "groups alone" << "65536:0:products";
    QTest::newRow("price groups with refused products") << "groups, cut products" << "32:0:file\n65536:0:products";
}

void TstSyncListener::endAnswerListsEachOutcome()
{
    QFETCH(QString, mishap);
    QFETCH(QString, outcomes);
    // 40 exported products, then this device's OWN product: pr holds one row until a catalogue is
    // applied, and 40 after.
    QByteArray csv = exportedCatalogue(40);
    store->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("OWN"), QStringLiteral("own")},
                          QStringLiteral("pr"));
    // Damages the CSV per row: cut short, an invalid UTF-8 byte (in product 1 and products 10 to
    // 19, since every match is replaced), or an extra column before every line break, header
    // included.
    if (mishap.endsWith(QLatin1String("cut")) || mishap.endsWith(QLatin1String("cut products")))
        csv.chop(10);   // into the last record
    else if (mishap == QLatin1String("not UTF-8"))
        csv.replace("product 1", "product \xff");
    else if (mishap == QLatin1String("columns"))
        csv.replace("\n", ",extra\n");
    const QString root = dir.filePath(QStringLiteral("b"));
    // Runs for every row. It removes a file standing at b and recreates the folder; where b is
    // still a folder, QFile::remove fails on it and mkpath finds it already there.
    auto restoreRoot = qScopeGuard([root] {
        QFile::remove(root);
        QDir().mkpath(root);
    });
    if (mishap == QLatin1String("unwritable")) {
        // Where the staging folder would go there is a file: nothing can be written there.
        QVERIFY(QDir(root).removeRecursively());
        QFile blocker(root);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    Peer peer;
    const quint16 port = second->localPort();
    QSignalSpy handled(second.get(), &SyncListener::itemHandled);
    if (mishap.startsWith(QLatin1String("groups"))) {
        // One group, id 5, code 07, small enough for one chunk; sent before the products.
        const QByteArray groups = "id,name,price,unit,type,label_id,label_name,code\n5,苹果组,3.5,kg,称重,-1,,07\n";
        // Held until the products come: nothing is told of them yet.
        peer.announce(SyncPriceGroups, QStringLiteral("priceGroup.csv"), groups.size(), port);
        peer.send(fileChunk(groups, 0), port);
    }
    if (mishap == QLatin1String("busy")) {
        // Another device of the shop: another address.
        setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:127.0.0.1,127.0.0.3;sync_key:%1;}").arg(kShopKey));
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        const QByteArray announcement = "pr.csv:5000";
        other.writeDatagram(SyncData::seal(makeSyncHeader(SyncGoods, announcement.size(), true) + announcement,
                                           SyncData::macKey(kShopKey), SyncData::Direction::Request, kLoopback),
                            QHostAddress::LocalHost, port);
    }
    if (mishap == QLatin1String("logo")) {
        // An entry outside the logo folder; the verdict is read from the end answer, not from
        // transfer()'s result.
        transfer(*second, peer, SyncLogo, QStringLiteral("logo.zip"), zipWith(QStringLiteral("elsewhere/logo.png"), "x"));
    } else if (mishap.startsWith(QLatin1String("logo,")) || mishap.startsWith(QLatin1String("data,"))) {
        const bool logo = mishap.startsWith(QLatin1String("logo,"));
        const QString entry = logo ? QStringLiteral("plugins/logo/shop.png") : QStringLiteral("YALO_Service_gRPC/yalo.db");
        // Packed small, unpacked large: the received archive is written, what comes out of it is not.
        const QByteArray archive = zipWith(entry, logo ? QByteArray(64 * 1024, 'p') : galleryDatabase(QStringLiteral("new")));
        // Where the unpacked entry would go; unblock removes whatever stands there at scope end.
        const QString live = root + QLatin1Char('/') + entry;
        auto unblock = qScopeGuard([live] { QDir(live).removeRecursively(); });
        if (mishap.endsWith(QLatin1String("folder")))
            QVERIFY(QDir().mkpath(live));
        bool taken = false;
        {
            // limitFileSize caps file writes while the object it returns lives; the optional
            // confines it to this block.
            std::optional<decltype(limitFileSize(0))> diskFull;
            if (mishap.endsWith(QLatin1String("disk full"))) {
                const QByteArray content = logo ? QByteArray(64 * 1024, 'p') : galleryDatabase(QStringLiteral("new"));
                // Shows that a cap 512 bytes above the archive's size lets the archive be written
                // but not its larger content.
                QVERIFY(archive.size() + 512 < content.size());
                diskFull.emplace(limitFileSize(archive.size() + 512));
            }
            taken = transfer(*second, peer, logo ? SyncLogo : SyncAiData,
                             logo ? QStringLiteral("logo.zip") : QStringLiteral("ai0.zip"), archive);
        }
        // Neither case leaves a regular file at the live path.
        QVERIFY(!taken);
        QVERIFY(!QFileInfo(live).isFile());
    } else if (mishap == QLatin1String("lost")) {
        // Chunk 0 is never sent, so the products stay incomplete until the end of sync reports
        // them.
        QVERIFY(SyncData::chunkCount(csv.size()) >= 2);
        peer.announce(SyncGoods, QStringLiteral("pr.csv"), csv.size(), port);
        for (int i = 1; i < SyncData::chunkCount(csv.size()); ++i)
            peer.send(fileChunk(csv, i), port);
    } else if (mishap != QLatin1String("groups alone")) {
        transfer(*second, peer, SyncGoods, QStringLiteral("pr.csv"), csv);
    }
    // The spy is made before the end, so syncEnded is caught even if it fires while answer() is
    // waiting.
    QSignalSpy ended(second.get(), &SyncListener::syncEnded);
    peer.send(makeSyncHeader(SyncEnd, 0, false), port);
    const QByteArray answer = peer.answer();
    SyncData::Sealed sealed;
    QVERIFY(SyncData::unseal(answer, SyncData::macKey(kShopKey), SyncData::Direction::Answer, kLoopback, &sealed));
    SyncHeader header;
    QVERIFY(SyncData::readHeader(sealed.body, &header));
    QCOMPARE(header.type, int(SyncEnd));
    QCOMPARE(QString::fromUtf8(sealed.body.mid(SyncHeader::size)), outcomes);
    QCOMPARE(header.length, sealed.body.size() - SyncHeader::size);
    QVERIFY(ended.size() == 1 || ended.wait(10000));
    // The product count follows the first outcome line: 40 when products applied, otherwise OWN
    // alone.
    const bool productsApplied = outcomes.startsWith(QLatin1String("32:1"));
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), productsApplied ? 40 : 1);
    const QList<PriceGroup> groups = loadPriceGroups();
    if (mishap == QLatin1String("groups")) {
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().id, 5);
        QCOMPARE(groups.first().code, QStringLiteral("07"));
        QCOMPARE(groups.first().name, QStringLiteral("苹果组"));
    } else {
        QVERIFY(groups.isEmpty());
    }
    // Groups are cleared so the next row starts with none.
    clearPriceGroups();
    // A second end from the same device lists nothing: each sync its own.
    peer.send(makeSyncHeader(SyncEnd, 0, false), port);
    QVERIFY(SyncData::unseal(peer.answer(), SyncData::macKey(kShopKey), SyncData::Direction::Answer, kLoopback, &sealed));
    QCOMPARE(sealed.body, makeSyncHeader(SyncEnd, 0, false));
}

namespace {

// The sender's price groups as its export writes them: `count` groups from
// id 5 on (enough of them fill more than one chunk).
QByteArray senderGroups(int count)
{
    // With count 20 the long names push the CSV past one chunk; ids and codes run 5, 6, … and S5,
    // S6, ….
    QByteArray csv = "id,name,price,unit,type,label_id,label_name,code\n";
    for (int i = 0; i < count; ++i)
        csv += QStringLiteral("%1,发送方的组 %1 with a name long enough to fill the chunks,3.5,kg,称重,-1,,S%1\n")
                   .arg(5 + i)
                   .toUtf8();
    return csv;
}

} // namespace

// A catalogue goes in only with the price groups its products name: when the
// groups did not come (a chunk lost, another version's columns, their
// announcement lost, refused while another device's transfer ran) or the
// store refuses them, this device's products and groups stay as they were
// (its own product of group 5 keeps its own group 5), and the end answer says
// why. Products in no group need no groups.
void TstSyncListener::productsOnlyWithTheirGroups_data()
{
    QTest::addColumn<QString>("mishap");
    QTest::addColumn<bool>("productsInGroups");
    QTest::addColumn<QString>("outcomes");
    // Chunk 1 of 20 groups is lost: the groups are incomplete and the products refused with the
    // reason groups.
    QTest::newRow("a chunk of the groups lost") << "chunk" << true << "65536:0:incomplete\n32:0:groups";
    QTest::newRow("the groups in other columns") << "columns" << true << "65536:0:file\n32:0:groups";
    // The sender's store still holds a group without a price: told as such.
    QTest::newRow("a group priced nan") << "unpriced" << true << "65536:0:price\n32:0:groups";
    QTest::newRow("a group priced NULL") << "NULL price" << true << "65536:0:price\n32:0:groups";
    QTest::newRow("the groups' announcement lost") << "announcement" << true << "32:0:groups";
    QTest::newRow("the groups refused as busy") << "busy" << true << "65536:0:busy\n32:0:groups";
    // Here the products are decided first, and both items report the store's refusal.
    QTest::newRow("the store refuses the groups after the products") << "store" << true << "32:0:store\n65536:0:store";
    // Products that name no group go in even though the groups were lost.
    QTest::newRow("no group named, the groups lost") << "announcement" << false << "32:1";
}

void TstSyncListener::productsOnlyWithTheirGroups()
{
    QFETCH(QString, mishap);
    QFETCH(bool, productsInGroups);
    QFETCH(QString, outcomes);
    // The sender's catalogue: 30 products, the first ten in its group 5.
    for (int i = 0; i < 30; ++i)
        store->insertSqlValue(QStringLiteral("bh,mc"),
                              QVariantList{QStringLiteral("C%1").arg(i), QStringLiteral("product %1").arg(i)},
                              QStringLiteral("pr"));
    // Ten of the sender's products name group 5, which this device also has, under code R5.
    if (productsInGroups)
        store->updateSqlValue(QStringLiteral("bh in ('C0','C1','C2','C3','C4','C5','C6','C7','C8','C9')"),
                              QStringLiteral("groupId = 5"), QStringLiteral("pr"));
    const QString exported = store->exportCsv(QStringLiteral("pr"));
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray products = file.readAll();
    file.close();
    file.remove();
    // This device: its own product in its own group 5.
    store->deleteSqlValue(QString(), QStringLiteral("pr"));
    clearPriceGroups();
    // This device's own state: group 5, code R5, named own group, with product OWN in it; the
    // checks at the end show whether any of it changed.
    QVERIFY(store->execSqlValues({{QStringLiteral("insert into priceGroup (id, name, price, unit, type, label_id, "
                                                  "label_name, code) values (5, 'own group', 9.9, '个', '计件', -1, '', 'R5')"),
                                   {}},
                                  {QStringLiteral("insert into pr (bh, mc, groupId) values ('OWN', 'own', 5)"), {}}}));
    // Drops the three refuse_* triggers if a row added them and empties the groups, so later rows
    // are unaffected.
    auto restore = qScopeGuard([this] {
        store->execSqlValues({{QStringLiteral("drop trigger if exists refuse_insert_priceGroup"), {}},
                              {QStringLiteral("drop trigger if exists refuse_update_priceGroup"), {}},
                              {QStringLiteral("drop trigger if exists refuse_delete_priceGroup"), {}}});
        clearPriceGroups();
    });

    // 20 groups for the lost-chunk row, so that there is a chunk 1 to lose; one group otherwise.
    QByteArray groups = senderGroups(mishap == QLatin1String("chunk") ? 20 : 1);
    if (mishap == QLatin1String("columns"))
        groups.replace("label_name,code", "label_name,group_code");
    if (mishap == QLatin1String("unpriced"))
        groups.replace(",3.5,", ",nan,");
    if (mishap == QLatin1String("NULL price"))
        groups.replace(",3.5,", ",,");
    // Every item and the end carry this sync id, which the answer must echo.
    const quint32 sync = 0x123456;
    const quint16 port = first->localPort();
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    if (mishap == QLatin1String("busy")) {
        // Another device of the shop is sending its logo.
        setSystemSet(QStringLiteral("{cur_scale_no:7;sync_peers:127.0.0.1,127.0.0.3;sync_key:%1;}").arg(kShopKey));
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        auto sealed = [](const QByteArray &datagram) {
            return SyncData::seal(datagram, SyncData::macKey(kShopKey), SyncData::Direction::Request, kLoopback);
        };
        const QByteArray logo = zipWith(QStringLiteral("plugins/logo/other.png"), "other");
        const QByteArray announcement = "logo.zip:" + QByteArray::number(logo.size());
        other.writeDatagram(sealed(makeSyncHeader(SyncLogo, announcement.size(), true) + announcement),
                            QHostAddress::LocalHost, port);
        // The other device's logo transfer must be open before the groups arrive, so they are
        // refused as busy; its one chunk then closes it before the products come.
        QTRY_VERIFY_WITH_TIMEOUT(first->isReceivingFile(), 10000);
        peer.sendFile(SyncPriceGroups, QStringLiteral("priceGroup.csv"), groups, port, sync);
        QTRY_VERIFY_WITH_TIMEOUT(!handled.isEmpty(), 10000);
        // The other device's transfer ends before the products come.
        other.writeDatagram(sealed(SyncData::chunk(0, 1, logo)), QHostAddress::LocalHost, port);
        QTRY_VERIFY_WITH_TIMEOUT(!first->isReceivingFile(), 10000);
    } else if (mishap == QLatin1String("announcement")) {
        // Its chunks come without it: they are not taken as anything.
        for (int i = 0; i < SyncData::chunkCount(groups.size()); ++i)
            peer.send(SyncData::chunk(i, SyncData::chunkCount(groups.size()), groups.mid(i * 1024, 1024)), port);
    } else {
        // Write refusal on priceGroup is installed before anything is sent.
        if (mishap == QLatin1String("store"))
            QVERIFY(refuseWrites(store.get(), QStringLiteral("priceGroup")));
        QVERIFY(SyncData::chunkCount(groups.size()) >= (mishap == QLatin1String("chunk") ? 2 : 1));
        peer.sendFile(SyncPriceGroups, QStringLiteral("priceGroup.csv"), groups, port, sync,
                      mishap == QLatin1String("chunk") ? QList<int>{1} : QList<int>{});
    }
    // The products follow at once, as the sender sends them.
    handled.clear();
    // Earlier verdicts were cleared just above, so the wait below sees only verdicts that follow
    // the products.
    peer.sendFile(SyncGoods, QStringLiteral("pr.csv"), products, port, sync);
    auto productsHandled = [&handled] {
        for (const QList<QVariant> &item : qAsConst(handled)) {
            if (item.at(0).toInt() == SyncGoods)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(productsHandled(), 10000);
    // The end carries the same sync id as the items.
    peer.send(makeSyncHeader(SyncEnd, 0, false, sync), port);
    quint32 answered = 0;
    QString got;
    QVERIFY(peer.endAnswer(&answered, &got));
    QCOMPARE(answered, sync);
    QCOMPARE(got, outcomes);

    QStringList codes;
    // Each product as code:groupId, e.g. OWN:5; a product with no group gives an empty id.
    for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("bh, groupId"), QString(), QStringLiteral("pr")))
        codes << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
    const QList<PriceGroup> after = loadPriceGroups();
    // Group 5 is the only group in every row; in the refused rows it is still the local R5 named
    // own group.
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().id, 5);
    if (outcomes == QLatin1String("32:1")) {
        // The catalogue came; no product names a group, this device's group stays unused.
        QCOMPARE(codes.size(), 30);
        QVERIFY(!codes.contains(QStringLiteral("OWN:5")));
        QCOMPARE(after.first().code, QStringLiteral("R5"));
        return;
    }
    QCOMPARE(codes, QStringList{QStringLiteral("OWN:5")});
    QCOMPARE(after.first().code, QStringLiteral("R5"));
    QCOMPARE(after.first().name, QStringLiteral("own group"));
}

// Each sync is answered with its own items: a sync whose end never came does
// not lend its items to the next sync of the same sender, and is still
// answered with them when its end comes after all; a sender that names no
// sync is answered as before.
void TstSyncListener::eachSyncAnsweredWithItsOwn()
{
    const quint16 port = first->localPort();
    // Each run has its own socket and its own sync id; both come from the same address.
    Peer first_run;
    Peer second_run;
    const quint32 early = 0x000101;
    const quint32 late = 0x000202;
    // The first sync: its title taken, its products cut (a chunk lost); its end does not come yet.
    first_run.sendText(SyncCustomTitle, QStringLiteral("first title"), port, early);
    const QByteArray csv = exportedCatalogue(40);
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    // Chunk 1 is left out, and this sync's end is held back until the second run has been
    // answered.
    first_run.sendFile(SyncGoods, QStringLiteral("pr.csv"), csv, port, early, {1});
    // The second sync from the same device: only its settings.
    second_run.sendText(SyncShowSetting, QStringLiteral("{columns:4;}"), port, late);
    second_run.send(makeSyncHeader(SyncEnd, 0, false, late), port);
    quint32 answered = 0;
    QString outcomes;
    QVERIFY(second_run.endAnswer(&answered, &outcomes));
    QCOMPARE(answered, late);
    QCOMPARE(outcomes, QStringLiteral("16384:1"));
    // The first sync's end comes at last: its own items, the cut products among them.
    first_run.send(makeSyncHeader(SyncEnd, 0, false, early), port);
    QVERIFY(first_run.endAnswer(&answered, &outcomes));
    QCOMPARE(answered, early);
    QCOMPARE(outcomes, QStringLiteral("256:1\n32:0:incomplete"));
    // A sender that names no sync.
    Peer older;
    // This sender's items and end name no sync, and it is answered with sync 0.
    older.sendText(SyncFilterSku, QStringLiteral("A1"), port);
    older.send(makeSyncHeader(SyncEnd, 0, false), port);
    QVERIFY(older.endAnswer(&answered, &outcomes));
    QCOMPARE(answered, quint32(0));
    QCOMPARE(outcomes, QStringLiteral("1024:1"));
}

// Learned data that comes while earlier learned data waits for the service
// is refused with its reason; the earlier stays and its sender is answered
// with what became of it once the service has ended.
void TstSyncListener::secondLearnedDataWhileTheFirstWaits()
{
    disconnect(first.get(), &SyncListener::serviceExitRequested, first.get(), nullptr);
    const quint16 port = first->localPort();
    Peer earlier;
    Peer later;
    QSignalSpy exitAsked(first.get(), &SyncListener::serviceExitRequested);
    earlier.sendFile(SyncAiData, QStringLiteral("ai0.zip"),
                     zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("earlier"))),
                     port, 0x11);
    QVERIFY(exitAsked.wait(10000) || !exitAsked.isEmpty());
    // Arrives while the earlier data waits for the service, under another sync id and from another
    // socket.
    later.sendFile(SyncAiData, QStringLiteral("ai0.zip"),
                   zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("later"))),
                   port, 0x22);
    later.send(makeSyncHeader(SyncEnd, 0, false, 0x22), port);
    quint32 answered = 0;
    QString outcomes;
    QVERIFY(later.endAnswer(&answered, &outcomes));
    QCOMPARE(outcomes, QStringLiteral("16:0:waiting"));
    // The earlier sender's end waits for the service.
    QSignalSpy ended(first.get(), &SyncListener::syncEnded);
    // syncEnded fires for the earlier end, but its answer is held until the service stops.
    earlier.send(makeSyncHeader(SyncEnd, 0, false, 0x11), port);
    QVERIFY(ended.wait(10000));
    QVERIFY(!earlier.hasAnswer());
    // Stopping the service lets the earlier data in, and the held answer goes out with sync id
    // 0x11.
    first->serviceStopped();
    QVERIFY(earlier.endAnswer(&answered, &outcomes));
    QCOMPARE(answered, quint32(0x11));
    QCOMPARE(outcomes, QStringLiteral("16:1"));
    QFile db(dir.filePath(QStringLiteral("a/YALO_Service_gRPC/yalo.db")));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), galleryDatabase(QStringLiteral("earlier")));
}

// A synced gallery goes in only when it is a whole database, and the old
// gallery's journal does not stay beside the new one.
void TstSyncListener::syncedGalleryCheckedWhole()
{
    const QString service = dir.filePath(QStringLiteral("a/YALO_Service_gRPC"));
    QDir(service).removeRecursively();
    QDir().mkpath(service);
    const QByteArray old = galleryDatabase(QStringLiteral("old"));
    for (const QString &name : {QStringLiteral("yalo.db"), QStringLiteral("yalo.db-journal")}) {
        QFile file(service + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.endsWith(QLatin1String("journal")) ? QByteArray("old journal") : old);
    }
    QByteArray damaged = galleryDatabase(QStringLiteral("damaged"));
    // Half of a real database and then plain text: both must be refused and the old database left
    // untouched.
    damaged.truncate(damaged.size() / 2);
    Peer peer;
    QVERIFY(!transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"),
                      zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), damaged)));
    QVERIFY(!transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"),
                      zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), "not a database at all")));
    QFile db(service + QStringLiteral("/yalo.db"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), old);
    db.close();
    QVERIFY(transfer(*first, peer, SyncAiData, QStringLiteral("ai0.zip"),
                     zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("new")))));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), galleryDatabase(QStringLiteral("new")));
    // Once the whole new database is in, the old journal beside it is gone.
    QVERIFY(!QFile::exists(service + QStringLiteral("/yalo.db-journal")));
}

// What a configuration sync stores is what the running scale reader uses:
// the recognition weight, the decimal places and the preset tare.
void TstSyncListener::syncedReaderSettingsRun_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("recognition weight") << int(SyncAiSet) << "{rec_weight:150;rec_sleep:80;}" << "rec" << 0.15;
    // As at start-up: a cleared field is 0 g, a key never set 20 g.
    QTest::newRow("recognition weight cleared") << int(SyncAiSet) << "{rec_weight:0;rec_sleep:80;}" << "rec" << 0.0;
    QTest::newRow("recognition weight never set") << int(SyncAiSet) << "{rec_sleep:80;}" << "rec" << 0.02;
    // The division is this device's scale's own: it runs, not the sender's.
    QTest::newRow("decimal places of the device's own scale")
        << int(SyncWeightSet) << "{decimal_type:3;preset_tare:0;}" << "decimals" << 2.0;
    // A weight shown in 克 or g is read to whole grams, whatever the division.
    QTest::newRow("weight shown in grams")
        << int(SyncWeightSet) << "{show_unit:4;show_unit_text:克;decimal_type:3;}" << "decimals" << 0.0;
}

void TstSyncListener::syncedReaderSettingsRun()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(double, expected);
    // A scale reader on /dev/null, used only for its stored values; handing it to the hub lets the
    // listener's applied rows reach it.
    SerialThread reader(QStringLiteral("DJ"), QStringLiteral("/dev/null"), 9600);
    // Starts from 1234 and 3, so a reader left alone fails every row's expectation.
    reader.setRecWeight(1234);   // neither of the rows' values
    reader.setDecimalType(3);
    hub->reader = &reader;
    const QString weightSet = row(QStringLiteral("weight_set"));
    auto unset = qScopeGuard([this, weightSet] {
        hub->reader = nullptr;
        setDbRowValue(store.get(), QStringLiteral("weight_set"), weightSet);
    });
    // This device's own division is 2, so the decimals row expects 2, not the 3 that was sent.
    QVERIFY(setDbRowValue(store.get(), QStringLiteral("weight_set"), QStringLiteral("{decimal_type:2;}")));
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendText(type, text, first->localPort(), 0x31);
    QVERIFY(handled.wait(10000) || !handled.isEmpty());
    QCOMPARE(handled.first().at(1).toBool(), true);
    // The expected values trace as: 150 read as 0.15, a cleared 0 as 0, a missing key as 0.02;
    // decimals 2 from the device's own row, and 0 when the weight is shown in grams.
    QCOMPARE(value == QLatin1String("rec") ? reader.recWeight() : double(reader.decimalType()), expected);
}

// A synced switch to pass learned data on is asked of the running service
// (the stand-in refuses it): the row then says what the service does.
void TstSyncListener::syncedLanSyncAskedOfTheService()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    // A real service process; the test is skipped above when its program is missing.
    ServiceFixture service(0);
    QVERIFY(service.start());
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    client.setRequestTimeout(10000);
    // The hub's client is the one the listener asks; the guard clears it again.
    hub->client = &client;
    auto unset = qScopeGuard([this] { hub->client = nullptr; });
    store->updateSqlValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("v = '{lan_sycn:0;}'"), QStringLiteral("db"));
    Peer peer;
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    peer.sendText(SyncAiSet, QStringLiteral("{lan_sycn:1;rec_weight:30;}"), first->localPort(), 0x41);
    QVERIFY(handled.wait(10000) || !handled.isEmpty());
    QCOMPARE(handled.first().at(1).toBool(), true);
    // Exactly one request reaches the service; the row then settles back at 0 while rec_weight 30
    // is stored as sent.
    QTRY_COMPARE_WITH_TIMEOUT(service.requestCount(QStringLiteral("GET /yalo/ai/gallery/synconlearn")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(SqLite::getValue(row(QStringLiteral("ai_set")), QStringLiteral("lan_sycn")),
                              QStringLiteral("0"), 10000);
    QCOMPARE(SqLite::getValue(row(QStringLiteral("ai_set")), QStringLiteral("rec_weight")), QStringLiteral("30"));
    service.process().stop();
}

// The logo path is stored only once the picture it names is here: a logo
// lost on the way leaves the logo there was.
void TstSyncListener::logoPathOnlyWithItsPicture_data()
{
    QTest::addColumn<bool>("pictureLost");
    QTest::addColumn<QString>("outcomes");
    QTest::newRow("the picture came") << false << "128:1\n512:1";
    QTest::newRow("the picture lost") << true << "128:0:incomplete\n512:0:logo";
}

void TstSyncListener::logoPathOnlyWithItsPicture()
{
    QFETCH(bool, pictureLost);
    QFETCH(QString, outcomes);
    // An old logo path that is either kept or replaced.
    store->updateSqlValue(QStringLiteral("k = 'logo_path'"), QStringLiteral("v = './plugins/logo/old.png'"),
                          QStringLiteral("db"));
    const quint16 port = first->localPort();
    Peer peer;
    const quint32 sync = 0x51;
    // The path text arrives before the picture it names.
    peer.sendText(SyncLogoPath, QStringLiteral("./plugins/logo/new.png"), port, sync);
    // 3000 uncompressed bytes make at least two chunks, so chunk 0 can be lost while the transfer
    // stays open.
    const QByteArray logo = zipOf({{QStringLiteral("plugins/logo/new.png"), QByteArray(3000, 'p')}},
                                  QFile::ReadOwner | QFile::WriteOwner, false);
    QVERIFY(SyncData::chunkCount(logo.size()) >= 2 || !pictureLost);
    peer.sendFile(SyncLogo, QStringLiteral("logo.zip"), logo, port, sync,
                  pictureLost ? QList<int>{0} : QList<int>{});
    peer.send(makeSyncHeader(SyncEnd, 0, false, sync), port);
    quint32 answered = 0;
    QString got;
    QVERIFY(peer.endAnswer(&answered, &got));
    QCOMPARE(got, outcomes);
    QCOMPARE(row(QStringLiteral("logo_path")),
             pictureLost ? QStringLiteral("./plugins/logo/old.png") : QStringLiteral("./plugins/logo/new.png"));
    // Removes the logo folder so later tests start without it.
    QDir(dir.filePath(QStringLiteral("a/plugins"))).removeRecursively();
}

// A file announced while a transfer of the same device is open: from the
// same socket it is the sender's next file (the open one lost chunks and is
// told as incomplete); from another socket naming another sync (the device's
// recognition service passing learned data on) the open one goes on and the
// new one is refused as busy.
void TstSyncListener::nextFileOfTheSameSender_data()
{
    QTest::addColumn<bool>("sameSocket");
    QTest::addColumn<QString>("outcomes");
    QTest::newRow("the sender's next file") << true << "128:0:incomplete\n32:1";
    QTest::newRow("another sender of the device") << false << "32:0:busy";
}

void TstSyncListener::nextFileOfTheSameSender()
{
    QFETCH(bool, sameSocket);
    QFETCH(QString, outcomes);
    const quint16 port = first->localPort();
    const quint32 sync = 0x61;
    Peer dialog;
    Peer service;
    // open is the socket that starts the logo: the dialog itself, or a separate service socket.
    Peer &open = sameSocket ? dialog : service;
    const QByteArray logo = zipOf({{QStringLiteral("plugins/logo/open.png"), QByteArray(3000, 'o')}},
                                  QFile::ReadOwner | QFile::WriteOwner, false);
    QVERIFY(SyncData::chunkCount(logo.size()) >= 2);
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    // The logo misses chunk 1; from the service socket it names no sync.
    open.sendFile(SyncLogo, QStringLiteral("logo.zip"), logo, port, sameSocket ? sync : 0, {1});
    QTRY_VERIFY_WITH_TIMEOUT(first->isReceivingFile(), 10000);
    dialog.sendFile(SyncGoods, QStringLiteral("pr.csv"), exportedCatalogue(3), port, sync);
    QTRY_VERIFY_WITH_TIMEOUT(!handled.isEmpty(), 10000);
    if (!sameSocket) {
        // The open transfer goes on and completes.
        open.send(SyncData::chunk(1, SyncData::chunkCount(logo.size()), logo.mid(1024, 1024)), port);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("a/plugins/logo/open.png"))), 10000);
    }
    // Only items of this sync are listed, so the service's logo never appears in the busy row.
    dialog.send(makeSyncHeader(SyncEnd, 0, false, sync), port);
    quint32 answered = 0;
    QString got;
    QVERIFY(dialog.endAnswer(&answered, &got));
    QCOMPARE(got, outcomes);
    QDir(dir.filePath(QStringLiteral("a/plugins"))).removeRecursively();
}

// A service passes its learned data on after each learn, unasked and with no
// end of sync after it: a sync that asks for the data later is answered with
// what became of the data passed on for it, not with what became of earlier
// ones.
void TstSyncListener::unaskedLearnedDataNotCountedIntoASync()
{
    const quint16 port = first->localPort();
    Peer service;
    QByteArray damaged = galleryDatabase(QStringLiteral("damaged"));
    damaged.truncate(damaged.size() / 2);
    // Two unasked transfers from one socket with no sync id: the first refused, the second
    // applied.
    QVERIFY(!transfer(*first, service, SyncAiData, QStringLiteral("ai0.zip"),
                      zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), damaged)));
    QVERIFY(transfer(*first, service, SyncAiData, QStringLiteral("ai0.zip"),
                     zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("asked")))));
    Peer dialog;
    const QByteArray awaits = SyncData::endAwaitsLearnedData;
    // An end whose payload is endAwaitsLearnedData, under sync 0x33; the expected answer is a
    // single success line, not the earlier refusal.
    dialog.send(makeSyncHeader(SyncEnd, awaits.size(), false, 0x33) + awaits, port);
    quint32 answered = 0;
    QString outcomes;
    QVERIFY(dialog.endAnswer(&answered, &outcomes));
    QCOMPARE(answered, quint32(0x33));
    QCOMPARE(outcomes, QStringLiteral("16:1"));
}

// Learned data that cannot be put in place once the service has ended (the
// disk full): the old gallery stays, and so does the journal beside it that
// rolls back what the service left half written.
void TstSyncListener::galleryNotPutInKeepsItsJournal()
{
    disconnect(first.get(), &SyncListener::serviceExitRequested, first.get(), nullptr);
    const QString service = dir.filePath(QStringLiteral("a/YALO_Service_gRPC"));
    QDir(service).removeRecursively();
    QDir().mkpath(service);
    const QByteArray old = galleryDatabase(QStringLiteral("old"));
    for (const QString &name : {QStringLiteral("yalo.db"), QStringLiteral("yalo.db-journal")}) {
        QFile file(service + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.endsWith(QLatin1String("journal")) ? QByteArray("old journal") : old);
    }
    QSignalSpy exitAsked(first.get(), &SyncListener::serviceExitRequested);
    Peer peer;
    peer.sendFile(SyncAiData, QStringLiteral("ai0.zip"),
                  zipWith(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("new"))),
                  first->localPort(), 0x44);
    QVERIFY(exitAsked.wait(10000) || !exitAsked.isEmpty());
    QSignalSpy handled(first.get(), &SyncListener::itemHandled);
    {
        // While the 1024-byte cap holds, the swap inside serviceStopped() cannot write the new
        // database.
        const auto full = limitFileSize(1024);
        first->serviceStopped();
    }
    // Exactly one verdict, a failure.
    QCOMPARE(handled.size(), 1);
    QCOMPARE(handled.first().at(1).toBool(), false);
    QFile db(service + QStringLiteral("/yalo.db"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    // Both the old database and its journal stay byte for byte.
    QCOMPARE(db.readAll(), old);
    QFile journal(service + QStringLiteral("/yalo.db-journal"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.readAll(), QByteArray("old journal"));
}

// Creates the application object and runs every slot of TstSyncListener.
QTEST_MAIN(TstSyncListener)
#include "tst_synclistener.moc"
