/*
 * Hashes and checks the settings password. hash draws a random salt and derives a PBKDF2-SHA256
 * key, giving text of four '$'-separated fields. matches splits such text and refuses a wrong
 * scheme, an iteration count out of range or hex of the wrong length before any derivation, then
 * compares the bytes in constant time. check reads the stored text from table db and first stores
 * the factory hash when none is there.
 */
#include "settingspassword.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include "sqlite.h"

namespace {

const char kScheme[] = "pbkdf2-sha256";
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
static_assert(kIterations >= SettingsPassword::minIterations && kIterations <= SettingsPassword::maxIterations,
              "new hashes must pass the stored-hash check");

// The factory setting, as a salted hash (the factory password is in the
// user manual, not here); written to the store on first use. A four-digit
// password falls to trying all 10,000: shops set their own (README).
const char kFactoryHash[] = "pbkdf2-sha256$20000$c329b868bde5393b6b13b3fa26f6e8b1$"
                            "52b942bb8ef5c2d7a56d0fd3d9dacd2dca9a2102447b551f86fe6c31fbb25cfc";

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Compares every byte, so that the time taken does not tell how many matched.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

const QString kWhere = QStringLiteral("k = 'system_set'");
const QString kKey = QStringLiteral("settingPassword");

} // namespace

namespace SettingsPassword {

QString hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // kSaltBytes / 4 = 4 words of 32 bits, which fill all 16 salt bytes from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, kIterations).toHex()));
}

bool matches(const QString &stored, const QString &entered)
{
    // A well-formed text splits into exactly four parts: scheme, count, salt hex and hash hex. Any
    // extra '$' is refused.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < minIterations || iterations > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    // QByteArray::fromHex skips characters that are not hex, so bad hex decodes to fewer bytes and
    // fails the 32-byte check without any derivation.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(entered, salt, iterations), expected);
}

bool check(SqLite *store, const QString &entered)
{
    if (!store)
        return false;
    QString stored = store->selectKeyValues({kKey}, QStringLiteral("v"), kWhere, QStringLiteral("db")).value(0);
    // A missing row also arrives here as an empty string, because selectSqlValue pads an empty
    // one-column result. Later checks then read the hash stored here.
    if (stored.isEmpty()) {
        stored = QString::fromLatin1(kFactoryHash);
        store->setKeyValue(kWhere, kKey, stored);
    }
    return matches(stored, entered);
}

} // namespace SettingsPassword
