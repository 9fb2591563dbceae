#pragma once

// The resource paths (":/..." and the ":image/..." form of style sheets) that
// the front end's forms, style table, resource lists and sources name, and
// whether the compiled resources can open each one. Header-only.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QRegularExpression>
#include <QString>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

struct NamedPath
{
    QString path;    // as written, e.g. ":/image/softkey/hide.svg" or ":image/softkey/move.png"
    QString where;   // file (relative to the scanned folder) and line
};

namespace resourcepaths {

inline int lineAt(const QString &text, int offset)
{
    return text.leftRef(offset).count(QLatin1Char('\n')) + 1;
}

// The files declared in a .qrc, as the paths the program opens them by.
inline void collectQrc(const QString &text, const QString &file, QVector<NamedPath> &out)
{
    QXmlStreamReader xml(text);
    QString prefix;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const int line = int(xml.lineNumber());
            const QString name = xml.readElementText().trimmed();
            const QString inside = QDir::cleanPath(QLatin1Char('/') + prefix + QLatin1Char('/')
                                                   + (alias.isEmpty() ? name : alias));
            out.append({QLatin1Char(':') + inside, QStringLiteral("%1:%2").arg(file).arg(line)});
        }
    }
}

// The paths written in a form, a style sheet or a source file: ":/" followed
// by a name (also after "qrc"), and the slash-less ":image/" that style
// sheets use. "http://", "std::" and texts ending in a colon are not paths.
inline void collectText(const QString &text, const QString &file, QVector<NamedPath> &out)
{
    static const QRegularExpression path(
        QStringLiteral("(?:^|(?<=[\"'(>\\s=,])|(?<=qrc))(:/[A-Za-z_][A-Za-z0-9_./-]*|:image/[A-Za-z0-9_./-]+)"));
    auto it = path.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(1), QStringLiteral("%1:%2").arg(file).arg(lineAt(text, m.capturedStart(1)))});
    }
}

}   // namespace resourcepaths

// Every resource path named under `root` (the front-end folder) in .ui,
// .qrc, .json, .qss, .cpp and .h files, in file order.
inline QVector<NamedPath> namedResourcePaths(const QString &root)
{
    QVector<NamedPath> out;
    QStringList files;
    QDirIterator it(root,
                    {QStringLiteral("*.ui"), QStringLiteral("*.qrc"), QStringLiteral("*.json"), QStringLiteral("*.qss"),
                     QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    const QDir base(root);
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString relative = base.relativeFilePath(name);
        if (name.endsWith(QLatin1String(".qrc")))
            resourcepaths::collectQrc(text, relative, out);
        else
            resourcepaths::collectText(text, relative, out);
    }
    return out;
}

// Why the linked resources cannot open `path`; empty when they can. Pictures
// are read through the image plug-ins (an animation through QMovie, a path
// without a suffix as QImageReader completes it), folders are listed and
// other files opened.
inline QString resourceFault(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (info.isDir())
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty() ? QStringLiteral("empty folder")
                                                                                      : QString();
    if (suffix == QLatin1String("gif")) {
        QMovie movie(path);
        if (!movie.isValid())
            return QStringLiteral("QMovie cannot play it");
        if (!movie.jumpToFrame(0) || movie.currentImage().isNull())
            return QStringLiteral("QMovie shows no first frame");
        return QString();
    }
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (suffix.isEmpty() || formats.contains(suffix.toLatin1())) {
        if (suffix.isEmpty() && info.isFile())
            return QString();   // a file without a suffix that is there
        QImageReader reader(path);
        const QImage image = reader.read();
        return image.isNull() ? QStringLiteral("no picture: ") + reader.errorString() : QString();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
}

// One line per named path that the resources cannot open: the path, why,
// and where it is named.
inline QStringList unopenedPaths(const QVector<NamedPath> &named)
{
    QStringList faults;
    for (const NamedPath &n : named) {
        const QString fault = resourceFault(n.path);
        if (!fault.isEmpty())
            faults << QStringLiteral("%1 (%2), named in %3").arg(n.path, fault, n.where);
    }
    faults.removeDuplicates();   // a form names an icon once per state
    return faults;
}
