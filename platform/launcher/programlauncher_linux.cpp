/*
 * Resolves and starts the outside programs the front end uses. Each entry point first reduces a
 * name with programName, so "upgrade.exe" and "upgrade" share one settings entry and one
 * environment variable. The settings map is read and written only under pathsMutex. The
 * environment and working-directory steps run after that lock is released.
 */
#include "programlauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>

namespace {

QMutex pathsMutex;
QHash<QString, QString> &configuredPaths()
{
    static QHash<QString, QString> paths;
    return paths;
}

QByteArray environmentName(const QString &name)
{
    // Example: "key-input" becomes YALO_PROGRAM_KEY_INPUT. Non-ASCII letters and any other
    // character also become '_'.
    QByteArray variable = "YALO_PROGRAM_";
    for (const QChar c : name.toUpper())
        variable += (c.isLetterOrNumber() && c.unicode() < 128) ? char(c.unicode()) : '_';
    return variable;
}

} // namespace

QString ProgramLauncher::programName(const QString &name)
{
    // The directory part and a case-insensitive ".exe" are dropped, and case is kept otherwise:
    // "bin/Upgrade.EXE" gives "Upgrade".
    QString plain = QFileInfo(name).fileName();
    if (plain.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        plain.chop(4);
    return plain;
}

void ProgramLauncher::setProgramPath(const QString &name, const QString &path)
{
    QMutexLocker lock(&pathsMutex);
    // An empty path removes the setting, so the environment or the working directory decides
    // again.
    if (path.isEmpty())
        configuredPaths().remove(programName(name));
    else
        configuredPaths().insert(programName(name), path);
}

QString ProgramLauncher::programPath(const QString &name)
{
    const QString plain = programName(name);
    {
        QMutexLocker lock(&pathsMutex);
        const QString configured = configuredPaths().value(plain);
        if (!configured.isEmpty())
            return configured;
    }
    const QString fromEnvironment = qEnvironmentVariable(environmentName(plain).constData());
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // This fallback is returned even when no such file exists; isAvailable is what checks it.
    return QDir::current().absoluteFilePath(plain);
}

bool ProgramLauncher::isAvailable(const QString &name)
{
    const QFileInfo info(programPath(name));
    return info.isFile() && info.isExecutable();
}

bool ProgramLauncher::start(const QString &name, const QStringList &arguments,
                            const QString &workingDirectory, qint64 *pid)
{
    if (!isAvailable(name))
        return false;
    return QProcess::startDetached(programPath(name), arguments, workingDirectory, pid);
}
