#include "settingmenu.h"
#include "ui_settingmenu.h"

#include <QIcon>

#include "candidatetile.h"
#include "dropshadow.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "settingslider.h"
#include "sqlite.h"
#include "systemvolume.h"
#include "voicebroadcast.h"

SettingMenu::SettingMenu(QWidget *parent, bool hidePoint)
    : QWidget(parent), ui(new Ui::SettingMenu), lastSpeechMode(g_speechMode)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);

    if (hidePoint)
        ui->widget_point->hide();

    const int volume = getSystemVolume();
    if (volume == -1)
        ui->widget_volume->setEnabled(false);
    volumeSlider = new SettingSlider(0, 100, volume, this);
    ui->horizontalLayout_3->addWidget(volumeSlider);
    // The level changes when the clerk lets go of the slider.
    connect(volumeSlider, &SettingSlider::settingValueSignal, this, [](int value) { setSystemVolume(value); });

    addDropShadow(ui->widget_background);

    HubInterface *hub = HubInterface::instance();
    const QString sheet = hub ? hub->styleSheet(QStringLiteral("SettingMenu")) : QString();
    if (!sheet.isEmpty()) {
        replaceStyleSheet(this, sheet);
        QIcon toggle;
        toggle.addFile(QStringLiteral(":/image/softkey/button_off.png"), QSize(), QIcon::Normal, QIcon::Off);
        toggle.addFile(QStringLiteral(":/image/softkey/button_on.svg"), QSize(), QIcon::Normal, QIcon::On);
        ui->pushButton_tts->setIcon(toggle);
        ui->pushButton_position->setIcon(QIcon(QStringLiteral(":/image/softkey/point.svg")));
    }
}

SettingMenu::~SettingMenu()
{
    delete ui;
}

void SettingMenu::on_pushButton_tts_clicked()
{
    const bool on = ui->pushButton_tts->isChecked();
    const int mode = on ? (lastSpeechMode == 0 ? 1 : lastSpeechMode) : 0;
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    // Speech follows the stored switch: one the store refused stays as it was.
    if (!store || !store->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("speech"), QString::number(mode))) {
        ui->pushButton_tts->setChecked(!on);
        new ReminderLabel(tr("保存失败"), this, true, 1500, 0);
        return;
    }
    if (on)
        lastSpeechMode = mode;
    g_speechMode = mode;
}

void SettingMenu::on_pushButton_position_clicked()
{
    emit pointEventSig();
}

bool SettingMenu::event(QEvent *e)
{
    if (e->type() == QEvent::Show) {
        ui->pushButton_tts->setChecked(g_speechMode != 0);
        lastSpeechMode = g_speechMode;
        volumeSlider->setValue(qBound(0, getSystemVolume(), 100));
    } else if (e->type() == QEvent::Hide) {
        emit hideSig();
    }
    return QWidget::event(e);
}
