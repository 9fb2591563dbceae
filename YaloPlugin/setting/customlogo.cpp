#include "customlogo.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>


#include "hubinterface.h"
#include "sqlite.h"
#include "wholefile.h"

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
    SqLite *store = hubStore();
    if (!QDir().mkpath(QFileInfo(logoFolder).absoluteFilePath())) {
        qWarning() << "logo folder cannot be made:" << QFileInfo(logoFolder).absoluteFilePath();
        return SaveResult::NoFolder;
    }
    if (useDefault) {
        if (!setDbRowValue(store, QStringLiteral("logo_path"), QString()))
            return SaveResult::Failed;
        if (insideLogoFolder(stored))
            QFile::remove(stored);
        if (newPath)
            newPath->clear();
        return SaveResult::Saved;
    }

    // The logo changes only as a whole: the reduced picture is made in
    // memory, both rows are written in one transaction, and only then does
    // the copy take its place (atomically, as it may replace the stored one
    // of the same name). A failure leaves the stored logo and rows as they were.
    const QString copy = logoFolder + QLatin1Char('/') + QFileInfo(chosen).fileName();
    const QImage logo = scaled(chosen);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        const QByteArray format = QFileInfo(chosen).suffix().toUpper().toLatin1();
        if (logo.isNull() || !buffer.open(QIODevice::WriteOnly) || !logo.save(&buffer, format.constData(), 100))
            return SaveResult::Failed;
    }
    const QString upsert = QStringLiteral("insert into db (k, v) values (?, ?) on conflict(k) do update set v = excluded.v");
    const QString previousTitle = storedTitle();
    if (!store
        || !store->execSqlValues({{upsert, {QStringLiteral("logo_path"), copy}},
                                  {upsert, {QStringLiteral("custom_title"), title}}}))
        return SaveResult::Failed;
    if (!writeWholeFile(copy, bytes)) {
        qWarning() << "logo copy not written:" << copy;
        if (!store->execSqlValues({{upsert, {QStringLiteral("logo_path"), stored}},
                                   {upsert, {QStringLiteral("custom_title"), previousTitle}}}))
            qWarning() << "logo rows not put back";
        return SaveResult::Failed;
    }
    if (insideLogoFolder(stored) && QFileInfo(stored).canonicalFilePath() != QFileInfo(copy).canonicalFilePath())
        QFile::remove(stored);
    if (newPath)
        *newPath = copy;
    return SaveResult::Saved;
}

} // namespace CustomLogo
