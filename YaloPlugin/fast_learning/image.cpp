#include "image.h"
#include "ui_image.h"

#include <QLabel>
#include <QResizeEvent>

Image::Image(const QPixmap &picture, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Image)
    , photo(picture)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    const QPixmap scaled = photo.isNull() ? photo : photo.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    if (!scaled.isNull())
        resize(scaled.size());
    photoLabel = new QLabel(this);
    photoLabel->resize(size());
    photoLabel->setPixmap(scaled);
    ui->pushButton_del->setStyleSheet(QStringLiteral(
        "background-color: rgba(225, 225, 225, 180);border: 1px solid grey;border-radius: 10px;"
        "color: black;font: bold 26pt \"等线\";"));
    ui->pushButton_del->setFlat(true);
    ui->pushButton_del->raise();
    show();
}

Image::~Image()
{
    delete ui;
}

void Image::on_pushButton_del_clicked()
{
    emit closed();
}

void Image::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (photo.isNull() || !photoLabel)
        return;
    const QPixmap scaled = photo.scaled(e->size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    if (scaled.size() != size())
        resize(scaled.size());
    photoLabel->resize(scaled.size());
    photoLabel->setPixmap(scaled);
    photoLabel->resize(size());
}
