#include "singleapplication.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include "processcontrol.h"

namespace {
constexpr int blockSize = 8;           // bytes 0-3: pid of the instance that owns the server
constexpr int probeTimeout = 500;      // ms
constexpr int probeHoldTime = 1000;    // ms a probe connection is kept at most
}

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    serverName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    sharedMemory.setKey(QStringLiteral("yalo_win_share"));
    // Fails quietly when no instance has made the block.
    sharedMemory.attach(QSharedMemory::ReadWrite);
    initLocalConnection();
}

bool SingleApplication::isRunning() const
{
    return running;
}

void SingleApplication::initLocalConnection()
{
    running = false;
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    if (socket.waitForConnected(probeTimeout)) {
        qInfo().noquote() << serverName << "already running.";
        running = true;
        return;
    }
    newLocalServer();
}

void SingleApplication::killPreviousInstance()
{
    if (!sharedMemory.isAttached() || sharedMemory.size() < 4)
        return;
    qint32 pid = 0;
    if (!sharedMemory.lock())
        return;
    pid = qFromLittleEndian<qint32>(sharedMemory.constData());
    sharedMemory.unlock();

    // The block may be left over from a crash and name a pid that now
    // belongs to something else.
    if (!ProcessControl::endOtherInstance(pid))
        qInfo() << "previous instance" << pid << "not ended";
}

void SingleApplication::newLocalServer()
{
    if (!localServer) {
        localServer = new QLocalServer(this);
        // Only this user's instances probe it, as only they share the block.
        localServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(localServer, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    }
    if (!localServer->listen(serverName) && localServer->serverError() == QAbstractSocket::AddressInUseError) {
        // The older instance was ended without removing its name.
        QLocalServer::removeServer(serverName);
        localServer->listen(serverName);
    }

    processId = int(QCoreApplication::applicationPid());
    // Fails when the block exists; it was then attached in the constructor.
    if (!sharedMemory.create(blockSize, QSharedMemory::ReadWrite) && !sharedMemory.isAttached())
        sharedMemory.attach(QSharedMemory::ReadWrite);
    if (sharedMemory.isAttached() && sharedMemory.size() >= 4 && sharedMemory.lock()) {
        qToLittleEndian<qint32>(processId, sharedMemory.data());
        sharedMemory.unlock();
    }
}

// A probe carries no data: its connection only shows that we listen. It is
// dropped when the prober closes it or after a second, without blocking.
void SingleApplication::newLocalConnection()
{
    QLocalSocket *socket = localServer->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(probeHoldTime, socket, &QObject::deleteLater);
}
