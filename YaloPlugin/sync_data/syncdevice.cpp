#include "syncdevice.h"
#include "ui_syncdevice.h"

#include <QTimer>

namespace {
const int kStepMs = 30;
}

SyncDevice::SyncDevice(const QString &text, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SyncDevice)
    , timer(new QTimer(this))
{
    ui->setupUi(this);
    ui->label_device->setText(text);
    ui->label_outcome->hide();
    connect(timer, &QTimer::timeout, this, &SyncDevice::step);
}

SyncDevice::~SyncDevice()
{
    delete ui;
}

void SyncDevice::startProgress(quint32 run)
{
    progress = 0;
    awaiting = true;
    awaitedRun = run;
    showOutcome(QString());
    ui->pushButton_enable->setText(QStringLiteral("0%"));
    timer->start(kStepMs);
    repaint();   // shown at once, before the press returns
}

void SyncDevice::step()
{
    ui->pushButton_enable->setText(QStringLiteral("%1%").arg(progress));
    ++progress;
    if (progress > 99)
        timer->stop();
}

bool SyncDevice::isIdle() const
{
    return !timer->isActive();
}

QString SyncDevice::address() const
{
    return ui->label_device->text().section(QLatin1Char('-'), 0, 0);
}

QString SyncDevice::selectedIp() const
{
    return ui->pushButton_enable->isChecked() ? address() : QString();
}

bool SyncDevice::finishIfIp(const QString &ip, quint32 run)
{
    // An earlier sync of this row that ends late is not the one it shows.
    if (address() != ip || !awaiting || run != awaitedRun)
        return false;
    timer->stop();
    awaiting = false;
    ui->pushButton_enable->setText(tr("完成"));
    showOutcome(QString());
    return true;
}

bool SyncDevice::failIfIp(const QString &ip, const QString &reason, quint32 run)
{
    if (address() != ip || !awaiting || run != awaitedRun)
        return false;
    timer->stop();
    awaiting = false;
    ui->pushButton_enable->setText(tr("失败"));
    showOutcome(reason);
    return true;
}

QString SyncDevice::outcomeText() const
{
    return ui->label_outcome->text();
}

void SyncDevice::showOutcome(const QString &text)
{
    // Under the address, whole (a touch screen shows no tip): the list
    // gives the row the height the wrapped text needs.
    ui->label_outcome->setWordWrap(true);
    ui->label_outcome->setText(text);
    ui->label_outcome->setVisible(!text.isEmpty());
}
