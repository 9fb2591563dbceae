#include "labeltemplateupload.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "httpclient.h"
#include "jsonobjectwriter.h"
#include "utils.h"

LabelTemplateUpload::LabelTemplateUpload(QObject *parent)
    : QObject(parent), tokenHttp(new Http), uploadHttp(new Http)
{
}

LabelTemplateUpload::~LabelTemplateUpload()
{
    delete tokenHttp;
    delete uploadHttp;
}

QString LabelTemplateUpload::tokenCode(const QString &deviceId, const QDate &date)
{
    return getMd5(deviceId + date.toString(QStringLiteral("yyyyMMdd")));
}

QString LabelTemplateUpload::uploadBody(const LabelPrint &label, const QString &pngBase64, bool chinese)
{
    return JsonObjectWriter()
        .text(QStringLiteral("gs"), label.toJson())
        .text(QStringLiteral("img"), pngBase64)
        .text(QStringLiteral("lang"), QString::number(chinese ? 1 : 3))
        .text(QStringLiteral("lb"), QString::number(label.type == 2 ? 2 : 0))
        .text(QStringLiteral("mc"), label.name)
        .text(QStringLiteral("w"), QString::number(label.width))
        .text(QStringLiteral("h"), QString::number(label.height))
        .toString();
}

QString LabelTemplateUpload::base() const
{
    QString address = cloudAddress.isEmpty() ? readSetting(QStringLiteral("system_set"), QStringLiteral("cloudAddress"))
                                             : cloudAddress;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

void LabelTemplateUpload::fail(const QString &message)
{
    emit finished(false, message);
}

void LabelTemplateUpload::start(const LabelPrint &label, const QString &pngBase64, const QString &deviceId,
                                bool chinese)
{
    const int current = ++round;
    const QString address = base();
    if (address.isEmpty()) {
        fail(QCoreApplication::translate("LabelEdit", "未配置云端地址"));
        return;
    }
    pending = label;
    pendingPicture = pngBase64;
    pendingDevice = deviceId;
    pendingChinese = chinese;
    const QString url = address + QStringLiteral("/peloapi/index.php/api/token/get/")
        + QString::fromLatin1(QUrl::toPercentEncoding(deviceId)) + QStringLiteral("?code=")
        + tokenCode(deviceId, QDate::currentDate());
    tokenHttp->get(
        url,
        [this, current](const QString &reply) {
            if (current == round)
                tokenReply(reply);
        },
        [this, current]() {
            if (current == round)
                fail(QCoreApplication::translate("LabelEdit", "网络错误，获取token失败"));
        });
}

void LabelTemplateUpload::tokenReply(const QString &reply)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QString token = answer.value(QLatin1String("token")).toString();
    if (answer.value(QLatin1String("ok")).toBool() != true || token.isEmpty()) {
        fail(QCoreApplication::translate("LabelEdit", "获取token失败"));
        return;
    }
    const int current = round;
    const QString url = base() + QStringLiteral("/peloapi/index.php/api/lab/add/")
        + QString::fromLatin1(QUrl::toPercentEncoding(pendingDevice)) + QStringLiteral("?token=")
        + QString::fromLatin1(QUrl::toPercentEncoding(token));
    uploadHttp->postJson(
        url, {uploadBody(pending, pendingPicture, pendingChinese)},
        [this, current](const QString &answerText) {
            if (current == round)
                uploadReply(answerText);
        },
        [this, current]() {
            if (current == round)
                fail(QCoreApplication::translate("LabelEdit", "网络错误，上传模板失败"));
        });
}

void LabelTemplateUpload::uploadReply(const QString &reply)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (answer.value(QLatin1String("ok")).toBool() == true)
        emit finished(true, QCoreApplication::translate("LabelEdit", "上传成功"));
    else if (const QString reason = answer.value(QLatin1String("msg")).toString(); !reason.isEmpty())
        fail(QCoreApplication::translate("LabelEdit", "上传模板失败: %1").arg(reason));
    else
        fail(QCoreApplication::translate("LabelEdit", "上传模板失败"));
}
