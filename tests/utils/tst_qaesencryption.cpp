/*
 * Checks QAESEncryption against published test vectors for each key size and mode, then checks its
 * padding, key handling and refusals. Encoding pads the plain text with the chosen scheme before
 * the block cipher runs. Decoding leaves that padding in place, so every round trip here calls
 * removePadding as a separate step. A refusal shows up as an empty result from encode or decode
 * rather than as an error.
 */
#include <QtTest>

#include "qaesencryption.h"

namespace {
// Four whole 16-byte blocks (64 bytes), shared by every SP 800-38A row and by badIv.
const QByteArray sp800Plain = QByteArray::fromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const QByteArray sp800Iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray key128 = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray key192 = QByteArray::fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray key256 = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
} // namespace

class TstQAESEncryption : public QObject
{
    Q_OBJECT

private slots:
    void knownVectors_data();
    void knownVectors();
    void paddedRoundTrip_data();
    void paddedRoundTrip();
    void badIv_data();
    void badIv();
    void shortKeyIsZeroFilled();
    void keySchedule();
    void partialBlockRefused();
    void removePadding_data();
    void removePadding();
};

void TstQAESEncryption::knownVectors_data()
{
    // Level and mode are stored as int and cast back to the enums in knownVectors.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    const QByteArray fipsPlain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // ECB rows pass an empty IV, since that mode takes none.
    QTest::newRow("FIPS-197 C.1 AES-128") << int(QAESEncryption::AES_128) << int(QAESEncryption::ECB)
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") << QByteArray() << fipsPlain
        << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("FIPS-197 C.2 AES-192") << int(QAESEncryption::AES_192) << int(QAESEncryption::ECB)
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617") << QByteArray() << fipsPlain
        << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("FIPS-197 C.3 AES-256") << int(QAESEncryption::AES_256) << int(QAESEncryption::ECB)
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
        << QByteArray() << fipsPlain << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");

    // The SP 800-38A rows run the same 64-byte text through each mode and key size.
    QTest::newRow("SP 800-38A ECB-AES128") << int(QAESEncryption::AES_128) << int(QAESEncryption::ECB)
        << key128 << QByteArray() << sp800Plain << QByteArray::fromHex(
            "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
            "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
    QTest::newRow("SP 800-38A CBC-AES128") << int(QAESEncryption::AES_128) << int(QAESEncryption::CBC)
        << key128 << sp800Iv << sp800Plain << QByteArray::fromHex(
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("SP 800-38A CBC-AES192") << int(QAESEncryption::AES_192) << int(QAESEncryption::CBC)
        << key192 << sp800Iv << sp800Plain << QByteArray::fromHex(
            "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
            "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd");
    QTest::newRow("SP 800-38A CBC-AES256") << int(QAESEncryption::AES_256) << int(QAESEncryption::CBC)
        << key256 << sp800Iv << sp800Plain << QByteArray::fromHex(
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    QTest::newRow("SP 800-38A CFB128-AES128") << int(QAESEncryption::AES_128) << int(QAESEncryption::CFB)
        << key128 << sp800Iv << sp800Plain << QByteArray::fromHex(
            "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
            "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6");
    QTest::newRow("SP 800-38A OFB-AES128") << int(QAESEncryption::AES_128) << int(QAESEncryption::OFB)
        << key128 << sp800Iv << sp800Plain << QByteArray::fromHex(
            "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
            "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e");
    QTest::newRow("SP 800-38A OFB-AES256") << int(QAESEncryption::AES_256) << int(QAESEncryption::OFB)
        << key256 << sp800Iv << sp800Plain << QByteArray::fromHex(
            "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"
            "71ab47a086e86eedf39d1c5bba97c4080126141d67f37be8538f5a8be740e484");
}

void TstQAESEncryption::knownVectors()
{
    QFETCH(int, level);
    QFETCH(int, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);

    // Whole blocks get no zero padding, so the published texts apply as they are.
    QAESEncryption aes(QAESEncryption::Aes(level), QAESEncryption::Mode(mode), QAESEncryption::ZERO);
    // Compared as hex so that a mismatch prints readable text.
    QCOMPARE(aes.encode(plain, key, iv).toHex(), cipher.toHex());
    QCOMPARE(aes.decode(cipher, key, iv).toHex(), plain.toHex());
}

void TstQAESEncryption::paddedRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("cipherSize");

    const QByteArray seventeen("0123456789abcdefg");
    const QByteArray sixteen("0123456789abcdef");
    // Zero padding fills up to the next multiple of 16: 17 bytes become 32, 16 bytes stay 16, and
    // an empty text gets no block at all.
    QTest::newRow("zero, 17 bytes fill two blocks") << int(QAESEncryption::ECB) << int(QAESEncryption::ZERO) << seventeen << 32;
    QTest::newRow("zero, aligned text gets nothing") << int(QAESEncryption::CBC) << int(QAESEncryption::ZERO) << sixteen << 16;
    QTest::newRow("zero, empty text stays empty") << int(QAESEncryption::OFB) << int(QAESEncryption::ZERO) << QByteArray() << 0;
    // PKCS7 always adds 1 to 16 bytes: 17 bytes gain 15 to reach 32, 16 bytes gain a whole block
    // to reach 32, and an empty text becomes one block of 16.
    QTest::newRow("PKCS7, 17 bytes") << int(QAESEncryption::CBC) << int(QAESEncryption::PKCS7) << seventeen << 32;
    QTest::newRow("PKCS7, aligned text gets a whole block") << int(QAESEncryption::ECB) << int(QAESEncryption::PKCS7) << sixteen << 32;
    // A pad is always added, so removePadding strips the added block and not the text's own final
    // 0x01.
    QTest::newRow("PKCS7, text ending in a valid-looking pad") << int(QAESEncryption::CFB) << int(QAESEncryption::PKCS7)
        << QByteArray("0123456789abcde\x01") << 32;
    QTest::newRow("PKCS7, empty text") << int(QAESEncryption::ECB) << int(QAESEncryption::PKCS7) << QByteArray() << 16;
    // The stream modes still get the padded length from encode, here 17 bytes to 32.
    QTest::newRow("ISO, 17 bytes") << int(QAESEncryption::OFB) << int(QAESEncryption::ISO) << seventeen << 32;
    // Aligned text also gains a whole ISO block, so the cut at the marker lands on the added 0x80
    // and keeps the text's own.
    QTest::newRow("ISO, aligned text ending in 0x80") << int(QAESEncryption::CBC) << int(QAESEncryption::ISO)
        << QByteArray("0123456789abcde\x80") << 32;
}

void TstQAESEncryption::paddedRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, padding);
    QFETCH(QByteArray, plain);
    QFETCH(int, cipherSize);

    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::Mode(mode), QAESEncryption::Padding(padding));
    const QByteArray cipher = aes.encode(plain, key128, sp800Iv);
    QCOMPARE(cipher.size(), cipherSize);
    const QByteArray decoded = aes.decode(cipher, key128, sp800Iv);
    // The decoded bytes still end in padding; only removePadding gives the plain text back.
    QCOMPARE(QAESEncryption::removePadding(decoded, QAESEncryption::Padding(padding)), plain);
}

void TstQAESEncryption::badIv_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<bool>("works");

    // Every mode except ECB needs an IV of exactly 16 bytes. One byte short, one byte long or no
    // IV at all is refused.
    QTest::newRow("CBC, 15-byte IV") << int(QAESEncryption::CBC) << QByteArray(15, 'i') << false;
    QTest::newRow("CFB, 15-byte IV") << int(QAESEncryption::CFB) << QByteArray(15, 'i') << false;
    QTest::newRow("OFB, 17-byte IV") << int(QAESEncryption::OFB) << QByteArray(17, 'i') << false;
    QTest::newRow("CBC, no IV") << int(QAESEncryption::CBC) << QByteArray() << false;
    QTest::newRow("ECB ignores a 15-byte IV") << int(QAESEncryption::ECB) << QByteArray(15, 'i') << true;
    // A mode value outside the known ones is refused even with a valid 16-byte IV.
    QTest::newRow("unknown mode") << 7 << sp800Iv << false;
}

void TstQAESEncryption::badIv()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, iv);
    QFETCH(bool, works);

    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::Mode(mode), QAESEncryption::ZERO);
    QCOMPARE(aes.encode(sp800Plain, key128, iv).isEmpty(), !works);
    // decode gets the 64-byte text as whole blocks, so only the IV and mode decide the outcome.
    QCOMPARE(aes.decode(sp800Plain, key128, iv).isEmpty(), !works);
}

void TstQAESEncryption::shortKeyIsZeroFilled()
{
    // The presets file's key is ten characters.
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::ZERO);
    const QByteArray json = QByteArray("{\"name\":\"价格\"}");
    const QByteArray shortKey("0123456789");
    // A 10-byte key must act as the same key followed by six zero bytes, which makes the 16 bytes
    // that AES-128 uses.
    const QByteArray filled = shortKey + QByteArray(6, '\0');
    // ECB takes no IV, so an empty one is passed.
    const QByteArray cipher = aes.encode(json, shortKey, QByteArray());
    QCOMPARE(cipher, aes.encode(json, filled, QByteArray()));
    // Bytes beyond the level's key length are ignored.
    QCOMPARE(cipher, aes.encode(json, filled + "extra", QByteArray()));
    // The JSON text ends in no zero byte, so stripping trailing zeros after decoding gives it back
    // whole.
    QCOMPARE(QAESEncryption::removePadding(aes.decode(cipher, shortKey, QByteArray()), QAESEncryption::ZERO), json);
}

void TstQAESEncryption::keySchedule()
{
    // Last round keys of FIPS-197 Appendix A.
    QAESEncryption aes128(QAESEncryption::AES_128, QAESEncryption::ECB);
    const QByteArray s128 = aes128.expandKey(key128);
    // AES-128 has ten rounds plus the initial key, so 11 round keys of 16 bytes give 176 bytes.
    QCOMPARE(s128.size(), 176);
    QCOMPARE(s128.right(16).toHex(), QByteArray("d014f9a8c9ee2589e13f0cc8b6630ca6"));

    QAESEncryption aes256(QAESEncryption::AES_256, QAESEncryption::ECB);
    const QByteArray s256 = aes256.expandKey(key256);
    // AES-256 has 14 rounds, so 15 round keys of 16 bytes give 240 bytes.
    QCOMPARE(s256.size(), 240);
    QCOMPARE(s256.right(16).toHex(), QByteArray("fe4890d1e6188d0b046df344706c631e"));
}

void TstQAESEncryption::partialBlockRefused()
{
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::ZERO);
    // 20 bytes is not a multiple of the 16-byte block, so decode refuses it; empty input is
    // refused as well.
    QVERIFY(aes.decode(QByteArray(20, 'x'), key128, QByteArray()).isEmpty());
    QVERIFY(aes.decode(QByteArray(), key128, QByteArray()).isEmpty());
}

void TstQAESEncryption::removePadding_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("result");

    // Zero padding drops every trailing zero byte, so an all-zero text becomes empty.
    QTest::newRow("zero strips trailing zeros") << int(QAESEncryption::ZERO) << QByteArray("ab\0\0\0", 5) << QByteArray("ab");
    QTest::newRow("zero, only zeros") << int(QAESEncryption::ZERO) << QByteArray(16, '\0') << QByteArray("");
    // PKCS7 reads the last byte as the pad count. It removes that many bytes only when all of them
    // hold that count.
    QTest::newRow("PKCS7 removes its count") << int(QAESEncryption::PKCS7) << QByteArray("abc\x03\x03\x03") << QByteArray("abc");
    // A count byte of 0x80 or more is not taken as a pad, so the text comes back whole.
    QTest::newRow("PKCS7 count of 0x80 or more kept") << int(QAESEncryption::PKCS7) << QByteArray("abc\x90") << QByteArray("abc\x90");
    // The count of 5 exceeds the length of 2, so nothing is removed.
    QTest::newRow("PKCS7 count over the length kept") << int(QAESEncryption::PKCS7) << QByteArray("a\x05") << QByteArray("a\x05");
    // The count is 3, but the last three bytes are 01 03 03, so the pad is not accepted.
    QTest::newRow("PKCS7 mismatching pad bytes kept") << int(QAESEncryption::PKCS7) << QByteArray("abc\x01\x03\x03") << QByteArray("abc\x01\x03\x03");
    // ISO removal cuts at the last 0x80 and drops the marker together with everything after it.
    QTest::newRow("ISO cuts at the marker") << int(QAESEncryption::ISO) << QByteArray("abc\x80\0\0", 6) << QByteArray("abc");
    // The 0x80 inside the data is not the last one, so it survives the cut.
    QTest::newRow("ISO keeps an earlier 0x80 of the data") << int(QAESEncryption::ISO) << QByteArray("a\x80" "bc\x80\0", 6) << QByteArray("a\x80" "bc");
    // With no 0x80 anywhere the whole text is dropped.
    QTest::newRow("ISO without a marker gives nothing") << int(QAESEncryption::ISO) << QByteArray("abc") << QByteArray();
}

void TstQAESEncryption::removePadding()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, result);
    QCOMPARE(QAESEncryption::removePadding(text, QAESEncryption::Padding(padding)), result);
}

QTEST_APPLESS_MAIN(TstQAESEncryption)
#include "tst_qaesencryption.moc"
