#include "managerwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QWidget>

#include "barcodeoutput.h"
#include "fastlearning.h"
#include "floatingwidget.h"
#include "hubparts.h"
#include "sendinput.h"
#include "serialthread.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "synclistener.h"
#include "trayicon.h"
#include "utils.h"

FloatingWidget *ManagerWidget::getFloatingWidget() const
{
    return launcher;
}

QWidget *ManagerWidget::floatingWidget() const
{
    return launcher;
}

void ManagerWidget::createMainWindows(bool starting, bool rebuild)
{
    if (mode == 1) {
        if (hubParts().createScaleWidget)
            scaleFront = hubParts().createScaleWidget(starting, rebuild);
        connectScaleReadings(scaleFront);
    } else {
        if (hubParts().createFloatingWidget)
            launcher = hubParts().createFloatingWidget();
        if (hubParts().createMainWidget)
            panel = hubParts().createMainWidget(starting, rebuild);
        if (panel) {
            connect(this, &ManagerWidget::rebootSet, panel, &MainWidget::rebootSlot, Qt::QueuedConnection);
            connect(this, &ManagerWidget::initResult, panel, &MainWidget::initSlot);
        }
        connectScaleReadings(panel);
        connectScaleReadings(launcher);
    }
}

void ManagerWidget::deleteMainWindows()
{
    deleteObject(scaleFront);
    deleteObject(panel);
    deleteObject(launcher);
}

QWidget *ManagerWidget::settingWidget() const
{
    return settingWindow.data();
}

SettingWidget *ManagerWidget::getSettingWidget() const
{
    return settingWindow.data();
}

void ManagerWidget::createSettingWidget()
{
    if (!settingWindow && hubParts().createSettingWidget) {
        settingWindow = hubParts().createSettingWidget();
        // ---- scale transfer protocols ----
        if (settingWindow)
            connect(this, &ManagerWidget::signal_set_scale_trans_type, settingWindow.data(),
                    &SettingWidget::refreshScaleTransTypes);
    }
}

QWidget *ManagerWidget::dialogParent() const
{
    return mode == 1 ? static_cast<QWidget *>(scaleFront.data()) : static_cast<QWidget *>(panel.data());
}

void ManagerWidget::showMainWidget()
{
    if (mode == 1) {
        showScaleWidget();
        return;
    }
    if (!panel)
        return;
    if (otherWindowOpen) {
        panel->hide();
        return;
    }
    panel->show();
    if (launcher)
        launcher->hide();
}

void ManagerWidget::hideMainWidget(bool force)
{
    if (!force && (locked || otherWindowOpen))
        return;
    // Lifting the goods does not take the panel away from a pick under way
    // or held after a failed hand-off: the clerk would take a failure for a
    // success.
    if (!force && panel && panel->holdsPick())
        return;
    if (panel && panel->isPopupOpen()) {
        recognitionArmed = true;
        return;
    }
    if (floatEnabled) {
        if (launcher) {
            launcher->show();
            launcher->raise();
        }
    } else {
        QCoreApplication::exit(666);
    }
    if (panel)
        panel->hide();
    recognitionArmed = true;
}

void ManagerWidget::showScaleWidget()
{
    if (!scaleFront)
        return;
    scaleFront->show();
    scaleFront->reloadSettings(true);
    scaleFront->raise();
}

void ManagerWidget::changePluginMode(int oldMode, int newMode)
{
    if (newMode == 1) {
        deleteObject(panel);
        deleteObject(launcher);
        mode = 1;
        createMainWindows(false, false);
        showScaleWidget();
    } else if (oldMode == 1) {
        deleteObject(scaleFront);
        mode = newMode;
        createMainWindows(false, false);
        showMainWidget();
    }
    recognitionArmed = true;
    mode = newMode;
}

void ManagerWidget::reboot()
{
    qDebug() << "reboot main widget";
    // Only who was inside the settings window (a language change made there)
    // comes back to it; a rebuild for a sync from another device returns to
    // the main window, so that the settings stay behind their password.
    const bool fromSettings = settingOpen;
    // A sync from another device may have stored another barcode layout,
    // output or POS delay: the picks from now on use them, as after a start.
    initBarcodeFormat();
    applyOutputDelay();
    // And the POS link: its listeners follow the stored trigger, output type
    // and LAN switch, as they are opened at a start.
    if (posLink)
        posLink->ChangeTriggerMode();
    // And the scale reader: it reads under the trigger the device runs now,
    // with the scale settings stored now, before the windows that use it are
    // built again.
    applyScaleReader();
    const QString stored = readSetting(QStringLiteral("system_set"), QStringLiteral("pluginMode"));
    const int current = mode;
    bool rebuildPanel = false;
    if (stored.isEmpty()) {
        if (current == 1)
            changePluginMode(1, 0);
        else
            rebuildPanel = true;
    } else {
        const int wanted = stored.toInt();
        if (wanted == current && wanted == 1) {
            deleteObject(scaleFront);
            createMainWindows(false, true);
        } else if (wanted == current) {
            rebuildPanel = true;
        } else if (wanted == 1) {
            changePluginMode(current, 1);
        } else if (current == 1) {
            changePluginMode(1, wanted);
        } else {
            rebuildPanel = true;
        }
    }

    if (rebuildPanel) {
        if (panel)
            panel->hideSoftKey();
        deleteObject(panel);
        deleteObject(launcher);
        // Same order as at start-up: the launcher, then the panel.
        createMainWindows(false, true);
        if (panel)
            panel->hideSoftKey();
        emit rebootSet();
    }

    newTrayIcon();
    emit rebootSet();
    // A change between modes 0 and 2 keeps the windows; the mode holds from now.
    if (!stored.isEmpty())
        mode = stored.toInt();
    if (settingWindow)
        settingWindow->retranslate();
    if (fromSettings)
        newSettingWidget();
    else
        showMainWidget();
}

void ManagerWidget::newSettingWidget()
{
    qDebug() << "new Setting widget";
    otherWindowOpen = true;
    settingOpen = true;
    createSettingWidget();
    if (settingWindow)
        settingWindow->showSetting();
    showedSettingWidget = settingWindow;
    if (mode != 1 && panel)
        panel->hideSoftKey();
}

void ManagerWidget::settingWidgetClosed()
{
    otherWindowOpen = false;
    settingOpen = false;
}

void ManagerWidget::reloadMainWidgetOnShow()
{
    if (panel)
        panel->setReloadOnShow(true);
}

SyncListener *ManagerWidget::deviceSync() const
{
    return qobject_cast<SyncListener *>(syncListener.data());
}

void ManagerWidget::newFastLearning(bool styled)
{
    if (fastLearning) {
        qDebug() << "fast learning widget has been opened.";
        return;
    }
    qDebug() << "new Fast Learning widget";
    otherWindowOpen = true;
    if (hubParts().createFastLearning)
        fastLearning = hubParts().createFastLearning();
    if (!fastLearning)
        return;
    // However the window goes, the flag it set goes with it.
    connect(fastLearning, &QObject::destroyed, this, [this] {
        if (!settingOpen)
            otherWindowOpen = false;
    });
    if (styled)
        fastLearning->initStyleSheet();
}

void ManagerWidget::closeFastLearning()
{
    if (!settingOpen)
        otherWindowOpen = false;
    if (fastLearning) {
        fastLearning->close();
        fastLearning = nullptr;
    }
}

void ManagerWidget::openPositionWidget()
{
    // The picker hides the window it was opened from: the settings window
    // while it is open, else the side panel (none in the scale front end).
    QWidget *caller = panel;
    if (settingOpen && settingWindow)
        caller = settingWindow;
    if (hubParts().createPositionWidget)
        hubParts().createPositionWidget(caller);
}
