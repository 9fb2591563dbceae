// Crashes the way the front end can: with the crash handler installed in
// the current folder, optionally while the speech engine is being made.
#include <QCoreApplication>
#include <QDir>
#include <csignal>

#include "crashreport.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CrashReport::install(QDir::currentPath());
    if (app.arguments().contains(QStringLiteral("--in-tts")))
        CrashReport::beginTtsCreation();
    volatile int *nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
