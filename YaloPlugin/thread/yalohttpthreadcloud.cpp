// Product pictures and the vendor cloud: thumbnails looked up by product
// name, the upload of a saved picture and the cloud token.

#include "yalohttpthread.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include "hubinterface.h"
#include "requestkind.h"
#include "servicereply.h"
#include "sqlite.h"
#include "utils.h"

using namespace ServiceReply;

namespace {

// The service's folder, relative to the front end's working directory.
const QString serviceFolder = QStringLiteral("YALO_Service_gRPC/");
// The front end's key string for the cloud token; a setting with this default.
const QString defaultCloudKey = QStringLiteral("YaloPlugin");

QString systemSetting(const QString &key)
{
    return readSetting(QStringLiteral("system_set"), key);
}

} // namespace

QString YaloHttpThread::cloudBase() const
{
    QString base = cloudAddress.isEmpty() ? systemSetting(QStringLiteral("cloudAddress")) : cloudAddress;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// ---- product pictures --------------------------------------------------------

void YaloHttpThread::requestThumbnailsByNames(const QStringList &names, const QString &lang)
{
    sendPostRequest(QStringLiteral("sys/thmbymultiname"), KindThumbnailsByNames,
                    QStringLiteral("{\"name\":[\"%1\"]}").arg(jsonEscaped(names.join(QLatin1Char('|')))),
                    {{QStringLiteral("lang"), lang}});
}

void YaloHttpThread::thumbnailsByNamesReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    if (intMember(object, QStringLiteral("code")) != 1)
        return;
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        // A first entry that names no file (empty, or not a text) is no picture.
        const QString path = it.value().toArray().first().toString().trimmed();
        if (path.isEmpty())
            continue;
        // Names and paths come from outside: bound, never spliced. Several
        // products may share the name: only those still without a picture
        // take the service's, a picture a product has stays.
        if (store->updateSqlCount(QStringLiteral("mc = ? and (tp is null or tp = '')"), QStringLiteral("tp = ?"),
                                  QStringLiteral("pr"), {serviceFolder + path, it.key()})
            < 0)
            qWarning() << "picture not stored for" << it.key();
    }
}

void YaloHttpThread::requestThumbnailByName(const QString &id, const QString &name, const QString &lang)
{
    QString searchName = name;
    if (name.contains(QLatin1Char('.')))
        searchName.remove(QRegularExpression(QStringLiteral("(\\d+(\\.\\d+)?)")));
    pendingPictureNames << name;
    pendingPictureSearchNames << searchName;
    pendingPictureIds << id;
    sendGetRequest(QStringLiteral("sys/thmbyname"), KindThumbnailByName,
                   {{QStringLiteral("name"), searchName}, {QStringLiteral("lang"), lang}});
}

void YaloHttpThread::thumbnailByNameReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    QStringList paths;
    if (intMember(object, QStringLiteral("code")) == 1) {
        for (const QJsonValue &value : object.value(QStringLiteral("data")).toArray())
            paths << serviceFolder + value.toString();
    }
    if (pendingPictureNames.isEmpty())
        return;
    QString name = pendingPictureNames.takeFirst();
    QString searchName = pendingPictureSearchNames.takeFirst();
    QString id = pendingPictureIds.takeFirst();
    emit getProductIconOnlineReply(paths, name, searchName, id);
}

// ---- vendor cloud --------------------------------------------------------------

void YaloHttpThread::uploadPicture(const QString &filePath)
{
    const QString base = cloudBase();
    if (base.isEmpty()) {
        qDebug() << "picture upload: no cloud address configured";
        return;
    }
    auto *file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return;
    }
    QNetworkRequest request(QUrl(base + QStringLiteral("/peloapi/index.php/core/filec/up_aipic/1")));
    request.setAttribute(kindAttribute, int(KindUploadPicture));
    request.setTransferTimeout(requestTimeout(KindUploadPicture));

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // Only the file's own name leaves the machine, not the folders above it.
    const QString fileName = jsonEscaped(QFileInfo(filePath).fileName());
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    part.setBodyDevice(file);
    file->setParent(multiPart);
    multiPart->append(part);

    QNetworkReply *reply = networkManager->post(request, multiPart);
    multiPart->setParent(reply);
}

void YaloHttpThread::requestCloudToken()
{
    const QString base = cloudBase();
    if (base.isEmpty()) {
        qDebug() << "cloud token: no cloud address configured";
        return;
    }
    QString key = systemSetting(QStringLiteral("cloudKey"));
    if (key.isEmpty())
        key = defaultCloudKey;
    // The key is one path segment, whatever it holds.
    QUrl url(base + QStringLiteral("/peloapi/index.php/api/token/get/") + QString::fromLatin1(QUrl::toPercentEncoding(key)));
    const QByteArray digest = QCryptographicHash::hash(
        (key + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))).toUtf8(), QCryptographicHash::Md5);
    QueryItems query;
    query << qMakePair(QStringLiteral("code"), QString::fromLatin1(digest.toHex()));
    url.setQuery(queryText(query), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(kindAttribute, int(KindCloudToken));
    request.setTransferTimeout(requestTimeout(KindCloudToken));
    networkManager->get(request);
}
