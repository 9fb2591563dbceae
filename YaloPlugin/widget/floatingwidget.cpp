#include "floatingwidget.h"
#include "ui_floatingwidget.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include "hubinterface.h"
#include "sendinput.h"
#include "trianglewidget.h"
#include "utils.h"

namespace {
const QString positionKey = QStringLiteral("floating_pos");
}

FloatingWidget::FloatingWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::FloatingWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    // A stored position below 1 counts as unset: the top edge, right of the
    // first screen's centre. A stored one is pulled back onto the screen.
    const QPair<qint32, qint32> stored = readIntPair(positionKey);
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QRect first = screens.isEmpty() ? QRect() : screens.first()->geometry();
    if (stored.first < 1 || stored.second < 1) {
        move(first.width() / 2 + 100, 1);
    } else {
        move(qMin(stored.first, first.width() - width()), qMin(stored.second, first.height() - height()));
    }

    connect(ui->widget, &MoveWidget::moveEventSig, ui->widget, [this](QPoint delta) { dragBy(delta); },
            Qt::DirectConnection);
    connect(ui->widget, &MoveWidget::finishMoveSig, ui->widget, [this](QPoint delta) { storePosition(delta); },
            Qt::DirectConnection);

    auto *pointer = new TriangleWidget(this);
    pointer->setFixedSize(20, 20);
    ui->horizontalLayout_2->addWidget(pointer);

    if (HubInterface *hub = HubInterface::instance()) {
        if (YaloSendInput *sendInput = hub->sendInput()) {
            connect(sendInput, &YaloSendInput::serialData1, this, &FloatingWidget::serialData1Slot);
            connect(sendInput, &YaloSendInput::serialData2, this, &FloatingWidget::serialData2Slot);
        }
    }
}

FloatingWidget::~FloatingWidget()
{
    delete ui;
    qDebug() << "~FloatingWidget() done!";
}

void FloatingWidget::dragBy(const QPoint &delta)
{
    const QPoint target = pos() - delta;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->geometry().size() : QSize();
    const QSize body = ui->widget_background->size();
    int x = qMax(target.x(), 0);
    if (x + body.width() > area.width())
        x = area.width() - body.width();
    int y = qMax(target.y(), 0);
    if (y + body.height() > area.height())
        y = area.height() - body.height();
    move(x, y);
}

void FloatingWidget::storePosition(const QPoint &delta)
{
    const QPoint at = pos() - delta;
    saveIntPair(positionKey, at.x(), at.y());
}

void FloatingWidget::showWeight(const std::string &weight)
{
    ui->label_weight->setText(QString::number(QString::fromStdString(weight).toDouble(), 'f', 3));
}

void FloatingWidget::serialData1Slot(const SerialData &data)
{
    showWeight(data.weight);
    if (!mainShown) {
        if (HubInterface *hub = HubInterface::instance())
            hub->hideMainWidget(false);
    }
}

void FloatingWidget::serialData2Slot(const SerialData &data)
{
    showWeight(data.weight);
    mainShown = false;
}

bool FloatingWidget::event(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        mainShown = true;
        if (HubInterface *hub = HubInterface::instance())
            hub->showMainWidget();
        return true;
    }
    if (e->type() == QEvent::Show)
        mainShown = false;
    return QWidget::event(e);
}
