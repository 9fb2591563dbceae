/*
 * Exercises the product editor dialog (GoodsNew) end to end: each test builds a dialog over a
 * fresh temporary store, fills its widgets by object name, clicks its buttons, and checks what it
 * emits, shows, writes to the store and leaves under img/. Adding goes out through enterEventSig
 * and editing through updateEventSig; the lambdas connected here play the role of the page that
 * stores the record. The static hooks GoodsNew::uploadPicture and GoodsNew::openCamera are set by
 * some tests and must be reset afterwards, because they outlive the dialog. Picture tests follow a
 * chosen or captured image from img/temp into img/CustomPic and check which files survive a save,
 * a refusal or a close.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <memory>

#include "catalogue.h"
#include "dialogprobe.h"
#include "filesizelimit.h"
#include "fontsetup.h"
#include "goodslabel.h"
#include "goodsnew.h"
#include "hubstore.h"
#include "productpicture.h"
#include "productrows.h"
#include "../i18n/languagewalk.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// The product editor against a real store in a temporary program folder.
class TstGoodsNew : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function and every data row, so each
    // row starts from an empty temporary store and a new page widget.
    void initTestCase();
    void init();
    void cleanup();

    void formInitialState();
    void codeToPlu_data();
    void codeToPlu();
    void nameToMnemonic();
    void pricingModeUnits();
    void addEmitsRecord();
    void refusals_data();
    void refusals();
    void editFillsAndUpdates();
    void editKeepsTextCodeCategory();
    void categoryKeptByCode_data();
    void categoryKeptByCode();
    void pricingModeAndUnitKept_data();
    void pricingModeAndUnitKept();
    void deleteAsksFirst();
    void pictureChosenSavedUnderCode();
    void pictureDiscardedOnClose();
    void pictureNotStoredKeepsOld_data();
    void pictureNotStoredKeepsOld();
    void pictureFileNotAPicture_data();
    void pictureFileNotAPicture();
    void pictureRemoveDeletesOnlyOwnFolder_data();
    void pictureRemoveDeletesOnlyOwnFolder();
    void pictureRemoveKeepsSharedFile();
    void sameNameProductsKeepTheirPictures();
    void hostileCodesStayInFolder_data();
    void hostileCodesStayInFolder();
    void unstorableInputKeepsForm_data();
    void unstorableInputKeepsForm();
    void storeRefusalKeepsForm();
    void saveOntoRowAsItIsNow_data();
    void saveOntoRowAsItIsNow();
    void rowGoneUnderneath();
    void oldPictureFileGoes_data();
    void oldPictureFileGoes();
    void cameraUnavailable();
    void englishUnits_data();
    void englishUnits();
    void screenshot();

private:
    // Every dialog is created with page as its parent argument; most tests never delete their
    // dialogs, and page.reset() in cleanup is the only teardown of that widget tree. A null tile
    // opens the editor for a new product; a tile opens it on that tile's record.
    GoodsNew *editor(GoodsLabel *tile = nullptr) { return new GoodsNew(page.get(), tile); }
    // Looks a widget up by its object name and returns null when the name is absent; most callers
    // dereference the result at once, so a renamed widget shows up as a crash rather than a failed
    // comparison.
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    static void fill(GoodsNew *dialog, const QString &code, const QString &name, const QString &price = "5")
    {
        // setText fires the editors' change handlers, so the number set here already rewrites the
        // PLU field and the name rewrites the mnemonic before the price is set.
        part<QLineEdit>(dialog, "lineEdit_number")->setText(code);
        part<QLineEdit>(dialog, "lineEdit_name")->setText(name);
        part<QLineEdit>(dialog, "lineEdit_unitprice")->setText(price);
    }
    // Saving goes through a real mouse click on the OK button, so the dialog's own clicked handler
    // runs exactly as it would for a clerk.
    static void save(GoodsNew *dialog) { QTest::mouseClick(part<QPushButton>(dialog, "pushButton_ok"), Qt::LeftButton); }
    // Returns the full path of the written file so tests can hand it to useLocalFile or
    // QFile::copy.
    QString picture(const QString &name);
    // The lbbh argument defaults to empty, which the editor treats as the blank first entry of the
    // category combo.
    GoodsLabelData product(const QString &code, const QString &lbbh = QString());
    QString storedPicture(const QString &code)
    {
        // Reads column tp of the pr row whose bh matches; QList::value returns a default value
        // when no row or column exists, so a missing product reads as an empty string rather than
        // failing.
        return store->get()->selectSqlValue("tp", "bh = ?", "pr", {code}).value(0).value(0).toString();
    }
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened yields an empty array, so comparing two missing files would
        // compare equal; callers check existence separately where that matters.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Recreated in init and released in cleanup; englishUnits releases it early and works against
    // a HubStore instead.
    std::unique_ptr<TempStore> store;
    // Shown at 1200 by 800 in init so dialogs parented to it are laid out as on screen, which the
    // screenshot tests rely on.
    std::unique_ptr<QWidget> page;
};

void TstGoodsNew::initTestCase()
{
    // Runs once for the whole test run, before any dialog is built.
    FontSetup::install();
    // Needed so QSignalSpy can store the GoodsLabel pointer carried by deleteEventSig and
    // deleteAsksFirst can read it back with value<GoodsLabel *>().
    qRegisterMetaType<GoodsLabel *>();
}

void TstGoodsNew::init()
{
    // The store comes first: the categories inserted below and every product a test inserts go
    // into it.
    store = std::make_unique<TempStore>();
    page = std::make_unique<QWidget>();
    // Showing the page matters for tests that check isVisible on a child dialog: a child of a
    // hidden widget never reports visible.
    page->resize(1200, 800);
    page->show();
    // These two categories give formInitialState its combo list of a blank entry followed by both
    // names; c1 and veg are the codes other tests put in lbbh.
    insertCategory({QStringLiteral("c1"), QStringLiteral("水果"), 1, QString()});
    insertCategory({QStringLiteral("veg"), QStringLiteral("蔬菜"), 2, QString()});
}

void TstGoodsNew::cleanup()
{
    // The page, and with it every dialog still parented to it, goes before the store, so dialog
    // destruction, which pictureDiscardedOnClose shows removes temporary picture files, runs while
    // the temporary store still exists.
    page.reset();
    store.reset();
}

// A small PNG outside the program's picture folders.
QString TstGoodsNew::picture(const QString &name)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The file lands under the store's own folder, not under img/, so the editor has to copy it;
    // mkpath first creates any subfolder in name, such as photos/.
    const QString path = QDir(store->path()).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
    return path;
}

GoodsLabelData TstGoodsNew::product(const QString &code, const QString &lbbh)
{
    // Each field is set to something other than the form's defaults (multiple 2 against 1, sort 5
    // against 10, a filled mnemonic and PLU) so an edit test can tell a copied value from a
    // default.
    GoodsLabelData data;
    data.bh = code;
    data.mc = QStringLiteral("香蕉");
    data.lsj = QStringLiteral("3.5");
    data.lbbh = lbbh;
    data.zjf = QStringLiteral("XJ1");
    data.plu = QStringLiteral("88");
    data.jzfs = QStringLiteral("称重");
    data.dw = QStringLiteral("斤");
    // A shelf life of -1 is what editFillsAndUpdates sees shown as an empty lineEdit_ddl.
    data.bzq = -1;
    data.bs = 2;
    data.px = 5;
    // isBaned true pairs with an unchecked pushButton_used: editFillsAndUpdates sees it unchecked,
    // and addEmitsRecord unchecks the button to get isBaned true.
    data.isBaned = true;
    // A fixed timestamp lets editFillsAndUpdates prove an edit keeps cjrq rather than stamping a
    // new one.
    data.cjrq = QStringLiteral("2024-01-02 03:04:05");
    return data;
}

void TstGoodsNew::formInitialState()
{
    // No tile, so this is the add form; the edit form differs in its title and its visible delete
    // button.
    GoodsNew *dialog = editor();
    QCOMPARE(dialog->objectName(), QString("GoodsNew"));
    QCOMPARE(part<QLabel>(dialog, "label_title")->text(), QString("商品新增"));
    QVERIFY(part<QPushButton>(dialog, "pushButton_del")->isHidden());
    QCOMPARE(part<QPushButton>(dialog, "pushButton_del")->text(), QString::fromUtf8("刪除"));
    QCOMPARE(part<QPushButton>(dialog, "pushButton_delimg")->text(), QString::fromUtf8("删除"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_unitprice")->text(), QString("0"));
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_multiple")->value(), 1);
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_sort")->value(), 10);
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_sort")->maximum(), 99);
    QVERIFY(part<QPushButton>(dialog, "pushButton_used")->isChecked());

    // Collects the visible texts of a combo in order, so a whole list can be compared at once.
    auto items = [&](const char *name) {
        QStringList list;
        auto *box = part<QComboBox>(dialog, name);
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    QCOMPARE(items("comboBox_piece"), QStringList({"计件", "称重"}));
    QCOMPARE(items("comboBox_units"), QString("个|盒|件|袋|份|包|瓶|条|箱").split('|'));
    // The leading empty entry is the no-category choice; the two names follow from the categories
    // inserted in init.
    QCOMPARE(items("comboBox_category"), QStringList({"", "水果", "蔬菜"}));
    QCOMPARE(items("comboBox_paragraph"), QStringList({"无"}));
    // Checks both that each field exists under this object name and that it starts empty; QVERIFY2
    // reports the field name on failure.
    for (const char *name : {"lineEdit_number", "lineEdit_name", "lineEdit_mnemonic", "lineEdit_plu", "lineEdit_note",
                             "lineEdit_ddl", "lineEdit_specific"})
        QVERIFY2(part<QLineEdit>(dialog, name) && part<QLineEdit>(dialog, name)->text().isEmpty(), name);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_number")->placeholderText(), QString("请输入"));
}

void TstGoodsNew::codeToPlu_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("plu");
    // Trace for "12345": after the fifth key the code is five characters, so the PLU becomes its
    // last four, "2345".
    QTest::newRow("five characters: last four") << "12345" << "2345";
    QTest::newRow("four characters: all") << "1234" << "1234";
    // The PLU is prefilled with "77" in the test, so this row proves a code shorter than four
    // characters leaves the field untouched instead of clearing it.
    QTest::newRow("three characters: unchanged") << "123" << "77";
    // Only the trailing four characters count, whatever they are: "AB-9001" ends in "9001".
    QTest::newRow("letters too") << "AB-9001" << "9001";
}

void TstGoodsNew::codeToPlu()
{
    QFETCH(QString, typed);
    QFETCH(QString, plu);
    GoodsNew *dialog = editor();
    // Setting the PLU before typing gives the short-code row a value that must survive.
    part<QLineEdit>(dialog, "lineEdit_plu")->setText("77");
    auto *code = part<QLineEdit>(dialog, "lineEdit_number");
    code->setFocus();
    // keyClicks types one character at a time, so the PLU is recomputed after every keystroke and
    // the final value reflects only the last state.
    QTest::keyClicks(code, typed);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_plu")->text(), plu);
}

void TstGoodsNew::nameToMnemonic()
{
    GoodsNew *dialog = editor();
    // setText alone, with no keystrokes, is enough to refill the mnemonic from the name.
    part<QLineEdit>(dialog, "lineEdit_name")->setText(QStringLiteral("苹果"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_mnemonic")->text(), QString("PG"));
}

void TstGoodsNew::pricingModeUnits()
{
    GoodsNew *dialog = editor();
    auto *piece = part<QComboBox>(dialog, "comboBox_piece");
    auto *units = part<QComboBox>(dialog, "comboBox_units");
    // Index 1 switches the unit combo to the weight list of eight entries checked below.
    piece->setCurrentIndex(1);
    QStringList list;
    for (int i = 0; i < units->count(); ++i)
        list << units->itemText(i);
    QCOMPARE(list, QString("千克|克|kg|g|公斤|斤|两|磅").split('|'));
    piece->setCurrentIndex(0);
    // Switching back restores the nine-entry piece list with its first entry selected, so the
    // previous weight unit does not linger.
    QCOMPARE(units->count(), 9);
    QCOMPARE(units->currentText(), QString("个"));
}

void TstGoodsNew::addEmitsRecord()
{
    // Two paragraph rows make the paragraph combo hold three entries: the none entry and these
    // two; index 2 below picks the second of them.
    store->get()->insertSqlValue("part1", QVariantList{"p"}, "paragraph");
    store->get()->insertSqlValue("part1", QVariantList{"q"}, "paragraph");
    GoodsNew *dialog = editor();
    QList<GoodsLabelData> entered;
    // Collects the emitted records by value so their fields can be checked after the dialog has
    // handled the click.
    connect(dialog, &GoodsNew::enterEventSig, this, [&](GLDATA &d) { entered << d; });
    QSignalSpy closed(dialog, &GoodsNew::closeEventSig);
    fill(dialog, "2001", "西瓜", "12.80");
    part<QComboBox>(dialog, "comboBox_category")->setCurrentText("蔬菜");
    part<QComboBox>(dialog, "comboBox_piece")->setCurrentIndex(1);
    part<QComboBox>(dialog, "comboBox_units")->setCurrentText("斤");
    part<QComboBox>(dialog, "comboBox_paragraph")->setCurrentIndex(2);
    part<QPushButton>(dialog, "pushButton_used")->setChecked(false);
    part<QSpinBox>(dialog, "spinBox_multiple")->setValue(3);
    // One save both emits the record and emits closeEventSig; the dialog itself stays, as the
    // existing comment below notes.
    save(dialog);

    QCOMPARE(entered.size(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(dialog->isVisible());   // a dialog with a parent waits for its owner to close it
    const GoodsLabelData d = entered.first();
    QCOMPARE(d.bh, QString("2001"));
    QCOMPARE(d.mc, QString("西瓜"));
    // The mnemonic was never typed: setting the name in fill derived it.
    QCOMPARE(d.zjf, QString("XG"));
    QCOMPARE(d.lsj, QString("12.80"));
    QCOMPARE(d.lbbh, QString("veg"));
    QCOMPARE(d.jzfs, QString("称重"));
    QCOMPARE(d.dw, QString("斤"));
    QCOMPARE(d.bzq, 0);   // an empty shelf life is 0
    QCOMPARE(d.bs, 3);
    // The sort spin box was left alone, so its default of 10 is what the record carries.
    QCOMPARE(d.px, 10);
    QCOMPARE(d.isBaned, true);
    QCOMPARE(d.paragraphId, 2);
    // No group is chosen anywhere in the form, so the record carries -1.
    QCOMPARE(d.groupId, -1);
    QVERIFY(d.tp.isEmpty());
    // Only the format of the creation time is checked, since it is stamped at save time and its
    // exact value is unknown to the test.
    QVERIFY(QDateTime::fromString(d.cjrq, "yyyy-MM-dd hh:mm:ss").isValid());

    // A second dialog saved with nothing but code, name and the default price shows what every
    // untouched combo contributes to the record.
    GoodsNew *plain = editor();
    connect(plain, &GoodsNew::enterEventSig, this, [&](GLDATA &d) { entered << d; });
    fill(plain, "2002", "梨");
    save(plain);
    QCOMPARE(entered.last().lbbh, QString());
    // The none entry of the paragraph combo maps to -1, not to its index 0.
    QCOMPARE(entered.last().paragraphId, -1);
    // The untouched pricing combo contributes its first entry, and the unit its first piece unit.
    QCOMPARE(entered.last().jzfs, QString("计件"));
    QCOMPARE(entered.last().dw, QString("个"));
}

void TstGoodsNew::refusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << "" << "梨" << "5" << "编号/名称不能为空!";
    QTest::newRow("empty name") << "9" << "" << "5" << "编号/名称不能为空!";
    QTest::newRow("empty price") << "9" << "梨" << "" << "单价不能为空！";
    // The duplicate rows are checked against the three products that refusals inserts before
    // opening the dialog.
    QTest::newRow("numeric duplicate") << "7" << "梨" << "5" << "商品编号不能重复";
    QTest::newRow("text duplicate") << "abc" << "梨" << "5" << "商品编号不能重复";
    // A code holding a quote character must still be matched as a duplicate of the stored "o'k".
    QTest::newRow("duplicate with a quote") << "o'k" << "梨" << "5" << "商品编号不能重复";
    // The duplicate test compares codes as text, so "007" is not the stored "7" and the save goes
    // through; an empty message expects no toast.
    QTest::newRow("007 is not 7") << "007" << "梨" << "5" << "";
}

void TstGoodsNew::refusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, message);
    // Three stored codes, one numeric, one text and one with a quote, back the duplicate rows of
    // the table.
    for (const QString &existing : {QStringLiteral("7"), QStringLiteral("abc"), QStringLiteral("o'k")})
        QVERIFY(insertProduct(product(existing)));
    GoodsNew *dialog = editor();
    int entered = 0;
    // Counting emissions rather than inspecting records: a refusal must emit nothing, an accepted
    // save exactly once.
    connect(dialog, &GoodsNew::enterEventSig, this, [&] { ++entered; });
    fill(dialog, code, name, price);
    save(dialog);
    QCOMPARE(lastToast(dialog), message);
    // A row with an expected message must not emit; the one row without a message must emit once.
    QCOMPARE(entered, message.isEmpty() ? 1 : 0);
}

void TstGoodsNew::editFillsAndUpdates()
{
    // Product 8 exists only so the second half of the test has another product's code to collide
    // with.
    QVERIFY(insertProduct(product("7", "c1")));
    QVERIFY(insertProduct(product("8")));
    // The tile is a stack object; the dialog is handed its address and must not outlive the test
    // function.
    GoodsLabel tile(page.get(), 1);
    tile.setData(product("7", "c1"));
    GoodsNew *dialog = editor(&tile);
    QCOMPARE(part<QLabel>(dialog, "label_title")->text(), QString("商品编辑"));
    QVERIFY(!part<QPushButton>(dialog, "pushButton_del")->isHidden());
    // The stored mnemonic "XJ1" is shown even though the name would derive a different one.
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_mnemonic")->text(), QString("XJ1"));   // stored, not computed
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_plu")->text(), QString("88"));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_category")->currentText(), QString("水果"));
    // Index 1 is the weight mode, matching the jzfs word set in product().
    QCOMPARE(part<QComboBox>(dialog, "comboBox_piece")->currentIndex(), 1);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_units")->currentText(), QString("斤"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_ddl")->text(), QString());
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_multiple")->value(), 2);
    QVERIFY(!part<QPushButton>(dialog, "pushButton_used")->isChecked());

    // An unchanged code is not checked against itself.
    QList<QPair<QString, GoodsLabelData>> updated;
    // updateEventSig carries the code the product had before the edit and the record as saved, so
    // a receiver can find the row even when the code changed.
    connect(dialog, &GoodsNew::updateEventSig, this,
            [&](QString code, GLDATA &d) { updated << qMakePair(code, d); });
    part<QLineEdit>(dialog, "lineEdit_name")->setText("大香蕉");
    save(dialog);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first().first, QString("7"));
    QCOMPARE(updated.first().second.mc, QString("大香蕉"));
    // The creation time comes from the tile's record, not from the save.
    QCOMPARE(updated.first().second.cjrq, QString("2024-01-02 03:04:05"));
    QCOMPARE(updated.first().second.lbbh, QString("c1"));
    QCOMPARE(tile.data()->mc, QString("大香蕉"));   // the tile shows the edit

    // A code changed to another product's code is refused.
    GoodsNew *again = editor(&tile);
    // Changing the code to 8, which another product already has, brings the duplicate check back
    // even though the old code was skipped.
    part<QLineEdit>(again, "lineEdit_number")->setText("8");
    save(again);
    QCOMPARE(lastToast(again), QString("商品编号不能重复"));
}

void TstGoodsNew::editKeepsTextCodeCategory()
{
    // A text category code, not a number, so the combo must match it by code and not by converting
    // it to an index.
    QVERIFY(insertProduct(product("X-1", "veg")));
    GoodsLabel tile(page.get(), 1);
    tile.setData(product("X-1", "veg"));
    GoodsNew *dialog = editor(&tile);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_category")->currentText(), QString("蔬菜"));
    QString saved;
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString, GLDATA &d) { saved = d.lbbh; });
    save(dialog);
    // Saving with no change hands the category code back as it was stored.
    QCOMPARE(saved, QString("veg"));
}

void TstGoodsNew::categoryKeptByCode_data()
{
    QTest::addColumn<QString>("lbbh");
    QTest::addColumn<QString>("shown");
    // c2 is inserted by the test function with the same name as c1, so the combo shows that name
    // twice and only the item data tells them apart.
    QTest::newRow("second of two of one name") << "c2" << "水果";
    QTest::newRow("first of two of one name") << "c1" << "水果";
    // A code with no category row is shown as the code itself and still saved back unchanged.
    QTest::newRow("code without a category row") << "gone" << "gone";
    QTest::newRow("no category") << "" << "";
}

// The category is the entry the product has, by its code: two categories of
// one name stay apart, and a code without a row stays the product's.
void TstGoodsNew::categoryKeptByCode()
{
    QFETCH(QString, lbbh);
    QFETCH(QString, shown);
    // Added per row so both same-named categories exist whatever lbbh the row stores.
    QVERIFY(insertCategory({QStringLiteral("c2"), QStringLiteral("水果"), 3, QString()}));
    QVERIFY(insertProduct(product("7", lbbh)));
    QList<GoodsLabelData> rows;
    // Loading the row back through the store gives the tile the record as stored rather than as
    // built here.
    loadProducts(QStringLiteral("bh = ?"), rows, {"7"});
    GoodsLabel tile(page.get(), 1);
    tile.setData(rows.first());
    GoodsNew *dialog = editor(&tile);
    // This receiver writes the update into the store, keyed by the code from before the edit, so
    // the stored column can be read back afterwards.
    connect(dialog, &GoodsNew::updateEventSig, this,
            [](QString before, GLDATA &d) { QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before})); });
    auto *category = part<QComboBox>(dialog, "comboBox_category");
    QCOMPARE(category->currentText(), shown);
    save(dialog);
    // Reads the lbbh column of product 7 straight from the store after each save.
    auto storedCategory = [this] {
        return store->get()->selectSqlValue("lbbh", "bh = ?", "pr", {"7"}).value(0).value(0).toString();
    };
    QCOMPARE(storedCategory(), lbbh);

    // The entry chosen is the category stored, whatever its name.
    GoodsNew *again = editor(&tile);
    connect(again, &GoodsNew::updateEventSig, this,
            [](QString before, GLDATA &d) { QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before})); });
    category = part<QComboBox>(again, "comboBox_category");
    // findData looks the entry up by its category code; c2 sits after c1 because it was inserted
    // later.
    const int second = category->findData(QStringLiteral("c2"));
    QVERIFY(second > category->findData(QStringLiteral("c1")));
    // Picking the later of two same-named entries must store c2, proving the save uses the entry's
    // data and not its text.
    category->setCurrentIndex(second);
    save(again);
    QCOMPARE(storedCategory(), QString("c2"));
}

void TstGoodsNew::pricingModeAndUnitKept_data()
{
    QTest::addColumn<QString>("jzfs");
    QTest::addColumn<QString>("dw");
    QTest::addColumn<int>("shownMode");   // entry of comboBox_piece
    QTest::addColumn<QString>("shownUnit");
    // Trace: an empty mode with unit "kg" is shown in the weight list, index 1, since kg is one of
    // the weight units.
    QTest::newRow("imported without a mode, sold by weight") << "" << "kg" << 1 << "kg";
    // A mode word neither list holds, with a weight unit, is likewise shown as weighed; the stored
    // "1" still goes back unchanged on save.
    QTest::newRow("a mode the lists do not name") << "1" << "斤" << 1 << "斤";
    // A unit the piece list does not hold is still shown as the current text and kept.
    QTest::newRow("piece unit the list does not name") << "计件" << "只" << 0 << "只";
    // Weighed with a unit from the piece list: the mode decides the list, and the unit is shown as
    // it is.
    QTest::newRow("weighed with a piece unit") << "称重" << "盒" << 1 << "盒";
    QTest::newRow("listed words") << "计件" << "袋" << 0 << "袋";
}

// 保存 of an unchanged product stores its pricing mode and unit as they
// were, listed or not; a mode the clerk picks is stored as its word.
void TstGoodsNew::pricingModeAndUnitKept()
{
    QFETCH(QString, jzfs);
    QFETCH(QString, dw);
    QFETCH(int, shownMode);
    QFETCH(QString, shownUnit);
    GoodsLabelData stored = product("7");
    // The mode and unit are overwritten per row so each row stores its own pair before the dialog
    // reads it.
    stored.jzfs = jzfs;
    stored.dw = dw;
    QVERIFY(insertProduct(stored));
    QList<GoodsLabelData> rows;
    loadProducts(QStringLiteral("bh = ?"), rows, {"7"});
    QCOMPARE(rows.size(), 1);
    GoodsLabel tile(page.get(), 1);
    tile.setData(rows.first());
    // Every dialog opened through this lambda writes its update into the store, keyed by the old
    // code.
    auto open = [&] {
        GoodsNew *dialog = editor(&tile);
        connect(dialog, &GoodsNew::updateEventSig, this,
                [](QString before, GLDATA &d) { QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before})); });
        return dialog;
    };
    auto storedRow = [this] {
        // Reads jzfs and dw of product 7 in one query so both can be compared as a pair.
        const QList<QVariant> row = store->get()->selectSqlValue("jzfs, dw", "bh = ?", "pr", {"7"}).value(0);
        return QStringList{row.value(0).toString(), row.value(1).toString()};
    };

    GoodsNew *dialog = open();
    QCOMPARE(part<QComboBox>(dialog, "comboBox_piece")->currentIndex(), shownMode);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_units")->currentText(), shownUnit);
    save(dialog);
    // An unchanged save writes both words back exactly as stored, even the ones neither list
    // holds.
    QCOMPARE(storedRow(), (QStringList{jzfs, dw}));

    // Another mode picked: its word and the unit chosen from its list.
    GoodsNew *again = open();
    // 1 - shownMode flips between index 0 (piece) and index 1 (weight).
    part<QComboBox>(again, "comboBox_piece")->setCurrentIndex(1 - shownMode);
    // Entry 1 of the newly shown list: in the weight list that is "克", in the piece list "盒",
    // which gives the two expected pairs below.
    part<QComboBox>(again, "comboBox_units")->setCurrentIndex(1);
    save(again);
    QCOMPARE(storedRow(), shownMode == 0 ? QStringList({"称重", "克"}) : QStringList({"计件", "盒"}));
}

void TstGoodsNew::deleteAsksFirst()
{
    // No product row is inserted: asking and emitting the delete signal happen before anything
    // touches the store.
    GoodsLabel tile(page.get(), 1);
    tile.setData(product("7"));
    GoodsNew *dialog = editor(&tile);
    QSignalSpy deleted(dialog, &GoodsNew::deleteEventSig);
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton_del"), Qt::LeftButton);
    // answerMessageBox(false) declines the confirmation, so the first click must emit nothing.
    QVERIFY(answerMessageBox(false));
    QCOMPARE(deleted.count(), 0);
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton_del"), Qt::LeftButton);
    QVERIFY(answerMessageBox(true));
    QCOMPARE(deleted.count(), 1);
    // The signal hands back the very tile the dialog was opened on, for the page to remove.
    QCOMPARE(deleted.first().first().value<GoodsLabel *>(), &tile);
}

void TstGoodsNew::pictureChosenSavedUnderCode()
{
    // The source sits in a photos/ subfolder of the store, outside img/, so the editor has to copy
    // it in.
    const QString source = picture("photos/apple.png");
    // Permissions are recorded so the end of the test can prove the editor neither moved nor
    // changed the chosen file.
    const QFile::Permissions before = QFile::permissions(source);
    QString uploaded;
    // The static upload hook is replaced by a recorder; it is set back to nullptr after the save
    // so later tests do not call into this lambda.
    GoodsNew::uploadPicture = [&](const QString &path) { uploaded = path; };
    GoodsNew *dialog = editor();
    QList<GoodsLabelData> entered;
    connect(dialog, &GoodsNew::enterEventSig, this, [&](GLDATA &d) { entered << d; });
    // Picking only copies the file into img/temp; the label's style sheet shows that temporary
    // copy until the save.
    dialog->useLocalFile(source);
    QVERIFY(part<QLabel>(dialog, "label_add")->styleSheet().contains("img/temp/"));
    // The code typed after the picture names the file; the name does not.
    fill(dialog, "3001", "苹果/../../x");
    save(dialog);
    GoodsNew::uploadPicture = nullptr;
    QCOMPARE(entered.size(), 1);
    // The suffix comes from the chosen file and the file name from the code: CustomPic/3001.png.
    QCOMPARE(entered.first().tp, QString("CustomPic/3001.png"));
    QVERIFY(QFile::exists("img/CustomPic/3001.png"));
    // After the save the temporary copy has moved on, leaving img/temp without files.
    QVERIFY(QDir("img/temp").entryList(QDir::Files).isEmpty());
    // The hook receives the final path under img/, not the temporary one.
    QCOMPARE(uploaded, QString("img/CustomPic/3001.png"));
    QCOMPARE(QFile::permissions(source), before);   // the chosen file is left alone
    QVERIFY(QFile::exists(source));
}

void TstGoodsNew::pictureDiscardedOnClose()
{
    GoodsLabel tile(page.get(), 1);
    GoodsLabelData data = product("7");
    data.tp = QStringLiteral("CustomPic/7.png");
    // touch creates the product's existing picture file so the test can prove closing leaves it
    // alone.
    store->touch("img/CustomPic/7.png");
    tile.setData(data);
    QPointer<GoodsNew> dialog = editor(&tile);
    // A captured picture is written to img/temp under the tile's code, with a .jpg suffix.
    dialog->savePictureSlot(QPixmap(QSize(20, 20)));
    QVERIFY(QFile::exists("img/temp/7.jpg"));
    QSignalSpy closed(dialog.data(), &GoodsNew::closeEventSig);
    // The button named "pushButton" is the close button; clicking it emits closeEventSig but does
    // not delete the dialog.
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    // Deleting through the QPointer's raw pointer stands in for the owner; the temporary file is
    // removed as part of that destruction.
    delete dialog.data();   // the owner closes it
    QVERIFY(!QFile::exists("img/temp/7.jpg"));
    // The tile still names the old picture, which still exists on disk.
    QCOMPARE(tile.data()->tp, QString("CustomPic/7.png"));
    QVERIFY(QFile::exists("img/CustomPic/7.png"));
}

void TstGoodsNew::pictureNotStoredKeepsOld_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("toldAtPick");   // else at 保存
    QTest::newRow("full disk, chosen file") << "full disk file" << true;
    QTest::newRow("full disk, camera picture") << "full disk camera" << true;
    QTest::newRow("temporary copy gone before saving") << "temp gone" << false;
    QTest::newRow("old picture cannot be set aside") << "aside blocked" << false;
}

// A new picture that could not be stored leaves the product's picture file
// and its record as they were, and the clerk is told so.
void TstGoodsNew::pictureNotStoredKeepsOld()
{
    QFETCH(QString, failure);
    QFETCH(bool, toldAtPick);
    GoodsLabelData stored = product("7");
    stored.tp = QStringLiteral("CustomPic/7.png");
    QVERIFY(insertProduct(stored));
    // The old picture is a real blue image, not an empty touch, so its bytes can be compared after
    // the failed replacement.
    QDir().mkpath("img/CustomPic");
    QImage old(16, 16, QImage::Format_RGB32);
    old.fill(Qt::blue);
    QVERIFY(old.save("img/CustomPic/7.png"));
    const QByteArray oldBytes = fileBytes("img/CustomPic/7.png");
    QList<GoodsLabelData> rows;
    loadProducts(QStringLiteral("bh = ?"), rows, {"7"});
    GoodsLabel tile(page.get(), 1);
    tile.setData(rows.first());
    QPointer<GoodsNew> dialog = editor(&tile);
    int stores = 0;
    // Counts stores and writes the update into the store, keyed by the code from before the edit.
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString before, GLDATA &d) {
        ++stores;
        QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before}));
    });
    int uploads = 0;
    GoodsNew::uploadPicture = [&](const QString &) { ++uploads; };
    // The scope guard resets the upload hook however the test function ends.
    const auto noUpload = qScopeGuard([] { GoodsNew::uploadPicture = nullptr; });
    // A picture large enough to fill the disk: noise does not compress.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y * 31) % 256, (x + y * 13) % 256));
    const QString chosen = QDir(store->path()).filePath("photos/new.png");
    QDir().mkpath(QFileInfo(chosen).path());
    QVERIFY(noise.save(chosen));
    QVERIFY(QFileInfo(chosen).size() > 20000);
    QDir().mkpath("img/temp");

    part<QLineEdit>(dialog, "lineEdit_name")->setText("大香蕉");
    if (failure.startsWith("full disk")) {
        // The limit is held only by this block's local guard; it ends at the closing brace, so the
        // later save runs without it.
        const auto disk = limitFileSize(4096);
        if (failure.endsWith("file"))
            dialog->useLocalFile(chosen);
        else
            dialog->savePictureSlot(QPixmap::fromImage(noise));
    } else {
        dialog->useLocalFile(chosen);
        // The temporary copy exists under the code and the chosen suffix before the failure is
        // staged.
        QVERIFY(QFile::exists("img/temp/7.png"));
        if (failure == "temp gone")
            QVERIFY(QFile::remove("img/temp/7.png"));
        else
            QVERIFY(QDir().mkpath("img/temp/7.png.replaced/inside"));
    }
    if (toldAtPick) {
        QCOMPARE(lastToast(dialog), QString("图片保存失败"));
        // A failed pick keeps showing the old stored picture rather than an empty or half-written
        // one.
        QVERIFY(part<QLabel>(dialog, "label_add")->styleSheet().contains("img/CustomPic/7.png"));
        QCOMPARE(QDir("img/temp").entryList(QDir::Files), QStringList());
    }
    save(dialog);
    // Whatever the failure, the old file's bytes and the stored tp are exactly as before the edit.
    QCOMPARE(fileBytes("img/CustomPic/7.png"), oldBytes);
    QCOMPARE(QDir("img/CustomPic").entryList(QDir::Files), QStringList{"7.png"});
    QCOMPARE(storedPicture("7"), QString("CustomPic/7.png"));
    QCOMPARE(uploads, 0);
    if (toldAtPick) {
        // The rest of the edit is stored with the picture the product had.
        QCOMPARE(stores, 1);
        QCOMPARE(tile.data()->tp, QString("CustomPic/7.png"));
        QCOMPARE(tile.data()->mc, QString("大香蕉"));
    } else {
        // Nothing is handed on: the dialog stays as typed and says why.
        QCOMPARE(stores, 0);
        QCOMPARE(lastToast(dialog), QString("图片保存失败"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(part<QLineEdit>(dialog, "lineEdit_name")->text(), QString("大香蕉"));
        QCOMPARE(tile.data()->mc, QString("香蕉"));
    }
}

void TstGoodsNew::pictureFileNotAPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");   // empty: a real PNG
    QTest::newRow("text renamed .png") << "note.png" << QByteArray("just some text\n");
    QTest::newRow("empty .jpg") << "empty.jpg" << QByteArray();
    // A real PNG with no suffix at all; the test expects it to be refused like the other two.
    QTest::newRow("picture without a suffix") << "photo" << QByteArray();
}

// Only a file that decodes as a picture becomes the product's picture.
void TstGoodsNew::pictureFileNotAPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = QDir(store->path()).filePath("photos/" + name);
    // Only the suffix-less row both has empty content and is not named empty.jpg, so only it gets
    // a real image; the format is given explicitly since the name has no suffix.
    if (content.isEmpty() && name != "empty.jpg") {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(path, "PNG"));
    } else {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes the row's bytes as they are: text for note.png and nothing for empty.jpg.
        file.write(content);
    }
    store->touch("img/CustomPic/7.png");
    GoodsLabel tile(page.get(), 1);
    GoodsLabelData data = product("7");
    data.tp = QStringLiteral("CustomPic/7.png");
    QVERIFY(insertProduct(data));
    tile.setData(data);
    GoodsNew *dialog = editor(&tile);
    // "unset" tells a save that never emitted apart from one that emitted an empty picture.
    QString saved = "unset";
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString, GLDATA &d) { saved = d.tp; });
    dialog->useLocalFile(path);
    // The refusal happens at pick time: the label keeps the stored picture and nothing is copied
    // into img/temp.
    QCOMPARE(lastToast(dialog), QString("请选择图片文件"));
    QVERIFY(part<QLabel>(dialog, "label_add")->styleSheet().contains("img/CustomPic/7.png"));
    QVERIFY(QDir("img/temp").entryList(QDir::Files).isEmpty());
    save(dialog);
    // The save after a refused pick still emits the picture the product already had.
    QCOMPARE(saved, QString("CustomPic/7.png"));
}

void TstGoodsNew::pictureRemoveDeletesOnlyOwnFolder_data()
{
    QTest::addColumn<QString>("tp");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("own folder") << "CustomPic/7.png" << "img/CustomPic/7.png" << true;
    // A picture directly in img/ is outside CustomPic, so removing it from the product must leave
    // the file.
    QTest::newRow("picture folder root") << "7.png" << "img/7.png" << false;
    // Trace: "CustomPic/../7.png" resolves to img/7.png, outside img/CustomPic, so the file stays
    // even though the path starts with CustomPic.
    QTest::newRow("escaping path") << "CustomPic/../7.png" << "img/7.png" << false;
    QTest::newRow("another folder") << "other/7.png" << "img/other/7.png" << false;
}

void TstGoodsNew::pictureRemoveDeletesOnlyOwnFolder()
{
    QFETCH(QString, tp);
    QFETCH(QString, file);
    QFETCH(bool, deleted);
    // Creates the file the row's tp points at, wherever that is.
    store->touch(file);
    QDir().mkpath("img/CustomPic");
    GoodsLabel tile(page.get(), 1);
    GoodsLabelData data = product("7");
    data.tp = tp;
    QVERIFY(insertProduct(data));
    tile.setData(data);
    GoodsNew *dialog = editor(&tile);
    QVERIFY(part<QLabel>(dialog, "label_add")->styleSheet().contains("img/" + tp));
    QString saved = "unset";
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString code, GLDATA &d) {
        saved = d.tp;
        // changedColumns limits the write to the columns this edit changed, keyed by the code from
        // before the edit.
        QVERIFY(updateProductColumns(d, dialog->changedColumns(), "bh = ?", {code}));
    });
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton_delimg"), Qt::LeftButton);
    // Clicking remove shows the default picture at once; the file is only dealt with on save.
    QVERIFY(part<QLabel>(dialog, "label_add")->styleSheet().contains("product_default.png"));
    save(dialog);
    // Every row saves an empty tp; only the own-folder row also deletes the file.
    QCOMPARE(saved, QString());
    QCOMPARE(QFile::exists(file), !deleted);
}

// Two products share the file of a picture kept under their common name by
// the last version: removing it from one leaves it to the other.
void TstGoodsNew::pictureRemoveKeepsSharedFile()
{
    // One file under a name, not a code, shared by products 7 and 8.
    store->touch("img/CustomPic/香蕉.jpg");
    for (const char *code : {"7", "8"}) {
        GoodsLabelData data = product(code);
        data.tp = QStringLiteral("CustomPic/香蕉.jpg");
        QVERIFY(insertProduct(data));
    }
    GoodsLabel tile(page.get(), 1);
    QList<GoodsLabelData> seven;
    loadProducts(QStringLiteral("bh = ?"), seven, {"7"});
    tile.setData(seven.first());
    GoodsNew *dialog = editor(&tile);
    connect(dialog, &GoodsNew::updateEventSig, this,
            [](QString before, GLDATA &d) { QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before})); });
    // Removes 7's picture in the form; the file is still referenced by 8's row at save time.
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton_delimg"), Qt::LeftButton);
    save(dialog);
    QCOMPARE(storedPicture("7"), QString());
    QCOMPARE(storedPicture("8"), QString("CustomPic/香蕉.jpg"));
    // The shared file survives because product 8 still names it.
    QVERIFY(QFile::exists("img/CustomPic/香蕉.jpg"));

    // Once no product shows it, removing it deletes the file.
    QList<GoodsLabelData> eight;
    loadProducts(QStringLiteral("bh = ?"), eight, {"8"});
    GoodsLabel other(page.get(), 1);
    other.setData(eight.first());
    // A second dialog on product 8, now the only product naming the file.
    GoodsNew *again = editor(&other);
    connect(again, &GoodsNew::updateEventSig, this,
            [](QString before, GLDATA &d) { QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before})); });
    QTest::mouseClick(part<QPushButton>(again, "pushButton_delimg"), Qt::LeftButton);
    save(again);
    QCOMPARE(storedPicture("8"), QString());
    // With no row left naming it, the file is deleted on this save.
    QVERIFY(!QFile::exists("img/CustomPic/香蕉.jpg"));
}

// Two products of one name each get a picture of their own in the editor,
// and a file another product shows under a code-like name is never replaced.
void TstGoodsNew::sameNameProductsKeepTheirPictures()
{
    QVERIFY(insertProduct(product("7")));
    QVERIFY(insertProduct(product("8")));
    // A product named "9" kept its picture under its name before.
    GoodsLabelData named = product("90");
    named.mc = QStringLiteral("9");
    named.tp = QStringLiteral("CustomPic/9.jpg");
    QVERIFY(insertProduct(named));
    QDir().mkpath("img/CustomPic");
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save("img/CustomPic/9.jpg"));
    const QByteArray namedBytes = fileBytes("img/CustomPic/9.jpg");

    QStringList saved;
    for (const char *code : {"7", "8"}) {
        QList<GoodsLabelData> rows;
        loadProducts(QStringLiteral("bh = ?"), rows, {QString::fromLatin1(code)});
        // The tile ends with each iteration, and the dialog was handed its address, so the dialog
        // is deleted before the iteration ends.
        GoodsLabel tile(page.get(), 1);
        tile.setData(rows.first());
        GoodsNew *dialog = editor(&tile);
        connect(dialog, &GoodsNew::updateEventSig, this,
                [](QString before, GLDATA &d) { QVERIFY(updateProduct(d, QStringLiteral("bh = ?"), {before})); });
        QPixmap pixmap(12, 12);
        // Red for 7, green for 8, so the two saved files differ in content and the byte comparison
        // below can tell them apart.
        pixmap.fill(code == QByteArray("7") ? Qt::red : Qt::green);
        dialog->savePictureSlot(pixmap);
        save(dialog);
        delete dialog;   // the owner closes it
        saved << storedPicture(code);
    }
    // Both products share the name from product(), yet each file is named by its own code.
    QCOMPARE(saved, QStringList({"CustomPic/7.jpg", "CustomPic/8.jpg"}));
    QVERIFY(fileBytes("img/CustomPic/7.jpg") != fileBytes("img/CustomPic/8.jpg"));

    // Product 9 gets a picture: the file of the same name stays the other's.
    GoodsNew *dialog = editor();
    connect(dialog, &GoodsNew::enterEventSig, this, [](GLDATA &d) { QVERIFY(insertProduct(d)); });
    // The new product's code is 9 while its name differs from the stored "9".
    fill(dialog, "9", "葡萄");
    dialog->savePictureSlot(QPixmap(QSize(14, 14)));
    save(dialog);
    // CustomPic/9.jpg is already taken by product 90, so the new product gets the next free name,
    // 9-2.jpg.
    QCOMPARE(storedPicture("9"), QString("CustomPic/9-2.jpg"));
    QVERIFY(QFile::exists("img/CustomPic/9-2.jpg"));
    QCOMPARE(storedPicture("90"), QString("CustomPic/9.jpg"));
    // Product 90's file keeps its original bytes.
    QCOMPARE(fileBytes("img/CustomPic/9.jpg"), namedBytes);
}

void TstGoodsNew::hostileCodesStayInFolder_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tp");   // empty: a hashed name
    // A plain code names the file even when the name is made of parent-folder parts.
    QTest::newRow("hostile name, plain code") << "7" << "../../名字" << "CustomPic/7.jpg";
    // A dash is kept in a code-based file name.
    QTest::newRow("plain code with a dash") << "A-7" << "..." << "CustomPic/A-7.jpg";
    QTest::newRow("code with parent folders") << "../../x" << "梨" << "";
    QTest::newRow("absolute code") << "/tmp/evil" << "梨" << "";
    QTest::newRow("backslashes") << "..\\..\\evil" << "梨" << "";
    // A code of Chinese characters also gets the hex file name rather than a code-based one.
    QTest::newRow("chinese code") << "苹果" << "苹果" << "";
    QTest::newRow("dots only") << ".." << "..." << "";
}

void TstGoodsNew::hostileCodesStayInFolder()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, tp);
    GoodsNew *dialog = editor();
    QString saved;
    connect(dialog, &GoodsNew::enterEventSig, this, [&](GLDATA &d) { saved = d.tp; });
    fill(dialog, code, name);
    dialog->savePictureSlot(QPixmap(QSize(20, 20)));
    save(dialog);
    if (!tp.isEmpty())
        QCOMPARE(saved, tp);
    else
        QVERIFY2(QRegularExpression("^CustomPic/[0-9a-f]{20}\\.jpg$").match(saved).hasMatch(), qPrintable(saved));
    // Whatever the code, tp has exactly one separator and no ".." part, so it can only name a file
    // directly inside CustomPic.
    QCOMPARE(saved.count('/'), 1);
    QVERIFY(!saved.split('/').contains(".."));
    const QFileInfo file("img/" + saved);
    QVERIFY(file.exists());
    // canonicalPath resolves links and dots, proving the file really sits in img/CustomPic.
    QCOMPARE(file.canonicalPath(), QDir("img/CustomPic").canonicalPath());
    // No stray file was written at the store's root by any code's path parts.
    QCOMPARE(QDir(store->path()).entryList(QDir::Files), QStringList());   // nothing beside the folders
}

void TstGoodsNew::unstorableInputKeepsForm_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("shelfLife");
    QTest::addColumn<QString>("message");
    QTest::newRow("add: price with a unit") << false << "5元" << "" << "单价必须是数字！";
    // A decimal comma is not a number here; "1,5" is refused like "5元".
    QTest::newRow("add: decimal comma") << false << "1,5" << "3" << "单价必须是数字！";
    QTest::newRow("add: shelf life with a unit") << false << "5" << "3天" << "保质期必须是整数！";
    QTest::newRow("edit: price with a unit") << true << "5元" << "" << "单价必须是数字！";
    QTest::newRow("edit: decimal comma") << true << "1,5" << "" << "单价必须是数字！";
    QTest::newRow("edit: shelf life with a unit") << true << "5" << "3天" << "保质期必须是整数！";
    // Shelf life must be a whole number of zero or more; a negative value has its own message.
    QTest::newRow("add: negative shelf life") << false << "5" << "-1" << "保质期不能为负数！";
    // Texts that read as numbers but are no price.
    QTest::newRow("add: nan") << false << "nan" << "" << "单价必须是数字！";
    QTest::newRow("add: inf") << false << "inf" << "" << "单价必须是数字！";
    QTest::newRow("edit: -inf") << true << "-inf" << "" << "单价必须是数字！";
    // Negative prices are refused with a message of their own, separate from the not-a-number
    // texts.
    QTest::newRow("add: below zero") << false << "-0.5" << "" << "单价不能为负数！";
    QTest::newRow("edit: below zero") << true << "-3" << "" << "单价不能为负数！";
    QTest::newRow("edit: negative shelf life") << true << "5" << "-30" << "保质期不能为负数！";
}

// What the store cannot hold is refused before anything is handed on: the
// dialog stays open as typed, no picture moves, the tile and the row stay.
void TstGoodsNew::unstorableInputKeepsForm()
{
    QFETCH(bool, editing);
    QFETCH(QString, price);
    QFETCH(QString, shelfLife);
    QFETCH(QString, message);
    GoodsLabelData stored = product("7");
    stored.tp = QStringLiteral("CustomPic/7.png");
    QVERIFY(insertProduct(stored));
    store->touch("img/CustomPic/7.png");
    QList<GoodsLabelData> rows;
    loadProducts(QStringLiteral("bh = ?"), rows, {"7"});
    GoodsLabel tile(page.get(), 1);
    tile.setData(rows.first());
    const GoodsLabelData before = *tile.data();

    // The editing flag chooses between the edit form on product 7 and the add form.
    QPointer<GoodsNew> dialog = editor(editing ? &tile : nullptr);
    int handedOn = 0;
    // A successful write adds 1 and a failed one adds 100, so any emission at all, failed or not,
    // shows up in the total.
    connect(dialog, &GoodsNew::enterEventSig, this, [&](GLDATA &d) { handedOn += insertProduct(d) ? 1 : 100; });
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString code, GLDATA &d) {
        handedOn += updateProduct(d, QStringLiteral("bh = ?"), {code}) ? 1 : 100;
    });
    QSignalSpy closed(dialog.data(), &GoodsNew::closeEventSig);
    // In the order a clerk types: the name before its mnemonic.
    const QList<QPair<QString, QString>> typed{{"lineEdit_number", editing ? "7" : "2001"},
                                               {"lineEdit_name", "大西瓜"},
                                               {"lineEdit_mnemonic", "DXG1"},
                                               {"lineEdit_plu", "4321"},
                                               {"lineEdit_note", "note"},
                                               {"lineEdit_ddl", shelfLife},
                                               {"lineEdit_specific", "B"},
                                               {"lineEdit_unitprice", price}};
    for (const auto &field : typed)
        part<QLineEdit>(dialog, qPrintable(field.first))->setText(field.second);
    // setCurrentText picks the entry whose text matches, here the veg category.
    part<QComboBox>(dialog, "comboBox_category")->setCurrentText("蔬菜");
    part<QSpinBox>(dialog, "spinBox_multiple")->setValue(4);
    // Editing removes the stored picture, adding takes a new one.
    if (editing)
        QTest::mouseClick(part<QPushButton>(dialog, "pushButton_delimg"), Qt::LeftButton);
    else
        dialog->savePictureSlot(QPixmap(QSize(20, 20)));
    // File lists of both folders are taken just before the save to prove the refusal moved
    // nothing.
    const QStringList tempBefore = QDir("img/temp").entryList(QDir::Files);
    const QStringList keptBefore = QDir("img/CustomPic").entryList(QDir::Files);
    save(dialog);

    QCOMPARE(lastToast(dialog), message);
    QCOMPARE(handedOn, 0);
    QCOMPARE(closed.count(), 0);
    QVERIFY(dialog && dialog->isVisible());
    for (const auto &field : typed)
        QCOMPARE(part<QLineEdit>(dialog, qPrintable(field.first))->text(), field.second);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_category")->currentText(), QString("蔬菜"));
    QCOMPARE(part<QSpinBox>(dialog, "spinBox_multiple")->value(), 4);
    QCOMPARE(QDir("img/temp").entryList(QDir::Files), tempBefore);
    QCOMPARE(QDir("img/CustomPic").entryList(QDir::Files), keptBefore);
    QCOMPARE(tile.data()->mc, before.mc);
    QCOMPARE(tile.data()->lsj, before.lsj);
    QCOMPARE(tile.data()->tp, before.tp);
    // Counts every row of pr: only product 7, so the add path inserted nothing.
    QCOMPARE(store->get()->countSqlValue("pr", "bh", QString()), 1);
    QList<GoodsLabelData> after;
    loadProducts(QStringLiteral("bh = ?"), after, {"7"});
    QCOMPARE(after.first().mc, before.mc);
    QCOMPARE(after.first().tp, before.tp);

    // Corrected, the same dialog saves, and only now the pictures follow.
    part<QLineEdit>(dialog, "lineEdit_unitprice")->setText("5.5");
    part<QLineEdit>(dialog, "lineEdit_ddl")->setText("3");
    // handedOn of exactly 1 proves the corrected save emitted once and the write succeeded.
    save(dialog);
    QCOMPARE(handedOn, 1);
    QCOMPARE(closed.count(), 1);
    if (editing) {
        QCOMPARE(storedPicture("7"), QString());
        // Only now is the removed picture's file deleted from disk.
        QVERIFY(!QFile::exists("img/CustomPic/7.png"));
        QCOMPARE(tile.data()->mc, QString("大西瓜"));
    } else {
        // The captured picture moves from img/temp to CustomPic under the new code.
        QCOMPARE(storedPicture("2001"), QString("CustomPic/2001.jpg"));
        QVERIFY(QFile::exists("img/CustomPic/2001.jpg"));
        QVERIFY(QDir("img/temp").entryList(QDir::Files).isEmpty());
    }
}

// A receiver that could not store the record says so: the dialog stays as
// typed, the new picture waits, the removed one stays, the tile is unchanged.
void TstGoodsNew::saveOntoRowAsItIsNow_data()
{
    QTest::addColumn<QString>("typedPrice");    // empty: left as shown
    QTest::addColumn<int>("answer");            // -1: no question; 1 OK; 0 cancel
    QTest::addColumn<QString>("storedPrice");
    // The clerk did not touch the price, so the transfer's 4.2 stays and nothing is asked.
    QTest::newRow("name only: the transfer's price kept") << "" << -1 << "4.2";
    // The clerk's 2 and the stored 4.2 differ; answering OK writes 2.
    QTest::newRow("both changed, the clerk's price wins") << "2" << 1 << "2";
    // Cancel writes nothing; the form then shows 4.2 and a second save writes it.
    QTest::newRow("both changed, the new price taken") << "2" << 0 << "4.2";
    // "4.20" and "4.2" are the same number, so no question is asked.
    QTest::newRow("both to one price: nothing to ask") << "4.20" << -1 << "4.2";
}

// A scale transfer stores a new price while the editor is open: the save
// writes what the clerk changed onto the row as it is now, and asks where a
// field the clerk changed also changed underneath.
void TstGoodsNew::saveOntoRowAsItIsNow()
{
    QFETCH(QString, typedPrice);
    QFETCH(int, answer);
    QFETCH(QString, storedPrice);
    QVERIFY(insertProduct(product("7")));
    GoodsLabel tile(page.get(), 1);
    // The tile holds the record as it was before the transfer, so the dialog opens on a stale
    // price.
    tile.setData(product("7"));
    QPointer<GoodsNew> dialog = editor(&tile);
    int written = 0;
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString code, GLDATA &d) {
        // Only the changed columns are written, keyed by the code, so columns the clerk left alone
        // keep the transfer's values.
        written += updateProductColumns(d, dialog->changedColumns(), "bh = ?", {code}) ? 1 : 100;
    });
    // Closing on closeEventSig lets the test wait for the dialog's end at QTRY_VERIFY.
    connect(dialog, &GoodsNew::closeEventSig, dialog, &QWidget::close);

    GoodsLabelData transferred;
    transferred.bh = "7";
    transferred.mc = QStringLiteral("香蕉");
    transferred.lsj = "4.2";
    transferred.jzfs = QStringLiteral("称重");
    QStringList newCodes, newNames;
    // The transfer rewrites product 7 with price 4.2 after the dialog has already read 3.5.
    QVERIFY(saveProductList({transferred}, newCodes, newNames));

    part<QLineEdit>(dialog, "lineEdit_name")->setText(QStringLiteral("大香蕉"));
    part<QLineEdit>(dialog, "lineEdit_note")->setText("fresh");
    if (!typedPrice.isEmpty())
        part<QLineEdit>(dialog, "lineEdit_unitprice")->setText(typedPrice);
    save(dialog);
    // answer -1 means no question is expected; 1 and 0 are the clerk's OK and cancel.
    if (answer >= 0) {
        QVERIFY(openMessageBox());
        // The question names the price field and the value that arrived underneath.
        QVERIFY2(messageBoxText().contains("4.2") && messageBoxText().contains(QStringLiteral("单价")),
                 qPrintable(messageBoxText()));
        if (answer == 1)
            QVERIFY(!saveScreenshot(openMessageBox(), "goods_data_goodsnew_changed_meanwhile").isEmpty());
        // Nothing is written while the question is open.
        QCOMPARE(written, 0);
        QVERIFY(answerMessageBox(answer == 1));
    } else {
        QVERIFY(!openMessageBox());
    }
    if (answer == 0) {
        // Nothing written; the form shows the new price and a second 保存 writes it.
        QCOMPARE(written, 0);
        QVERIFY(dialog);
        QCOMPARE(part<QLineEdit>(dialog, "lineEdit_unitprice")->text(), QString("4.2"));
        save(dialog);
        QVERIFY(!openMessageBox());
    }
    QCOMPARE(written, 1);
    // The test waits until the QPointer clears, meaning the dialog was destroyed after closing.
    QTRY_VERIFY(dialog.isNull());
    const auto row = store->get()->selectSqlValue("mc, lsj, bz, dw, plu", "bh = ?", "pr", {"7"}).value(0);
    QCOMPARE(row.value(0).toString(), QStringLiteral("大香蕉"));
    // Prices are compared as numbers, so a stored 4.2 matches the expected "4.2" whatever its text
    // form.
    QCOMPARE(row.value(1).toDouble(), storedPrice.toDouble());
    QCOMPARE(row.value(2).toString(), QString("fresh"));
    QCOMPARE(row.value(3).toString(), QStringLiteral("斤"));   // untouched by either
    QCOMPARE(tile.data()->lsj.toDouble(), storedPrice.toDouble());
}

// The product was deleted while the editor was open: nothing is written and
// the clerk is told; the form stays as typed.
void TstGoodsNew::rowGoneUnderneath()
{
    QVERIFY(insertProduct(product("7")));
    GoodsLabel tile(page.get(), 1);
    tile.setData(product("7"));
    GoodsNew *dialog = editor(&tile);
    QSignalSpy updated(dialog, &GoodsNew::updateEventSig);
    // The row is deleted directly in SQL after the dialog has read it, as another part of the
    // program could.
    QVERIFY(store->get()->execSqlValues({{"delete from pr where bh = ?", {"7"}}}));
    part<QLineEdit>(dialog, "lineEdit_name")->setText("typed");
    // The save finds no row to write onto and emits nothing.
    save(dialog);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(lastToast(dialog), QStringLiteral("该商品已不存在，未保存"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_name")->text(), QString("typed"));
}

void TstGoodsNew::oldPictureFileGoes_data()
{
    QTest::addColumn<QString>("code");       // the code saved
    QTest::addColumn<QString>("newFile");    // a new picture chosen, or none
    QTest::addColumn<QString>("storedTp");
    // Code 9 with no new file: the old picture's bytes move to CustomPic/9.jpg.
    QTest::newRow("code changed") << "9" << "" << "CustomPic/9.jpg";
    // Same code with a new .png: 7.png is stored and the old 7.jpg must go since it no longer
    // matches.
    QTest::newRow("new picture of another suffix") << "7" << "new.png" << "CustomPic/7.png";
    QTest::newRow("both") << "9" << "new.png" << "CustomPic/9.png";
}

// The file of the product's former picture is not left behind for a later
// product of the old code to take as its own.
void TstGoodsNew::oldPictureFileGoes()
{
    QFETCH(QString, code);
    QFETCH(QString, newFile);
    QFETCH(QString, storedTp);
    QDir().mkpath("img/CustomPic");
    // A real picture copied in as the product's current file, so its bytes can be compared after a
    // move.
    QVERIFY(QFile::copy(picture("old.jpg"), "img/CustomPic/7.jpg"));
    const QByteArray oldBytes = fileBytes("img/CustomPic/7.jpg");
    GoodsLabelData data = product("7");
    data.tp = "CustomPic/7.jpg";
    QVERIFY(insertProduct(data));
    GoodsLabel tile(page.get(), 1);
    tile.setData(data);
    GoodsNew *dialog = editor(&tile);
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString before, GLDATA &d) {
        QVERIFY(updateProductColumns(d, dialog->changedColumns(), "bh = ?", {before}));
    });
    part<QLineEdit>(dialog, "lineEdit_number")->setText(code);
    if (!newFile.isEmpty())
        dialog->useLocalFile(picture(newFile));
    save(dialog);
    QCOMPARE(storedPicture(code), storedTp);
    QVERIFY(QFile::exists("img/" + storedTp));
    // In every row the old 7.jpg is gone from disk.
    QVERIFY(!QFile::exists("img/CustomPic/7.jpg"));
    if (newFile.isEmpty())
        QCOMPARE(fileBytes("img/" + storedTp), oldBytes);   // the same picture, under the new code
    // Only when the code stays 7 can a lookup for code 7 find a picture, and then it is the new
    // stored one; otherwise no file is left for code 7.
    QCOMPARE(findCustomPicture(QStringLiteral("新"), "7"), code == "7" ? storedTp : QString());
}

void TstGoodsNew::storeRefusalKeepsForm()
{
    GoodsLabelData stored = product("7");
    stored.tp = QStringLiteral("CustomPic/7.png");
    QVERIFY(insertProduct(stored));
    store->touch("img/CustomPic/7.png");
    // A trigger that aborts every update on pr makes the store itself refuse the write.
    QVERIFY(store->get()->execSqlValues(
        {{"create trigger stopUpdate before update on pr begin select raise(abort, 'refused'); end", {}}}));
    QList<GoodsLabelData> rows;
    loadProducts(QStringLiteral("bh = ?"), rows, {"7"});
    GoodsLabel tile(page.get(), 1);
    tile.setData(rows.first());
    QPointer<GoodsNew> dialog = editor(&tile);
    int uploads = 0;
    GoodsNew::uploadPicture = [&](const QString &) { ++uploads; };
    const auto noUpload = qScopeGuard([] { GoodsNew::uploadPicture = nullptr; });
    // Wired as the product page and the learning-records dialog wire it.
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString code, GLDATA &d) {
        // The receiver reports the failed write back to the dialog through storeFailed, which
        // keeps it open.
        if (!updateProduct(d, QStringLiteral("bh = ?"), {code}))
            dialog->storeFailed();
    });
    QSignalSpy closed(dialog.data(), &GoodsNew::closeEventSig);
    part<QLineEdit>(dialog, "lineEdit_name")->setText("大香蕉");
    part<QLineEdit>(dialog, "lineEdit_unitprice")->setText("4.5");
    QTest::mouseClick(part<QPushButton>(dialog, "pushButton_delimg"), Qt::LeftButton);
    save(dialog);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_name")->text(), QString("大香蕉"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_unitprice")->text(), QString("4.5"));
    // The form shows the picture removed, but the file remains on disk because the write failed.
    QVERIFY(QFile::exists("img/CustomPic/7.png"));   // removed in the form, not on disk
    QCOMPARE(tile.data()->mc, QString("香蕉"));
    QCOMPARE(tile.data()->tp, QString("CustomPic/7.png"));

    // A new picture after the refusal waits in the temporary folder.
    dialog->savePictureSlot(QPixmap(QSize(20, 20)));
    save(dialog);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(uploads, 0);
    // The new picture stays in img/temp under the code; nothing is uploaded or copied into
    // CustomPic.
    QCOMPARE(QDir("img/temp").entryList(QDir::Files), QStringList{"7.jpg"});
    QVERIFY(!QFile::exists("img/CustomPic/7.jpg"));
    QCOMPARE(storedPicture("7"), QString("CustomPic/7.png"));
    QCOMPARE(tile.data()->mc, QString("香蕉"));
}

void TstGoodsNew::cameraUnavailable()
{
    GoodsNew *dialog = editor();
    // With no openCamera hook set, asking for a picture only shows the toast.
    dialog->takePictureSlot();
    QCOMPARE(lastToast(dialog), QString("摄像头不可用"));
    bool opened = false;
    // The hook is called with the dialog and a parent widget; the test checks the parent is the
    // page.
    GoodsNew::openCamera = [&](GoodsNew *, QWidget *parent) { opened = parent == page.get(); };
    dialog->takePictureSlot();
    GoodsNew::openCamera = nullptr;
    QVERIFY(opened);
}

void TstGoodsNew::englishUnits_data()
{
    QTest::addColumn<QString>("jzfs");
    QTest::addColumn<QString>("dw");
    QTest::addColumn<QString>("shown");
    // 公斤, 千克 and kg all show as kg, which is why the English weight list has five entries where
    // the Chinese one has eight.
    QTest::newRow("公斤 shares kg") << "称重" << "公斤" << "kg";
    QTest::newRow("千克 shares kg") << "称重" << "千克" << "kg";
    QTest::newRow("kg") << "称重" << "kg" << "kg";
    QTest::newRow("克 shares g") << "称重" << "克" << "g";
    QTest::newRow("斤") << "称重" << "斤" << "jin";
    QTest::newRow("袋") << "计件" << "袋" << "bag";
    // A word no translation names is shown as it is and appended to the list.
    QTest::newRow("not a listed word: kept as it is") << "计件" << "打" << "打";
}

// In English the units show English and the product keeps its stored word.
void TstGoodsNew::englishUnits()
{
    QFETCH(QString, jzfs);
    QFETCH(QString, dw);
    QFETCH(QString, shown);
    // The temporary store is dropped and a HubStore is created for this test instead.
    store.reset();
    HubStore hub;
    // Loads the English translation; the last line sets it back to none.
    QVERIFY(setInterfaceLanguage("qt_en.qm"));
    GoodsLabel tile(page.get(), 1);
    GoodsLabelData data = product("7");
    data.jzfs = jzfs;
    data.dw = dw;
    QVERIFY(insertProduct(data));
    tile.setData(data);
    GoodsNew *dialog = editor(&tile);
    auto *units = part<QComboBox>(dialog, "comboBox_units");
    QCOMPARE(units->currentText(), shown);
    QStringList list;
    for (int i = 0; i < units->count(); ++i)
        list << units->itemText(i);
    // Trace: the Chinese weight list "千克|克|kg|g|公斤|斤|两|磅" collapses to kg, g, jin, liang, lb
    // because synonyms share one English word.
    QStringList expected = jzfs == "称重" ? QStringList({"kg", "g", "jin", "liang", "lb"})
                                         : QString("pc|box|piece|bag|portion|pack|bottle|strip|case").split('|');
    if (dw == "打")
        expected << "打";   // the product's own word, which no translation names
    QCOMPARE(list, expected);
    // No Chinese text is left on screen except the product name and the unlisted unit.
    QCOMPARE(cjkLeftovers(shownTexts(dialog), {"香蕉", "打"}), QVector<ShownText>());

    QString saved;
    connect(dialog, &GoodsNew::updateEventSig, this, [&](QString, GLDATA &d) { saved = d.dw; });
    save(dialog);
    // Saving unchanged stores the product's own word, not the English text shown.
    QCOMPARE(saved, dw);

    // Picking an entry stores that entry's word.
    GoodsNew *again = editor(&tile);
    connect(again, &GoodsNew::updateEventSig, this, [&](QString, GLDATA &d) { saved = d.dw; });
    part<QComboBox>(again, "comboBox_piece")->setCurrentIndex(1);
    // Picking the English entry "jin" stores its Chinese word 斤.
    part<QComboBox>(again, "comboBox_units")->setCurrentText("jin");
    save(again);
    QCOMPARE(saved, QString("斤"));
    QVERIFY(setInterfaceLanguage(""));
}

void TstGoodsNew::screenshot()
{
    // One paragraph row gives the edit screenshot a paragraph entry beyond none.
    store->get()->insertSqlValue("part1", QVariantList{"p"}, "paragraph");
    GoodsLabel tile(page.get(), 1);
    // The product is only put on the tile, not into the store; the screenshot needs no stored row.
    GoodsLabelData data = product("10023");
    data.mc = QStringLiteral("红富士苹果");
    data.lbbh = QStringLiteral("c1");
    tile.setData(data);
    GoodsNew *dialog = editor(&tile);
    QVERIFY(!saveScreenshot(dialog, "goods_data_goodsnew_edit").isEmpty());
    GoodsNew *add = editor();
    QVERIFY(!saveScreenshot(add, "goods_data_goodsnew_add").isEmpty());
    // A price the store cannot hold: the dialog stays as typed and says why.
    fill(add, "10024", "青苹果", "5元");
    save(add);
    QCOMPARE(lastToast(add), QString("单价必须是数字！"));
    const QString shot = saveScreenshot(add, "goods_data_goodsnew_price_refused");
    QVERIFY(!shot.isEmpty());
    // Prints the saved screenshot's path in the test log.
    qInfo() << "screenshot" << shot;
}

// Creates the application object the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TstGoodsNew)
#include "tst_goodsnew.moc"
