#include "updatesignature.h"

#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The key of `text`: PEM armour and white space dropped, the Base64 body
// read as a SubjectPublicKeyInfo. Null for anything else or another kind.
Key readKey(const QString &text)
{
    QString body = text;
    body.remove(QRegularExpression(QStringLiteral("-----[A-Z ]+-----")));
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return nullptr;
    const auto *bytes = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
    Key key(d2i_PUBKEY(nullptr, &bytes, long(decoded.decoded.size())));
    if (!key)
        return nullptr;
    const int type = EVP_PKEY_base_id(key.get());
    if (type == EVP_PKEY_ED25519 || (type == EVP_PKEY_RSA && EVP_PKEY_bits(key.get()) >= 2048))
        return key;
    return nullptr;
}

} // namespace

namespace UpdateSignature {

bool isUsableKey(const QString &keyText)
{
    return readKey(keyText) != nullptr;
}

bool verify(const QByteArray &data, const QByteArray &signature, const QString &keyText)
{
    const Key key = readKey(keyText);
    if (!key || signature.isEmpty())
        return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context)
        return false;
    // Ed25519 signs the message itself; RSA a SHA-256 digest of it.
    const EVP_MD *digest = EVP_PKEY_base_id(key.get()) == EVP_PKEY_ED25519 ? nullptr : EVP_sha256();
    if (EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
        == 1;
}

} // namespace UpdateSignature
