/*
 * Tests SettingsPassword hashes of the form pbkdf2-sha256$count$salt$key (hex fields), the
 * matching of entered text against them, and the check backed by the store. hashWith builds such
 * strings with a fixed salt so the iteration bounds can be hit exactly.
 * factoryPasswordStoredAsHash shows that a first check writes a factory hash into the system_set
 * row. shopSetsItsOwnPassword runs the settings-password script on the database file and checks
 * which password works afterwards and that the row's other settings stay unchanged.
 */
#include <QPasswordDigestor>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "settingspassword.h"
#include "sqlite.h"
#include "tempstore.h"

namespace {

// A stored hash of `password` with a chosen iteration count.
QString hashWith(const QString &password, int iterations)
{
    // A fixed salt makes the result reproducible: the same password and count always give the same
    // string.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // A 32-byte key is the SHA-256 output length, so the key field is 64 hex characters.
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                                             iterations, 32);
    // For example, 1000 iterations give "pbkdf2-sha256$1000$" followed by the 32-character salt
    // hex, "$", and the 64-character key hex.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

} // namespace

// The settings password as a salted hash in the store.
class TstSettingsPassword : public QObject
{
    Q_OBJECT

private slots:
    void hashIsSaltedAndHidesThePassword();
    void matches_data();
    void matches();
    void factoryPasswordStoredAsHash();
    void shopSetsItsOwnPassword_data();
    void shopSetsItsOwnPassword();
};

void TstSettingsPassword::hashIsSaltedAndHidesThePassword()
{
    const QString first = SettingsPassword::hash(QStringLiteral("7359"));
    const QString second = SettingsPassword::hash(QStringLiteral("7359"));
    // Two hashes of the same password differ, so hash picks a new salt on each call.
    QVERIFY(first != second);
    // No field between the $ separators may be the password in clear.
    QVERIFY(!first.split(QLatin1Char('$')).contains(QStringLiteral("7359")));
    QVERIFY(SettingsPassword::matches(first, QStringLiteral("7359")));
    QVERIFY(SettingsPassword::matches(second, QStringLiteral("7359")));
}

void TstSettingsPassword::matches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("accepted");
    const QString stored = SettingsPassword::hash(QStringLiteral("2468"));
    QTest::newRow("right") << stored << "2468" << true;
    QTest::newRow("wrong") << stored << "2469" << false;
    QTest::newRow("empty entry") << stored << "" << false;
    QTest::newRow("prefix") << stored << "246" << false;
    // A stored value not in hash form is refused even when it equals the entry.
    QTest::newRow("clear text stored") << "2468" << "2468" << false;
    QTest::newRow("empty stored") << "" << "" << false;
    // Swapping sha256 for md5 changes only the scheme name, and that alone must cause refusal.
    QTest::newRow("other scheme") << QString(stored).replace(QStringLiteral("sha256"), QStringLiteral("md5"))
                                  << "2468" << false;
    // A count that is not a number is refused.
    QTest::newRow("bad iterations") << "pbkdf2-sha256$x$00$00" << "2468" << false;
    // Counts outside the bounds are refused even with the right password:
    // too many would hold the window, too few are no work to try out.
    QTest::newRow("fewest iterations") << hashWith("2468", SettingsPassword::minIterations) << "2468" << true;
    // Both bounds are inclusive: minIterations and maxIterations are accepted, while one below or
    // one above is refused.
    QTest::newRow("most iterations") << hashWith("2468", SettingsPassword::maxIterations) << "2468" << true;
    QTest::newRow("too few iterations") << hashWith("2468", SettingsPassword::minIterations - 1) << "2468" << false;
    QTest::newRow("one iteration") << hashWith("2468", 1) << "2468" << false;
    QTest::newRow("too many iterations") << hashWith("2468", SettingsPassword::maxIterations + 1) << "2468" << false;
    // The count is far above maxIterations, and the row expects refusal.
    QTest::newRow("absurd iterations") << "pbkdf2-sha256$2000000000$00112233445566778899aabbccddeeff$"
                                          "52b942bb8ef5c2d7a56d0fd3d9dacd2dca9a2102447b551f86fe6c31fbb25cfc"
                                       << "2468" << false;
}

void TstSettingsPassword::matches()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, accepted);
    QCOMPARE(SettingsPassword::matches(stored, entered), accepted);
}

void TstSettingsPassword::factoryPasswordStoredAsHash()
{
    TempStore store;
    // Checking a wrong password fails, yet it still leaves the factory hash in the row that is
    // read next.
    QVERIFY(!SettingsPassword::check(store.get(), QStringLiteral("1234")));
    // The first column of the first result row is the system_set row's text.
    const QString row = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                              QStringLiteral("db"))
                            .value(0)
                            .value(0)
                            .toString();
    // The row holds key:value; pairs, as the pattern used later in this file shows, and getValue
    // picks out settingPassword.
    const QString stored = SqLite::getValue(row, QStringLiteral("settingPassword"));
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    QVERIFY(!stored.split(QLatin1Char('$')).contains(QStringLiteral("7359")));
    QVERIFY(SettingsPassword::check(store.get(), QStringLiteral("7359")));

    // A password set by the shop replaces the factory one.
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("settingPassword"),
                               SettingsPassword::hash(QStringLiteral("1111"))));
    QVERIFY(SettingsPassword::check(store.get(), QStringLiteral("1111")));
    QVERIFY(!SettingsPassword::check(store.get(), QStringLiteral("7359")));
    // A null store refuses every password.
    QVERIFY(!SettingsPassword::check(nullptr, QStringLiteral("1111")));
}

void TstSettingsPassword::shopSetsItsOwnPassword_data()
{
    QTest::addColumn<bool>("factoryStored");   // the factory hash written by a first check
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("taken");
    QTest::newRow("before any check") << false << "20250917" << true;
    QTest::newRow("over the factory hash") << true << "20250917" << true;
    // An eight-digit password is taken; seven digits or letters make the script fail and leave the
    // row as it was.
    QTest::newRow("too short") << true << "1234567" << false;
    QTest::newRow("not digits") << true << "abcdefgh" << false;
}

// The documented way for a shop to set its own password (README).
void TstSettingsPassword::shopSetsItsOwnPassword()
{
    QFETCH(bool, factoryStored);
    QFETCH(QString, password);
    QFETCH(bool, taken);
    TempStore store;
    if (factoryStored)
        QVERIFY(SettingsPassword::check(store.get(), QStringLiteral("7359")));
    const auto rowText = [&store] {
        return store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
            .value(0)
            .value(0)
            .toString();
    };
    const QString before = rowText();
    QProcess script;
    // The checks afterwards read the change through store, so this path must be the file the store
    // uses.
    script.start(qEnvironmentVariable("YALO_SOURCE_DIR") + QStringLiteral("/scripts/settings-password"),
                 {QDir::current().filePath(QStringLiteral("db/pelo.db"))});
    QVERIFY(script.waitForStarted());
    // The password goes in on standard input with a newline, and closing the channel sends end of
    // input.
    script.write(password.toUtf8() + "\n");
    script.closeWriteChannel();
    QVERIFY(script.waitForFinished(30000));
    // Exit code 0 must coincide exactly with the password being taken.
    QCOMPARE(script.exitCode() == 0, taken);
    QCOMPARE(SettingsPassword::check(store.get(), password), taken);
    // The factory password stops working only when the new one is taken.
    QCOMPARE(SettingsPassword::check(store.get(), QStringLiteral("7359")), !taken);
    // The other settings of the row are kept as they were.
    const QRegularExpression pair(QStringLiteral("settingPassword:[^;]*;"));
    // Removing the settingPassword pair from both texts means any other change in the row fails
    // the comparison.
    QCOMPARE(rowText().remove(pair), QString(before).remove(pair));
}

QTEST_GUILESS_MAIN(TstSettingsPassword)
#include "tst_settingspassword.moc"
