// Recognition and learning: a recognition with its learn pair, learning a
// code, not learning it, the learn mode, batch learning and pre-learning.

#include "yalohttpthread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

// ---- ai/ -------------------------------------------------------------------

quint64 YaloHttpThread::requestRecognition(int top, int needRecImg, const QString &learnSkuId,
                                           const QString &learnProductName)
{
    const quint64 serial = ++lastRecognitionSerial;
    if (!learnSkuId.isEmpty()) {
        pendingLearnCode = learnSkuId;
        pendingLearnName = learnProductName;
        pendingLearnSerial = serial;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("top"), QString::number(top));
    query.addQueryItem(QStringLiteral("needrecimg"), QString::number(needRecImg));
    QNetworkRequest request = serviceRequest(QStringLiteral("ai/recognition"), KindRecognition, query);
    request.setAttribute(learnSerialAttribute, serial);
    networkManager->get(request);
    return serial;
}

void YaloHttpThread::requestStudyRecognition()
{
    sendGetRequest(QStringLiteral("ai/recognition"), KindStudyRecognition);
}

void YaloHttpThread::recognitionReply(const QByteArray &body, QNetworkReply *reply)
{
    // The learn pair goes out with the reply of its own recognition, once.
    const quint64 serial = reply->request().attribute(learnSerialAttribute).toULongLong();
    if (serial != 0 && serial == pendingLearnSerial) {
        const QString code = pendingLearnCode;
        const QString name = pendingLearnName;
        pendingLearnCode.clear();
        pendingLearnName.clear();
        pendingLearnSerial = 0;
        requestLearn(code, name);
    }
    QString text = bodyText(body);
    emit recReplyFor(serial, text);
    replyingSerial = serial;
    emit recReply(text);
    replyingSerial = 0;
}

// ---- ai/gallery/ -------------------------------------------------------------

void YaloHttpThread::requestLearn(const QString &skuId, const QString &productName)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sku_id"), skuId);
    query.addQueryItem(QStringLiteral("productname"), productName);
    sendGetRequest(QStringLiteral("ai/gallery/learn"), KindLearn, query);
}

void YaloHttpThread::requestLearnByRecIds(const QString &skuId, const QList<int> &recIds)
{
    QStringList ids;
    for (int id : recIds)
        ids << QString::number(id);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sku_id"), skuId);
    query.addQueryItem(QStringLiteral("rec_ids"), QStringLiteral("[%1]").arg(ids.join(QLatin1Char(','))));
    sendGetRequest(QStringLiteral("ai/gallery/learn"), KindLearn, query);
}

void YaloHttpThread::requestNoLearn(const QString &skuId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sku_id"), skuId);
    query.addQueryItem(QStringLiteral("is_learn"), QStringLiteral("0"));
    sendGetRequest(QStringLiteral("ai/gallery/learn"), KindNoLearn, query);
}

void YaloHttpThread::requestSetLearnMode(const QString &learnMode)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("learnmode"), learnMode);
    sendGetRequest(QStringLiteral("ai/gallery/setlearnmode"), KindLearn, query);
}

void YaloHttpThread::requestBatchLearn(const QString &path)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), path);
    sendGetRequest(QStringLiteral("ai/gallery/batchlearn"), KindBatchLearn, query);
}

void YaloHttpThread::requestBatchLearnProgress()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), QString());
    query.addQueryItem(QStringLiteral("return_progress"), QStringLiteral("1"));
    sendGetRequest(QStringLiteral("ai/gallery/batchlearn"), KindBatchLearnProgress, query);
}

void YaloHttpThread::requestPreLearn(const QStringList &skuList, const QStringList &nameList, int preLearnType)
{
    QStringList items;
    for (int i = 0; i < skuList.size(); ++i)
        items << QStringLiteral("{\"name\":\"%1\",\"sku\":\"%2\"}")
                     .arg(jsonEscaped(nameList.value(i)), jsonEscaped(skuList.at(i)));
    const QString body = QStringLiteral("{\"rule\":%1,\"productlist\":[%2]}")
                             .arg(QString::number(preLearnType - 1), items.join(QLatin1Char(',')));
    sendPostRequest(QStringLiteral("ai/gallery/prelearn"), KindPreLearn, body);
}

QString YaloHttpThread::preLearnReplyText(int code, const QString &result)
{
    if (code == 0)
        return tr("预学习失败：") + result;
    if (result.toInt() == -1)
        return tr("参数为空");
    return tr("成功预学习商品数量：") + result;
}
