/*
 * A frameless dialog, deleted on close, that creates a price group or edits or deletes the one it
 * was opened on, and reports to the price groups page through its signals. The edit constructor
 * fills the form, then keeps the group as read (`group`) and what the form showed (`shown`). A
 * save compares the form with both and with the row as stored now. Only fields the clerk changed
 * are written, and a value a sync stored meanwhile is put to the clerk before it is overwritten.
 * `seenUnderneath` remembers stored values already asked about, so the same clash is not raised
 * twice.
 */
#include "addpricegroup.h"
#include "ui_addpricegroup.h"


#include <QHash>

#include "catalogue.h"
#include "dropshadow.h"
#include "pinyininitials.h"
#include "pricegroups.h"
#include "productrows.h"
#include "reminderlabel.h"
#include "unitbox.h"
#include "windowplacement.h"
#include "yalomessagebox.h"
#include "windowtranslucency.h"

AddPriceGroup::AddPriceGroup(QWidget *parent)
    : QWidget(parent), ui(new Ui::AddPriceGroup)
{
    build(parent);
}

// `editing` is set in the initializer list because build() reads it to choose between the delete
// and the cancel button.
AddPriceGroup::AddPriceGroup(const PriceGroup &price_group, QWidget *parent)
    : QWidget(parent), ui(new Ui::AddPriceGroup), editing(true)
{
    build(parent);
    ui->label_title->setText(tr("编辑价格组"));
    ui->lineEdit_code->setText(price_group.code);
    ui->lineEdit_name->setText(price_group.name);
    ui->lineEdit_price->setText(priceGroupPriceText(price_group.price));
    // The method is stored as its word ("计件", "称重"), the entries show it
    // in the interface language.
    showType(price_group.type);
    // Must follow showType(): a new method index reloads the unit list through the type combo's
    // slot, which would drop a unit shown before it.
    showUnit(price_group.unit);
    showLabel(price_group.label_id);
    // Stored before formGroup() runs, because formGroup() takes the id from `group`.
    group = price_group;
    // `shown` can differ from `group`: a label id no longer among the templates leaves the default
    // entry selected, and that is what the form stands for.
    shown = formGroup();
}

void AddPriceGroup::showType(const QString &type)
{
    // The method is stored as its word ("计件", "称重"), the entries show it
    // in the interface language; another stored word stays the group's,
    // shown as itself.
    if (type == g_pieceWord) {
        // Index 0 and 1 are the two fixed methods, in the same order formGroup() maps back to
        // words.
        ui->comboBox_type->setCurrentIndex(0);
    } else if (type == g_weighWord) {
        ui->comboBox_type->setCurrentIndex(1);
    } else if (!type.isEmpty()) {
        // Any other word is kept as item data, so formGroup() writes it back unchanged; it is
        // added once and found again on a later call. An empty type leaves the current entry.
        int at = ui->comboBox_type->findData(type);
        if (at < 0) {
            ui->comboBox_type->addItem(type, type);
            at = ui->comboBox_type->count() - 1;
        }
        ui->comboBox_type->setCurrentIndex(at);
    }
}

void AddPriceGroup::showUnit(const QString &unit)
{
    // A unit not in the list stays the group's: shown as itself.
    showUnitKept(ui->comboBox_unit, unit);
}

void AddPriceGroup::showLabel(int labelId)
{
    // An id not in labelIds leaves the entry as it was, which after loadLabelTemplates() is the
    // default one.
    const int label = labelIds.indexOf(labelId);
    if (label >= 0)
        ui->comboBox_label->setCurrentIndex(label);
}

PriceGroup AddPriceGroup::formGroup() const
{
    // label_id comes from labelIds by the combo's index; an index with no id gives -1 and the
    // stored name 默认. That covers -1 for an empty box and any entry when no templates were loaded.
    PriceGroup saved;
    saved.id = group.id;
    saved.code = ui->lineEdit_code->text();
    saved.name = ui->lineEdit_name->text();
    saved.price = ui->lineEdit_price->text().toDouble();
    saved.unit = selectedUnit(ui->comboBox_unit);
    // Indexes past the two fixed methods hold their stored word as item data, put there by
    // showType().
    const int type = ui->comboBox_type->currentIndex();
    saved.type = type == 0 ? g_pieceWord : type == 1 ? g_weighWord : ui->comboBox_type->currentData().toString();
    // No template of type 0 at all: the default template.
    saved.label_id = labelIds.value(ui->comboBox_label->currentIndex(), -1);
    // The default entry is stored as its word whatever the interface shows.
    saved.label_name = saved.label_id == -1 && ui->comboBox_label->currentIndex() <= 0
                           ? QStringLiteral("默认")
                           : ui->comboBox_label->currentText();
    return saved;
}

AddPriceGroup::~AddPriceGroup()
{
    delete ui;
}

void AddPriceGroup::build(QWidget *parent)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    // Every close() below therefore also destroys the dialog, so nothing may touch members after
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);
    addDropShadow(ui->widget_background);
    WindowPlacement::centre(this);
    ui->pushButton_delete->setVisible(editing);
    ui->pushButton_cancel->setVisible(!editing);
    show();
    // The combo's current text is the translated word, which is what loadUnits() compares with.
    loadUnits(ui->comboBox_type->currentText());
    loadLabelTemplates();
}

void AddPriceGroup::toast(const QString &text)
{
    new ReminderLabel(text, this, false, 1500, 0);
}

void AddPriceGroup::loadUnits(const QString &method)
{
    ui->comboBox_unit->clear();
    // Only the translated word for weighing gets the weighed units; any other text, a stored word
    // added by showType() included, gets the piece units.
    fillUnitBox(ui->comboBox_unit, method == tr("称重") ? weighedUnitWords() : pieceUnitWords());
    ui->comboBox_unit->setCurrentIndex(0);
}

void AddPriceGroup::on_comboBox_type_currentIndexChanged(const QString &arg1)
{
    loadUnits(arg1);
    // Each change of method reloads the units and asks selectUnit() for kg, so a unit chosen
    // before the change is not kept.
    selectUnit(ui->comboBox_unit, QStringLiteral("kg"));
}

void AddPriceGroup::loadLabelTemplates()
{
    const QList<QPair<int, QString>> templates = priceGroupLabelTemplates();
    // With no templates the box and labelIds stay as they are; on the first build labelIds is then
    // empty and formGroup() reads -1.
    if (templates.isEmpty())
        return;
    labelIds.clear();
    ui->comboBox_label->clear();
    // Entry 0 is the default template with id -1, so labelIds stays index for index with the box.
    ui->comboBox_label->addItem(tr("默认"));
    labelIds << -1;
    for (const QPair<int, QString> &entry : templates) {
        ui->comboBox_label->addItem(entry.second);
        labelIds << entry.first;
    }
    ui->comboBox_label->setCurrentIndex(0);
}

bool AddPriceGroup::checkInput(QString &message)
{
    // Checks run in order and only the first failing one sets the message. The price must read as
    // a number or be exactly "0": "abc" reads as 0 and is refused, "12.5" passes.
    const QString price = ui->lineEdit_price->text();
    // When editing, an unchanged name belongs to the group itself and is not reported as taken.
    if (ui->lineEdit_code->text().isEmpty()) {
        message = tr("编号不能为空");
    } else if (ui->lineEdit_name->text().isEmpty()) {
        message = tr("组名不能为空");
    } else if (!(price == QLatin1String("0") || price.toDouble() != 0) || !isSellingPrice(price)) {
        // "nan" and "inf" read as non-zero numbers, and no product of the
        // group sells below zero: the product editor's rule.
        message = tr("请输入正确的价格");
    } else if (const int named = priceGroupNameCount(ui->lineEdit_name->text());
               named != 0 && (!editing || ui->lineEdit_name->text() != group.name)) {
        // A count that could not be read (-1) says nothing about the name.
        message = named < 0 ? tr("保存失败") : tr("组名已存在");
    } else {
        return true;
    }
    return false;
}

void AddPriceGroup::on_pushButton_save_clicked()
{
    QString message;
    if (!checkInput(message)) {
        toast(message);
        return;
    }
    PriceGroup saved = formGroup();
    // Only a template that exists now: a shared-template download may have
    // replaced them while the dialog was open.
    const bool labelChosen = !editing || priceGroupFieldText(saved, QStringLiteral("label"))
                                             != priceGroupFieldText(shown, QStringLiteral("label"));
    // Creating checks any non-default template; editing checks only one the clerk picked, so an
    // untouched template that vanished is not reported here.
    if (labelChosen && saved.label_id != -1) {
        bool exists = false;
        for (const QPair<int, QString> &entry : priceGroupLabelTemplates())
            exists = exists || (entry.first == saved.label_id && entry.second == saved.label_name);
        if (!exists) {
            const QString vanished = saved.label_name;
            // The box is rebuilt from today's templates and set back to the group's template, or
            // to the default when creating.
            loadLabelTemplates();
            showLabel(editing ? group.label_id : -1);
            toast(tr("标签模板“%1”已不存在，请重新选择").arg(vanished));
            return;
        }
    }

    if (!editing) {
        // A zero from insertPriceGroup means nothing was stored.
        if (insertPriceGroup(saved) == 0) {
            toast(tr("保存失败"));
            return;
        }
        emit signal_add();
        close();
        return;
    }

    // The group as it is now; one that is no longer the group opened (a
    // sync gave its id to another) is not written.
    PriceGroup now;
    if (!currentPriceGroup(group, now)) {
        toast(tr("价格组已被同步更改，未保存"));
        return;
    }
    // A field counts as changed when the form differs from `shown` (from `group` for the label). A
    // changed field clashes when the stored value is neither the typed one nor the one opened,
    // unless the clerk was already asked about that very value. E.g. opened price 10, typed 12,
    // stored now 11: a clash; stored 12 or 10: none.
    static const QStringList fields{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("price"),
                                    QStringLiteral("unit"), QStringLiteral("type"), QStringLiteral("label")};
    QStringList changed;
    QStringList clash;
    for (const QString &field : fields) {
        const QString typed = priceGroupFieldText(saved, field);
        // A template that is gone shows as the default one: saved, the
        // group takes what the form shows.
        const PriceGroup &before = field == QLatin1String("label") ? group : shown;
        if (typed == priceGroupFieldText(before, field))
            continue;
        changed << field;
        const QString stored = priceGroupFieldText(now, field);
        if (stored != typed && stored != priceGroupFieldText(group, field)
            && !(seenUnderneath.contains(field) && seenUnderneath.value(field) == stored))
            clash << field;
    }
    // A clash writes nothing; the clerk's answer either saves again or puts the stored values into
    // the form.
    if (!clash.isEmpty()) {
        askOverConflicts(clash, saved, now);
        return;
    }
    // Only the changed fields are written; on failure a fresh read tells a plain failure from a
    // group a sync has replaced.
    if (!updatePriceGroupFields(group, saved, changed)) {
        toast(currentPriceGroup(group, now) ? tr("保存失败") : tr("价格组已被同步更改，未保存"));
        return;
    }
    // What the clerk changed, onto the group as it is now.
    PriceGroup merged = now;
    for (const QString &field : changed) {
        if (field == QLatin1String("code"))
            merged.code = saved.code;
        else if (field == QLatin1String("name"))
            merged.name = saved.name;
        else if (field == QLatin1String("price"))
            merged.price = saved.price;
        else if (field == QLatin1String("unit"))
            merged.unit = saved.unit;
        else if (field == QLatin1String("type"))
            merged.type = saved.type;
        else if (field == QLatin1String("label")) {
            merged.label_id = saved.label_id;
            merged.label_name = saved.label_name;
        }
    }
    // The page receives `merged`, so fields a sync changed and the clerk left alone reach it as
    // stored.
    emit signal_update(merged);
    close();
}

void AddPriceGroup::askOverConflicts(const QStringList &fields, const PriceGroup &typed, const PriceGroup &now)
{
    const QHash<QString, QString> names{{QStringLiteral("code"), tr("编号")},  {QStringLiteral("name"), tr("组名")},
                                        {QStringLiteral("price"), tr("价格")}, {QStringLiteral("unit"), tr("单位")},
                                        {QStringLiteral("type"), tr("计价方式")},
                                        {QStringLiteral("label"), tr("打印标签")}};
    // The question shows the label by its name and the unit by its display name; other fields by
    // their stored text.
    auto shownText = [](const PriceGroup &g, const QString &field) {
        if (field == QLatin1String("label"))
            return g.label_name;
        if (field == QLatin1String("unit"))
            return displayUnitName(g.unit);
        return priceGroupFieldText(g, field);
    };
    QStringList lines;
    QHash<QString, QString> stored;
    for (const QString &field : fields) {
        lines << tr("%1：现为“%2”，您改为“%3”").arg(names.value(field), shownText(now, field), shownText(typed, field));
        // `stored` keeps each clashing field's stored text, the same form the save loop compares
        // with.
        stored.insert(field, priceGroupFieldText(now, field));
    }
    auto *box = new YaloMessageBox(tr("打开后该价格组已被修改：\n%1\n是否保存您的修改？").arg(lines.join(QLatin1Char('\n'))), 3,
                                   0, tr("提示"));
    // Either way the clerk has seen these values.
    connect(box, &YaloMessageBox::enterSig, this, [this, stored] {
        // On yes the save runs again with a fresh read: these values no longer clash, but a field
        // a sync changed once more clashes again.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            seenUnderneath.insert(it.key(), it.value());
        on_pushButton_save_clicked();
    });
    connect(box, &YaloMessageBox::cancelSig, this, [this, stored, now] {
        // On no, only the clashing fields take the stored values; the rest of the form keeps what
        // was typed and the dialog stays open.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            seenUnderneath.insert(it.key(), it.value());
            const QString &field = it.key();
            if (field == QLatin1String("code"))
                ui->lineEdit_code->setText(now.code);
            else if (field == QLatin1String("name"))
                ui->lineEdit_name->setText(now.name);
            else if (field == QLatin1String("price"))
                ui->lineEdit_price->setText(priceGroupPriceText(now.price));
            else if (field == QLatin1String("type"))
                showType(now.type);
            else if (field == QLatin1String("unit"))
                showUnit(now.unit);
            else if (field == QLatin1String("label"))
                showLabel(now.label_id);
        }
    });
}

void AddPriceGroup::on_pushButton_delete_clicked()
{
    auto *box = new YaloMessageBox(tr("确认删除？"), 3, 0, tr("提示"));
    // Nothing is deleted unless the clerk confirms.
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        // Only the group opened: not another that a sync gave its id.
        if (!deletePriceGroup(group)) {
            PriceGroup now;
            toast(currentPriceGroup(group, now) ? tr("删除失败") : tr("价格组已被同步更改，未删除"));
            return;
        }
        // A copy is passed because signal_delete takes a non-const reference.
        QString name = group.name;
        emit signal_delete(name);
        close();
    });
}

void AddPriceGroup::on_pushButton_close_clicked()
{
    // Close and cancel behave alike: the page hears signal_cancel and the close deletes the
    // dialog.
    emit signal_cancel();
    close();
}

void AddPriceGroup::on_pushButton_cancel_clicked()
{
    emit signal_cancel();
    close();
}
