#include "serviceconfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "wholefile.h"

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
        // Written whole beside the file and renamed into place: a full disk
        // leaves the service's settings as they were.
        std::string text;
        const SI_Error saved = ini.Save(text, false);
        QString error;
        if (saved < 0 || !writeWholeFile(path, QByteArray::fromStdString(text), &error)) {
            logFailure(path, QStringLiteral("cannot write it (%1 %2)").arg(int(saved)).arg(error));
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
