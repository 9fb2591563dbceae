#include "productpicture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

#include "safefilename.h"

namespace {

const QString pictureFolder = QStringLiteral("img/CustomPic");

// The product editor's former name: a plain code as it is, any other code
// as a hash of it.
QString editorCodeName(const QString &code)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (plain.match(code).hasMatch())
        return code;
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// The side panel's former name: the code with every other character "_".
QString panelCodeName(const QString &code)
{
    QString name = code;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return name;
}

QString baseNameOf(const QString &name, const QString &code)
{
    QString base = safeFileName(name);
    if (base.isEmpty())
        base = safeFileName(code);
    return base.isEmpty() ? editorCodeName(code) : base;
}

} // namespace

QString pictureSuffix(const QString &fileName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString suffix = fileName.mid(dot + 1);
    return plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
}

QString customPicturePath(const QString &name, const QString &code, const QString &suffix)
{
    return QStringLiteral("CustomPic/") + baseNameOf(name, code) + suffix;
}

QStringList customPictureBaseNames(const QString &name, const QString &code)
{
    QStringList names{baseNameOf(name, code)};
    if (!code.isEmpty())
        names << editorCodeName(code) << panelCodeName(code);
    names.removeDuplicates();
    return names;
}

CustomPictureIndex::CustomPictureIndex()
{
    for (const QString &file : QDir(pictureFolder).entryList(QDir::Files, QDir::Name)) {
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        const QString base = dot < 0 ? file : file.left(dot);
        if (!byBaseName.contains(base))
            byBaseName.insert(base, QStringLiteral("CustomPic/") + file);
    }
}

QString CustomPictureIndex::find(const QString &name, const QString &code) const
{
    for (const QString &base : customPictureBaseNames(name, code)) {
        const QString path = byBaseName.value(base);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString findCustomPicture(const QString &name, const QString &code)
{
    return CustomPictureIndex().find(name, code);
}
