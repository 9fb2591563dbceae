#include "zipentrynames.h"

#include <QFile>
#include <QtEndian>

quint32 zipLe32(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 zipLe16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

bool readZipDirectory(QFile &file, QList<ZipEntry> *entries)
{
    // The end record is in the last 22 bytes plus at most a 64 KiB comment.
    const qint64 tailSize = qMin<qint64>(file.size(), 22 + 0xffff);
    if (tailSize < 22 || !file.seek(file.size() - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    int end = -1;
    for (int at = tail.size() - 22; at >= 0; --at) {
        if (zipLe32(tail, at) == 0x06054b50u) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const int count = zipLe16(tail, end + 10);
    const quint32 directorySize = zipLe32(tail, end + 12);
    const quint32 directoryOffset = zipLe32(tail, end + 16);
    if (qint64(directoryOffset) + directorySize > file.size() || !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || zipLe32(directory, at) != 0x02014b50u)
            return false;
        const int nameLength = zipLe16(directory, at + 28);
        const int skip = 46 + nameLength + zipLe16(directory, at + 30) + zipLe16(directory, at + 32);
        if (at + skip > directory.size())
            return false;
        ZipEntry entry;
        entry.flags = zipLe16(directory, at + 8);
        entry.method = zipLe16(directory, at + 10);
        entry.crc = zipLe32(directory, at + 16);
        entry.compressedSize = zipLe32(directory, at + 20);
        entry.size = zipLe32(directory, at + 24);
        const quint32 attributes = zipLe32(directory, at + 38);
        entry.localOffset = zipLe32(directory, at + 42);
        // Unix modes are kept in the high half of the external attributes.
        entry.symLink = (directory.at(at + 5) == 3) && ((attributes >> 16) & 0170000u) == 0120000u;
        entry.name = QString::fromLocal8Bit(directory.mid(at + 46, nameLength));
        entries->append(entry);
        at += skip;
    }
    return true;
}

bool rawZipEntryNames(const QString &zipPath, QStringList *names)
{
    QFile file(zipPath);
    QList<ZipEntry> entries;
    if (!file.open(QIODevice::ReadOnly) || !readZipDirectory(file, &entries))
        return false;
    for (const ZipEntry &entry : qAsConst(entries))
        *names << entry.name;
    return true;
}
