// Detached signatures of downloaded code against keys and signatures made by
// the openssl program.

#include <QtTest>

#include "signingkey.h"
#include "updatesignature.h"

class TstUpdateSignature : public QObject
{
    Q_OBJECT
private slots:
    void verify_data();
    void verify();
    void unusableKeys_data();
    void unusableKeys();
};

// For each key kind, two key text forms must verify. Four faults must be rejected: a signature
// over the data plus "!", one from a fresh key of the same kind, one with its last byte chopped,
// and an empty one.
void TstUpdateSignature::verify_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keyForm");     // "pem" or "line"
    QTest::addColumn<QString>("fault");       // "", "other data", "other key", "cut", "none"
    QTest::addColumn<bool>("accepted");
    for (const char *kind : {"ed25519", "rsa:2048"}) {
        const QByteArray k(kind);
        QTest::newRow(k + ", PEM key") << kind << "pem" << "" << true;
        QTest::newRow(k + ", key on one line") << kind << "line" << "" << true;
        QTest::newRow(k + ", signature of other bytes") << kind << "pem" << "other data" << false;
        QTest::newRow(k + ", signed by another key") << kind << "pem" << "other key" << false;
        QTest::newRow(k + ", signature cut short") << kind << "pem" << "cut" << false;
        QTest::newRow(k + ", no signature") << kind << "pem" << "none" << false;
    }
}

void TstUpdateSignature::verify()
{
    QFETCH(QString, kind);
    QFETCH(QString, keyForm);
    QFETCH(QString, fault);
    QFETCH(bool, accepted);
    SigningKey key(kind);
    QVERIFY(key.isValid());
    // The same bytes are verified in every row; only the signature or the key text changes.
    const QByteArray library = QByteArray("\x7f" "ELF library bytes ") + QByteArray(5000, 'x');
    QByteArray signature = key.sign(fault == "other data" ? library + "!" : library);
    if (fault == "other key") {
        // A fresh key of the same kind gives a well-formed signature that belongs to a different
        // key.
        SigningKey other(kind);
        signature = other.sign(library);
    } else if (fault == "cut") {
        signature.chop(1);
    } else if (fault == "none") {
        signature.clear();
    }
    const QString keyText = keyForm == "pem" ? key.publicKey() : key.publicKeyLine();
    // The key is checked first, so a false result below comes from the signature and not from the
    // key.
    QVERIFY(UpdateSignature::isUsableKey(keyText));
    QCOMPARE(UpdateSignature::verify(library, signature, keyText), accepted);
}

void TstUpdateSignature::unusableKeys_data()
{
    QTest::addColumn<QString>("keyText");
    // A 1024-bit RSA key is well formed but must still be refused by isUsableKey.
    SigningKey weak("rsa:1024");
    QTest::newRow("empty") << QString();
    QTest::newRow("not Base64") << "not a key!";
    QTest::newRow("Base64 of nothing like a key") << "aGVsbG8gd29ybGQ=";
    QTest::newRow("RSA below 2048 bits") << weak.publicKey();
}

void TstUpdateSignature::unusableKeys()
{
    QFETCH(QString, keyText);
    QVERIFY(!UpdateSignature::isUsableKey(keyText));
    // verify must also refuse whenever the key is unusable, whatever the data and signature.
    QVERIFY(!UpdateSignature::verify("data", "signature", keyText));
}

QTEST_GUILESS_MAIN(TstUpdateSignature)
#include "tst_updatesignature.moc"
