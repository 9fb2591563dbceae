/*
 * Tests ServiceConfig::writeVersion and readVersion on an ini file in a temporary folder. Each
 * data row gives the file's earlier content, or none, and the lines that must survive. After
 * writing version 3.5.0, the test checks that readVersion returns it, that no byte-order mark was
 * added, and that each kept line is still present. unwritableFolder uses a path whose folder does
 * not exist and expects false together with a logged debug message.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "serviceconfig.h"

// The service's configuration file as the front end writes it before each
// start of the service.
class TstServiceConfig : public QObject
{
    Q_OBJECT

private slots:
    void writeVersion_data();
    void writeVersion();
    void unwritableFolder();
};

void TstServiceConfig::writeVersion_data()
{
    QTest::addColumn<QByteArray>("before");   // empty: no file
    QTest::addColumn<QList<QByteArray>>("kept");

    QTest::newRow("missing file is created") << QByteArray() << QList<QByteArray>{};
    // The ver line is replaced with the new version, while the other key and the whole camera
    // section must remain.
    QTest::newRow("older version, other keys stay")
        << QByteArray("[setting]\nver = 3.4.0\nport = 47000\n\n[camera]\nid = 2\n")
        << QList<QByteArray>{"port = 47000", "[camera]", "id = 2"};
    // The version already matches, so the other key is simply expected to stay.
    QTest::newRow("same version, file kept")
        << QByteArray("[setting]\nver = 3.5.0\nmodel = gpt\n") << QList<QByteArray>{"model = gpt"};
    QTest::newRow("no setting section yet")
        << QByteArray("[camera]\nid = 1\n") << QList<QByteArray>{"[camera]", "id = 1"};
    QTest::newRow("UTF-8 text stays UTF-8")
        << QByteArray("[setting]\nver = 3.0\nshop = 鲜果店\n") << QList<QByteArray>{"shop = 鲜果店"};
    QTest::newRow("comments stay")
        << QByteArray("; written by the service\n[setting]\nver = 1\n")
        << QList<QByteArray>{"; written by the service"};
}

void TstServiceConfig::writeVersion()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<QByteArray>, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("yalo_configure.ini"));
    // An empty row leaves the path absent, so writeVersion must create the file.
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    QVERIFY(ServiceConfig::writeVersion(path, QStringLiteral("3.5.0")));
    QCOMPARE(ServiceConfig::readVersion(path), QStringLiteral("3.5.0"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    QVERIFY2(!after.startsWith("\xEF\xBB\xBF"), "no byte-order mark");
    for (const QByteArray &line : kept)
        QVERIFY2(after.contains(line), line.constData());
}

void TstServiceConfig::unwritableFolder()
{
    QTemporaryDir dir;
    // QTemporaryDir does not create the "missing" subfolder, so saving cannot succeed.
    const QString path = dir.filePath(QStringLiteral("missing/yalo_configure.ini"));
    // The message must be registered before the call; QTest fails the case if a registered message
    // is never emitted.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to save config .*missing/yalo_configure.ini, error is")));
    QVERIFY(!ServiceConfig::writeVersion(path, QStringLiteral("3.5.0")));
}

QTEST_GUILESS_MAIN(TstServiceConfig)
#include "tst_serviceconfig.moc"
