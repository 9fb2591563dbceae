#pragma once

#include <QByteArray>
#include <QObject>

// AES of FIPS-197 (128-, 192- and 256-bit keys) in ECB, CBC, CFB (full-block
// feedback) or OFB mode. Used for the encrypted presets file of known POS
// databases (AES-128, ECB, zero padding, no IV).
class QAESEncryption : public QObject
{
    Q_OBJECT
public:
    enum Aes { AES_128, AES_192, AES_256 };
    enum Mode { ECB, CBC, CFB, OFB };
    enum Padding { ZERO, PKCS7, ISO };

    QAESEncryption(Aes level, Mode mode, Padding padding = ISO);

    // Pads and encrypts. Empty when a mode other than ECB gets an IV that is
    // not 16 bytes long, or the mode is unknown.
    QByteArray encode(const QByteArray &plain, const QByteArray &key, const QByteArray &iv = QByteArray());
    // Decrypts whole 16-byte blocks; the padding stays on the result. Empty
    // for a bad IV, an unknown mode or a text that is not whole blocks.
    QByteArray decode(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv = QByteArray());
    static QByteArray removePadding(const QByteArray &text, Padding padding);
    // The key schedule, (Nr + 1) * 16 bytes. A short key is filled with zero
    // bytes; bytes beyond the level's key length are ignored.
    QByteArray expandKey(const QByteArray &key) const;

private:
    static constexpr int blockLen = 16;

    QByteArray padding(int size) const;
    bool ivFits(const QByteArray &iv) const;
    void cipherBlock(quint8 *block, const QByteArray &schedule) const;
    void invCipherBlock(quint8 *block, const QByteArray &schedule) const;

    Aes level;
    Mode mode;
    Padding paddingType;
    int nk;   // key length in 4-byte words
    int nr;   // rounds
};
