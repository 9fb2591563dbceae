/*
 * Runs LabelTemplateStore::save and remove against a TempStore and checks the results two ways:
 * through readLabelTemplates and through raw SQL on the labelTemplete and labelTempleteItem
 * tables. Save returns a SaveResult and fills in the id of a new row. The tests cover the name
 * rule, element replacement, all-or-nothing failure, apply following a type change, and the stored
 * JSON of an imported file. Remove is checked for its rows, its preview file, the POS link cache,
 * price groups and image paths outside img. After initTestCase, each test slot starts from its own
 * temporary store and uses sampleLabelTemplate as its base.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "labeltemplates.h"
#include "labeltemplatefile.h"
#include "labeltemplatestore.h"
#include "labeltemplatesample.h"
#include "sendinput.h"
#include "tempstore.h"

// Saving and deleting label templates on a real store.
class TstLabelTemplateStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void workedExampleStored();
    void awkwardTextsReadBack_data();
    void awkwardTextsReadBack();
    void nameUniquePerPublic();
    void secondSaveReplacesElements();
    void failedSaveLosesNothing();
    void saveOfAGoneRowWritesNothing();
    void typeChangeMovesApply();
    void importedTemplateSavedAsNew();
    void deleteRemovesRowsPreviewAndCache();
    void deleteSendsItsPriceGroupsToTheDefault();
    void deleteLeavesFilesOutsideImg_data();
    void deleteLeavesFilesOutsideImg();

private:
    static LabelPrint readBack(int id);
    static int itemRows(int id);
    static QImage preview();
};

// Set here so it is in place before any test builds a YaloSendInput. Adding the process id keeps
// two runs of this binary at the same time apart.
void TstLabelTemplateStore::initTestCase()
{
    // The POS link's shared block of this test alone.
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", QByteArray("tst_labeltemplatestore_") + QByteArray::number(QCoreApplication::applicationPid()));
}

// A missing id yields a default LabelPrint rather than an error, so checks on a deleted row
// compare against default values.
LabelPrint TstLabelTemplateStore::readBack(int id)
{
    const QList<LabelPrint> labels = readLabelTemplates(QStringLiteral("id = ?"), {id});
    return labels.isEmpty() ? LabelPrint() : labels.first();
}

// Counts the element rows stored for one template id.
int TstLabelTemplateStore::itemRows(int id)
{
    return HubInterface::instance()->store()->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"),
                                                            QStringLiteral("label_id = ?"), {id});
}

// A plain 32 x 24 image, so the size decoded from the stored base64 can be checked.
QImage TstLabelTemplateStore::preview()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A first save of the sample writes the format column as exactly the sample's JSON. It also writes
// a preview file at img/label_private/label_<id>.png relative to the store folder and the same
// preview as base64 PNG, and it leaves apply and public at 0.
void TstLabelTemplateStore::workedExampleStored()
{
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(label, false, 0, preview()), LabelTemplateStore::SaveResult::Saved);
    QVERIFY(label.id > 0);
    const SqlRows rows = store->selectSqlValue(QStringLiteral("format, image_path, image_base64, apply, public"),
                                               QStringLiteral("id = ?"), QStringLiteral("labelTemplete"), {label.id});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toString().toUtf8(), sampleLabelTemplate().toJson().toUtf8());
    QCOMPARE(rows.first().at(1).toString(), QStringLiteral("img/label_private/label_%1.png").arg(label.id));
    QVERIFY(QFile::exists(QDir(store.path()).filePath(rows.first().at(1).toString())));
    QImage decoded;
    QVERIFY(decoded.loadFromData(QByteArray::fromBase64(rows.first().at(2).toString().toLatin1()), "PNG"));
    QCOMPARE(decoded.size(), QSize(32, 24));
    QCOMPARE(rows.first().at(3).toInt(), 0);
    QCOMPARE(rows.first().at(4).toInt(), 0);

    // Elements read back in stored order, and each matches the sample's element JSON.
    const LabelPrint back = readBack(label.id);
    QCOMPARE(back.items.size(), 2);
    QCOMPARE(back.items.at(1).toJson(), sampleLabelTemplate().items.at(1).toJson());
    QCOMPARE(back.items.at(0).toJson(), sampleLabelTemplate().items.at(0).toJson());
}

// Texts that would break a quoted SQL value or a %n placeholder, or that look like column
// assignments.
void TstLabelTemplateStore::awkwardTextsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quote") << "红\"心";
    QTest::newRow("single quote") << "it's '1'";
    QTest::newRow("percent") << "%1 %2 100%";
    QTest::newRow("backslash") << "a\\\"b\\";
    QTest::newRow("word type") << "type = 2, apply = 1";
    QTest::newRow("all of them") << "\"' % \\ type";
}

void TstLabelTemplateStore::awkwardTextsReadBack()
{
    QFETCH(QString, text);
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    label.name = text;
    label.size = text;
    label.items[0].value = text;
    label.items[0].field = text;
    label.items[1].tmlx = text;
    // An empty QImage still lets the save go through.
    QCOMPARE(LabelTemplateStore::save(label, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    LabelPrint back = readBack(label.id);
    QCOMPARE(back.name, text);
    // The type stays 0 even though a text reads type = 2, so no text leaks into the column list.
    QCOMPARE(back.type, 0);
    QCOMPARE(back.items.size(), 2);
    QCOMPARE(back.items.at(0).value, text);
    QCOMPARE(back.items.at(0).field, text);
    QCOMPARE(back.items.at(1).tmlx, text);
    const SqlRows rows = store->selectSqlValue(QStringLiteral("format, size"), QStringLiteral("id = ?"),
                                               QStringLiteral("labelTemplete"), {label.id});
    QCOMPARE(rows.first().at(1).toString(), text);
    // The format column is JSON, and its mc key carries the name unchanged.
    const QJsonObject format = QJsonDocument::fromJson(rows.first().at(0).toString().toUtf8()).object();
    QCOMPARE(format.value(QLatin1String("mc")).toString(), text);

    // A stored template saved again under the same awkward name.
    back.width = 50;
    // back carries the stored id, so a resave with true updates that row, and the name check
    // accepts the row's own name.
    QCOMPARE(LabelTemplateStore::save(back, true, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    QCOMPARE(readBack(label.id).width, 50);
    QCOMPARE(readBack(label.id).name, text);
}

// Names are unique among own templates and among shared ones, but the same name may appear once in
// each group.
void TstLabelTemplateStore::nameUniquePerPublic()
{
    TempStore store;
    LabelPrint own = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(own, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);

    LabelPrint sameName = sampleLabelTemplate();
    sameName.width = 60;
    // A refused save leaves the id at -1 and writes nothing.
    QCOMPARE(LabelTemplateStore::save(sameName, false, 0, QImage()), LabelTemplateStore::SaveResult::NameTaken);
    QCOMPARE(sameName.id, -1);
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QString()), 1);
    QCOMPARE(LabelTemplateStore::notice(LabelTemplateStore::SaveResult::NameTaken), QStringLiteral("标签名称已存在"));

    LabelPrint shared = sampleLabelTemplate();
    shared.isPublic = 1;
    QCOMPARE(LabelTemplateStore::save(shared, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QStringLiteral("public = 1")), 1);

    // Its own name passes; another stored template may not take it.
    QCOMPARE(LabelTemplateStore::save(own, true, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    LabelPrint other = sampleLabelTemplate();
    other.name = QStringLiteral("其他");
    QCOMPARE(LabelTemplateStore::save(other, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    other.name = own.name;
    // A clash on resave keeps the stored row's old name.
    QCOMPARE(LabelTemplateStore::save(other, true, 0, QImage()), LabelTemplateStore::SaveResult::NameTaken);
    QCOMPARE(readBack(other.id).name, QStringLiteral("其他"));

    LabelPrint empty = sampleLabelTemplate();
    empty.name = QStringLiteral("空");
    empty.items.clear();
    // A new name with no elements is refused as NoElements.
    QCOMPARE(LabelTemplateStore::save(empty, false, 0, QImage()), LabelTemplateStore::SaveResult::NoElements);
}

// A resave replaces the elements rather than adding to them: two element rows become one, while
// the id and the single template row stay.
void TstLabelTemplateStore::secondSaveReplacesElements()
{
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(label, false, 0, preview()), LabelTemplateStore::SaveResult::Saved);
    const int id = label.id;
    QCOMPARE(itemRows(id), 2);
    label.items.removeLast();
    label.items[0].value = QStringLiteral("新");
    QCOMPARE(LabelTemplateStore::save(label, true, 0, preview()), LabelTemplateStore::SaveResult::Saved);
    QCOMPARE(label.id, id);
    QCOMPARE(itemRows(id), 1);
    QCOMPARE(readBack(id).items.first().value, QStringLiteral("新"));
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QString()), 1);
}

void TstLabelTemplateStore::failedSaveLosesNothing()
{
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(label, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    const QString formatBefore = label.format;
    // The store refuses one element row.
    QVERIFY(store->execSqlValues({{QStringLiteral("create trigger refuse before insert on labelTempleteItem "
                                                  "when new.value = 'boom' begin select raise(abort, 'refused'); end"),
                                   {}}}));

    LabelPrint changed = label;
    changed.width = 99;
    changed.items[1].value = QStringLiteral("boom");
    QCOMPARE(LabelTemplateStore::save(changed, true, 0, QImage()), LabelTemplateStore::SaveResult::Failed);
    const LabelPrint back = readBack(label.id);
    // 40 is the sample's width. The width change, the element changes and the format change are
    // all undone.
    QCOMPARE(back.width, 40);
    QCOMPARE(back.items.size(), 2);
    QCOMPARE(store->selectSqlValue(QStringLiteral("format"), QStringLiteral("id = ?"), QStringLiteral("labelTemplete"),
                                   {label.id}).first().first().toString(), formatBefore);

    LabelPrint fresh = changed;
    fresh.id = -1;
    fresh.name = QStringLiteral("新模板");
    // A first save that fails leaves the id at -1 and adds neither a template row nor elements, so
    // the counts stay at 1 and 2.
    QCOMPARE(LabelTemplateStore::save(fresh, false, 0, QImage()), LabelTemplateStore::SaveResult::Failed);
    QCOMPARE(fresh.id, -1);
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QString()), 1);
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"), QString()), 2);
}

void TstLabelTemplateStore::saveOfAGoneRowWritesNothing()
{
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(label, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    const int id = label.id;
    // Replaced meanwhile (a shared download, a cleared list): the row and its elements are gone.
    QVERIFY(store->execSqlValues({{QStringLiteral("delete from labelTemplete where id = ?"), {id}},
                                  {QStringLiteral("delete from labelTempleteItem where label_id = ?"), {id}}}));

    // A resave of an id whose row is gone returns Failed instead of inserting it again, and it
    // leaves no elements or preview behind.
    QCOMPARE(LabelTemplateStore::save(label, true, 0, preview()), LabelTemplateStore::SaveResult::Failed);
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QString()), 0);
    QCOMPARE(itemRows(id), 0);
    QVERIFY(!QFile::exists(QStringLiteral("img/label_private/label_%1.png").arg(id)));
}

void TstLabelTemplateStore::typeChangeMovesApply()
{
    TempStore store;
    LabelPrint weighed = sampleLabelTemplate();
    LabelPrint piece = sampleLabelTemplate();
    piece.name = QStringLiteral("计件");
    piece.type = 2;
    QCOMPARE(LabelTemplateStore::save(weighed, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    QCOMPARE(LabelTemplateStore::save(piece, false, 2, QImage()), LabelTemplateStore::SaveResult::Saved);
    // Every row is marked applied in the store, so both types start with an applied template;
    // weighed.apply mirrors that in memory.
    store->updateSqlValue(QString(), QStringLiteral("apply = 1"), QStringLiteral("labelTemplete"), {});
    weighed.apply = 1;

    weighed.type = 2;
    // Moving weighed to type 2 keeps it applied and clears apply on piece, which was the applied
    // type-2 template until then.
    QCOMPARE(LabelTemplateStore::save(weighed, true, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    QCOMPARE(readBack(weighed.id).apply, 1);
    QCOMPARE(readBack(weighed.id).type, 2);
    QCOMPARE(readBack(piece.id).apply, 0);
}

// A name with quotes, a %1 and a backslash survives a file write, a file read and a first save.
// The stored format equals the original's toJson, so an import reproduces the same JSON.
void TstLabelTemplateStore::importedTemplateSavedAsNew()
{
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    label.name = QStringLiteral("导\"入' %1 \\");
    QVERIFY(LabelTemplateFile::write(QStringLiteral("t.txt"), label));
    LabelPrint imported;
    QCOMPARE(LabelTemplateFile::read(QStringLiteral("t.txt"), imported), LabelTemplateFile::ReadResult::Read);
    QCOMPARE(LabelTemplateStore::save(imported, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    const LabelPrint back = readBack(imported.id);
    QCOMPARE(back.name, label.name);
    // -8 is the sample's offsetY, carried through the file.
    QCOMPARE(back.offsetY, -8);
    QCOMPARE(back.items.size(), 2);
    QCOMPARE(store->selectSqlValue(QStringLiteral("format"), QStringLiteral("id = ?"), QStringLiteral("labelTemplete"),
                                   {imported.id}).first().first().toString(), label.toJson());
}

void TstLabelTemplateStore::deleteRemovesRowsPreviewAndCache()
{
    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    LabelPrint label = sampleLabelTemplate();
    label.type = 2;
    QCOMPARE(LabelTemplateStore::save(label, false, 2, preview()), LabelTemplateStore::SaveResult::Saved);
    QVERIFY(QFile::exists(label.image_path));
    label.apply = 1;
    // Caches the label as the POS link's type-2 template. The type-0 slot gets an unrelated id 77,
    // which remove must leave alone.
    posLink.setLabelTemplateType2(label);
    LabelPrint weighed;
    weighed.id = 77;
    posLink.setLabelTemplateType0(weighed);

    // Remove deletes the template row, its elements and the preview file, and it clears only the
    // POS link slot of the removed template's type.
    QVERIFY(LabelTemplateStore::remove(label));
    QVERIFY(!QFile::exists(label.image_path));
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QString()), 0);
    QCOMPARE(itemRows(label.id), 0);
    QVERIFY(!posLink.hasLabelTemplateType2());
    QVERIFY(posLink.hasLabelTemplateType0());
}

// A price group whose template is deleted names the default label, not a
// template that is gone; another group keeps its own.
void TstLabelTemplateStore::deleteSendsItsPriceGroupsToTheDefault()
{
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(label, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    // g1 points at the template by id and name; g2 points at an id 100 higher with a name of its
    // own.
    QVERIFY(store->execSqlValues(
        {{QStringLiteral("insert into priceGroup (id, name, label_id, label_name) values (1, 'g1', ?, ?), "
                         "(2, 'g2', ?, 'another label')"),
          {label.id, label.name, label.id + 100}}}));
    QVERIFY(LabelTemplateStore::remove(label));
    const SqlRows rows = store->selectSqlValue(QStringLiteral("id, label_id, label_name"), QStringLiteral("1 = 1 order by id"),
                                               QStringLiteral("priceGroup"));
    QCOMPARE(rows.size(), 2);
    // -1 and 默认 are how the default label is written into the group.
    QCOMPARE(rows.at(0), (QList<QVariant>{1, -1, QStringLiteral("默认")}));
    QCOMPARE(rows.at(1), (QList<QVariant>{2, label.id + 100, QStringLiteral("another label")}));
}

// Image paths that remove must not delete: one climbing out of img with .., one in another folder,
// and one absolute.
void TstLabelTemplateStore::deleteLeavesFilesOutsideImg_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("climbs out") << "img/../keep.png";
    QTest::newRow("outside img") << "db/keep.png";
    QTest::newRow("absolute") << "/tmp/keep.png";
}

void TstLabelTemplateStore::deleteLeavesFilesOutsideImg()
{
    QFETCH(QString, path);
    TempStore store;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateStore::save(label, false, 0, QImage()), LabelTemplateStore::SaveResult::Saved);
    // Stand in for the target with a file inside the temporary folder.
    const QString target = path.startsWith(QLatin1Char('/')) ? QDir(store.path()).filePath(QStringLiteral("abs.png"))
                                                             : QDir::cleanPath(path);
    if (path.startsWith(QLatin1Char('/')))
        path = target;
    store.touch(QDir(store.path()).relativeFilePath(target));
    label.image_path = path;
    // None of these counts as a preview path, so remove still succeeds but leaves the file in
    // place.
    QVERIFY(!LabelTemplateStore::isPreviewPath(path));
    QVERIFY(LabelTemplateStore::remove(label));
    QVERIFY(QFile::exists(target));
}

QTEST_MAIN(TstLabelTemplateStore)
#include "tst_labeltemplatestore.moc"
