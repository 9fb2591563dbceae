#include "sendinputblock.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QSharedMemory>

namespace SendInputLink {

QString memoryKey()
{
    return QStringLiteral("YaloSendInputMemory");
}

QString semaphoreKey()
{
    return QStringLiteral("YaloSemaphore");
}

QString lockFilePath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("YaloSendInput.lock"));
}

bool isProgramRunning()
{
    QLockFile probe(lockFilePath());
    // Never stale by age: only a dead (or reused) pid frees it.
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

bool attachBlock(QSharedMemory &memory)
{
    if (memory.isAttached())
        return memory.size() >= blockSize;
    if (memory.attach(QSharedMemory::ReadWrite))
        return memory.size() >= blockSize;
    if (memory.create(blockSize, QSharedMemory::ReadWrite))
        return true;
    if (memory.error() == QSharedMemory::AlreadyExists) {
        qDebug() << "Shared memory segment already exists.";
        // Made by the other side between our two calls.
        return memory.attach(QSharedMemory::ReadWrite) && memory.size() >= blockSize;
    }
    return false;
}

} // namespace SendInputLink
