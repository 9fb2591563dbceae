#include "processcontrol.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>

#include <csignal>
#include <climits>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Target of /proc/<pid>/exe; a replaced program file reads " (deleted)".
QByteArray exePath(const QByteArray &procEntry)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/" + procEntry + "/exe";
    const ssize_t length = ::readlink(link.constData(), buffer, PATH_MAX);
    if (length <= 0)
        return {};
    QByteArray path(buffer, int(length));
    const QByteArray deleted = " (deleted)";
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

// Parent pid from /proc/<pid>/stat; the command name may hold spaces and
// parentheses, so the fields are read after the last ')'.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    return ok ? parent : -1;
}

} // namespace

bool ProcessControl::isSameProgram(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QByteArray own = exePath("self");
    const QByteArray other = exePath(QByteArray::number(pid));
    return !own.isEmpty() && own == other;
}

bool ProcessControl::isSelfOrAncestor(qint64 pid)
{
    qint64 current = ::getpid();
    // The chain ends at pid 0 (above init); the bound guards against a loop
    // while processes come and go.
    for (int depth = 0; current > 0 && depth < 4096; ++depth) {
        if (current == pid)
            return true;
        current = parentOf(current);
    }
    return false;
}

QList<qint64> ProcessControl::descendants(qint64 pid)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 child = entry.toLongLong(&ok);
        if (ok)
            children.insert(parentOf(child), child);
    }
    QList<qint64> found;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeFirst();
        for (qint64 child : children.values(parent)) {
            if (!found.contains(child)) {
                found.append(child);
                pending.append(child);
            }
        }
    }
    return found;
}

bool ProcessControl::endOtherInstance(qint64 pid)
{
    if (pid <= 1 || pid > INT_MAX || isSelfOrAncestor(pid) || !isSameProgram(pid))
        return false;
    // Stopped first so that it starts nothing new while its tree is read.
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    const QList<qint64> tree = descendants(pid);
    // SIGKILL, as TASKKILL /F: the old instance must not run its clean-up,
    // which would remove the local server name the new instance takes over.
    const bool ended = ::kill(pid_t(pid), SIGKILL) == 0;
    for (qint64 child : tree) {
        if (!isSelfOrAncestor(child))
            ::kill(pid_t(child), SIGKILL);
    }
    return ended;
}
