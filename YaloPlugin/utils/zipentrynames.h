#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QByteArray;
class QFile;

// One entry of a ZIP archive's central directory, as stored there.
struct ZipEntry
{
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
    bool symLink = false;
};

// Little-endian fields of ZIP records.
quint32 zipLe32(const QByteArray &data, int at);
quint16 zipLe16(const QByteArray &data, int at);

// The central directory of an open archive read by hand: Qt's reader hands
// out names with leading dots and slashes stripped, which would hide a
// hostile name instead of refusing it, and it cannot read an entry in pieces.
// False when the directory cannot be read.
bool readZipDirectory(QFile &file, QList<ZipEntry> *entries);

// The entry names of a ZIP archive exactly as its central directory stores
// them. False when the archive or its directory cannot be read.
bool rawZipEntryNames(const QString &zipPath, QStringList *names);
