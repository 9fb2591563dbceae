#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>

#include "crashreport.h"
#include "exitcodeloop.h"
#include "fontsetup.h"
#include "loghandler.h"
#include "managerwidget.h"
#include "shellservices.h"
#include "singleapplication.h"
#include "stopsignals.h"
#include "sqlite.h"
#include "utils.h"

int main(int argc, char *argv[])
{
    // Every relative path (database, images, logs, crash files) is the
    // program folder's, from the first line on.
    ShellServices::keepNewFilesPrivate();
    const QString folder = ShellServices::programFolder();
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    CrashReport::install(QDir::currentPath());
    qInstallMessageHandler(messageOutput);

    SingleApplication app(argc, argv);
    // The newest instance wins: it ends the older one and takes its server.
    if (app.isRunning()) {
        app.killPreviousInstance();
        app.newLocalServer();
    }

    // A stop request from outside ends the event loop, and the loop below shuts down in order.
    StopSignals::install();

    for (const QString &path : {QStringLiteral("./plugins"), QStringLiteral("./libs"),
                                QStringLiteral("./YALO_Service_gRPC")})
        QCoreApplication::addLibraryPath(path);
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    FontSetup::install();

    {
        // A crash in the last run: tell the clerk; a crash while the speech
        // engine was made switches speech off before the hub makes it again.
        SqLite store;
        const QString message = CrashReport::takePreviousCrash(&store);
        if (!message.isEmpty())
            QMessageBox::critical(nullptr, QStringLiteral("Error"), message);
    }

    ManagerWidget *hub = ManagerWidget::instance();
    hub->init();

    const QString hideTaskbar = readSetting(QStringLiteral("system_set"), QStringLiteral("hide_taskbar"));
    if (!hideTaskbar.isEmpty() && hideTaskbar.toInt() != 0)
        ShellServices::hideTaskBar();

    ExitCodeLoop loop;
    loop.exec = [] { return QCoreApplication::exec(); };
    loop.reboot = [hub] { hub->reboot(); };
    loop.uninit = [hub] { hub->uninit(); };
    loop.startCopy = [] { QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    loop.run();

    ShellServices::showTaskBar();
    return 0;
}
