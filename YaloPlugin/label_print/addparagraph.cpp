#include "addparagraph.h"
#include "ui_addparagraph.h"

#include <QDebug>

#include "dropshadow.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "windowplacement.h"
#include "yalomessagebox.h"

AddParagraph::AddParagraph(QWidget *parent)
    : QWidget(parent), ui(new Ui::AddParagraph)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint | Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    HubInterface *hub = HubInterface::instance();
    setStyleSheet(hub ? hub->styleSheet(QStringLiteral("AddParagraph")) : QString());
    ui->pushButton_delete->hide();
    addDropShadow(ui->widget_background);
    WindowPlacement::centre(this);
    show();
}

AddParagraph::~AddParagraph()
{
    delete ui;
}

void AddParagraph::setEditData(int id, const QStringList &parts)
{
    if (parts.size() != 8)
        return;
    ui->label_title->setText(tr("段落编辑"));
    const QList<MyLineEdit *> edits{ui->lineEdit_part_1, ui->lineEdit_part_2, ui->lineEdit_part_3,
                                    ui->lineEdit_part_4, ui->lineEdit_part_5, ui->lineEdit_part_6,
                                    ui->lineEdit_part_7, ui->lineEdit_part_8};
    for (int i = 0; i < 8; ++i)
        edits.at(i)->setText(parts.at(i));
    ui->pushButton_exit->hide();
    ui->pushButton_delete->show();
    isEdit = true;
    this->id = id;
}

QStringList AddParagraph::parts() const
{
    return {ui->lineEdit_part_1->text(), ui->lineEdit_part_2->text(), ui->lineEdit_part_3->text(),
            ui->lineEdit_part_4->text(), ui->lineEdit_part_5->text(), ui->lineEdit_part_6->text(),
            ui->lineEdit_part_7->text(), ui->lineEdit_part_8->text()};
}

void AddParagraph::on_pushButton_save_clicked()
{
    auto *box = new YaloMessageBox(tr("确认保存该段落数据？"), 0, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &AddParagraph::saveConfirmed);
}

void AddParagraph::saveConfirmed()
{
    const QStringList texts = parts();
    QVariantList values;
    for (const QString &text : texts)
        values << text;
    SqLite *store = hubStore();
    bool stored = false;
    if (store && isEdit) {
        stored = store->updateSqlValue(QStringLiteral("id = ?"),
                                       QStringLiteral("part1 = ?, part2 = ?, part3 = ?, part4 = ?, part5 = ?, "
                                                      "part6 = ?, part7 = ?, part8 = ?"),
                                       QStringLiteral("paragraph"), values << id);
    } else if (store) {
        stored = store->insertSqlValue(QStringLiteral("part1, part2, part3, part4, part5, part6, part7, part8"),
                                       values, QStringLiteral("paragraph"))
            > 0;
    }
    if (!stored) {
        // The list keeps what is stored; the texts stay here for another try.
        qWarning() << "paragraph not stored";
        new ReminderLabel(tr("保存失败"), this, true, 1500, 0);
        return;
    }
    emit reloadSig();
    close();
}

void AddParagraph::on_pushButton_delete_clicked()
{
    if (!isEdit)
        return;
    auto *box = new YaloMessageBox(tr("确认删除该段落数据？"), 0, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &AddParagraph::deleteConfirmed);
}

void AddParagraph::deleteConfirmed()
{
    // The record and the products' links to it go together.
    SqLite *store = hubStore();
    if (!store
        || !store->execSqlValues({{QStringLiteral("delete from paragraph where id = ?"), {id}},
                                  {QStringLiteral("update pr set paragraphId = NULL where paragraphId = ?"), {id}}})) {
        qWarning() << "paragraph" << id << "not deleted";
        new ReminderLabel(tr("删除失败"), this, true, 1500, 0);
        return;
    }
    emit reloadSig();
    close();
}

void AddParagraph::on_pushButton_close_clicked()
{
    emit closeSig();
    close();
}

void AddParagraph::on_pushButton_exit_clicked()
{
    emit closeSig();
    close();
}
