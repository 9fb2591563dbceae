#include "shellservices.h"

#include <QFileInfo>

#include <sys/resource.h>
#include <sys/stat.h>

namespace ShellServices {

QString programFolder()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString target = program.canonicalFilePath();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

void keepNewFilesPrivate()
{
    ::umask(0077);
}

bool raisePriority()
{
    // A lower nice value needs privileges; an ordinary user keeps its own.
    return setpriority(PRIO_PROCESS, 0, -5) == 0;
}

void hideTaskBar() {}
void showTaskBar() {}

}

namespace ShellServices {

QString libraryFileName(const QString &base)
{
    QString name = base;
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    if (!name.startsWith(QLatin1String("lib")))
        name.prepend(QLatin1String("lib"));
    return name + QLatin1String(".so");
}

}
