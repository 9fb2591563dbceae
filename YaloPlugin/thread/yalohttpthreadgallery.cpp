// The learned gallery and the model: deleting, exporting, restoring,
// syncing to other devices, uploading and downloading the gallery, keeping
// the codes the catalogue holds, and the program and model updates.

#include "yalohttpthread.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

// Deletes a whole code from the gallery by its sku_id and a count sent as text. Like the other
// requests here, it returns the serial from sendGetRequest, which callers use to match the answer.
quint64 YaloHttpThread::requestDeleteSku(const QString &skuId, int count)
{
    return sendGetRequest(QStringLiteral("ai/gallery/deletesku"), KindDeleteSku,
                          {{QStringLiteral("sku_id"), skuId}, {QStringLiteral("count"), QString::number(count)}});
}

namespace {

// The query of a delete, with the gallery its ids came from when known.
QueryItems deleteQuery(const QString &skuId, const QString &what, const QString &value, const QString &gallery)
{
    // The query always starts with sku_id and then the named id list. The gallery is appended only
    // when it is known. For example, deleteQuery("A1", "sample_ids", "[3,4]", "") gives just two
    // items.
    QueryItems query{{QStringLiteral("sku_id"), skuId}, {what, value}};
    if (!gallery.isEmpty())
        query << qMakePair(QStringLiteral("gallery"), gallery);
    return query;
}

} // namespace

// All three deletes share the endpoint ai/gallery/deletesku and the kind KindDeleteSku. They
// differ only in their query: a count, sample_ids, or rec_ids.
quint64 YaloHttpThread::requestDeleteSamples(const QString &skuId, const QList<qint64> &sampleIds,
                                             const QString &gallery)
{
    return sendGetRequest(QStringLiteral("ai/gallery/deletesku"), KindDeleteSku,
                          deleteQuery(skuId, QStringLiteral("sample_ids"), idListText(sampleIds), gallery));
}

quint64 YaloHttpThread::requestDeleteLearnedFrom(const QString &skuId, qint64 recognitionId, const QString &gallery)
{
    // The single recognition id is wrapped as a one-element list, so 42 becomes "[42]". This is
    // the same rec_ids text that requestLearn sends.
    return sendGetRequest(QStringLiteral("ai/gallery/deletesku"), KindDeleteSku,
                          deleteQuery(skuId, QStringLiteral("rec_ids"), QStringLiteral("[%1]").arg(recognitionId),
                                      gallery));
}

QString YaloHttpThread::learnedGallery(const ServiceAnswer &answer)
{
    // Returns an empty string when the answer has no gallery or it is not text. deleteQuery then
    // leaves the gallery out.
    return answer.reply.value(QStringLiteral("gallery")).toString();
}

qint64 YaloHttpThread::learnedRecognition(const ServiceAnswer &answer)
{
    const qint64 id = answer.reply.value(QStringLiteral("rec_id")).toVariant().toLongLong();
    // An id that is missing, not numeric, zero or negative comes out as 0. So 0 means that no
    // recognition is known.
    return id > 0 ? id : 0;
}

QList<qint64> YaloHttpThread::learnedSamples(const ServiceAnswer &answer)
{
    QList<qint64> ids;
    for (const QJsonValue &value : answer.reply.value(QStringLiteral("sample_ids")).toArray()) {
        const qint64 id = value.toVariant().toLongLong();
        // Drops every id that is not a positive number. For example, [5, 0, "x", 7] gives [5, 7].
        if (id > 0)
            ids << id;
    }
    return ids;
}

quint64 YaloHttpThread::requestExportGallery(const QString &packPath)
{
    return sendGetRequest(QStringLiteral("ai/gallery/export"), KindExportGallery, {{QStringLiteral("packpath"), packPath}});
}

quint64 YaloHttpThread::requestRestoreGallery(const QString &unpackPath)
{
    return sendGetRequest(QStringLiteral("ai/gallery/restore"), KindRestoreGallery,
                          {{QStringLiteral("unpackpath"), unpackPath}});
}

quint64 YaloHttpThread::requestSyncOnLearn(int enable)
{
    return sendGetRequest(QStringLiteral("ai/gallery/synconlearn"), KindSyncOnLearn,
                   {{QStringLiteral("enable"), QString::number(enable)}});
}

quint64 YaloHttpThread::requestSyncAll(const QString &ip)
{
    // The reply names the device its request was for: a failed request for
    // one device must not hand a later reply to it.
    QNetworkRequest request = serviceRequest(QStringLiteral("ai/gallery/syncall"), KindSyncAll,
                                             QueryItems{{QStringLiteral("ip"), ip}});
    // The request is built here rather than through sendGetRequest so that the device address can
    // ride on the request itself. The serial returned below is the one that serviceRequest stored
    // on it.
    request.setAttribute(syncAddressAttribute, ip);
    managerFor(false)->get(request);
    return request.attribute(answerSerialAttribute).toULongLong();
}

quint64 YaloHttpThread::requestUploadGallery()
{
    return sendGetRequest(QStringLiteral("ai/gallery/upload"), KindUploadGallery);
}

quint64 YaloHttpThread::requestDownloadGallery(const QString &excode)
{
    return sendGetRequest(QStringLiteral("ai/gallery/download"), KindDownloadGallery, {{QStringLiteral("excode"), excode}});
}

void YaloHttpThread::requestFilterSkus(const QStringList &keepSkus)
{
    QStringList quoted;
    // Each code is escaped and quoted, then joined by commas. For example, {"A1","B2"} gives
    // {"keep_skus":["A1","B2"]}, and an empty list gives []. No serial is returned.
    for (const QString &sku : keepSkus)
        quoted << QLatin1Char('"') + jsonEscaped(sku) + QLatin1Char('"');
    sendPostRequest(QStringLiteral("ai/gallery/filterskus"), KindFilterSkus,
                    QStringLiteral("{\"keep_skus\":[%1]}").arg(quoted.join(QLatin1Char(','))));
}

quint64 YaloHttpThread::requestClearGallery()
{
    return sendGetRequest(QStringLiteral("ai/gallery/clear"), KindClearGallery);
}

quint64 YaloHttpThread::requestUpgradeInfo(bool model)
{
    QueryItems query;
    // model=1 goes out only when a model update is asked for. The flag is also stored on the
    // request, so the reply handling can tell the two checks apart.
    if (model)
        query << qMakePair(QStringLiteral("model"), QStringLiteral("1"));
    QNetworkRequest request = serviceRequest(QStringLiteral("sys/upgradeinfo"), KindUpgradeInfo, query);
    request.setAttribute(upgradeModelAttribute, model);
    networkManager->get(request);
    return request.attribute(answerSerialAttribute).toULongLong();
}

quint64 YaloHttpThread::requestModelInfo()
{
    return sendGetRequest(QStringLiteral("sys/modelinfo"), KindModelInfo);
}

quint64 YaloHttpThread::requestUpgradeModel()
{
    return sendGetRequest(QStringLiteral("sys/upgrademodel"), KindUpgradeModel);
}
