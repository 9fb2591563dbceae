#include "dropshadow.h"
#include "storesinformation.h"
#include "ui_storesinformation.h"


StoresInformation::StoresInformation(QWidget *parent, QString *info)
    : QWidget(parent)
    , ui(new Ui::StoresInformation)
    , info(info)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
        maxX = parent->width() - width();
        maxY = parent->height() - height();
    }
    connect(
        ui->widget, &MoveWidget::moveEventSig, this,
        [this](QPoint offset) {
            move(qBound(0, x() - offset.x(), qMax(0, maxX)), qBound(0, y() - offset.y(), qMax(0, maxY)));
        },
        Qt::DirectConnection);
    ui->lineEdit_name->setText(info[0]);
    ui->lineEdit_contact->setText(info[1]);
    ui->lineEdit_phone->setText(info[2]);
    addDropShadow(ui->widget_background);
    show();
}

StoresInformation::~StoresInformation()
{
    delete ui;
}

void StoresInformation::on_pushButton_clicked()
{
    emit closeEventSig();
}

void StoresInformation::on_pushButton_ok_clicked()
{
    info[0] = ui->lineEdit_name->text();
    info[1] = ui->lineEdit_contact->text();
    info[2] = ui->lineEdit_phone->text();
    emit enterEventSig();
    emit closeEventSig();
}

bool StoresInformation::event(QEvent *e)
{
    // Presses on the panel never reach the settings window behind it.
    if (e->type() == QEvent::MouseButtonPress) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}
