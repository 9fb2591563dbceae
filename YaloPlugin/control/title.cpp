#include "dropshadow.h"
#include "title.h"
#include "ui_title.h"


Title::Title(QWidget *parent)
    : QWidget(parent), ui(new Ui::Title)
{
    ui->setupUi(this);
    addDropShadow(ui->widget_background);
}

Title::~Title()
{
    delete ui;
}

void Title::paintEvent(QPaintEvent *e)
{
    const QString help = whatsThis();
    if (!help.isEmpty()) {
        const QString text = QString(help).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (ui->label_title->text() != text)
            ui->label_title->setText(text);
    }
    QWidget::paintEvent(e);
}
