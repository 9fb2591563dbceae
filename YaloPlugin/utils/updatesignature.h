#pragma once

#include <QByteArray>
#include <QString>

// Detached signatures of downloaded code, checked against the public key the
// shop trusts (the `system_set` key `updatePublicKey`). The key is a PEM
// public key or the Base64 text between its armour lines: Ed25519 (the
// signature as `openssl pkeyutl -sign -rawin` writes it) or RSA of at least
// 2048 bits (SHA-256, PKCS #1 v1.5, as `openssl dgst -sha256 -sign` writes
// it). Nothing is trusted without a key.
namespace UpdateSignature {

// Whether `keyText` holds a public key of a kind accepted here.
bool isUsableKey(const QString &keyText);

// Whether `signature` is a signature of `data` by the private half of
// `keyText`; false for an unusable key.
bool verify(const QByteArray &data, const QByteArray &signature, const QString &keyText);

} // namespace UpdateSignature
