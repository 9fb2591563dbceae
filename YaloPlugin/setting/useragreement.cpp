#include "useragreement.h"
#include "ui_useragreement.h"

UserAgreement::UserAgreement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserAgreement)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
    show();
    raise();
}

UserAgreement::~UserAgreement()
{
    delete ui;
}

void UserAgreement::on_pushButton_cancel_clicked()
{
    close();
    emit cancel();
}
