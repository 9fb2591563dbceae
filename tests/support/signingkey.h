#pragma once

// A signing key pair made by the openssl program in a temporary folder, for
// tests of signature checks: the public key as PEM text and detached
// signatures as `openssl pkeyutl -sign -rawin` (Ed25519) or
// `openssl dgst -sha256 -sign` (RSA) write them. Header-only.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SigningKey
{
public:
    // "ed25519", or "rsa:<bits>".
    explicit SigningKey(const QString &kind = QStringLiteral("ed25519"))
        : rsa(kind.startsWith(QLatin1String("rsa")))
    {
        const QStringList make = rsa ? QStringList{"genpkey", "-algorithm", "RSA", "-pkeyopt",
                                                   "rsa_keygen_bits:" + kind.section(QLatin1Char(':'), 1)}
                                     : QStringList{"genpkey", "-algorithm", "ed25519"};
        ok = run(make + QStringList{"-out", path("private.pem")})
             && run({"pkey", "-in", path("private.pem"), "-pubout", "-out", path("public.pem")});
    }

    bool isValid() const { return ok; }

    QString publicKey() const
    {
        QFile file(path("public.pem"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    // The Base64 body of the public key on one line, as a setting holds it.
    QString publicKeyLine() const
    {
        QString text = publicKey();
        text.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----")).remove(QStringLiteral("-----END PUBLIC KEY-----"));
        return text.simplified().remove(QLatin1Char(' '));
    }

    QByteArray sign(const QByteArray &data) const
    {
        QFile in(path("data"));
        if (!in.open(QIODevice::WriteOnly) || in.write(data) != data.size())
            return QByteArray();
        in.close();
        const bool signedData =
            rsa ? run({"dgst", "-sha256", "-sign", path("private.pem"), "-out", path("data.sig"), path("data")})
                : run({"pkeyutl", "-sign", "-rawin", "-inkey", path("private.pem"), "-in", path("data"), "-out",
                       path("data.sig")});
        QFile out(path("data.sig"));
        return signedData && out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    }

private:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    static bool run(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    }

    QTemporaryDir dir;
    bool rsa = false;
    bool ok = false;
};
