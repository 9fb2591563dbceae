#include "sendinputblock.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QSharedMemory>

namespace SendInputLink {

namespace {

// Tests give their front end and program a block of their own, so that
// they never meet another run on the same machine.
QString keySuffix()
{
    static const QString suffix = qEnvironmentVariable("YALO_SENDINPUT_KEY_SUFFIX");
    return suffix;
}

} // namespace

QString memoryKey()
{
    return QStringLiteral("YaloSendInputMemory") + keySuffix();
}

QString semaphoreKey()
{
    return QStringLiteral("YaloSemaphore") + keySuffix();
}

QString lockFilePath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("YaloSendInput%1.lock").arg(keySuffix()));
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
