#include "customlogo.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "hubinterface.h"
#include "sqlite.h"

namespace {

const QString logoFolder = QStringLiteral("./plugins/logo");

// True when `path` names a file inside the logo folder (after resolving
// "..", links and the like): only such files are ever deleted.
bool insideLogoFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(logoFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

} // namespace

namespace CustomLogo {

QString builtInLogo()
{
    return QStringLiteral(":/image/yalo_brand_logo.ico");
}

QImage scaled(const QString &path)
{
    const QImage picture(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return QImage();
    const double s = qMin(128.0 / picture.height(), 128.0 / picture.width());
    return picture.scaled(int(picture.width() * s), int(picture.height() * s), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}

QString storedPath()
{
    return dbRowValue(hubStore(), QStringLiteral("logo_path"));
}

QString storedTitle()
{
    return dbRowValue(hubStore(), QStringLiteral("custom_title"));
}

QString existingStoredPath()
{
    const QString path = storedPath();
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

bool writeTitle(const QString &title)
{
    return setDbRowValue(hubStore(), QStringLiteral("custom_title"), title);
}

SaveResult save(const QString &chosen, bool useDefault, const QString &title, QString *newPath)
{
    const QString stored = storedPath();
    if (!QDir().mkpath(QFileInfo(logoFolder).absoluteFilePath())) {
        qWarning() << "logo folder cannot be made:" << QFileInfo(logoFolder).absoluteFilePath();
        return SaveResult::NoFolder;
    }
    bool saved = false;
    QString copy;
    if (!useDefault) {
        // The new copy is made first; the previous one goes only after it.
        copy = logoFolder + QLatin1Char('/') + QFileInfo(chosen).fileName();
        const QImage logo = scaled(chosen);
        const QByteArray format = QFileInfo(chosen).suffix().toUpper().toLatin1();
        saved = !logo.isNull() && logo.save(copy, format.constData(), 100)
                && setDbRowValue(hubStore(), QStringLiteral("logo_path"), copy) && writeTitle(title);
    } else {
        saved = setDbRowValue(hubStore(), QStringLiteral("logo_path"), QString());
    }
    if (!saved)
        return SaveResult::Failed;
    if (insideLogoFolder(stored) && QFileInfo(stored).canonicalFilePath() != QFileInfo(copy).canonicalFilePath())
        QFile::remove(stored);
    if (newPath)
        *newPath = copy;
    return SaveResult::Saved;
}

} // namespace CustomLogo
