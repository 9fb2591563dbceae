// Run by hand: build/bin/bench_startup [runs]
// Times the hub's start-up (store, printer object, language, windows, tray)
// to the first turn of the event loop, in a fresh program folder per run.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "managerwidget.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().size() > 1 && app.arguments().at(1) == QLatin1String("--once")) {
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        QElapsedTimer clock;
        clock.start();
        ManagerWidget::instance()->init();
        QTimer::singleShot(0, [&clock] {
            std::printf("%lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
            QCoreApplication::exit(0);
        });
        app.exec();
        ManagerWidget::instance()->uninit();
        return 0;
    }

    const int runs = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 5;
    qint64 total = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess once;
        once.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        once.waitForFinished(60000);
        const qint64 us = QString::fromLatin1(once.readAllStandardOutput()).trimmed().toLongLong();
        std::printf("start-up to event loop: %.1f ms\n", us / 1000.0);
        total += us;
    }
    std::printf("mean over %d runs: %.1f ms\n", runs, runs ? total / 1000.0 / runs : 0.0);
    return 0;
}
