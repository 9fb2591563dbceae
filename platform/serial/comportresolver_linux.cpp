#include "comportresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <sys/stat.h>

namespace {

QMutex directoryMutex;
QString directoryOverride;   // guarded by directoryMutex

QString defaultPortsDirectory()
{
    // Works without a QCoreApplication (the scale library may run in
    // programs that have none).
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).absolutePath() + QStringLiteral("/ports");
}

bool isSafeName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

bool isCharacterDevice(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool entryExists(const QString &path)
{
    // A dangling link still counts: its name is taken even though opening fails.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString ComPortResolver::portName(const QString &name)
{
    static const QString devicePrefix = QStringLiteral("\\\\.\\");
    if (name.startsWith(devicePrefix))
        return name.mid(devicePrefix.size());
    return name;
}

QString ComPortResolver::devicePath(const QString &name)
{
    const QString plain = portName(name);
    if (!isSafeName(plain))
        return {};

    const QString linked = QDir(portsDirectory()).filePath(plain);
    if (entryExists(linked))
        return linked;

    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (info.portName() == plain)
            return info.systemLocation();
    }

    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(plain);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return {};
}

QStringList ComPortResolver::availablePorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (!names.contains(info.portName()))
            names << info.portName();
    }

    const QDir folder(portsDirectory());
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Name);
    for (const QString &entry : entries) {
        if (!names.contains(entry) && isCharacterDevice(folder.filePath(entry)))
            names << entry;
    }
    return names;
}

QString ComPortResolver::portsDirectory()
{
    {
        QMutexLocker lock(&directoryMutex);
        if (!directoryOverride.isEmpty())
            return directoryOverride;
    }
    static const QString fromEnvironment = qEnvironmentVariable("YALO_PORTS_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    static const QString beside = defaultPortsDirectory();
    return beside;
}

void ComPortResolver::setPortsDirectory(const QString &directory)
{
    QMutexLocker lock(&directoryMutex);
    directoryOverride = directory;
}
