#include "qaesencryption.h"

#include <cstring>

namespace {

const quint8 sbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

const quint8 rsbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d};

const quint8 rcon[11] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

inline quint8 xtime(quint8 x)
{
    return quint8((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

quint8 multiply(quint8 x, quint8 y)
{
    quint8 result = 0;
    while (y) {
        if (y & 1)
            result ^= x;
        x = xtime(x);
        y >>= 1;
    }
    return result;
}

// The state is the 16 input bytes in order: byte r + 4c is row r, column c.
void addRoundKey(quint8 *state, const quint8 *roundKey)
{
    for (int i = 0; i < 16; ++i)
        state[i] ^= roundKey[i];
}

void subBytes(quint8 *state, const quint8 *box)
{
    for (int i = 0; i < 16; ++i)
        state[i] = box[state[i]];
}

void shiftRows(quint8 *state, bool inverse)
{
    quint8 copy[16];
    std::memcpy(copy, state, 16);
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            state[r + 4 * c] = copy[r + 4 * from];
        }
    }
}

void mixColumns(quint8 *state, bool inverse)
{
    const quint8 forward[4] = {0x02, 0x03, 0x01, 0x01};
    const quint8 backward[4] = {0x0e, 0x0b, 0x0d, 0x09};
    const quint8 *m = inverse ? backward : forward;
    for (int c = 0; c < 4; ++c) {
        quint8 *col = state + 4 * c;
        const quint8 a[4] = {col[0], col[1], col[2], col[3]};
        for (int r = 0; r < 4; ++r) {
            col[r] = multiply(a[0], m[(4 - r) % 4]) ^ multiply(a[1], m[(5 - r) % 4])
                ^ multiply(a[2], m[(6 - r) % 4]) ^ multiply(a[3], m[(7 - r) % 4]);
        }
    }
}

void xorBlock(quint8 *target, const quint8 *other)
{
    for (int i = 0; i < 16; ++i)
        target[i] ^= other[i];
}

} // namespace

QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding)
    : level(level), mode(mode), paddingType(padding)
{
    switch (level) {
    case AES_192: nk = 6; nr = 12; break;
    case AES_256: nk = 8; nr = 14; break;
    default: nk = 4; nr = 10; break;
    }
}

QByteArray QAESEncryption::expandKey(const QByteArray &key) const
{
    const int words = 4 * (nr + 1);
    QByteArray schedule(words * 4, '\0');
    quint8 *w = reinterpret_cast<quint8 *>(schedule.data());
    const QByteArray fitted = key.left(nk * 4).leftJustified(nk * 4, '\0');
    std::memcpy(w, fitted.constData(), size_t(nk * 4));
    for (int i = nk; i < words; ++i) {
        quint8 temp[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2], w[4 * (i - 1) + 3]};
        if (i % nk == 0) {
            const quint8 first = temp[0];
            temp[0] = quint8(sbox[temp[1]] ^ rcon[i / nk]);
            temp[1] = sbox[temp[2]];
            temp[2] = sbox[temp[3]];
            temp[3] = sbox[first];
        } else if (nk > 6 && i % nk == 4) {
            for (quint8 &b : temp)
                b = sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = quint8(w[4 * (i - nk) + j] ^ temp[j]);
    }
    return schedule;
}

void QAESEncryption::cipherBlock(quint8 *block, const QByteArray &schedule) const
{
    const quint8 *roundKeys = reinterpret_cast<const quint8 *>(schedule.constData());
    addRoundKey(block, roundKeys);
    for (int round = 1; round <= nr; ++round) {
        subBytes(block, sbox);
        shiftRows(block, false);
        if (round != nr)
            mixColumns(block, false);
        addRoundKey(block, roundKeys + 16 * round);
    }
}

void QAESEncryption::invCipherBlock(quint8 *block, const QByteArray &schedule) const
{
    const quint8 *roundKeys = reinterpret_cast<const quint8 *>(schedule.constData());
    addRoundKey(block, roundKeys + 16 * nr);
    for (int round = nr - 1; round >= 0; --round) {
        shiftRows(block, true);
        subBytes(block, rsbox);
        addRoundKey(block, roundKeys + 16 * round);
        if (round != 0)
            mixColumns(block, true);
    }
}

// ZERO pads only up to the block boundary (an aligned text gets nothing), as
// the presets file has always been written. PKCS7 and ISO always add 1 to 16
// bytes, as their standards do, so that removing them never takes real data.
QByteArray QAESEncryption::padding(int size) const
{
    const int rest = blockLen - size % blockLen;
    switch (paddingType) {
    case ZERO:
        return QByteArray(rest % blockLen, '\0');
    case PKCS7:
        return QByteArray(rest, char(rest));
    case ISO:
        return QByteArray(1, char(0x80)) + QByteArray(rest - 1, '\0');
    }
    return {};
}

bool QAESEncryption::ivFits(const QByteArray &iv) const
{
    return mode == ECB || (!iv.isNull() && iv.size() == blockLen);
}

QByteArray QAESEncryption::encode(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    if (!ivFits(iv) || mode < ECB || mode > OFB)
        return {};
    const QByteArray schedule = expandKey(key);
    QByteArray out = plain + padding(plain.size());
    quint8 *data = reinterpret_cast<quint8 *>(out.data());
    quint8 feedback[blockLen] = {};
    if (mode != ECB)
        std::memcpy(feedback, iv.constData(), blockLen);

    for (int offset = 0; offset < out.size(); offset += blockLen) {
        quint8 *block = data + offset;
        switch (mode) {
        case ECB:
            cipherBlock(block, schedule);
            break;
        case CBC:
            xorBlock(block, feedback);
            cipherBlock(block, schedule);
            std::memcpy(feedback, block, blockLen);
            break;
        case CFB:
            cipherBlock(feedback, schedule);
            xorBlock(block, feedback);
            std::memcpy(feedback, block, blockLen);
            break;
        case OFB:
            cipherBlock(feedback, schedule);
            xorBlock(block, feedback);
            break;
        }
    }
    return out;
}

QByteArray QAESEncryption::decode(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv)
{
    if (!ivFits(iv) || mode < ECB || mode > OFB || cipher.size() % blockLen != 0)
        return {};
    const QByteArray schedule = expandKey(key);
    QByteArray out = cipher;
    quint8 *data = reinterpret_cast<quint8 *>(out.data());
    quint8 feedback[blockLen] = {};
    if (mode != ECB)
        std::memcpy(feedback, iv.constData(), blockLen);

    for (int offset = 0; offset < out.size(); offset += blockLen) {
        quint8 *block = data + offset;
        quint8 cipherCopy[blockLen];
        std::memcpy(cipherCopy, block, blockLen);
        switch (mode) {
        case ECB:
            invCipherBlock(block, schedule);
            break;
        case CBC:
            invCipherBlock(block, schedule);
            xorBlock(block, feedback);
            std::memcpy(feedback, cipherCopy, blockLen);
            break;
        case CFB:
            cipherBlock(feedback, schedule);
            xorBlock(block, feedback);
            std::memcpy(feedback, cipherCopy, blockLen);
            break;
        case OFB:
            cipherBlock(feedback, schedule);
            xorBlock(block, feedback);
            break;
        }
    }
    return out;
}

QByteArray QAESEncryption::removePadding(const QByteArray &text, Padding padding)
{
    QByteArray out = text;
    switch (padding) {
    case ZERO:
        while (!out.isEmpty() && out.endsWith('\0'))
            out.chop(1);
        return out;
    case PKCS7: {
        if (out.isEmpty())
            return out;
        const int count = quint8(out.back());
        // Not a valid padding: the text is left as it is.
        if (count < 1 || count > blockLen || count > out.size())
            return out;
        for (int i = out.size() - count; i < out.size(); ++i) {
            if (quint8(out.at(i)) != count)
                return out;
        }
        out.chop(count);
        return out;
    }
    case ISO: {
        int end = out.size();
        while (end > 0 && out.at(end - 1) == '\0')
            --end;
        // The marker must end the data; without it the padding is invalid.
        if (end == 0 || quint8(out.at(end - 1)) != 0x80)
            return {};
        out.truncate(end - 1);
        return out;
    }
    }
    return out;
}
