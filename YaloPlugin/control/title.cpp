#include "title.h"
#include "ui_title.h"

#include <QGraphicsDropShadowEffect>

Title::Title(QWidget *parent)
    : QWidget(parent), ui(new Ui::Title)
{
    ui->setupUi(this);
    auto *shadow = new QGraphicsDropShadowEffect(ui->widget_background);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor(176, 196, 232));
    shadow->setOffset(0, 2);
    ui->widget_background->setGraphicsEffect(shadow);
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
