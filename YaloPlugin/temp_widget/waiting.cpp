#include "waiting.h"
#include "ui_waiting.h"
#include "windowtranslucency.h"

#include <QMovie>

Waiting::Waiting(QWidget *parent)
    : QWidget(parent), ui(new Ui::Waiting)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);

    movie = new QMovie(QStringLiteral(":/image/setting/loading2.gif"));
    movie->setScaledSize(ui->label_gif->size());
    ui->label_gif->setMovie(movie);
    ui->label_gif->setScaledContents(false);
    movie->start();
}

Waiting::~Waiting()
{
    movie->stop();
    delete movie;
    delete ui;
}

void Waiting::setText(const QString &text)
{
    ui->label->setText(text);
}
