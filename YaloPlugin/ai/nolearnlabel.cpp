#include "nolearnlabel.h"
#include "ui_nolearnlabel.h"

NoLearnLabel::NoLearnLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::NoLearnLabel)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->label->setText(text);
    ui->pushButton_del->setFlat(true);
    ui->pushButton_del->raise();
    show();
}

NoLearnLabel::~NoLearnLabel()
{
    delete ui;
}

QString NoLearnLabel::text() const
{
    return ui->label->text();
}

void NoLearnLabel::on_pushButton_del_clicked()
{
    emit closed();
}
