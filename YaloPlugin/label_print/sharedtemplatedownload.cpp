#include "sharedtemplatedownload.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include "hubinterface.h"
#include "httpclient.h"
#include "jsontext.h"
#include "labeltemplatereader.h"
#include "labeltemplatestore.h"
#include "sqlite.h"
#include "utils.h"
#include "wholefile.h"

namespace {

int integerTextOf(const QJsonObject &object, const char *key)
{
    return jsonTextMember(object, key).toInt();
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

SharedTemplateDownload::SharedTemplateDownload(QObject *parent)
    : QObject(parent), tokenHttp(new Http), listHttp(new Http)
{
    qRegisterMetaType<SharedTemplateDownload::Result>("SharedTemplateDownload::Result");
    tokenHttp->setMaxReplyBytes(64 * 1024);
    listHttp->setMaxReplyBytes(maxListBytes);
    connect(listHttp, &Http::replyTooLarge, this, [this] { listTooLarge = true; });
}

SharedTemplateDownload::~SharedTemplateDownload()
{
    delete tokenHttp;
    delete listHttp;
}

QString SharedTemplateDownload::base() const
{
    QString address = cloudAddress.isEmpty() ? readSetting(QStringLiteral("system_set"), QStringLiteral("cloudAddress"))
                                             : cloudAddress;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString SharedTemplateDownload::tokenPath(const QString &deviceId, const QDate &date)
{
    return QStringLiteral("/peloapi/index.php/api/token/get/") + encoded(deviceId) + QStringLiteral("?code=")
        + getMd5(deviceId + date.toString(QStringLiteral("yyyyMMdd")));
}

void SharedTemplateDownload::start(const QString &deviceId)
{
    const int current = ++round;
    const QString address = base();
    if (address.isEmpty()) {
        emit finished(Result::NotConfigured, 0, QString());
        return;
    }
    pendingDevice = deviceId;
    tokenHttp->get(
        address + tokenPath(deviceId, QDate::currentDate()),
        [this, current](const QString &body) {
            if (current == round)
                tokenReply(body, current);
        },
        [this, current]() {
            if (current == round)
                emit finished(Result::NetworkError, 0, QString());
        });
}

void SharedTemplateDownload::tokenReply(const QString &body, int current)
{
    const QJsonObject answer = QJsonDocument::fromJson(body.toUtf8()).object();
    const QString token = answer.value(QLatin1String("token")).toString();
    if (!answer.value(QLatin1String("ok")).toBool(false) || token.isEmpty()) {
        emit finished(Result::TokenRefused, 0, answer.value(QLatin1String("msg")).toString());
        return;
    }
    const QString url = base() + QStringLiteral("/peloapi/index.php/api/lab/getpublic/") + encoded(pendingDevice)
        + QStringLiteral("?token=") + encoded(token);
    listTooLarge = false;
    listHttp->post(
        url, {QStringLiteral("wr|oslx='win'")},
        [this, current](const QString &reply) {
            if (current == round)
                listReply(reply);
        },
        [this, current]() {
            if (current == round)
                emit finished(listTooLarge ? Result::Refused : Result::ListNetworkError, 0, QString());
        });
}

bool SharedTemplateDownload::readTemplate(const QJsonObject &object, LabelPrint &label)
{
    static const QRegularExpression ridPattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString rid = jsonTextMember(object, "rid");
    if (!ridPattern.match(rid).hasMatch())
        return false;
    label = LabelPrint();
    label.rid = rid;
    label.device_id = jsonTextMember(object, "sbbh");
    label.name = jsonTextMember(object, "mc");
    label.type = integerTextOf(object, "lb");
    label.width = integerTextOf(object, "w");
    label.height = integerTextOf(object, "h");
    label.offsetX = integerTextOf(object, "x");
    label.offsetY = integerTextOf(object, "y");
    label.language = integerTextOf(object, "lang");
    label.image_base64 = jsonTextMember(object, "img").remove(QLatin1Char('\\'));
    label.format = jsonTextMember(object, "gs");
    label.size = QStringLiteral("%1 * %2").arg(label.width).arg(label.height);
    label.isPublic = 1;
    label.apply = 0;
    label.image_path = QStringLiteral("img/label_public/label_%1.png").arg(rid);

    QJsonParseError error;
    const QJsonDocument gs = QJsonDocument::fromJson(label.format.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return true;
    const QJsonObject format = gs.object();
    label.barcode = jsonTextMember(format, "bh");
    const QJsonValue rotation = format.value(QLatin1String("rotation"));
    label.rotate = rotation.isDouble() ? rotation.toInt() : rotation.toString().toInt();
    const QJsonDocument bq = QJsonDocument::fromJson(jsonTextMember(format, "bq").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return true;
    const QJsonArray elements = bq.object().value(QLatin1String("el")).toArray();
    for (const QJsonValue &element : elements) {
        LabelPrintItem item = LabelTemplateReader::readItem(element.toObject());
        item.is_public = 1;
        label.items << item;
    }
    return true;
}

bool SharedTemplateDownload::decodePicture(const QString &base64, QImage &image)
{
    if (base64.isEmpty() || base64.size() > maxPictureText)
        return false;
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is told by the content and then fixed, so that the size
    // checked is the one its decoder reads and produces.
    static const QList<QByteArray> sizedFormats{"png", "jpeg", "bmp", "gif", "svg"};
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!sizedFormats.contains(format))
        return false;
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxPictureSide || size.height() > maxPictureSide)
        return false;
    return reader.read(&image);
}

void SharedTemplateDownload::listReply(const QString &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug() << "Failed to parse JSON data.";
        emit finished(Result::NotJson, 0, QString());
        return;
    }
    const QJsonObject answer = document.object();
    if (!answer.value(QLatin1String("ok")).toBool(false)) {
        emit finished(Result::Refused, 0, QString());
        return;
    }
    // Only a proper list replaces the shared templates: an array of objects.
    const QJsonValue list = answer.value(QLatin1String("data"));
    const QJsonArray data = list.toArray();
    if (!list.isArray() || std::any_of(data.begin(), data.end(), [](const QJsonValue &v) { return !v.isObject(); })) {
        qWarning() << "shared label template list without a proper list refused";
        emit finished(Result::NotJson, 0, QString());
        return;
    }
    QList<LabelPrint> templates;
    QHash<QString, int> sameRid;   // templates read so far under each rid
    for (const QJsonValue &value : data) {
        LabelPrint label;
        if (!readTemplate(value.toObject(), label)) {
            qWarning() << "shared label template without a usable rid left out";
            continue;
        }
        // A rid sent again gets a preview of its own ("." is never part of a rid).
        const int seen = ++sameRid[label.rid];
        if (seen > 1)
            label.image_path = QStringLiteral("img/label_public/label_%1.%2.png").arg(label.rid).arg(seen);
        templates << label;
    }
    if (!store(templates)) {
        emit finished(Result::StoreFailed, 0, QString());
        return;
    }
    QDir().mkpath(pictureFolder());
    for (const LabelPrint &label : qAsConst(templates)) {
        QImage picture;
        if (!decodePicture(label.image_base64, picture)) {
            // A preview left by an earlier download is not this template's.
            QFile::remove(label.image_path);
            continue;
        }
        // Written whole beside the old preview and renamed into place.
        QByteArray png;
        QBuffer buffer(&png);
        QString error;
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")
            || !writeWholeFile(label.image_path, png, &error))
            qWarning() << "shared label preview not written:" << label.image_path << error;
    }
    emit finished(Result::Stored, templates.size(), QString());
}

bool SharedTemplateDownload::store(const QList<LabelPrint> &templates)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *db = hub ? hub->store() : nullptr;
    if (!db)
        return false;
    QList<LabelTemplateStore::Statement> statements = LabelTemplateStore::removeAllStatements(1);
    int id = LabelTemplateStore::nextId();
    for (const LabelPrint &label : templates) {
        statements << LabelTemplateStore::insertStatement(label, id);
        for (const LabelPrintItem &item : label.items)
            statements << LabelTemplateStore::itemStatement(item, id);
        ++id;
    }
    // Price groups that printed with a shared template keep it under its new id.
    statements << LabelTemplateStore::repointPriceGroupsStatement();
    return db->execSqlValues(statements);
}
