#include "managerwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QWidget>

#include "hubcalls.h"
#include "hubparts.h"
#include "sqlite.h"
#include "trayicon.h"
#include "utils.h"

void ManagerWidget::createMainWindows(bool starting, bool rebuild)
{
    if (pluginMode == 1) {
        if (hubParts().createScaleWidget)
            scaleWidget = hubParts().createScaleWidget(starting, rebuild);
        connectScaleReadings(scaleWidget);
    } else {
        if (hubParts().createFloatingWidget)
            floatingWidget = hubParts().createFloatingWidget();
        if (hubParts().createMainWidget)
            mainWidget = hubParts().createMainWidget(starting, rebuild);
        connectScaleReadings(mainWidget);
        connectScaleReadings(floatingWidget);
    }
}

void ManagerWidget::deleteMainWindows()
{
    deleteObject(scaleWidget);
    deleteObject(mainWidget);
    deleteObject(floatingWidget);
}

void ManagerWidget::createSettingWidget()
{
    if (!settingWidget && hubParts().createSettingWidget)
        settingWidget = hubParts().createSettingWidget();
}

void ManagerWidget::showMainWidget()
{
    if (!mainWidget)
        return;
    if (otherWindowOpen) {
        mainWidget->hide();
        return;
    }
    mainWidget->show();
    if (floatingWidget)
        floatingWidget->hide();
}

void ManagerWidget::hideMainWidget(bool force)
{
    if (!force && (locked || otherWindowOpen))
        return;
    bool popupOpen = false;
    if (hasMember(mainWidget, "isPopupOpen")
        && QMetaObject::invokeMethod(mainWidget, "isPopupOpen", Qt::DirectConnection, Q_RETURN_ARG(bool, popupOpen))
        && popupOpen) {
        recognitionArmed = true;
        return;
    }
    if (floatEnabled) {
        if (floatingWidget) {
            floatingWidget->show();
            floatingWidget->raise();
        }
    } else {
        QCoreApplication::exit(666);
    }
    if (mainWidget)
        mainWidget->hide();
    recognitionArmed = true;
}

void ManagerWidget::showScaleWidget()
{
    if (!scaleWidget)
        return;
    scaleWidget->show();
    callPart(scaleWidget, "reloadSettings", Q_ARG(bool, true));
    scaleWidget->raise();
}

void ManagerWidget::changePluginMode(int oldMode, int newMode)
{
    if (newMode == 1) {
        deleteObject(mainWidget);
        deleteObject(floatingWidget);
        pluginMode = 1;
        createMainWindows(false, false);
        showScaleWidget();
    } else if (oldMode == 1) {
        deleteObject(scaleWidget);
        pluginMode = newMode;
        createMainWindows(false, false);
        showMainWidget();
    }
    recognitionArmed = true;
    pluginMode = newMode;
}

void ManagerWidget::reboot()
{
    qDebug() << "reboot main widget";
    const QString stored = readSetting(QStringLiteral("system_set"), QStringLiteral("pluginMode"));
    const int current = pluginMode;
    bool rebuildPanel = false;
    if (stored.isEmpty()) {
        if (current == 1)
            changePluginMode(1, 0);
        else
            rebuildPanel = true;
    } else {
        const int wanted = stored.toInt();
        if (wanted == current && wanted == 1) {
            deleteObject(scaleWidget);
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
        callPart(mainWidget, "hideSoftKey");
        deleteObject(mainWidget);
        deleteObject(floatingWidget);
        // Same order as at start-up: the launcher, then the panel.
        createMainWindows(false, true);
        callPart(mainWidget, "hideSoftKey");
        emit rebootSet();
    }

    g_pluginMode = pluginMode;
    newTrayIcon();
    emit rebootSet();
    callPart(settingWidget, "retranslate");
    newSettingWidget();
}

void ManagerWidget::newSettingWidget()
{
    qDebug() << "new Setting widget";
    otherWindowOpen = true;
    settingOpen = true;
    createSettingWidget();
    if (settingWidget && !callPart(settingWidget, "showSetting"))
        settingWidget->show();
    showedSettingWidget = settingWidget;
    if (pluginMode != 1)
        callPart(mainWidget, "hideSoftKey");
}

void ManagerWidget::settingWidgetClosed()
{
    otherWindowOpen = false;
    settingOpen = false;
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
    if (styled)
        callPart(fastLearning, "initStyleSheet");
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
    if (hubParts().createPositionWidget)
        hubParts().createPositionWidget(mainWidget);
}
