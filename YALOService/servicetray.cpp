#include "servicetray.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QSystemTrayIcon>

ServiceTray::ServiceTray(QObject *parent)
    : QObject(parent)
    , contextMenu(new QMenu)
    , tray(new QSystemTrayIcon(this))
{
    tray->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    tray->setToolTip(QStringLiteral("YALOService"));
    connect(contextMenu->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &ServiceTray::askExit);
    tray->setContextMenu(contextMenu);
    tray->show();
}

ServiceTray::~ServiceTray()
{
    tray->hide();
    delete box;
    delete contextMenu;
}

void ServiceTray::askExit()
{
    if (box) {
        box->raise();
        return;
    }
    box = new QMessageBox(QMessageBox::Question, QStringLiteral("Warning"),
                          QStringLiteral("Are you sure you want to exit"), QMessageBox::Ok | QMessageBox::Cancel);
    connect(box, &QMessageBox::finished, this, [this](int) {
        const bool confirmed = box->clickedButton() == box->button(QMessageBox::Ok);
        box->deleteLater();
        box = nullptr;
        if (confirmed)
            emit exitRequested();
    });
    box->open();
}
