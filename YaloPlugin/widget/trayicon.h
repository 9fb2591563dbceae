#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The front end's icon in the notification area, with its menu: show the
// main window, pick the focus position, open the settings, exit (123). Never
// shown itself; the hub owns it and replaces it after a rebuild.
class TrayIcon : public QWidget
{
    Q_OBJECT
public:
    TrayIcon();

    QSystemTrayIcon *trayObject() const { return tray; }
    QMenu *menu() const { return contextMenu; }

signals:
    // "显示主界面" chosen outside the scale front end: the launcher learns
    // that the panel is shown (the hub connects it).
    void panelShownFromTray();

private:
    void showMain();
    void openSetting();

    QSystemTrayIcon *tray;
    QMenu *contextMenu;
};
