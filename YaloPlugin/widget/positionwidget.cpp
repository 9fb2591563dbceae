#include "positionwidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>

#include "focuspoint.h"
#include "fullscreen.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "ui_positionwidget.h"

PositionWidget::PositionWidget(QWidget *caller, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PositionWidget)
    , caller(caller)
{
    ui->setupUi(this);
    // The labels let clicks through to the picker.
    ui->label_remind->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->label_pos->setAttribute(Qt::WA_TransparentForMouseEvents);

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // The screen of the caller when there is one, else the primary screen.
    QScreen *screen = caller ? caller->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    FullScreen::show(this);

    x = readRow(QStringLiteral("postionx"));
    y = readRow(QStringLiteral("postiony"));

    ui->label_remind->adjustSize();
    ui->label_remind->move((width() - ui->label_remind->width()) >> 1,
                           (height() - ui->label_remind->height()) >> 1);

    HubInterface *hub = HubInterface::instance();
    ownsBlockingFlag = hub && !hub->isOtherWindowOpen();
    if (ownsBlockingFlag)
        hub->setOtherWindowOpen(true);

    if (this->caller)
        this->caller->hide();
    ui->pushButton_enter->hide();
    show();
}

PositionWidget::~PositionWidget()
{
    delete ui;
}

int PositionWidget::readRow(const QString &key) const
{
    return dbRowValue(hubStore(), key).toInt();
}

void PositionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    x = qRound(event->localPos().x());
    y = qRound(event->localPos().y());
    ui->pushButton_enter->show();
    update();
}

void PositionWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 88));
        painter.setPen(QPen(Qt::red, 2));
        painter.drawLine(x - 15, y, x + 15, y);
        painter.drawLine(x, y - 15, x, y + 15);
        painter.drawEllipse(QRect(x - 13, y - 13, 26, 26));
    }
    placeCaption();
    QWidget::paintEvent(event);
}

// The caption "当前位置" sits under the point, or above it near the bottom
// edge, and stays inside the picker on the left and the right.
void PositionWidget::placeCaption()
{
    const int w = ui->label_pos->width();
    const int half = w / 2;
    const int top = (y + 29 > height() - 1) ? y - 50 : y + 10;
    int left = (x + half > width()) ? width() - w : x - half;
    if (left < 0)
        left = 0;
    ui->label_pos->move(left, top);
}

void PositionWidget::on_pushButton_enter_clicked()
{
    // The point counts once the store has both coordinates; a refused one
    // keeps the stored point in use and 确定 on screen.
    SqLite *store = hubStore();
    const bool stored = store
                        && store->execSqlValues({{QStringLiteral("update db set v = ? where k = 'postionx'"), {x}},
                                                 {QStringLiteral("update db set v = ? where k = 'postiony'"), {y}}},
                                                SqLite::EveryChangesRow);
    if (!stored) {
        new ReminderLabel(tr("保存失败"), this, true, 1500, 0);
        return;
    }
    ui->pushButton_enter->hide();
    g_focusX = x;
    g_focusY = y;
}

void PositionWidget::on_pushButton_back_clicked()
{
    close();
    if (ownsBlockingFlag) {
        if (HubInterface *hub = HubInterface::instance())
            hub->setOtherWindowOpen(false);
    }
    if (caller)
        caller->show();
}
