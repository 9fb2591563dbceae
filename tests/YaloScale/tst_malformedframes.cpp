// Built with AddressSanitizer: every decoder and the chain take truncated,
// oversized and lying frames made from the fuzzer's seeds without reading
// outside them.
#include <QtTest>

#include <functional>
#include <memory>

#include "aclasdecode.h"
#include "dahuadecode.h"
#include "decoderchain.h"
#include "rongtadecode.h"
#include "sigangdecode.h"
#include "toledodecode.h"

namespace {

// The chunks of one seed file (format of fuzz_decoderchain.cpp).
QList<QByteArray> seedChunks(const QByteArray &seed)
{
    // Each chunk is a two-byte little-endian length followed by that many bytes, and reading
    // starts at 1, so the seed's first byte is skipped. A length of 0xFFFF carries no bytes and is
    // passed over. For the bytes x 03 00 61 62 63 the result is one chunk "abc". A length past the
    // end yields whatever bytes remain, since mid clamps.
    QList<QByteArray> chunks;
    int pos = 1;
    while (pos + 2 <= seed.size()) {
        const int length = quint8(seed.at(pos)) | (quint8(seed.at(pos + 1)) << 8);
        pos += 2;
        if (length == 0xFFFF)
            continue;
        chunks << seed.mid(pos, length);
        pos += length;
    }
    return chunks;
}

// Built once; each call to a maker returns a new decoder that the caller owns.
const QList<std::function<TransferDecode *()>> &makers()
{
    static const QList<std::function<TransferDecode *()>> list{
        [] { return new DaHuaDecode; }, [] { return new ToledoDecode; }, [] { return new AclasDecode; },
        [] { return new SiGangDecode; }, [] { return new RongTaDecode; }};
    return list;
}

void decodeEverywhere(const QByteArray &frame)
{
    for (const auto &make : makers()) {
        std::unique_ptr<TransferDecode> decoder(make());
        // analysis runs only on frames the decoder claims, and parseData and response run only
        // after analysis succeeds. Every record's name must fit within the frame.
        if (decoder->isMatch(frame) && decoder->analysis(frame)) {
            for (const ScaleData &record : decoder->parseData(frame))
                QVERIFY2(record.name.size() <= frame.size(), qPrintable(record.name));
            // Converting the reply reads all of it.
            decoder->response().toLatin1();
        }
        decoder->reset();
    }
    // A fresh chain for each frame, so no state carries over between pieces.
    DecoderChain chain;
    QList<ScaleData> records;
    QString reply;
    chain.dispatch(frame, &records, &reply);
    for (const ScaleData &record : qAsConst(records))
        QVERIFY(record.name.size() <= frame.size());
}

} // namespace

class TstMalformedFrames : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void lyingToledoCount();
};

void TstMalformedFrames::frames_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QDir dir(QStringLiteral(YALOSCALE_SEED_DIR));
    const QStringList seeds = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY(!seeds.isEmpty());
    for (const QString &name : seeds) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> chunks = seedChunks(file.readAll());
        for (int i = 0; i < chunks.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 chunk %2").arg(name).arg(i))) << chunks.at(i);
    }
}

void TstMalformedFrames::frames()
{
    QFETCH(QByteArray, chunk);
    // Every prefix from empty to whole, and each prefix without its first byte.
    for (int length = 0; length <= chunk.size(); ++length) {
        // A detached copy, so the sanitizer sees the exact end of each piece.
        const QByteArray piece(chunk.constData(), length);
        decodeEverywhere(piece);
        decodeEverywhere(piece.mid(1));
    }
    // A doubled chunk, then a 70000-byte 0xFF tail longer than any 16-bit length, then 4096 zero
    // bytes.
    decodeEverywhere(chunk + chunk);
    decodeEverywhere(chunk + QByteArray(70000, '\xff'));
    decodeEverywhere(chunk + QByteArray(4096, '\0'));
}

void TstMalformedFrames::lyingToledoCount()
{
    // Each frame holds held whole records of size bytes plus half a record, and the decoder must
    // return exactly held records. For command 0x44 and held 2, the frame is 15 + 136 + 34 = 185
    // bytes and bytes 1 and 2 hold 176, little-endian. Byte 3 is 127 in every case.
    for (quint8 command : {quint8(0xA8), quint8(0x44)}) {
        const int size = command == 0xA8 ? 424 : 68;
        for (int held = 0; held <= 2; ++held) {
            QByteArray frame(15 + held * size + size / 2, '\x01');
            frame[0] = 0x02;
            frame[1] = char((frame.size() - 9) & 0xff);
            frame[2] = char((frame.size() - 9) >> 8);
            frame[3] = char(127);
            frame[5] = char(command);
            ToledoDecode decoder;
            QVERIFY(decoder.isMatch(frame));
            QVERIFY(decoder.analysis(frame));
            QCOMPARE(decoder.parseData(frame).size(), held);
        }
    }
}

QTEST_GUILESS_MAIN(TstMalformedFrames)
#include "tst_malformedframes.moc"
