/*
 * Tests the settings helpers in utils against a real SqLite store whose rows sit in table db, with
 * key column k and value column v. initTestCase moves the current directory into a temporary
 * directory, opens the store there and hands it to ManagerWidget's instance, where the functions
 * under test are expected to find it. cleanupTestCase detaches and deletes the store, then
 * restores the directory. Later tests write style.qss, upgrade and download/ by relative path,
 * relying on that directory. Also covers MD5, centering offsets, stylesheet loading, local IPv4
 * addresses, and starting the updater with a download list.
 */
#include <QtTest>

#include <QHostAddress>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "filebytes.h"
#include "filesizelimit.h"
#include "managerwidget.h"
#include "sqlite.h"
#include "utils.h"

namespace {

// Takes column v of the first row whose k equals key; if there is no such row the result is an
// empty string.
QString rowValue(SqLite *store, const QString &key)
{
    return store->selectSqlValue("v", "k = ?", "db", {key}).value(0).value(0).toString();
}

// value binds to the first ? (the set clause) and key to the second (the where clause). It only
// updates, so a missing row stays missing.
void setRow(SqLite *store, const QString &key, const QString &value)
{
    store->updateSqlValue("k = ?", "v = ?", "db", {value, key});
}

// A failing QVERIFY here returns only from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

} // namespace

class TstUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void intPair_data();
    void intPair();
    void saveCropRect_data();
    void saveCropRect();
    void readCropRect_data();
    void readCropRect();
    void stringList_data();
    void stringList();
    void writersNeverInsert();
    void md5_data();
    void md5();
    void centerOffset_data();
    void centerOffset();
    void styleSheetAndModelChecksum_data();
    void styleSheetAndModelChecksum();
    void localAddressesAreIPv4();
    void updater_data();
    void updater();

private:
    QTemporaryDir dir;
    QString startDir;
    // Owned here, and deleted in cleanupTestCase only after ManagerWidget lets go of it.
    SqLite *store = nullptr;
};

void TstUtils::initTestCase()
{
    QVERIFY(dir.isValid());
    startDir = QDir::currentPath();
    // From here on, every relative path in these tests resolves inside the temporary directory.
    QVERIFY(QDir::setCurrent(dir.path()));
    store = new SqLite;
    QVERIFY(store->isOpen());
    ManagerWidget::instance()->setSqLite(store);
}

void TstUtils::cleanupTestCase()
{
    ManagerWidget::instance()->setSqLite(nullptr);
    delete store;
    QDir::setCurrent(startDir);
}

void TstUtils::intPair_data()
{
    QTest::addColumn<QString>("stored");   // null: written by saveIntPair(12, -34)
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    // "a,7" reads as 0,7, showing that each part is converted on its own and a non-number becomes
    // 0. Fewer than two parts gives 0,0.
    QTest::newRow("default row") << "-1,-1" << -1 << -1;
    QTest::newRow("written pair") << QString() << 12 << -34;
    QTest::newRow("one part") << "5" << 0 << 0;
    QTest::newRow("not numbers") << "a,7" << 0 << 7;
    QTest::newRow("empty") << "" << 0 << 0;
}

void TstUtils::intPair()
{
    QFETCH(QString, stored);
    QFETCH(int, first);
    QFETCH(int, second);

    // A null row instead round-trips through saveIntPair and checks the stored text "12,-34".
    if (stored.isNull()) {
        saveIntPair("maining_pos", 12, -34);
        QCOMPARE(rowValue(store, "maining_pos"), QString("12,-34"));
    } else {
        setRow(store, "maining_pos", stored);
    }
    QCOMPARE(readIntPair("maining_pos"), qMakePair(first, second));
}

// An empty key writes crop_image_pos. x and y are clamped into 0..1 while keeping the far edge.
// For x = -0.2, w = 0.5: the edge is 0.3 and x becomes 0, so w = 0.3. For x = 1.2, w = 0.3: the
// edge is 1.5 and x becomes 1, so w = 0.5. A width over 1 becomes 1, and a height that would be
// negative becomes 0. Values are written with six significant digits.
void TstUtils::saveCropRect_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<double>>("rect");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("stored");

    QTest::newRow("empty key is the recognition area") << QString() << QList<double>{0.25, 0.1, 0.5, 0.8}
        << "crop_image_pos" << "0.25,0.1,0.5,0.8";
    QTest::newRow("product photo area") << "crop_image_goods" << QList<double>{0.1, 0.2, 0.3, 0.4}
        << "crop_image_goods" << "0.1,0.2,0.3,0.4";
    QTest::newRow("width over 1 clamped") << QString() << QList<double>{0, 0, 1.5, 0.5}
        << "crop_image_pos" << "0,0,1,0.5";
    QTest::newRow("negative x keeps the right edge") << QString() << QList<double>{-0.2, 0, 0.5, 1}
        << "crop_image_pos" << "0,0,0.3,1";
    QTest::newRow("x over 1 keeps the right edge") << QString() << QList<double>{1.2, 0, 0.3, 1}
        << "crop_image_pos" << "1,0,0.5,1";
    QTest::newRow("y below 0 and negative height") << QString() << QList<double>{0, -0.5, 0.2, 0.3}
        << "crop_image_pos" << "0,0,0.2,0";
    QTest::newRow("far edges may pass 1") << QString() << QList<double>{0.9, 0.9, 0.5, 0.5}
        << "crop_image_pos" << "0.9,0.9,0.5,0.5";
    QTest::newRow("six significant digits") << QString() << QList<double>{0.123456789, 0, 1, 1}
        << "crop_image_pos" << "0.123457,0,1,1";
}

void TstUtils::saveCropRect()
{
    QFETCH(QString, key);
    QFETCH(QList<double>, rect);
    QFETCH(QString, row);
    QFETCH(QString, stored);

    ::saveCropRect(rect.at(0), rect.at(1), rect.at(2), rect.at(3), key);
    QCOMPARE(rowValue(store, row), stored);
}

// Fewer than four parts fall back to the unit rectangle. Values are read unclamped, and the
// default key reads the same row as "crop_image_pos".
void TstUtils::readCropRect_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRectF>("rect");

    QTest::newRow("four parts") << "0.25,0.1,0.5,0.8" << QRectF(0.25f, 0.1f, 0.5f, 0.8f);
    QTest::newRow("default") << "0.0,0.0,1.0,1.0" << QRectF(0, 0, 1, 1);
    QTest::newRow("three parts") << "0.2,0.2,0.5" << QRectF(0, 0, 1, 1);
    QTest::newRow("not clamped on reading") << "-0.5,0,2,1" << QRectF(-0.5, 0, 2, 1);
}

void TstUtils::readCropRect()
{
    QFETCH(QString, stored);
    QFETCH(QRectF, rect);

    setRow(store, "crop_image_pos", stored);
    QCOMPARE(::readCropRect(), rect);
    QCOMPARE(::readCropRect("crop_image_pos"), rect);
}

void TstUtils::stringList_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("stored");

    // Items are joined with commas. An empty list stores "", which reads back as one empty item.
    QTest::newRow("empty middle item kept") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("empty list reads one empty item") << QStringList{} << "";
    // Apostrophes and SQL text round-trip unchanged, so the value is bound as a parameter and not
    // pasted into the statement.
    QTest::newRow("apostrophe stored as it is") << QStringList{"it's", "x'; drop table db; --"}
        << "it's,x'; drop table db; --";
}

void TstUtils::stringList()
{
    QFETCH(QStringList, items);
    QFETCH(QString, stored);

    saveStringList("main_button_list", items);
    QCOMPARE(rowValue(store, "main_button_list"), stored);
    QCOMPARE(readStringList("main_button_list"), items.isEmpty() ? QStringList{QString()} : items);
}

// Writers only update, so a key with no row gets nothing inserted. Readers then give their
// defaults: 0,0, the unit rectangle, and one empty string.
void TstUtils::writersNeverInsert()
{
    saveIntPair("no_such_row", 1, 2);
    ::saveCropRect(0, 0, 1, 1, "no_such_row");
    saveStringList("no_such_row", {"a"});
    QCOMPARE(store->countSqlValue("db", "k", "k = ?", {"no_such_row"}), 0);
    QCOMPARE(readIntPair("no_such_row"), qMakePair(0, 0));
    QCOMPARE(::readCropRect("no_such_row"), QRectF(0, 0, 1, 1));
    QCOMPARE(readStringList("no_such_row"), QStringList{QString()});
}

void TstUtils::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    // Non-ASCII text is hashed as its UTF-8 bytes.
    QTest::newRow("UTF-8 bytes") << QString::fromUtf8("价格") << "0e9fd9896867f16a2ac5e8256f279b0e";
}

void TstUtils::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(getMd5(text), digest);
}

// The offset is (outer size - inner size) / 2, rounded down. 100-41 = 59 gives 29, and 60-20 = 40
// gives 20. 40-41 = -1 gives -1 and 40-45 = -5 gives -3, so rounding goes toward minus infinity.
// Positions are ignored.
void TstUtils::centerOffset_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("inner");
    QTest::addColumn<QPoint>("offset");

    QTest::newRow("odd difference rounds down") << QRect(0, 0, 100, 60) << QRect(0, 0, 41, 20) << QPoint(29, 20);
    QTest::newRow("inner larger rounds toward minus infinity") << QRect(0, 0, 40, 40) << QRect(0, 0, 41, 45)
        << QPoint(-1, -3);
    QTest::newRow("positions do not matter") << QRect(300, 200, 80, 80) << QRect(5, 5, 40, 40) << QPoint(20, 20);
}

void TstUtils::centerOffset()
{
    QFETCH(QRect, outer);
    QFETCH(QRect, inner);
    QFETCH(QPoint, offset);
    QCOMPARE(::centerOffset(outer, inner), offset);
}

void TstUtils::styleSheetAndModelChecksum_data()
{
    // The same content goes to both the model file and the stylesheet, and both readers must
    // return text up to the first zero byte.
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<QString>("text");

    QTest::newRow("whole file") << QByteArray("QLabel{color:red;}\n") << "QLabel{color:red;}\n";
    QTest::newRow("up to a zero byte") << QByteArray("ab12\0junk", 9) << "ab12";
    QTest::newRow("UTF-8") << QByteArray("QLabel{font-family:\"微软雅黑\";}") << QString::fromUtf8("QLabel{font-family:\"微软雅黑\";}");
    QTest::newRow("missing file") << QByteArray() << "";
}

void TstUtils::styleSheetAndModelChecksum()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);

    QDir().mkpath("YALO_Service_gRPC");
    // Both files are removed first, so the missing-file row cannot see a file left by an earlier
    // row.
    QFile::remove("YALO_Service_gRPC/gpt.txt");
    QFile::remove("style.qss");
    if (!content.isNull()) {
        writeFile("YALO_Service_gRPC/gpt.txt", content);
        writeFile("style.qss", content);
    }

    QWidget widget;
    // A preset sheet shows that loadStyleSheet replaces it, even with an empty one when the file
    // is missing.
    widget.setStyleSheet("QWidget{color:blue;}");
    loadStyleSheet(&widget, "style.qss");
    QCOMPARE(widget.styleSheet(), text);
    QCOMPARE(getMnnMd5(), text);
}

void TstUtils::localAddressesAreIPv4()
{
    const QVector<QString> addresses = getLocalIpList();
    // Requires the test host to have at least one local IPv4 address.
    QVERIFY(!addresses.isEmpty());
    for (const QString &address : addresses)
        QCOMPARE(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol);
}

void TstUtils::updater_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<bool>("fullDisk");

    QTest::newRow("missing updater keeps running") << false << "qt_zh_CN.qm" << -5 << QByteArray() << false;
    // The script writes "$# $*": "0 " means no arguments and "1 1" means one argument, 1. The
    // stored language chooses between them.
    QTest::newRow("Chinese starts it without arguments") << true << "qt_zh_CN.qm" << 169 << QByteArray("0 \n") << false;
    QTest::newRow("English passes 1") << true << "qt_en.qm" << 169 << QByteArray("1 1\n") << false;
    // The list does not fit: the updater is not started on a cut one.
    QTest::newRow("full disk keeps running") << true << "qt_zh_CN.qm" << -5 << QByteArray() << true;
}

void TstUtils::updater()
{
    QFETCH(bool, present);
    QFETCH(QString, language);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, arguments);
    QFETCH(bool, fullDisk);

    // The directory is shared by all rows, so leftovers from the previous row are cleared first.
    QFile::remove("upgrade");
    QFile::remove("started.txt");
    QDir("download").removeRecursively();
    if (present)
        writeFile("upgrade", "#!/bin/sh\necho \"$# $*\" > \"$PWD/started.txt\"\n", true);
    QDir().mkpath("download");
    writeFile("download/load.ini", "[old]\nkey=1\n");
    store->setKeyValue("k = 'system_set'", "language", language);
    // loadLanguage reads the language just stored, and the updater's arguments follow from it.
    ManagerWidget::instance()->loadLanguage();

    const QString urls = "http://updates.example/yalo 3.5.1.zip;http://updates.example/b.zip";
    // The application's own loop, as in the front end's exit-code loop.
    bool started = false;
    // Runs inside the event loop. This lambda only exits with -5 on failure, so the 169 expected
    // after a successful start must come from the code under test.
    QTimer::singleShot(0, this, [&] {
        if (fullDisk) {
            // The 32-byte cap lasts only for this call and keeps the list from being written in
            // full.
            const auto limit = limitFileSize(32);
            started = updatePro(urls);
        } else {
            started = updatePro(urls);
        }
        if (!started)
            QCoreApplication::exit(-5);
    });
    QCOMPARE(QCoreApplication::exec(), exitCode);
    QCOMPARE(started, present && !fullDisk);

    if (fullDisk) {
        QVERIFY(!QFile::exists("download/load.ini"));
        QVERIFY(!QFile::exists("started.txt"));
    } else if (present) {
        // The updater is a separate process, so the test waits until its output file appears.
        QTRY_COMPARE(fileBytes("started.txt"), arguments);
        QSettings list("download/load.ini", QSettings::IniFormat);
        // The old group is gone and only a load group holding the URL list remains.
        QCOMPARE(list.childGroups(), QStringList{"load"});
        QCOMPARE(list.value("load/urls").toString(), urls);
    } else {
        // With no updater present, the old list is left byte for byte as it was.
        QCOMPARE(fileBytes("download/load.ini"), QByteArray("[old]\nkey=1\n"));
    }
}

QTEST_MAIN(TstUtils)
#include "tst_utils.moc"
