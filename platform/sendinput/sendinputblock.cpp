#include "sendinputblock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSharedMemory>
#include <QTemporaryFile>
#include <cstdio>

namespace SendInputLink {

namespace {

// Tests give their front end and program a block of their own, so that
// they never meet another run on the same machine.
QString keySuffix()
{
    static const QString suffix = qEnvironmentVariable("YALO_SENDINPUT_KEY_SUFFIX");
    return suffix;
}

// Puts a new file at `path` in one step: the old file goes only once the new
// one exists, so the new one cannot take over its inode number.
bool renewKeyFile(const QString &path)
{
    QTemporaryFile fresh(path + QStringLiteral(".XXXXXX"));
    fresh.setAutoRemove(false);
    if (!fresh.open())
        return false;
    fresh.close();
    if (std::rename(QFile::encodeName(fresh.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh.fileName());
        return false;
    }
    return true;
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
    // The segment's system key comes from the key file's inode number, of
    // which only the low 16 bits count: another program's segment, or one
    // left by a killed process, can sit at our key. Such a segment is too
    // small for the block and is never written to.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (memory.isAttached() || memory.attach(QSharedMemory::ReadWrite)) {
            if (memory.size() >= blockSize)
                return true;
        } else if (memory.create(blockSize, QSharedMemory::ReadWrite)) {
            return true;
        } else if (memory.error() == QSharedMemory::AlreadyExists) {
            qDebug() << "Shared memory segment already exists.";
            // Made by the other side between our two calls.
            if (memory.attach(QSharedMemory::ReadWrite) && memory.size() >= blockSize)
                return true;
            if (!memory.isAttached())
                continue;
        } else {
            return false;
        }
        // Attached to a segment that is not a block. Detaching removes it
        // when nobody else holds it (with our key file); a segment still in
        // use keeps the key, so the key file is replaced by a new one, which
        // has another inode and so another key.
        const QString keyFile = memory.nativeKey();
        memory.detach();
        if (QFileInfo::exists(keyFile) && !renewKeyFile(keyFile))
            return false;
    }
    return false;
}

} // namespace SendInputLink
