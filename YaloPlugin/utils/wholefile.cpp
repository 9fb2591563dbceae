#include "wholefile.h"

#include <QSaveFile>

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered write reaches the disk only in commit(), whose
    // flush failure (a full disk) is not noticed there, and the cut file
    // would be renamed into place.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()
        && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    // Not committed: the temporary file goes with `file`.
    return false;
}
