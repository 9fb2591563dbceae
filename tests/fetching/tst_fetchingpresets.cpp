// The presets store: the encrypted file "freq.os" against bytes made by
// another AES implementation (openssl), the JSON rules, the in-memory list
// and the reading of the data source in force.

#include <QtTest>

#include "fetchingpresets.h"
#include "tempstore.h"

namespace {

// {"ok":true,"data":[{"rid":"A1","mc":"店","frequ":3}]} zero-padded and
// encrypted by `openssl enc -aes-128-ecb -nopad` with the key "tevrazo582"
// completed by six zero bytes.
const QByteArray opensslFile = QByteArray::fromHex(
    "bc357c0736d4f3e6d82390c65ed19f5c92861cf17b23799d33ff66b7d25a0f86"
    "a5af5cf65348014e7bdd35fa8e534239fb04814cb61aa38916726f519a75af70");

void writeFile(const QByteArray &bytes)
{
    QFile file(presetsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile()
{
    QFile file(presetsFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void reset()
{
    g_presetsText.clear();
    g_presetList.clear();
}

} // namespace

class TstFetchingPresets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsFileOfAnotherImplementation();
    void roundTrip();
    void keyComesFromSetting();
    void unreadableFiles_data();
    void unreadableFiles();
    void parse_data();
    void parse();
    void findFirstOfEqualIds();
    void writeUpdatesEveryMatchAndKeepsOtherKeys();
    void writeWithoutDocumentChangesNothing();
    void applyCarriesSelectedPreset_data();
    void applyCarriesSelectedPreset();
    void dataSourceInForce();

private:
    std::unique_ptr<TempStore> store;
};

void TstFetchingPresets::init()
{
    store = std::make_unique<TempStore>();   // with a stand-in hub that answers it
    reset();
}

void TstFetchingPresets::cleanup()
{
    store.reset();
    reset();
}

void TstFetchingPresets::readsFileOfAnotherImplementation()
{
    writeFile(opensslFile);
    loadPresets();
    QCOMPARE(g_presetsText, QString::fromUtf8(R"({"ok":true,"data":[{"rid":"A1","mc":"店","frequ":3}]})"));
    QCOMPARE(g_presetList.size(), 1);
    QCOMPARE(g_presetList.first().mc, QString::fromUtf8("店"));
    QCOMPARE(g_presetList.first().frequ, 3);
    // And writes what the other implementation reads.
    QCOMPARE(encryptPresets(g_presetsText.toUtf8()), opensslFile);
}

void TstFetchingPresets::roundTrip()
{
    const QString document = QString::fromUtf8(
        R"({"ok":true,"extra":{"v":1},"data":[{"rid":"p1","mc":"思迅","lx":"Mysql","ip":"10.0.0.5","port":"3306",)"
        R"("account":"sa","pwd":"p;w{d}'\"","database":"pos","sqls":"select bh,mc from goods","frequ":6}]})");
    applyPresetsText(document, true);
    const QByteArray bytes = readFile();
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes.size() % 16, 0);
    QVERIFY(!bytes.contains("思迅") && !bytes.contains("select"));   // not in the clear

    reset();
    loadPresets();
    QCOMPARE(g_presetList.size(), 1);
    const FetchingData preset = g_presetList.first();
    QCOMPARE(preset.rid, QString("p1"));
    QCOMPARE(preset.mc, QString::fromUtf8("思迅"));
    QCOMPARE(preset.lx, QString("Mysql"));
    QCOMPARE(preset.port, QString("3306"));
    QCOMPARE(preset.pwd, QString("p;w{d}'\""));
    QCOMPARE(preset.sqls, QString("select bh,mc from goods"));
    QCOMPARE(preset.frequ, 6);
    // Other keys stay; the document is written compact.
    QVERIFY(g_presetsText.contains(R"("extra":{"v":1})"));
    QVERIFY(!g_presetsText.contains(QLatin1Char('\n')));
}

void TstFetchingPresets::keyComesFromSetting()
{
    (*store)->setKeyValue("k = 'system_set'", "presetsKey", "another-key");
    applyPresetsText(R"({"ok":true,"data":[{"rid":"p1","frequ":1}]})", true);
    reset();
    loadPresets();
    QCOMPARE(g_presetList.size(), 1);

    // With the built-in key the same file is unreadable.
    (*store)->setKeyValue("k = 'system_set'", "presetsKey", "");
    reset();
    loadPresets();
    QVERIFY(g_presetList.isEmpty());
    QVERIFY(g_presetsText.isEmpty());
}

void TstFetchingPresets::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not whole blocks") << opensslFile.left(40);
    QTest::newRow("zero bytes only") << encryptPresets(QByteArray(32, '\0'));
    QTest::newRow("not JSON") << encryptPresets("ok: true");
    QTest::newRow("damaged block") << QByteArray(opensslFile).replace(20, 1, "x");
}

void TstFetchingPresets::unreadableFiles()
{
    QFETCH(QByteArray, bytes);
    writeFile(bytes);
    loadPresets();
    QVERIFY(g_presetList.isEmpty());
    // Nothing to update: the file stays as it was.
    writePreset(FetchingData());
    QCOMPARE(readFile(), bytes);
}

void TstFetchingPresets::parse_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("port");     // of the first preset
    QTest::addColumn<int>("frequ");
    QTest::newRow("ok false") << R"({"ok":false,"data":[{"rid":"a"}]})" << 0 << "" << 0;
    QTest::newRow("ok missing") << R"({"data":[{"rid":"a"}]})" << 0 << "" << 0;
    QTest::newRow("ok as text") << R"({"ok":"true","data":[{"rid":"a"}]})" << 0 << "" << 0;
    QTest::newRow("ok as number") << R"({"ok":1,"data":[{"rid":"a"}]})" << 0 << "" << 0;
    QTest::newRow("array document") << R"([{"ok":true}])" << 0 << "" << 0;
    QTest::newRow("trailing garbage") << R"({"ok":true,"data":[{"rid":"a"}]} x)" << 0 << "" << 0;
    QTest::newRow("data not an array") << R"({"ok":true,"data":{"rid":"a"}})" << 0 << "" << 0;
    QTest::newRow("frequ missing") << R"({"ok":true,"data":[{"rid":"a","port":"1433"}]})" << 1 << "1433" << 0;
    QTest::newRow("port as number") << R"({"ok":true,"data":[{"rid":"a","port":1433,"frequ":2}]})" << 1 << "" << 2;
    QTest::newRow("frequ as text") << R"({"ok":true,"data":[{"rid":"a","frequ":"3"}]})" << 1 << "" << 0;
    QTest::newRow("frequ fraction") << R"({"ok":true,"data":[{"rid":"a","frequ":2.5}]})" << 1 << "" << 0;
    QTest::newRow("element not an object") << R"({"ok":true,"data":[7,{"rid":"b"}]})" << 2 << "" << 0;
}

void TstFetchingPresets::parse()
{
    QFETCH(QString, document);
    QFETCH(int, count);
    QFETCH(QString, port);
    QFETCH(int, frequ);
    g_presetsText = document;
    const FetchingDataList presets = parsePresets();
    QCOMPARE(presets.size(), count);
    if (count > 0) {
        QCOMPARE(presets.first().port, port);
        QCOMPARE(presets.first().frequ, frequ);
    }
}

void TstFetchingPresets::findFirstOfEqualIds()
{
    g_presetsText = R"({"ok":true,"data":[{"rid":"A1","mc":"first"},{"rid":"a1","mc":"lower"},{"rid":"A1","mc":"second"}]})";
    g_presetList = parsePresets();
    FetchingDataList found;
    findPresets("A1", found);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().mc, QString("first"));
    found.clear();
    findPresets("a1", found);
    QCOMPARE(found.first().mc, QString("lower"));
    found.clear();
    findPresets("b", found);
    QVERIFY(found.isEmpty());
    findPresets("", found);
    QCOMPARE(found.size(), 3);
}

void TstFetchingPresets::writeUpdatesEveryMatchAndKeepsOtherKeys()
{
    g_presetsText = R"({"ok":true,"data":[{"rid":"A1","note":"kept"},{"rid":"B"},{"rid":"A1","frequ":1},"text"]})";
    g_presetList = parsePresets();
    FetchingData record;
    record.rid = "A1";
    record.mc = "shop";
    record.lx = "Sqlite";
    record.port = "0";
    record.frequ = 8;
    writePreset(record);

    const QJsonArray data = QJsonDocument::fromJson(g_presetsText.toUtf8()).object().value("data").toArray();
    QCOMPARE(data.size(), 4);   // nothing added or removed
    for (int i : {0, 2}) {
        QCOMPARE(data.at(i).toObject().value("mc").toString(), QString("shop"));
        QCOMPARE(data.at(i).toObject().value("frequ").toInt(), 8);
        QVERIFY(data.at(i).toObject().value("port").isString());
    }
    QCOMPARE(data.at(0).toObject().value("note").toString(), QString("kept"));
    QCOMPARE(data.at(1).toObject(), QJsonObject({{"rid", "B"}, {"frequ", 5}}));
    QCOMPARE(data.at(3).toObject(), QJsonObject({{"frequ", 5}}));
    QCOMPARE(g_presetList.size(), 4);
    reset();
    loadPresets();
    QCOMPARE(g_presetList.value(1).frequ, 5);
}

void TstFetchingPresets::writeWithoutDocumentChangesNothing()
{
    g_presetsText = R"({"ok":false,"data":[{"rid":"A1"}]})";
    FetchingData record;
    record.rid = "A1";
    writePreset(record);
    QVERIFY(!QFile::exists(presetsFileName()));
    QCOMPARE(g_presetsText, QString(R"({"ok":false,"data":[{"rid":"A1"}]})"));
}

void TstFetchingPresets::applyCarriesSelectedPreset_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("pwdOfP2");
    QTest::newRow("selected preset keeps its values") << "P2" << false << "typed-here";
    QTest::newRow("silent takes the new values") << "P2" << true << "";
    QTest::newRow("no selection carries the first") << "" << false << "";
    QTest::newRow("selected preset gone") << "P9" << false << "";
}

void TstFetchingPresets::applyCarriesSelectedPreset()
{
    QFETCH(QString, selected);
    QFETCH(bool, silent);
    QFETCH(QString, pwdOfP2);
    g_presetsText = R"({"ok":true,"data":[{"rid":"P1","pwd":"one"},{"rid":"P2","pwd":"typed-here","frequ":2}]})";
    g_presetList = parsePresets();
    (*store)->updateSqlValue("k = 'select_temp'", "v = ?", "db", {selected});

    applyPresetsText(R"({"ok":true,"data":[{"rid":"P2","pwd":""},{"rid":"P3"}]})", silent);
    FetchingDataList found;
    findPresets("P2", found);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().pwd, pwdOfP2);
    QCOMPARE(found.first().frequ, pwdOfP2.isEmpty() ? 5 : 2);
    reset();
    loadPresets();
    QCOMPARE(g_presetList.size(), 2);
}

void TstFetchingPresets::dataSourceInForce()
{
    (*store)->setKeyValue("k = 'db_set'", "sqtype", "Mysql");
    (*store)->setKeyValue("k = 'db_set'", "sqip", "10.1.1.1");
    (*store)->setKeyValue("k = 'db_set'", "sqport", "3307");
    (*store)->setKeyValue("k = 'db_set'", "sqid", "clerk");
    (*store)->setKeyValue("k = 'db_set'", "sqps", "pw");
    (*store)->setKeyValue("k = 'db_set'", "sqname", "shop");
    (*store)->setKeyValue("k = 'db_set'", "sqorder", "select bh,mc from t");
    (*store)->setKeyValue("k = 'db_set'", "sqfrequ", "7");
    FetchingData source;
    QVERIFY(readDataSource(source));
    QCOMPARE(source.lx, QString("Mysql"));
    QCOMPARE(source.ip, QString("10.1.1.1"));
    QCOMPARE(source.port, QString("3307"));
    QCOMPARE(source.account, QString("clerk"));
    QCOMPARE(source.pwd, QString("pw"));
    QCOMPARE(source.database, QString("shop"));
    QCOMPARE(source.sqls, QString("select bh,mc from t"));
    QCOMPARE(source.frequ, 7);

    g_presetsText = R"({"ok":true,"data":[{"rid":"P1","lx":"Sqlite","frequ":4}]})";
    g_presetList = parsePresets();
    (*store)->updateSqlValue("k = 'select_temp'", "v = ?", "db", {QString("P1")});
    QVERIFY(readDataSource(source));
    QCOMPARE(source.lx, QString("Sqlite"));
    QCOMPARE(source.frequ, 4);

    (*store)->updateSqlValue("k = 'select_temp'", "v = ?", "db", {QString("gone")});
    QVERIFY(!readDataSource(source));
}

QTEST_GUILESS_MAIN(TstFetchingPresets)
#include "tst_fetchingpresets.moc"
