#pragma once

#include <QObject>

class QMenu;
class QMessageBox;
class QSystemTrayIcon;

// The service's icon in the desktop's notification area, with one command,
// "Exit". Exit asks first; confirmed, it asks the host for the ordered
// shut-down (exitRequested). Made only where the desktop offers a tray.
class ServiceTray : public QObject
{
    Q_OBJECT
public:
    explicit ServiceTray(QObject *parent = nullptr);
    ~ServiceTray() override;

    QSystemTrayIcon *trayObject() const { return tray; }
    QMenu *menu() const { return contextMenu; }
    // The open question, or nullptr.
    QMessageBox *question() const { return box; }

signals:
    void exitRequested();

private:
    void askExit();

    QMenu *contextMenu;
    QSystemTrayIcon *tray;
    QMessageBox *box = nullptr;
};
