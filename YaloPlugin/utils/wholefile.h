#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` into a file beside `path` and renames it into place, so that
// a reader finds either the old file or the new one whole, never a part (a
// full disk, a crash in the middle). False when the new file could not be
// written whole; the old file is then as it was and `error` (when given)
// says why.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
