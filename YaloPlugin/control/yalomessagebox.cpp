#include "yalomessagebox.h"
#include "ui_yalomessagebox.h"

#include <QTimer>

#include "dropshadow.h"
#include "hubinterface.h"
#include "windowplacement.h"
#include "windowtranslucency.h"

YaloMessageBox::YaloMessageBox(const QString &content, int buttons, int countdown, const QString &title,
                               QWidget *parent)
    : QWidget(parent), ui(new Ui::YaloMessageBox), seconds(countdown)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    WindowTranslucency::apply(this);
    setWindowModality(Qt::ApplicationModal);

    addDropShadow(ui->widget_background);

    ui->label_title->setText(title);
    ui->label_content->setText(content);
    if (buttons == 1)
        ui->pushButton_cancel->hide();
    else if (buttons == 2)
        ui->pushButton_ok->hide();

    if (seconds <= 0) {
        ui->label_countdown->hide();
    } else {
        showCountdown();
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++elapsed;
            showCountdown();
            if (elapsed == seconds) {
                timer->stop();
                close();
            }
        });
        timer->start(1000);
    }

    // Lay the box out unseen so that a wrapped content text gets its full height.
    setAttribute(Qt::WA_DontShowOnScreen);
    show();
    // The laid-out height alone can be that of a squeezed label; the wrapped
    // text's height at the laid-out width is what must fit.
    QLabel *label = ui->label_content;
    label->setMinimumHeight(qMax(label->height(), label->heightForWidth(label->width())) + 10);
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    WindowPlacement::centre(this);
    show();
}

YaloMessageBox::YaloMessageBox(QWidget *parent)
    : QWidget(parent), ui(new Ui::YaloMessageBox)
{
    ui->setupUi(this);
}

YaloMessageBox::~YaloMessageBox()
{
    delete ui;
}

void YaloMessageBox::initStyle()
{
    HubInterface *hub = HubInterface::instance();
    setStyleSheet(hub ? hub->styleSheet(QStringLiteral("MessageBox")) : QString());
}

void YaloMessageBox::showCountdown()
{
    ui->label_countdown->setText(QStringLiteral("(%1s)").arg(seconds - elapsed));
}

void YaloMessageBox::on_pushButton_ok_clicked()
{
    emit enterSig();
    close();
}

void YaloMessageBox::on_pushButton_cancel_clicked()
{
    emit cancelSig();
    close();
}

void YaloMessageBox::on_pushButton_clicked()
{
    emit cancelSig();
    close();
}
