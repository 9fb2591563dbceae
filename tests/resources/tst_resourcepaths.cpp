// Every resource path that the front end's forms, style table, resource lists
// and sources name opens through the compiled resources linked with the
// front end; the check itself is tried on a small planted tree first.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "resourcepaths.h"

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList pathsOf(const QVector<NamedPath> &named)
{
    QStringList paths;
    for (const NamedPath &n : named)
        paths << n.path;
    return paths;
}

} // namespace

class TstResourcePaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void collect_data();
    void collect();
    void fault_data();
    void fault();
    void plantedMissingPathsAreNamed();
    void everyNamedPathOpens();
};

// The front end's own compiled resource lists, linked from YaloPluginCore.
void TstResourcePaths::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(brand);
    Q_INIT_RESOURCE(catalogueimages);
    Q_INIT_RESOURCE(voice);
}

// What the collector takes from each kind of file.
void TstResourcePaths::collect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("form icon") << "widget/a.ui"
                               << QByteArray("<iconset><normaloff>:/image/softkey/a.png</normaloff>"
                                             "<normalon>:/image/softkey/b.svg</normalon></iconset>")
                               << QStringList{":/image/softkey/a.png", ":/image/softkey/b.svg"};
    QTest::newRow("style sheet without slash")
        << "resources/qss/qss.json" << QByteArray("{\"A\": \"#w { background-image: url(:image/softkey/m.png); }\"}")
        << QStringList{":image/softkey/m.png"};
    QTest::newRow("style sheet url") << "goods_data/b.ui" << QByteArray("image: url(:/image/setting/s.svg); }")
                                     << QStringList{":/image/setting/s.svg"};
    QTest::newRow("code") << "widget/c.cpp"
                          << QByteArray("QIcon(QStringLiteral(\":/image/softkey/c.svg\"));\n"
                                        "QUrl(QStringLiteral(\"qrc:/wav/wav/t.wav\"));")
                          << QStringList{":/image/softkey/c.svg", ":/wav/wav/t.wav"};
    QTest::newRow("not paths") << "utils/d.cpp"
                               << QByteArray("QUrl(\"http://127.0.0.1:47000/x\"); std::string s; tr(\"IP:\");\n"
                                             "a ? b :c; label->setText(\"MAX:6/15kg\");")
                               << QStringList{};
    QTest::newRow("resource list")
        << "resources/e.qrc"
        << QByteArray("<RCC><qresource prefix=\"/\"><file>image/e.png</file>"
                      "<file alias=\"image/setting/f.svg\">images/f.svg</file></qresource>"
                      "<qresource prefix=\"/wav\"><file>wav/g.wav</file></qresource></RCC>")
        << QStringList{":/image/e.png", ":/image/setting/f.svg", ":/wav/wav/g.wav"};
}

void TstResourcePaths::collect()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, paths);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(writeFile(tree.filePath(file), content));
    const QVector<NamedPath> named = namedResourcePaths(tree.path());
    QCOMPARE(pathsOf(named), paths);
    for (const NamedPath &n : named)
        QVERIFY2(n.where.startsWith(file + QLatin1Char(':')), qPrintable(n.where));
}

// Which paths the linked resources open, by kind.
void TstResourcePaths::fault_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");
    QTest::newRow("svg icon") << ":/image/softkey/back.svg" << true;
    QTest::newRow("png icon") << ":/image/setting/add1.png" << true;
    QTest::newRow("animation") << ":/image/setting/loading2.gif" << true;
    QTest::newRow("icon file") << ":/image/yalo_brand_logo.ico" << true;
    QTest::newRow("style table") << ":/qss/qss.json" << true;
    QTest::newRow("without slash") << ":image/softkey/back2.png" << true;
    QTest::newRow("suffix left out") << ":/image/setting/product_default" << true;
    QTest::newRow("missing svg") << ":/image/softkey/never_drawn.svg" << false;
    QTest::newRow("missing png without slash") << ":image/softkey/never_drawn.png" << false;
    QTest::newRow("missing animation") << ":/image/setting/never_drawn.gif" << false;
    QTest::newRow("missing file") << ":/qss/never_written.qss" << false;
    QTest::newRow("missing picture without suffix") << ":/image/setting/never_drawn" << false;
}

void TstResourcePaths::fault()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    const QString fault = resourceFault(path);
    QVERIFY2(fault.isEmpty() == opens, qPrintable(path + QStringLiteral(": ") + fault));
}

// A tree that names paths the resources hold and paths they lack: the check
// names each lacking one with where it is named, and nothing else.
void TstResourcePaths::plantedMissingPathsAreNamed()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(writeFile(tree.filePath("widget/panel.ui"),
                      "<iconset><normaloff>:/image/softkey/back.svg</normaloff></iconset>\n"
                      "<iconset><normaloff>:/image/softkey/planted_missing.png</normaloff></iconset>\n"));
    QVERIFY(writeFile(tree.filePath("resources/qss/qss.json"),
                      "{\"MainWidget\": \"#w { background-image: url(:image/softkey/planted_move.png); }\"}\n"));
    QVERIFY(writeFile(tree.filePath("setting/guide.cpp"),
                      "QPixmap(QStringLiteral(\":/image/setting/add1.png\"));\n"
                      "new QMovie(QStringLiteral(\":/image/setting/planted_guide.gif\"));\n"));
    QVERIFY(writeFile(tree.filePath("resources/extra.qrc"),
                      "<RCC><qresource prefix=\"/\"><file>image/planted_listed.png</file></qresource></RCC>\n"));

    const QStringList faults = unopenedPaths(namedResourcePaths(tree.path()));
    const QStringList expected{":/image/planted_listed.png", ":image/softkey/planted_move.png",
                               ":/image/setting/planted_guide.gif", ":/image/softkey/planted_missing.png"};
    QCOMPARE(faults.size(), expected.size());
    const QStringList where{"resources/extra.qrc:1", "resources/qss/qss.json:1", "setting/guide.cpp:2",
                            "widget/panel.ui:2"};
    for (int i = 0; i < faults.size(); ++i) {
        QVERIFY2(faults.at(i).startsWith(expected.at(i) + QLatin1Char(' ')), qPrintable(faults.at(i)));
        QVERIFY2(faults.at(i).endsWith(QStringLiteral("named in ") + where.at(i)), qPrintable(faults.at(i)));
    }
}

void TstResourcePaths::everyNamedPathOpens()
{
    const QString source = qEnvironmentVariable("YALO_SOURCE_DIR");
    QVERIFY2(!source.isEmpty(), "YALO_SOURCE_DIR names the source tree");
    const QString plugin = QDir(source).filePath(QStringLiteral("YaloPlugin"));
    QVERIFY2(QFileInfo(plugin).isDir(), qPrintable(plugin));
    const QVector<NamedPath> named = namedResourcePaths(plugin);
    // The forms and the hub name many; an empty list means the scan broke.
    QVERIFY2(named.size() > 100, qPrintable(QString::number(named.size())));
    const QStringList faults = unopenedPaths(named);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstResourcePaths)
#include "tst_resourcepaths.moc"
