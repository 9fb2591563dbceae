#include "serviceconfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <exception>

// Only the narrow-character form is used, which needs no conversion
// library; its code is compiled here rather than linked.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

void logFailure(const QString &path, const QString &error)
{
    qDebug().noquote() << QStringLiteral("Failed to save config %1, error is").arg(path) << error;
}

} // namespace

bool ServiceConfig::writeVersion(const QString &path, const QString &version)
{
    try {
        CSimpleIniA ini;
        ini.SetUnicode(true);
        const QByteArray file = QFile::encodeName(path);
        if (QFileInfo(path).isFile()) {
            const SI_Error loaded = ini.LoadFile(file.constData());
            if (loaded < 0) {
                logFailure(path, QStringLiteral("cannot read it (%1)").arg(int(loaded)));
                return false;
            }
        }
        ini.SetValue("setting", "ver", version.toUtf8().constData());
        const SI_Error saved = ini.SaveFile(file.constData(), false);
        if (saved < 0) {
            logFailure(path, QStringLiteral("cannot write it (%1)").arg(int(saved)));
            return false;
        }
        return true;
    } catch (const std::exception &error) {
        logFailure(path, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        logFailure(path, QStringLiteral("unknown"));
    }
    return false;
}

QString ServiceConfig::readVersion(const QString &path)
{
    try {
        CSimpleIniA ini;
        ini.SetUnicode(true);
        if (ini.LoadFile(QFile::encodeName(path).constData()) < 0)
            return {};
        return QString::fromUtf8(ini.GetValue("setting", "ver", ""));
    } catch (...) {
        return {};
    }
}
