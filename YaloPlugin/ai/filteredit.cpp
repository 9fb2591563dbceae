/*
 * A modal keyword editor with three pages: 0 confirms deletion, 1 edits and 2 adds. Each
 * confirming button emits one signal and closes. The delete and cancel buttons only switch between
 * pages 1 and 0.
 */
#include "filteredit.h"
#include "ui_filteredit.h"

#include "windowplacement.h"

FilterEdit::FilterEdit(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FilterEdit)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    setWindowModality(Qt::ApplicationModal);
    // Centred before show, so the window appears in place.
    WindowPlacement::centre(this);
    show();
}

FilterEdit::~FilterEdit()
{
    delete ui;
}

void FilterEdit::setCurrentPage(int index)
{
    if (index >= 0 && index < ui->stackedWidget->count())
        ui->stackedWidget->setCurrentIndex(index);
}

int FilterEdit::currentPage() const
{
    return ui->stackedWidget->currentIndex();
}

void FilterEdit::setKey(const QString &text)
{
    // The original key is kept apart from the edit field, so chgEventSig reports both the old and
    // the new text.
    key = text;
    ui->lineEdit_value->setText(text);
}

void FilterEdit::on_pushButton_enter_clicked()
{
    // Deletes by the original key, whatever the field now holds.
    emit delEventSig(key);
    close();
}

void FilterEdit::on_pushButton_cancel_clicked()
{
    ui->stackedWidget->setCurrentIndex(1);
}

void FilterEdit::on_pushButton_save_clicked()
{
    emit chgEventSig(key, ui->lineEdit_value->text());
    close();
}

void FilterEdit::on_pushButton_del_clicked()
{
    ui->stackedWidget->setCurrentIndex(0);
}

void FilterEdit::on_pushButton_exit_clicked()
{
    close();
}

void FilterEdit::on_pushButton_add_clicked()
{
    // The text goes out unchecked; the list decides whether it is allowed.
    emit addEventSig(ui->lineEdit_addvalue->text());
    close();
}

void FilterEdit::on_pushButton_back_clicked()
{
    close();
}

void FilterEdit::on_pushButton_exits_clicked()
{
    close();
}
