#pragma once

#include <QString>
#include <QStringList>

// The entry names of a ZIP archive exactly as its central directory stores
// them. Qt's reader hands out names with leading dots and slashes stripped,
// which would hide a hostile name instead of refusing it. False when the
// directory cannot be read.
bool rawZipEntryNames(const QString &zipPath, QStringList *names);

