#include "virtualportpair.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>

#include "comportresolver.h"

namespace {

QString socatPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("socat"));
}

bool isPlainPortName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^COM[0-9]{1,3}$"));
    return plain.match(name).hasMatch();
}

// True when pid is a live socat whose command line names `link`.
bool isOurSocat(qint64 pid, const QString &link)
{
    if (pid <= 0)
        return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (QFileInfo(exe).fileName() != QLatin1String("socat"))
        return false;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    QByteArray arguments = cmdline.readAll();
    arguments.replace('\0', ' ');   // arguments are separated by NULs
    return QString::fromLocal8Bit(arguments).contains(link);
}

void removeLink(const QString &path)
{
    const QFileInfo info(path);
    // Only a link (a pty that went away leaves a dangling one) is ours to delete.
    if (info.isSymLink() && !QFile::remove(path))
        qWarning() << "virtual port link not removed:" << path;
}

} // namespace

QString VirtualPortPair::pidFilePath()
{
    return QDir(ComPortResolver::portsDirectory()).filePath(QStringLiteral("virtualport.pid"));
}

bool VirtualPortPair::isAvailable()
{
    return !socatPath().isEmpty();
}

bool VirtualPortPair::install(const QString &portName)
{
    const QString socat = socatPath();
    if (socat.isEmpty() || !isPlainPortName(portName))
        return false;
    const QDir ports(ComPortResolver::portsDirectory());
    if (!QDir().mkpath(ports.absolutePath()))
        return false;
    const QString mirror = ports.absoluteFilePath(mirrorName());
    const QString pos = ports.absoluteFilePath(portName);
    const QStringList arguments{QStringLiteral("pty,raw,echo=0,link=%1").arg(mirror),
                                QStringLiteral("pty,raw,echo=0,link=%1").arg(pos)};
    qint64 pid = 0;
    QProcess process;
    process.setProgram(socat);
    process.setArguments(arguments);
    process.setWorkingDirectory(ports.absolutePath());
    // The pair outlives this program: it holds none of its files or pipes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached(&pid) || pid <= 0) {
        qWarning() << "socat could not be started for" << portName;
        return false;
    }
    QSaveFile file(pidFilePath());
    // Unbuffered: a write cut by a full disk is seen before the commit renames.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ::kill(pid_t(pid), SIGTERM);
        return false;
    }
    const QByteArray text = QByteArray::number(pid) + '\n' + portName.toLatin1() + '\n';
    if (file.write(text) != text.size() || !file.commit()) {
        ::kill(pid_t(pid), SIGTERM);
        return false;
    }
    return true;
}

bool VirtualPortPair::uninstall()
{
    QFile file(pidFilePath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    const qint64 pid = lines.value(0).trimmed().toLongLong();
    const QString portName = QString::fromLatin1(lines.value(1).trimmed());
    const QDir ports(ComPortResolver::portsDirectory());
    const QString mirror = ports.absoluteFilePath(mirrorName());
    if (isOurSocat(pid, mirror) && ::kill(pid_t(pid), SIGTERM) != 0) {
        qWarning() << "socat" << pid << "could not be ended";
        return false;
    }
    removeLink(mirror);
    if (isPlainPortName(portName))
        removeLink(ports.absoluteFilePath(portName));
    return QFile::remove(pidFilePath());
}
