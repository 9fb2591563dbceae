#include "ptypair.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

PtyPair::PtyPair(const QString &directory, const QString &firstName, const QString &secondName,
                 int timeoutMs)
{
    if (directory.isEmpty()) {
        ownDirectory = std::make_unique<QTemporaryDir>();
        folder = ownDirectory->path();
    } else {
        folder = directory;
    }
    first = QDir(folder).filePath(firstName);
    second = QDir(folder).filePath(secondName);

    // "rawer": no echo, no line editing, so bytes pass through unchanged.
    const QStringList arguments = {
        QStringLiteral("-d"), QStringLiteral("-d"),
        QStringLiteral("pty,rawer,link=%1").arg(first),
        QStringLiteral("pty,rawer,link=%1").arg(second)};
    socat.setProcessChannelMode(QProcess::SeparateChannels);
    socat.setReadChannel(QProcess::StandardError);
    socat.start(QStringLiteral("socat"), arguments);
    if (!socat.waitForStarted(timeoutMs)) {
        error = QStringLiteral("socat did not start: %1").arg(socat.errorString());
        return;
    }

    // socat says "starting data transfer loop" once both links are made.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray log;
    while (!log.contains("starting data transfer loop")) {
        if (socat.state() != QProcess::Running || deadline.hasExpired()) {
            error = QStringLiteral("socat did not make the links: %1")
                        .arg(QString::fromLocal8Bit(log + socat.readAllStandardError()));
            return;
        }
        socat.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        log += socat.readAllStandardError();
    }
    if (!QFileInfo::exists(first) || !QFileInfo::exists(second)) {
        error = QStringLiteral("socat links are missing in %1").arg(folder);
        return;
    }
    ready = true;
}

PtyPair::~PtyPair()
{
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        if (!socat.waitForFinished(3000)) {
            socat.kill();
            socat.waitForFinished(3000);
        }
    }
}

bool PtyPair::isReady() const
{
    return ready;
}

QString PtyPair::errorString() const
{
    return error;
}

QString PtyPair::directory() const
{
    return folder;
}

QString PtyPair::firstPath() const
{
    return first;
}

QString PtyPair::secondPath() const
{
    return second;
}
