#pragma once

#include <QString>
#include <QVersionNumber>

// Program versions are compared part by part as numbers ("3.10.0" is newer
// than "3.5.0"), never as texts. Used wherever an offered version is weighed
// against the running one.
inline bool isNewerVersion(const QString &offered, const QString &current)
{
    // Trailing zero parts do not count: "3.5" and "3.5.0" are the same.
    return QVersionNumber::compare(QVersionNumber::fromString(offered.trimmed()).normalized(),
                                   QVersionNumber::fromString(current.trimmed()).normalized())
        > 0;
}
