#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "addpricegroup.h"
#include "catalogue.h"
#include "dialogprobe.h"
#include "fontsetup.h"
#include "hubstore.h"
#include "../i18n/languagewalk.h"
#include "mylineedit.h"
#include "pricegroups.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// The price group editor and the group statements against a real store.
class TstAddPriceGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void formInitialState();
    void unitLists();
    void validation_data();
    void validation();
    void nameUniqueness();
    void savesBoundValuesAndCents_data();
    void savesBoundValuesAndCents();
    void labelTemplates();
    void vanishedTemplateRefused_data();
    void vanishedTemplateRefused();
    void otherMethodKept();
    void editShowsStoredGroup();
    void editFallbacks();
    void deleteClearsMembersAtomically();
    void failedSaveReported();
    void unreadNameCountRefused();
    void englishStoresWords_data();
    void englishStoresWords();
    void screenshot();

private:
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    static QStringList items(QComboBox *box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    static void fill(AddPriceGroup *d, const QString &code, const QString &name, const QString &price)
    {
        part<QLineEdit>(d, "lineEdit_code")->setText(code);
        part<QLineEdit>(d, "lineEdit_name")->setText(name);
        part<QLineEdit>(d, "lineEdit_price")->setText(price);
    }
    static void save(AddPriceGroup *d) { part<QPushButton>(d, "pushButton_save")->click(); }
    int addGroup(const QString &name, double price = 1, const QString &type = "计件", const QString &unit = "个",
                 int labelId = -1)
    {
        PriceGroup group;
        group.name = name;
        group.code = "G";
        group.price = price;
        group.type = type;
        group.unit = unit;
        group.label_id = labelId;
        return insertPriceGroup(group);
    }
    void addTemplate(int id, const QString &name, int type)
    {
        QVERIFY(store->get()->insertSqlValue("id,name,type", QVariantList{id, name, type}, "labelTemplete") != 0);
    }

    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> page;
};

void TstAddPriceGroup::init()
{
    store = std::make_unique<TempStore>();
    page = std::make_unique<QWidget>();
    page->resize(1000, 700);
    page->show();
}

void TstAddPriceGroup::cleanup()
{
    page.reset();
    store.reset();
}

void TstAddPriceGroup::formInitialState()
{
    auto *dialog = new AddPriceGroup(page.get());
    QCOMPARE(dialog->objectName(), QString("AddPriceGroup"));
    QCOMPARE(part<QLabel>(dialog, "label_title")->text(), QString("新建价格组"));
    QVERIFY(part<QPushButton>(dialog, "pushButton_delete")->isHidden());
    QVERIFY(!part<QPushButton>(dialog, "pushButton_cancel")->isHidden());
    QCOMPARE(items(part<QComboBox>(dialog, "comboBox_type")), QStringList({"计件", "称重"}));
    QCOMPARE(items(part<QComboBox>(dialog, "comboBox_label")), QStringList());
    const QList<QPair<const char *, int>> edits{{"lineEdit_code", 30}, {"lineEdit_name", 10}, {"lineEdit_price", 10}};
    for (const auto &edit : edits) {
        QVERIFY(part<MyLineEdit>(dialog, edit.first));
        QCOMPARE(part<QLineEdit>(dialog, edit.first)->maxLength(), edit.second);
        QVERIFY(part<QLineEdit>(dialog, edit.first)->text().isEmpty());
    }
    QCOMPARE(dialog->pos(), page->pos() + QPoint((1000 - dialog->width()) / 2, (700 - dialog->height()) / 2));
}

void TstAddPriceGroup::unitLists()
{
    auto *dialog = new AddPriceGroup(page.get());
    auto *type = part<QComboBox>(dialog, "comboBox_type");
    auto *unit = part<QComboBox>(dialog, "comboBox_unit");
    QCOMPARE(items(unit), QString("个|盒|件|袋|份|包|瓶|条|箱").split('|'));
    QCOMPARE(unit->currentText(), QString("个"));
    type->setCurrentIndex(1);
    QCOMPARE(items(unit), QString("千克|克|kg|g|公斤|斤|两|磅").split('|'));
    QCOMPARE(unit->currentText(), QString("kg"));
    type->setCurrentIndex(0);
    QCOMPARE(unit->currentText(), QString("个"));
}

void TstAddPriceGroup::validation_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty: code first") << "" << "" << "" << "编号不能为空";
    QTest::newRow("name empty") << "A1" << "" << "3" << "组名不能为空";
    QTest::newRow("price empty") << "A1" << "水果" << "" << "请输入正确的价格";
    QTest::newRow("price 0.0") << "A1" << "水果" << "0.0" << "请输入正确的价格";
    QTest::newRow("price 00") << "A1" << "水果" << "00" << "请输入正确的价格";
    QTest::newRow("price not a number") << "A1" << "水果" << "abc" << "请输入正确的价格";
    QTest::newRow("price 0") << "A1" << "水果" << "0" << "";
    // The product editor's rule: no price that is not a finite number or is
    // below zero ("nan" was stored as NULL and sold at 0.00).
    QTest::newRow("negative price") << "A1" << "水果" << "-3" << "请输入正确的价格";
    QTest::newRow("negative fraction") << "A1" << "水果" << "-0.5" << "请输入正确的价格";
    QTest::newRow("price nan") << "A1" << "水果" << "nan" << "请输入正确的价格";
    QTest::newRow("price NaN") << "A1" << "水果" << "NaN" << "请输入正确的价格";
    QTest::newRow("price inf") << "A1" << "水果" << "inf" << "请输入正确的价格";
    QTest::newRow("price -inf") << "A1" << "水果" << "-inf" << "请输入正确的价格";
    QTest::newRow("price 1e999") << "A1" << "水果" << "1e999" << "请输入正确的价格";
    QTest::newRow("name taken") << "A1" << "已有" << "3" << "组名已存在";
    QTest::newRow("code shared") << "G" << "新组" << "3" << "";
}

void TstAddPriceGroup::validation()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QVERIFY(addGroup("已有") > 0);
    auto *dialog = new AddPriceGroup(page.get());
    QString text;
    fill(dialog, code, name, price);
    QCOMPARE(dialog->checkInput(text), message.isEmpty());
    QCOMPARE(text, message);

    QSignalSpy added(dialog, &AddPriceGroup::signal_add);
    QPointer<AddPriceGroup> alive(dialog);
    save(dialog);
    QCOMPARE(added.count(), message.isEmpty() ? 1 : 0);
    if (!message.isEmpty()) {
        QCOMPARE(lastToast(dialog), message);
        QCOMPARE(loadPriceGroups().size(), 1);
    } else {
        QCOMPARE(loadPriceGroups().size(), 2);
    }
}

void TstAddPriceGroup::nameUniqueness()
{
    addGroup("甲");
    addGroup("乙");
    // Editing a group under its own name succeeds.
    auto *edit = new AddPriceGroup(loadPriceGroups().first(), page.get());
    QList<PriceGroup> updated;
    connect(edit, &AddPriceGroup::signal_update, this, [&](PriceGroup &g) { updated << g; });
    save(edit);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first().id, loadPriceGroups().first().id);

    // Renaming it to another group's name is refused.
    auto *rename = new AddPriceGroup(loadPriceGroups().first(), page.get());
    part<QLineEdit>(rename, "lineEdit_name")->setText("乙");
    save(rename);
    QCOMPARE(lastToast(rename), QString("组名已存在"));
    QCOMPARE(loadPriceGroups().first().name, QString("甲"));
}

void TstAddPriceGroup::savesBoundValuesAndCents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("stored");
    QTest::newRow("name that is a column") << "name" << "code" << "12.5" << 12.5;
    QTest::newRow("quotes") << "a\"b'c" << "x\"y" << "3" << 3.0;
    QTest::newRow("cents kept") << "大额" << "C" << "1234567.89" << 1234567.89;
    QTest::newRow("many digits") << "细价" << "D" << "12.345678" << 12.345678;
}

void TstAddPriceGroup::savesBoundValuesAndCents()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, price);
    QFETCH(double, stored);
    addGroup("other");
    auto *dialog = new AddPriceGroup(page.get());
    fill(dialog, code, name, price);
    save(dialog);
    const QList<PriceGroup> groups = loadPriceGroups();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.last().name, name);
    QCOMPARE(groups.last().code, code);
    QCOMPARE(groups.last().price, stored);
    QCOMPARE(groups.first().name, QString("other"));
    // The editor shows the stored price with every digit.
    auto *edit = new AddPriceGroup(groups.last(), page.get());
    QCOMPARE(part<QLineEdit>(edit, "lineEdit_price")->text(), price);
}

void TstAddPriceGroup::labelTemplates()
{
    addTemplate(4, "A", 0);
    addTemplate(5, "priced", 2);
    addTemplate(7, "B", 0);
    auto *dialog = new AddPriceGroup(page.get());
    auto *label = part<QComboBox>(dialog, "comboBox_label");
    QCOMPARE(items(label), QStringList({"默认", "A", "B"}));
    QCOMPARE(label->currentText(), QString("默认"));
    fill(dialog, "1", "乙", "2");
    label->setCurrentIndex(2);
    save(dialog);
    QCOMPARE(loadPriceGroups().last().label_id, 7);
    QCOMPARE(loadPriceGroups().last().label_name, QString("B"));

    auto *other = new AddPriceGroup(page.get());
    fill(other, "2", "丙", "2");
    save(other);
    QCOMPARE(loadPriceGroups().last().label_id, -1);
    QCOMPARE(loadPriceGroups().last().label_name, QString("默认"));
}

void TstAddPriceGroup::vanishedTemplateRefused_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("new group") << false;
    QTest::newRow("edited group") << true;
}

// The templates offered were read at opening; one that a template download
// removed meanwhile is refused at save and no longer offered.
void TstAddPriceGroup::vanishedTemplateRefused()
{
    QFETCH(bool, editing);
    addTemplate(4, "A", 0);
    addTemplate(7, "B", 0);
    if (editing)
        QVERIFY(addGroup("甲", 1, "计件", "个", 4) > 0);
    auto *dialog = editing ? new AddPriceGroup(loadPriceGroups().first(), page.get()) : new AddPriceGroup(page.get());
    QPointer<AddPriceGroup> alive = dialog;
    if (!editing)
        fill(dialog, "1", "乙", "2");
    auto *label = part<QComboBox>(dialog, "comboBox_label");
    label->setCurrentIndex(2);
    QVERIFY(store->get()->execSqlValues({{"delete from labelTemplete where id = ?", {7}}}));
    QSignalSpy added(dialog, &AddPriceGroup::signal_add);
    QSignalSpy updated(dialog, &AddPriceGroup::signal_update);
    save(dialog);
    QVERIFY(alive);
    QCOMPARE(lastToast(dialog), QString("标签模板“B”已不存在，请重新选择"));
    QCOMPARE(added.count() + updated.count(), 0);
    QCOMPARE(items(label), QStringList({"默认", "A"}));
    QCOMPARE(loadPriceGroups().size(), editing ? 1 : 0);
    if (editing)
        QCOMPARE(loadPriceGroups().first().label_id, 4);
    // What is offered now is stored.
    label->setCurrentIndex(1);
    save(dialog);
    QCOMPARE(loadPriceGroups().last().label_id, 4);
    QCOMPARE(loadPriceGroups().last().label_name, QString("A"));
}

// A stored method other than 计件 and 称重 shows as itself and stays on an
// unchanged save.
void TstAddPriceGroup::otherMethodKept()
{
    QVERIFY(addGroup("甲", 1, "按份", "份") > 0);
    auto *dialog = new AddPriceGroup(loadPriceGroups().first(), page.get());
    QCOMPARE(part<QComboBox>(dialog, "comboBox_type")->currentText(), QString("按份"));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_unit")->currentText(), QString("份"));
    part<QLineEdit>(dialog, "lineEdit_price")->setText("3");
    save(dialog);
    QCOMPARE(loadPriceGroups().first().type, QString("按份"));
    QCOMPARE(loadPriceGroups().first().unit, QString("份"));
    QCOMPARE(loadPriceGroups().first().price, 3.0);
}

void TstAddPriceGroup::editShowsStoredGroup()
{
    addTemplate(4, "A", 0);
    addTemplate(7, "B", 0);
    addGroup("称重组", 9.99, "称重", "斤", 7);
    auto *dialog = new AddPriceGroup(loadPriceGroups().first(), page.get());
    QCOMPARE(part<QLabel>(dialog, "label_title")->text(), QString("编辑价格组"));
    QVERIFY(!part<QPushButton>(dialog, "pushButton_delete")->isHidden());
    QVERIFY(part<QPushButton>(dialog, "pushButton_cancel")->isHidden());
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_name")->text(), QString("称重组"));
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit_price")->text(), QString("9.99"));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_type")->currentText(), QString("称重"));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_unit")->currentText(), QString("斤"));
    QCOMPARE(part<QComboBox>(dialog, "comboBox_label")->currentText(), QString("B"));
}

void TstAddPriceGroup::editFallbacks()
{
    addTemplate(4, "A", 0);
    addGroup("称重组", 1, "称重", "吨", 9);   // unit not in the list, template gone
    addGroup("计件组", 1, "计件", "吨", 4);
    // The unit stays the group's, shown as itself; the gone template shows
    // and is saved as the default.
    auto *weighed = new AddPriceGroup(loadPriceGroups().at(0), page.get());
    QCOMPARE(part<QComboBox>(weighed, "comboBox_unit")->currentText(), QString("吨"));
    QCOMPARE(part<QComboBox>(weighed, "comboBox_label")->currentText(), QString("默认"));
    save(weighed);
    QCOMPARE(loadPriceGroups().at(0).label_id, -1);
    QCOMPARE(loadPriceGroups().at(0).unit, QString("吨"));
    auto *piece = new AddPriceGroup(loadPriceGroups().at(1), page.get());
    QCOMPARE(part<QComboBox>(piece, "comboBox_unit")->currentText(), QString("吨"));
    // A unit picked from the list is stored as picked.
    part<QComboBox>(piece, "comboBox_unit")->setCurrentIndex(1);
    save(piece);
    QCOMPARE(loadPriceGroups().at(1).unit, QString("盒"));
}

void TstAddPriceGroup::deleteClearsMembersAtomically()
{
    const int keep = addGroup("留");
    const int gone = addGroup("删");
    for (int i = 0; i < 4; ++i) {
        GoodsLabelData data;
        data.bh = QString::number(i);
        data.lsj = "1";
        QVERIFY(insertProduct(data));
    }
    QVERIFY(addProductsToGroup(gone, {"0", "1"}));
    QVERIFY(addProductsToGroup(keep, {"2"}));

    auto *dialog = new AddPriceGroup(loadPriceGroups().last(), page.get());
    QStringList deleted;
    connect(dialog, &AddPriceGroup::signal_delete, this, [&](QString &name) { deleted << name; });
    part<QLineEdit>(dialog, "lineEdit_name")->setText("改了");   // the stored name is reported
    part<QPushButton>(dialog, "pushButton_delete")->click();
    QVERIFY(answerMessageBox(false));
    QCOMPARE(loadPriceGroups().size(), 2);
    part<QPushButton>(dialog, "pushButton_delete")->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(deleted, QStringList{"删"});
    QCOMPARE(loadPriceGroups().size(), 1);
    const SqlRows rows = store->get()->selectSqlValue("bh, groupId", "", "pr");
    QCOMPARE(rows.size(), 4);
    for (const QList<QVariant> &row : rows)
        QCOMPARE(row.at(1).isNull(), row.at(0).toString() != "2");

    // When clearing the members fails, the group row stays too.
    QVERIFY(addProductsToGroup(keep, {"3"}));
    QVERIFY(store->get()->execSqlValues({{"create trigger stopClear before update on pr begin "
                                          "select raise(abort, 'refused'); end", {}}}));
    QVERIFY(!deletePriceGroup(keep));
    QCOMPARE(loadPriceGroups().size(), 1);
    QCOMPARE(store->get()->countSqlValue("pr", "*", "groupId = ?", {keep}), 2);
}

void TstAddPriceGroup::failedSaveReported()
{
    QVERIFY(store->get()->execSqlValues({{"create trigger stopInsert before insert on priceGroup begin "
                                          "select raise(abort, 'refused'); end", {}}}));
    auto *dialog = new AddPriceGroup(page.get());
    QSignalSpy added(dialog, &AddPriceGroup::signal_add);
    fill(dialog, "1", "甲", "2");
    save(dialog);
    QCOMPARE(added.count(), 0);
    QCOMPARE(lastToast(dialog), QString("保存失败"));
    QVERIFY(dialog->isVisible());
}

// The store cannot count the groups of a name (a read that fails), though
// it still takes a new group: the name is not taken as free, and no second
// group of that name is stored.
void TstAddPriceGroup::unreadNameCountRefused()
{
    QVERIFY(addGroup("已有") > 0);
    SqLite *db = store->get();
    QStringList columns;
    for (const QList<QVariant> &row : db->selectSqlValue("name", "", "pragma_table_info('priceGroup')"))
        columns << row.value(0).toString();
    QVERIFY(columns.contains("name"));
    QStringList fromNew;
    for (const QString &column : columns)
        fromNew << "new." + column;
    // Reads of the groups fail (json('x') is malformed); inserts go through.
    QVERIFY(db->execSqlValues({{"alter table priceGroup rename to groupsKept", {}},
                               {"create view priceGroup as select * from groupsKept where json('x') is not null", {}},
                               {QString("create trigger groupInsert instead of insert on priceGroup begin "
                                        "insert into groupsKept (%1) values (%2); end")
                                    .arg(columns.join(','), fromNew.join(',')),
                                {}}}));
    QCOMPARE(priceGroupNameCount("已有"), -1);

    auto *dialog = new AddPriceGroup(page.get());
    QSignalSpy added(dialog, &AddPriceGroup::signal_add);
    fill(dialog, "A1", "已有", "3");
    save(dialog);
    QCOMPARE(added.count(), 0);
    QCOMPARE(lastToast(dialog), QString("保存失败"));
    QCOMPARE(db->countSqlValue("groupsKept", "*", "name = ?", {QString("已有")}), 1);
    QVERIFY(dialog->isVisible());
}

void TstAddPriceGroup::englishStoresWords_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shownType");
    QTest::addColumn<QString>("shownUnit");
    QTest::newRow("kg") << "称重" << "kg" << "Weighed" << "kg";
    QTest::newRow("公斤 shares kg") << "称重" << "公斤" << "Weighed" << "kg";
    QTest::newRow("千克 shares kg") << "称重" << "千克" << "Weighed" << "kg";
    QTest::newRow("斤") << "称重" << "斤" << "Weighed" << "jin";
    QTest::newRow("个") << "计件" << "个" << "Piece" << "pc";
    QTest::newRow("箱") << "计件" << "箱" << "Piece" << "case";
}

// In English the boxes show English and the group keeps its stored words.
void TstAddPriceGroup::englishStoresWords()
{
    QFETCH(QString, type);
    QFETCH(QString, unit);
    QFETCH(QString, shownType);
    QFETCH(QString, shownUnit);
    store.reset();
    HubStore hub;
    QVERIFY(setInterfaceLanguage("qt_en.qm"));
    QVERIFY(hub->insertSqlValue("id,name,type", QVariantList{4, "A", 0}, "labelTemplete") != 0);
    QVERIFY(addGroup("甲", 2, type, unit) > 0);

    auto *dialog = new AddPriceGroup(loadPriceGroups().first(), page.get());
    auto *units = part<QComboBox>(dialog, "comboBox_unit");
    QCOMPARE(part<QComboBox>(dialog, "comboBox_type")->currentText(), shownType);
    QCOMPARE(units->currentText(), shownUnit);
    QCOMPARE(part<QComboBox>(dialog, "comboBox_label")->currentText(), QString("Default"));
    QCOMPARE(cjkLeftovers(shownTexts(dialog), {"甲"}), QVector<ShownText>());
    // Shared English names show once.
    QCOMPARE(items(units).removeDuplicates(), 0);
    save(dialog);
    PriceGroup saved = loadPriceGroups().first();
    QCOMPARE(saved.type, type);
    QCOMPARE(saved.unit, unit);
    QCOMPARE(saved.label_name, QString("默认"));

    // A new weighed group starts on "kg" as in Chinese.
    auto *added = new AddPriceGroup(page.get());
    part<QComboBox>(added, "comboBox_type")->setCurrentIndex(1);
    fill(added, "2", "乙", "3");
    save(added);
    saved = loadPriceGroups().last();
    QCOMPARE(saved.type, QString("称重"));
    QCOMPARE(saved.unit, QString("kg"));
    QVERIFY(setInterfaceLanguage(""));
}

void TstAddPriceGroup::screenshot()
{
    addTemplate(4, "单品标签", 0);
    auto *dialog = new AddPriceGroup(page.get());
    fill(dialog, "G01", "苹果组", "12.80");
    QVERIFY(!saveScreenshot(dialog, "goods_data_addpricegroup").isEmpty());
}

QTEST_MAIN(TstAddPriceGroup)
#include "tst_addpricegroup.moc"
