#include <QtTest>
#include <memory>

#include "settingspassword.h"
#include "sqlite.h"
#include "tempstore.h"

// The settings password as a salted hash in the store.
class TstSettingsPassword : public QObject
{
    Q_OBJECT

private slots:
    void hashIsSaltedAndHidesThePassword();
    void matches_data();
    void matches();
    void factoryPasswordStoredAsHash();
};

void TstSettingsPassword::hashIsSaltedAndHidesThePassword()
{
    const QString first = SettingsPassword::hash(QStringLiteral("7359"));
    const QString second = SettingsPassword::hash(QStringLiteral("7359"));
    QVERIFY(first != second);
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
    QTest::newRow("clear text stored") << "2468" << "2468" << false;
    QTest::newRow("empty stored") << "" << "" << false;
    QTest::newRow("other scheme") << QString(stored).replace(QStringLiteral("sha256"), QStringLiteral("md5"))
                                  << "2468" << false;
    QTest::newRow("bad iterations") << "pbkdf2-sha256$x$00$00" << "2468" << false;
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
    QVERIFY(!SettingsPassword::check(store.get(), QStringLiteral("1234")));
    const QString row = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                              QStringLiteral("db"))
                            .value(0)
                            .value(0)
                            .toString();
    const QString stored = SqLite::getValue(row, QStringLiteral("settingPassword"));
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    QVERIFY(!stored.split(QLatin1Char('$')).contains(QStringLiteral("7359")));
    QVERIFY(SettingsPassword::check(store.get(), QStringLiteral("7359")));

    // A password set by the shop replaces the factory one.
    QVERIFY(store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("settingPassword"),
                               SettingsPassword::hash(QStringLiteral("1111"))));
    QVERIFY(SettingsPassword::check(store.get(), QStringLiteral("1111")));
    QVERIFY(!SettingsPassword::check(store.get(), QStringLiteral("7359")));
    QVERIFY(!SettingsPassword::check(nullptr, QStringLiteral("1111")));
}

QTEST_GUILESS_MAIN(TstSettingsPassword)
#include "tst_settingspassword.moc"
