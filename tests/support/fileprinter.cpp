/*
 * Acts as a raw printer on loopback: each accepted connection's bytes are gathered per socket, and
 * when the peer disconnects they become one numbered job file in the folder, announced by
 * jobReceived. listen() must run first, so that deviceUri() has a real port; waitForJobs spins the
 * event loop so these slots can run.
 */
#include "fileprinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

FilePrinter::FilePrinter(const QString &folder, QObject *parent)
    : QObject(parent)
    , folder(folder)
{
    connect(&server, &QTcpServer::newConnection, this, &FilePrinter::takeConnection);
}

bool FilePrinter::listen()
{
    QDir().mkpath(folder);
    // Port 0 lets the system choose a free port, which deviceUri reads back.
    return server.listen(QHostAddress::LocalHost, 0);
}

QString FilePrinter::deviceUri() const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(server.serverPort());
}

QByteArray FilePrinter::job(int index) const
{
    // An index out of range yields an empty path, so the open fails and an empty array is
    // returned.
    QFile file(files.value(index));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FilePrinter::waitForJobs(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (files.size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return files.size() >= count;
}

void FilePrinter::takeConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        receiving.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receiving[socket] += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finishJob(socket); });
    }
}

void FilePrinter::finishJob(QTcpSocket *socket)
{
    // Bytes still unread at disconnect are added so the job is whole.
    QByteArray data = receiving.take(socket) + socket->readAll();
    socket->deleteLater();
    // A connection without data is a status probe, not a job.
    if (data.isEmpty())
        return;
    // File names count from 1 while indexes count from 0: the first job is job-1.bin, announced as
    // index 0.
    const QString path = QDir(folder).filePath(QStringLiteral("job-%1.bin").arg(files.size() + 1));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
    file.close();
    files << path;
    emit jobReceived(files.size() - 1);
}
