/*
 * Checks the sync wire format and its senders: header, chunk and seal layouts as exact bytes, the
 * key filtering applied to outgoing settings text, and whole transfers received over loopback. A
 * TempStore's system_set row holds the sync key, and init() rewrites it before each test so the
 * senders seal what they send. Receiver binds a free loopback port and collects datagrams, and
 * opened() checks and strips each seal with the same key, the Request direction and kDevice. A
 * test sends through the code under test and then compares the opened datagrams with bytes made by
 * makeSyncHeader and SyncData::chunk.
 */
#include <QtTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

#include <QtGui/private/qzipreader_p.h>

#include "filesizelimit.h"
#include "syncdata.h"
#include "syncsendqueue.h"
#include "tempstore.h"

namespace {

// init() writes this text into system_set as sync_key, and opened() derives its MAC key from the
// same text, so a datagram opens only when its sender read that key from the store.
const QString kShopKey = QStringLiteral("a shop's own sync key");
const QString kDevice = QStringLiteral("127.0.0.1");

// Replaces the whole system_set row, which is how nothingSentWithoutKey removes the key.
void setSystemSet(SqLite *store, const QString &text)
{
    setDbRowValue(store, QStringLiteral("system_set"), text);
}

// The datagram without its seal, when it carries a request seal under the
// test's key made for kDevice; empty otherwise.
QByteArray opened(const QByteArray &datagram)
{
    // A seal that fails on key, direction or address yields an empty array, so the caller's
    // comparison fails rather than reading a bad body.
    SyncData::Sealed sealed;
    if (!SyncData::unseal(datagram, SyncData::macKey(kShopKey), SyncData::Direction::Request, kDevice, &sealed))
        return QByteArray();
    return sealed.body;
}

QByteArray hex(const char *text)
{
    // Spaces are removed before decoding so byte tables can be written in 4-byte groups; "0000
    // 0005" gives the four bytes 00 00 00 05.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A device at the far end: takes every datagram sent to it.
class Receiver
{
public:
    // Port 0 lets the system choose a free port, and senders are pointed at port().
    Receiver() { socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return socket.localPort(); }
    // The next count datagrams, fewer after a time-out.
    QList<QByteArray> take(int count)
    {
        QElapsedTimer clock;
        clock.start();
        // Gives up after 10 s in total, and the 200 ms wait bounds each pass so the clock is
        // checked again.
        while (queue.size() < count && clock.elapsed() < 10000) {
            if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(200))
                continue;
            // Drains everything pending, which can be more than count; the extra datagrams wait in
            // queue for the next take().
            while (socket.hasPendingDatagrams())
                queue << socket.receiveDatagram().data();
        }
        const QList<QByteArray> taken = queue.mid(0, count);
        // Only the taken datagrams are removed, so a test can take the announcement first and its
        // chunks afterwards.
        queue = queue.mid(taken.size());
        return taken;
    }

private:
    QUdpSocket socket;
    QList<QByteArray> queue;
};

} // namespace

// The header and chunk layouts and the senders, over loopback.
class TstSyncData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void header_data();
    void header();
    void readHeader_data();
    void readHeader();
    void chunkLayout();
    void chunkCount_data();
    void chunkCount();
    void sqlText_data();
    void sqlText();
    void outgoingText_data();
    void outgoingText();
    void dropKey_data();
    void dropKey();
    void seal_data();
    void seal();
    void nothingSentWithoutKey();
    void goodsFile();
    void logoFile();
    void logoFileOnFullDisk();
    void queuedLogoOnFullDisk();

private:
    // Created once for all tests; init() resets only its system_set row.
    std::unique_ptr<TempStore> store;
};

void TstSyncData::initTestCase()
{
    store = std::make_unique<TempStore>();
}

void TstSyncData::cleanupTestCase()
{
    store.reset();
}

void TstSyncData::init()
{
    // Runs before every test function and data row, so a test that removes the key does not leave
    // the next one without it.
    setSystemSet(store->get(), QStringLiteral("{cur_scale_no:4;sync_key:%1;}").arg(kShopKey));
}

void TstSyncData::header_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QByteArray>("bytes");
    // Read from the rows: five big-endian 32-bit words, namely the fixed first word, a zero word,
    // the type, the length and the flag as 0 or 1; type 32 is 00000020 and length 11 is 0000000B.
    QTest::newRow("settings row") << 2 << 5 << false << hex("59414C4F 00000000 00000002 00000005 00000000");
    QTest::newRow("announcement") << 32 << 11 << true << hex("59414C4F 00000000 00000020 0000000B 00000001");
    QTest::newRow("end of sync") << 0x100000 << 0 << false << hex("59414C4F 00000000 00100000 00000000 00000000");
}

void TstSyncData::header()
{
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(bool, flag);
    QTEST(makeSyncHeader(type, length, flag), "bytes");
}

void TstSyncData::readHeader_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("type");
    QTest::newRow("whole") << makeSyncHeader(4, 0, false) << true << 4;
    // Only the fifth byte of the second word is checked; the type is still read from the third
    // word.
    QTest::newRow("bytes 5-7 not examined") << hex("59414C4F 00FFFFFF 00000008") << true << 8;
    // Eight bytes or more are accepted even when the type word is cut off, and the missing fields
    // read as 0.
    QTest::newRow("short: fields read as 0") << hex("59414C4F 00000000 0000") << true << 0;
    QTest::newRow("fifth byte not zero") << hex("59414C4F 01000000 00000002") << false << 0;
    QTest::newRow("other magic") << hex("59414C41 00000000 00000002") << false << 0;
    QTest::newRow("shorter than 8 bytes") << hex("59414C4F 00") << false << 0;
}

void TstSyncData::readHeader()
{
    QFETCH(QByteArray, datagram);
    SyncHeader header;
    // The type is compared even for refused datagrams, and those rows expect 0.
    QTEST(SyncData::readHeader(datagram, &header), "accepted");
    QTEST(header.type, "type");
}

void TstSyncData::chunkLayout()
{
    // Index word, count word, then the data itself; an empty chunk is just the two words.
    QCOMPARE(SyncData::chunk(1, 3, "ab"), hex("00000001 00000003 6162"));
    QCOMPARE(SyncData::chunk(0, 1, QByteArray()), hex("00000000 00000001"));
}

void TstSyncData::chunkCount_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("count");
    QTest::newRow("empty file: one chunk") << qint64(0) << 1;
    // Chunks hold 1024 bytes: 2500 = 1024 + 1024 + 452, so 3.
    QTest::newRow("2500 bytes") << qint64(2500) << 3;
    // 2048 fills two chunks exactly, and an empty third one marks the end.
    QTest::newRow("multiple of 1024 ends with an empty chunk") << qint64(2048) << 3;
}

void TstSyncData::chunkCount()
{
    QFETCH(qint64, size);
    QTEST(SyncData::chunkCount(size), "count");
}

void TstSyncData::sqlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    // "{title:" and ";}" are 9 bytes and each of the two characters is 3 bytes in UTF-8, so 15
    // bytes for 11 characters.
    QTest::newRow("length counts UTF-8 bytes") << QStringLiteral("{title:苹果;}") << 15;
}

void TstSyncData::sqlText()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    Receiver device;
    sendSqlData(QStringLiteral("127.0.0.1"), device.port(), SyncCustomTitle, text);
    const QList<QByteArray> got = device.take(1);
    QCOMPARE(got.size(), 1);
    // Header, body and seal: for the empty row this is SyncHeader::size + 0 + sealBytes.
    QCOMPARE(got.first().size(), SyncHeader::size + bytes + SyncData::sealBytes);
    // The header's length field counts UTF-8 bytes, not QString characters.
    QCOMPARE(opened(got.first()), makeSyncHeader(SyncCustomTitle, bytes, false) + text.toUtf8());
}

void TstSyncData::outgoingText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::newRow("scale number stays home")
        << int(SyncSystemSet) << "{cur_scale_no:3;weighting:1;}" << "{weighting:1;}";
    QTest::newRow("without the key unchanged") << int(SyncSystemSet) << "{weighting:1;}" << "{weighting:1;}";
    QTest::newRow("virtual port switch stays home")
        << int(SyncWeightSet) << "{isVirtualPort:1;baud:9600;}" << "{baud:9600;}";
    QTest::newRow("learned-data marks stay home")
        << int(SyncAiSet) << "{extracted_code:9;ai_data_last_upload_date:2026;preLearn:1;}" << "{preLearn:1;}";
    // Filtering depends on the row type: SyncFilterSku text keeps even cur_scale_no.
    QTest::newRow("other rows unchanged") << int(SyncFilterSku) << "{cur_scale_no:3;}" << "{cur_scale_no:3;}";
    QTest::newRow("sync key, allow-list and device id stay home")
        << int(SyncSystemSet) << "{sync_key:secret;a:1;sync_peers:10.0.0.2;deviceId:D7;}" << "{a:1;}";
    // Every occurrence of a removed key goes, not only the first.
    QTest::newRow("a key written twice goes twice")
        << int(SyncSystemSet) << "{sync_key:s1;a:1;sync_key:s2;}" << "{a:1;}";
    QTest::newRow("update key stays home")
        << int(SyncSystemSet) << "{updatePublicKey:MCowBQYDK2VwAyEA;cloudAddress:http://cloud;}"
        << "{cloudAddress:http://cloud;}";
    QTest::newRow("the device's own mode, password, presets key and scale stay home")
        << int(SyncSystemSet)
        << "{pluginMode:1;isPassword:1;settingPassword:pbkdf2$1000$aa$bb;weighting:1;presetsKey:k;"
           "cur_scale_type:DJ;cur_scale_port:COM3;cur_scale_baud:9600;}"
        << "{weighting:1;}";
    QTest::newRow("POS link's LAN switch stays home")
        << int(SyncSystemSet) << "{posLinkLan:1;triggerMode:1;output_type:2;}" << "{triggerMode:1;output_type:2;}";
    QTest::newRow("virtual port name stays home")
        << int(SyncWeightSet) << "{virtualPort:/dev/pts/3;baud:9600;}" << "{baud:9600;}";
    QTest::newRow("camera stays home") << int(SyncAiSet) << "{rec_video:USB Camera;rec_weight:0.1;}"
                                       << "{rec_weight:0.1;}";
    QTest::newRow("scale's capacity stays home")
        << int(SyncWeightSet) << "{max_weight:0;preset_tare:100;}" << "{preset_tare:100;}";
    QTest::newRow("scale's division stays home")
        << int(SyncWeightSet) << "{digit:2;decimal_type:3;}" << "{digit:2;}";
    QTest::newRow("network address stays home")
        << int(SyncAiSet) << "{ip:192.168.1.20;port:47000;}" << "{port:47000;}";
}

void TstSyncData::dropKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("once") << "{k:1;a:2;}" << "{a:2;}";
    QTest::newRow("twice") << "{k:1;a:2;k:3;}" << "{a:2;}";
    // A final pair without its semicolon is removed up to the closing brace, which stays.
    QTest::newRow("last pair without its semicolon") << "{a:2;k:9}" << "{a:2;}";
    // Keys match only as whole names: "k" leaves "kk" and "xk" alone.
    QTest::newRow("longer key untouched") << "{kk:1;xk:2;}" << "{kk:1;xk:2;}";
    QTest::newRow("absent") << "{a:2;}" << "{a:2;}";
}

void TstSyncData::dropKey()
{
    QFETCH(QString, text);
    // Edits text in place; nothing is returned.
    SyncData::dropKey(text, QStringLiteral("k"));
    QTEST(text, "kept");
}

void TstSyncData::seal_data()
{
    const QByteArray key = SyncData::macKey(kShopKey);
    const QByteArray datagram = makeSyncHeader(SyncFilterSku, 5, false) + "{a:1}";
    // Stamp 1000 and nonce 7 are given explicitly so that seal() can check them after unsealing.
    const QByteArray sealed = SyncData::seal(datagram, key, SyncData::Direction::Request, kDevice, 1000, 7);
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as sealed") << sealed << true;
    QByteArray payload = sealed;
    // The first body byte after the header, so the seal must cover the payload.
    payload[SyncHeader::size] = 'X';
    QTest::newRow("payload changed") << payload << false;
    QByteArray stamp = sealed;
    // Flips the low bit of one byte of the appended seal, three bytes past the body.
    stamp[datagram.size() + 3] = char(stamp.at(datagram.size() + 3) ^ 1);
    QTest::newRow("stamp changed") << stamp << false;
    QTest::newRow("no seal") << datagram << false;
    // One byte short of a whole seal is refused.
    QTest::newRow("cut short") << sealed.left(sealed.size() - 1) << false;
    QTest::newRow("another key")
        << SyncData::seal(datagram, SyncData::macKey(QStringLiteral("another shop")), SyncData::Direction::Request,
                          kDevice, 1000, 7)
        << false;
    // A seal is bound to the address it was made for, not only to the key.
    QTest::newRow("made for another device")
        << SyncData::seal(datagram, key, SyncData::Direction::Request, QStringLiteral("127.0.0.9"), 1000, 7) << false;
    // Same key and address, but the answer direction does not open as a request.
    QTest::newRow("an answer's seal") << SyncData::seal(datagram, key, SyncData::Direction::Answer, kDevice, 1000, 7)
                                      << false;
}

void TstSyncData::seal()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, accepted);
    SyncData::Sealed sealed;
    QCOMPARE(SyncData::unseal(received, SyncData::macKey(kShopKey), SyncData::Direction::Request, kDevice, &sealed),
             accepted);
    if (accepted) {
        QCOMPARE(sealed.body, makeSyncHeader(SyncFilterSku, 5, false) + "{a:1}");
        QCOMPARE(sealed.stamp, qint64(1000));
        QCOMPARE(sealed.nonce, quint64(7));
    }
}

// Without a sync key nothing leaves the device; the next text after the key
// is set is the first to arrive.
void TstSyncData::nothingSentWithoutKey()
{
    // No sync_key, so the first send must not go out at all.
    setSystemSet(store->get(), QStringLiteral("{cur_scale_no:4;}"));
    Receiver device;
    sendSqlData(kDevice, device.port(), SyncCustomTitle, QStringLiteral("first"));
    setSystemSet(store->get(), QStringLiteral("{sync_key:%1;}").arg(kShopKey));
    sendSqlData(kDevice, device.port(), SyncCustomTitle, QStringLiteral("second"));
    // Only one datagram is taken: had "first" gone out it would arrive first and fail the
    // comparison.
    const QList<QByteArray> got = device.take(1);
    QCOMPARE(got.size(), 1);
    // mid() skips the header and leaves only the text.
    QCOMPARE(opened(got.first()).mid(SyncHeader::size), QByteArray("second"));
}

void TstSyncData::outgoingText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QTEST(SyncData::outgoingText(type, text), "sent");
}

// A 2500-byte "pr.csv": the announcement, then chunks of 1024, 1024 and 452
// bytes with count 3; the file is gone afterwards.
void TstSyncData::goodsFile()
{
    QByteArray content;
    for (int i = 0; i < 2500; ++i)
        content.append(char('a' + i % 26));
    QFile file(QStringLiteral("pr.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    Receiver device;
    sendGoodsData(QStringLiteral("127.0.0.1"), device.port(), SyncGoods, QStringLiteral("pr.csv"));
    const QList<QByteArray> got = device.take(4);
    QCOMPARE(got.size(), 4);
    // The announcement carries the file name and size, "pr.csv:2500", 11 bytes with the flag set.
    QCOMPARE(opened(got.at(0)), makeSyncHeader(SyncGoods, 11, true) + "pr.csv:2500");
    QCOMPARE(opened(got.at(1)), SyncData::chunk(0, 3, content.mid(0, 1024)));
    QCOMPARE(opened(got.at(2)), SyncData::chunk(1, 3, content.mid(1024, 1024)));
    // The last chunk holds the 452 bytes left after two full ones.
    QCOMPARE(opened(got.at(3)), SyncData::chunk(2, 3, content.mid(2048)));
    // The sender removes the file once it is sent.
    QVERIFY(!QFile::exists(QStringLiteral("pr.csv")));
}

void TstSyncData::logoFile()
{
    QDir().mkpath(QStringLiteral("plugins/logo"));
    QFile logo(QStringLiteral("plugins/logo/shop.png"));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    // The zip's size is not known ahead, so the test reads it from the announcement below.
    logo.write(QByteArray(3000, 'p'));
    logo.close();

    Receiver device;
    sendLogoData(QStringLiteral("127.0.0.1"), device.port(), SyncLogo, QStringLiteral("plugins/logo/shop.png"));
    QList<QByteArray> got = device.take(1);
    QCOMPARE(got.size(), 1);
    const QByteArray head = opened(got.first());
    SyncHeader header;
    QVERIFY(SyncData::readHeader(head, &header));
    QCOMPARE(header.flag, 1);
    const QString announcement = QString::fromUtf8(head.mid(SyncHeader::size));
    QVERIFY2(announcement.startsWith(QLatin1String("logo.zip:")), qPrintable(announcement));
    // The size after the colon gives the number of chunks to wait for.
    const int count = SyncData::chunkCount(announcement.section(QLatin1Char(':'), 1).toLongLong());
    got = device.take(count);
    QCOMPARE(got.size(), count);
    for (const QByteArray &chunk : qAsConst(got))
        QVERIFY(!opened(chunk).isEmpty());
    // The zip made for sending is gone afterwards.
    QVERIFY(!QFile::exists(QStringLiteral("logo.zip")));
}

// The logo's zip does not fit on the disk: nothing of it is sent (a cut zip
// would be), the next datagram is the next item, and no zip is left behind.
void TstSyncData::logoFileOnFullDisk()
{
    QDir().mkpath(QStringLiteral("plugins/logo"));
    QFile logo(QStringLiteral("plugins/logo/shop.png"));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    for (int i = 0; i < 3000; ++i)
        logo.write(QByteArray::number(i * 7919 % 10007));
    logo.close();

    Receiver device;
    {
        // The limit is held only inside these braces, so the text sent after them runs without it.
        const auto limit = limitFileSize(64);
        // The test fails if this warning is not logged during the send.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("logo not sent"));
        sendLogoData(kDevice, device.port(), SyncLogo, QStringLiteral("plugins/logo/shop.png"));
    }
    // Sent after the logo, so the single datagram received must be this text.
    sendSqlData(kDevice, device.port(), SyncCustomTitle, QStringLiteral("after the logo"));
    const QList<QByteArray> got = device.take(1);
    QCOMPARE(got.size(), 1);
    SyncHeader header;
    QVERIFY(SyncData::readHeader(opened(got.first()), &header));
    QCOMPARE(header.type, int(SyncCustomTitle));
    QVERIFY(!QFile::exists(QStringLiteral("logo.zip")));
}

// The device list's queue packs the logo in memory: a full disk neither
// cuts the zip it sends nor leaves one behind, and the picture arrives whole
// before the next item.
void TstSyncData::queuedLogoOnFullDisk()
{
    QDir().mkpath(QStringLiteral("plugins/logo"));
    QFile logo(QStringLiteral("plugins/logo/shop.png"));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    QByteArray picture;
    for (int i = 0; i < 3000; ++i)
        picture.append(QByteArray::number(i * 7919 % 10007));
    logo.write(picture);
    logo.close();

    Receiver device;
    SyncSendQueue *queue = SyncSendQueue::instance();
    {
        const auto limit = limitFileSize(64);
        // Queued while the limit is held; the queue packs the zip in memory, so the limit must not
        // cut it.
        queue->queueLogo(kDevice, device.port(), SyncLogo, QStringLiteral("plugins/logo/shop.png"), 0);
    }
    queue->queueText(kDevice, device.port(), SyncCustomTitle, QStringLiteral("after the logo"), 0);
    // Waits until the queue has sent everything, logo and text.
    QTRY_COMPARE(queue->pending(), 0);

    QList<QByteArray> got = device.take(1);
    QCOMPARE(got.size(), 1);
    const QByteArray head = opened(got.first());
    SyncHeader header;
    QVERIFY(SyncData::readHeader(head, &header));
    QCOMPARE(header.flag, 1);
    const QString announcement = QString::fromUtf8(head.mid(SyncHeader::size));
    QVERIFY2(announcement.startsWith(QLatin1String("logo.zip:")), qPrintable(announcement));
    const qint64 size = announcement.section(QLatin1Char(':'), 1).toLongLong();
    const int count = SyncData::chunkCount(size);
    // All the logo's chunks plus the text that follows them.
    got = device.take(count + 1);
    QCOMPARE(got.size(), count + 1);
    QByteArray zip;
    for (int i = 0; i < count; ++i)
        zip.append(opened(got.at(i)).mid(SyncData::chunkHeaderBytes));
    QCOMPARE(zip.size(), size);
    QBuffer buffer(&zip);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QZipReader reader(&buffer);
    // The picture must come out of the rebuilt zip byte for byte.
    QCOMPARE(reader.fileData(QStringLiteral("plugins/logo/shop.png")), picture);
    // The last datagram is the text, which shows that the whole logo went first.
    QVERIFY(SyncData::readHeader(opened(got.last()), &header));
    QCOMPARE(header.type, int(SyncCustomTitle));
    QVERIFY(!QFile::exists(QStringLiteral("logo.zip")));
}

QTEST_GUILESS_MAIN(TstSyncData)
#include "tst_syncdata.moc"
