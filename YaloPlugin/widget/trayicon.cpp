#include "trayicon.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>

#include "hubinterface.h"
#include "mainwidget.h"
#include "scalewidget.h"
#include "sqlite.h"
#include "utils.h"

TrayIcon::TrayIcon()
    : tray(new QSystemTrayIcon(this))
    , contextMenu(new QMenu(this))
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    const QString logo = dbRowValue(store, QStringLiteral("logo_path"));
    if (logo.isEmpty() || !QFile::exists(logo)) {
        tray->setIcon(QIcon(QStringLiteral(":/image/yalo_brand_logo.ico")));
        tray->setToolTip(QStringLiteral("YALO-AI"));
    } else {
        tray->setIcon(QIcon(logo));
        tray->setToolTip(dbRowValue(store, QStringLiteral("custom_title")));
    }

    connect(contextMenu->addAction(tr("显示主界面")), &QAction::triggered, this, &TrayIcon::showMain);
    connect(contextMenu->addAction(tr("定位")), &QAction::triggered, this,
            [] {
                if (HubInterface *hub = HubInterface::instance())
                    hub->openPositionWidget();
            });
    connect(contextMenu->addAction(tr("设置")), &QAction::triggered, this, &TrayIcon::openSetting);
    connect(contextMenu->addAction(tr("退出")), &QAction::triggered, this, [] { QCoreApplication::exit(123); });

    tray->setContextMenu(contextMenu);
    tray->show();
}

void TrayIcon::showMain()
{
    HubInterface *hub = HubInterface::instance();
    if (!hub)
        return;
    if (hub->pluginMode() != 1)
        emit panelShownFromTray();
    hub->showMainWidget();   // the scale front end in mode 1
}

void TrayIcon::openSetting()
{
    HubInterface *hub = HubInterface::instance();
    if (!hub)
        return;
    // Only a settings window already entered is raised; the hidden one the
    // hub keeps is opened through the password like from the main windows,
    // also while another window (position picker, fast learning) is open.
    if (hub->isSettingOpen()) {
        if (QWidget *setting = hub->settingWidget()) {
            setting->show();
            setting->raise();
            setting->activateWindow();
        }
        return;
    }
    // The window of the running mode asks for the password: the stored mode
    // may already be a peer's (a sync writes it before the windows are
    // rebuilt), and that mode's window does not exist.
    QWidget *owner = hub->pluginMode() == 1 ? hub->scaleWidget() : hub->mainWidget();
    if (auto *panel = qobject_cast<MainWidget *>(owner))
        panel->openSetting();
    else if (auto *scale = qobject_cast<ScaleWidget *>(owner))
        scale->openSetting();
    else
        qWarning() << "no main window to ask for the settings password; the settings stay closed";
}
