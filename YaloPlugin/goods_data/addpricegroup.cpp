#include "addpricegroup.h"
#include "ui_addpricegroup.h"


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
    if (price_group.type == g_pieceWord)
        ui->comboBox_type->setCurrentIndex(0);
    else if (price_group.type == g_weighWord)
        ui->comboBox_type->setCurrentIndex(1);
    // A unit not in the list stays the group's: shown as itself.
    if (!selectUnit(ui->comboBox_unit, price_group.unit)) {
        ui->comboBox_unit->addItem(displayUnitName(price_group.unit), price_group.unit);
        ui->comboBox_unit->setCurrentIndex(ui->comboBox_unit->count() - 1);
    }
    const int label = labelIds.indexOf(price_group.label_id);
    if (label >= 0)
        ui->comboBox_label->setCurrentIndex(label);
    group = price_group;
}

AddPriceGroup::~AddPriceGroup()
{
    delete ui;
}

void AddPriceGroup::build(QWidget *parent)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);
    addDropShadow(ui->widget_background);
    WindowPlacement::centre(this);
    ui->pushButton_delete->setVisible(editing);
    ui->pushButton_cancel->setVisible(!editing);
    show();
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
    fillUnitBox(ui->comboBox_unit, method == tr("称重") ? weighedUnitWords() : pieceUnitWords());
    ui->comboBox_unit->setCurrentIndex(0);
}

void AddPriceGroup::on_comboBox_type_currentIndexChanged(const QString &arg1)
{
    loadUnits(arg1);
    selectUnit(ui->comboBox_unit, QStringLiteral("kg"));
}

void AddPriceGroup::loadLabelTemplates()
{
    const QList<QPair<int, QString>> templates = priceGroupLabelTemplates();
    if (templates.isEmpty())
        return;
    labelIds.clear();
    ui->comboBox_label->clear();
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
    const QString price = ui->lineEdit_price->text();
    if (ui->lineEdit_code->text().isEmpty()) {
        message = tr("编号不能为空");
    } else if (ui->lineEdit_name->text().isEmpty()) {
        message = tr("组名不能为空");
    } else if (!(price == QLatin1String("0") || price.toDouble() != 0)) {
        message = tr("请输入正确的价格");
    } else if (priceGroupNameCount(ui->lineEdit_name->text()) > 0
               && (!editing || ui->lineEdit_name->text() != group.name)) {
        message = tr("组名已存在");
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
    PriceGroup saved;
    saved.id = group.id;
    saved.code = ui->lineEdit_code->text();
    saved.name = ui->lineEdit_name->text();
    saved.price = ui->lineEdit_price->text().toDouble();
    saved.unit = selectedUnit(ui->comboBox_unit);
    saved.type = ui->comboBox_type->currentIndex() == 0 ? g_pieceWord : g_weighWord;
    // No template of type 0 at all: the default template.
    saved.label_id = labelIds.value(ui->comboBox_label->currentIndex(), -1);
    // The default entry is stored as its word whatever the interface shows.
    saved.label_name = saved.label_id == -1 && ui->comboBox_label->currentIndex() == 0 ? QStringLiteral("默认")
                                                                                      : ui->comboBox_label->currentText();

    if (editing) {
        if (!updatePriceGroup(saved)) {
            toast(tr("保存失败"));
            return;
        }
        emit signal_update(saved);
    } else {
        if (insertPriceGroup(saved) == 0) {
            toast(tr("保存失败"));
            return;
        }
        emit signal_add();
    }
    close();
}

void AddPriceGroup::on_pushButton_delete_clicked()
{
    auto *box = new YaloMessageBox(tr("确认删除？"), 3, 0, tr("提示"));
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        if (!deletePriceGroup(group.id)) {
            toast(tr("删除失败"));
            return;
        }
        QString name = group.name;
        emit signal_delete(name);
        close();
    });
}

void AddPriceGroup::on_pushButton_close_clicked()
{
    emit signal_cancel();
    close();
}

void AddPriceGroup::on_pushButton_cancel_clicked()
{
    emit signal_cancel();
    close();
}
