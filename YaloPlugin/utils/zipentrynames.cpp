#include "zipentrynames.h"

#include <QFile>
#include <QtEndian>

namespace {

quint32 le32(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 le16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

} // namespace

bool rawZipEntryNames(const QString &zipPath, QStringList *names)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The end record is in the last 22 bytes plus at most a 64 KiB comment.
    const qint64 tailSize = qMin<qint64>(file.size(), 22 + 0xffff);
    if (tailSize < 22 || !file.seek(file.size() - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    int end = -1;
    for (int at = tail.size() - 22; at >= 0; --at) {
        if (le32(tail, at) == 0x06054b50u) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const int count = le16(tail, end + 10);
    const quint32 directorySize = le32(tail, end + 12);
    const quint32 directoryOffset = le32(tail, end + 16);
    if (qint64(directoryOffset) + directorySize > file.size() || !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || le32(directory, at) != 0x02014b50u)
            return false;
        const int nameLength = le16(directory, at + 28);
        const int skip = 46 + nameLength + le16(directory, at + 30) + le16(directory, at + 32);
        if (at + skip > directory.size())
            return false;
        *names << QString::fromLocal8Bit(directory.mid(at + 46, nameLength));
        at += skip;
    }
    return true;
}
