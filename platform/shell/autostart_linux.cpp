#include "autostart.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// A value of the Exec key: one argument in double quotes, with the
// characters that desktop entries reserve escaped.
QString quotedArgument(const QString &argument)
{
    QString escaped;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // A backslash in a string value is itself escaped once more, and a
    // literal "%" is written "%%".
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Keeps a file name safe: no path separators.
QString safeName(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char('/'), QLatin1Char('_'));
    return result.isEmpty() ? QStringLiteral("program") : result;
}

} // namespace

namespace Autostart {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString entryPath(const QString &name)
{
    return folder() + QLatin1Char('/') + safeName(name) + QStringLiteral(".desktop");
}

bool isEnabled(const QString &name)
{
    QFile file(entryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool enable(const QString &name, const QString &programPath)
{
    if (!QDir().mkpath(folder())) {
        qWarning() << "autostart folder cannot be made:" << folder();
        return false;
    }
    QSaveFile file(entryPath(name));
    // Unbuffered: a write cut by a full disk is seen before the commit renames.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << '\n'
        << "Exec=" << quotedArgument(programPath) << '\n'
        << "Path=" << QFileInfo(programPath).absolutePath() << '\n'
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool disable(const QString &name)
{
    const QString path = entryPath(name);
    if (!QFile::exists(path))
        return true;
    if (QFile::remove(path)) {
        qDebug() << "Removed:" << path;
        return true;
    }
    qDebug() << "Failed to remove:" << path;
    return false;
}

}
