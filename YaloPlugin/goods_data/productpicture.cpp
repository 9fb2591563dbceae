#include "productpicture.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QRegularExpression>
#include <algorithm>

#include "hubinterface.h"
#include "safefilename.h"
#include "sqlite.h"
#include "yalohttpthread.h"

namespace {

const QString pictureFolder = QStringLiteral("img/CustomPic");
const int recognitionPictureWaitMs = 2000;   // how long a recognition picture not yet written is looked for
const int recognitionPictureLookMs = 50;

// The code as a file name: a plain code as it is, any other code as a hash
// of it, so that two codes never give one name. Earlier versions of the
// product editor named their pictures the same way.
QString codeBaseName(const QString &code)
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

// The file a `tp` names, as the screens read it: "img/" + tp when that
// exists, else tp by itself when that exists, else where "img/" + tp would be.
QString pictureLocation(const QString &tp)
{
    const QFileInfo underImg(QStringLiteral("img/") + tp);
    if (underImg.exists())
        return underImg.canonicalFilePath();
    const QFileInfo byItself(tp);
    if (!tp.isEmpty() && byItself.exists())
        return byItself.canonicalFilePath();
    return QDir::cleanPath(underImg.absoluteFilePath());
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

QString customPicturePath(const QString &code, const QString &suffix)
{
    const QString base = QStringLiteral("CustomPic/") + codeBaseName(code);
    QString path = base + suffix;
    // A file another product shows is never replaced.
    const auto usedByOthers = [&code](const QString &candidate) {
        bool read = true;
        const QStringList codes = codesUsingPicture(candidate, &read);
        // Unread, any file there may be another product's.
        if (!read)
            return QFileInfo::exists(QStringLiteral("img/") + candidate);
        return std::any_of(codes.begin(), codes.end(), [&code](const QString &other) { return other != code; });
    };
    for (int n = 2; usedByOthers(path); ++n)
        path = base + QLatin1Char('-') + QString::number(n) + suffix;
    return path;
}

QStringList customPictureBaseNames(const QString &name, const QString &code)
{
    QStringList names{codeBaseName(code)};
    if (!code.isEmpty())
        names << panelCodeName(code);
    names << safeFileName(name) << safeFileName(code);
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QStringList codesUsingPicture(const QString &relativePath, bool *read)
{
    if (read)
        *read = true;
    const QString fileName = QFileInfo(relativePath).fileName();
    if (fileName.isEmpty())
        return {};
    SqLite *store = hubStore();
    if (!store) {
        if (read)
            *read = false;
        return {};
    }
    const QString target = pictureLocation(relativePath);
    QStringList codes;
    // Narrowed by the file name first; only those rows are resolved on disk.
    const QString narrowed = QStringLiteral("tp like ? escape '\\'");
    const QVariantList binds{SqLite::likeContains(fileName)};
    const SqlRows rows = store->selectSqlValue(QStringLiteral("bh, tp"), narrowed, QStringLiteral("pr"), binds);
    // A failed read looks like no row: the count tells them apart.
    if (read && store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"), narrowed, binds) != rows.size())
        *read = false;
    for (const QList<QVariant> &row : rows) {
        const QString tp = row.value(1).toString();
        if (!tp.isEmpty() && QFileInfo(tp).fileName() == fileName && pictureLocation(tp) == target)
            codes << row.value(0).toString();
    }
    return codes;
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

QString keepProductPicture(const QString &sourcePath, const QString &code, const QString &suffix,
                           QString *previousTp)
{
    if (!QDir().mkpath(pictureFolder)) {
        qWarning() << "folder" << pictureFolder << "not made";
        return QString();
    }
    const QString relative = customPicturePath(code, suffix);
    const QString target = QStringLiteral("img/") + relative;
    const QString part = target + QStringLiteral(".part");
    const QString aside = target + QStringLiteral(".old");
    QFile::remove(part);
    if (!QFile::copy(sourcePath, part)) {
        qWarning() << "picture" << sourcePath << "not copied for" << code;
        QFile::remove(part);
        return QString();
    }
    QFile::remove(aside);
    const bool hadOne = QFile::exists(target);
    if ((hadOne && !QFile::rename(target, aside)) || !QFile::rename(part, target)) {
        qWarning() << "picture of" << code << "not put in place";
        QFile::remove(part);
        if (hadOne && !QFile::exists(target))
            QFile::rename(aside, target);
        return QString();
    }
    SqLite *db = hubStore();
    // The product is found as everywhere else: its code as text, or as the
    // number a numeric column holds.
    const QString product = SqLite::productCodeCondition();
    const QVariantList productBinds = SqLite::productCodeBinds(code);
    if (db && previousTp)
        *previousTp = db->selectSqlValue(QStringLiteral("tp"), product, QStringLiteral("pr"), productBinds)
                          .value(0)
                          .value(0)
                          .toString();
    if (!db || !db->updateSqlValue(product, QStringLiteral("tp = ?"), QStringLiteral("pr"),
                                   QVariantList{relative} + productBinds)) {
        qWarning() << "picture of" << code << "not stored";
        QFile::remove(target);
        if (hadOne)
            QFile::rename(aside, target);
        return QString();
    }
    QFile::remove(aside);
    return target;
}

void keepProductPictureWhenThere(QObject *context, const QString &sourcePath, const QString &code,
                                 const QString &suffix, int waitMs, int lookMs, std::shared_ptr<KeptPicture> record)
{
    auto *poll = new QTimer(context);
    const QDeadlineTimer deadline(waitMs);
    QObject::connect(poll, &QTimer::timeout, context, [poll, deadline, sourcePath, code, suffix, record] {
        const bool there = QFile::exists(sourcePath);
        if (!there && !deadline.hasExpired() && !(record && record->takenBack))
            return;
        poll->stop();
        poll->deleteLater();
        if (record && record->takenBack)
            return;
        if (!there) {
            qDebug() << "recognition picture never came:" << sourcePath;
            return;
        }
        QString previousTp;
        const QString kept = keepProductPicture(sourcePath, code, suffix, &previousTp);
        if (record && !kept.isEmpty()) {
            record->kept = kept.mid(4);   // less "img/"
            record->previousTp = previousTp;
        }
    });
    poll->start(lookMs);
}

QString keepPickPicture(QObject *context, const QString &picture, const QString &code,
                        std::shared_ptr<KeptPicture> record)
{
    const QString extension = pictureSuffix(QFileInfo(picture).fileName());
    if (extension.isEmpty())
        return QString();
    const QString sourcePath = YaloHttpThread::recognitionPictureFile(picture, 0);
    if (QFile::exists(sourcePath)) {
        const QString kept = keepProductPicture(sourcePath, code, extension, record ? &record->previousTp : nullptr);
        if (record && !kept.isEmpty())
            record->kept = kept.mid(4);   // less "img/"
        return kept;
    }
    keepProductPictureWhenThere(context, sourcePath, code, extension, recognitionPictureWaitMs,
                                recognitionPictureLookMs, record);
    return QString();
}

void takeBackProductPicture(KeptPicture &picture)
{
    picture.takenBack = true;
    if (picture.kept.isEmpty())
        return;
    const QString kept = picture.kept;
    picture.kept.clear();
    SqLite *db = hubStore();
    // Only while the row still names this pick's picture: a later keep or
    // an edit in the product editor stays.
    const int changed =
        db ? db->updateSqlCount(QStringLiteral("(") + SqLite::productCodeCondition() + QStringLiteral(") and tp = ?"),
                                QStringLiteral("tp = ?"), QStringLiteral("pr"),
                                QVariantList{picture.previousTp} + SqLite::productCodeBinds(picture.code)
                                    + QVariantList{kept})
           : -1;
    if (changed < 0)
        qWarning() << "picture of" << picture.code << "not taken back";
    if (changed <= 0)
        return;
    bool read = false;
    if (codesUsingPicture(kept, &read).isEmpty() && read && QFile::exists(QStringLiteral("img/") + kept)
        && !QFile::remove(QStringLiteral("img/") + kept))
        qWarning() << "kept picture" << kept << "not removed";
}
