// The learned gallery and the model: deleting, exporting, restoring,
// syncing to other devices, uploading and downloading the gallery, keeping
// the codes the catalogue holds, and the program and model updates.

#include "yalohttpthread.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

void YaloHttpThread::requestDeleteSku(const QString &skuId, int count)
{
    sendGetRequest(QStringLiteral("ai/gallery/deletesku"), KindDeleteSku,
                   {{QStringLiteral("sku_id"), skuId}, {QStringLiteral("count"), QString::number(count)}});
}

void YaloHttpThread::requestExportGallery(const QString &packPath)
{
    sendGetRequest(QStringLiteral("ai/gallery/export"), KindExportGallery, {{QStringLiteral("packpath"), packPath}});
}

void YaloHttpThread::requestRestoreGallery(const QString &unpackPath)
{
    sendGetRequest(QStringLiteral("ai/gallery/restore"), KindRestoreGallery,
                   {{QStringLiteral("unpackpath"), unpackPath}});
}

void YaloHttpThread::requestSyncOnLearn(int enable)
{
    sendGetRequest(QStringLiteral("ai/gallery/synconlearn"), KindSyncOnLearn,
                   {{QStringLiteral("enable"), QString::number(enable)}});
}

void YaloHttpThread::requestSyncAll(const QString &ip)
{
    // The reply names the device its request was for: a failed request for
    // one device must not hand a later reply to it.
    QNetworkRequest request = serviceRequest(QStringLiteral("ai/gallery/syncall"), KindSyncAll,
                                             QUrlQuery({{QStringLiteral("ip"), ip}}));
    request.setAttribute(syncAddressAttribute, ip);
    managerFor(false)->get(request);
}

void YaloHttpThread::requestUploadGallery()
{
    sendGetRequest(QStringLiteral("ai/gallery/upload"), KindUploadGallery);
}

void YaloHttpThread::requestDownloadGallery(const QString &excode)
{
    sendGetRequest(QStringLiteral("ai/gallery/download"), KindDownloadGallery, {{QStringLiteral("excode"), excode}});
}

void YaloHttpThread::requestFilterSkus(const QStringList &keepSkus)
{
    QStringList quoted;
    for (const QString &sku : keepSkus)
        quoted << QLatin1Char('"') + jsonEscaped(sku) + QLatin1Char('"');
    sendPostRequest(QStringLiteral("ai/gallery/filterskus"), KindFilterSkus,
                    QStringLiteral("{\"keep_skus\":[%1]}").arg(quoted.join(QLatin1Char(','))));
}

void YaloHttpThread::requestClearGallery()
{
    sendGetRequest(QStringLiteral("ai/gallery/clear"), KindClearGallery);
}

void YaloHttpThread::requestUpgradeInfo(bool model)
{
    QUrlQuery query;
    if (model)
        query.addQueryItem(QStringLiteral("model"), QStringLiteral("1"));
    QNetworkRequest request = serviceRequest(QStringLiteral("sys/upgradeinfo"), KindUpgradeInfo, query);
    request.setAttribute(upgradeModelAttribute, model);
    networkManager->get(request);
}

void YaloHttpThread::requestModelInfo()
{
    sendGetRequest(QStringLiteral("sys/modelinfo"), KindModelInfo);
}

void YaloHttpThread::requestUpgradeModel()
{
    sendGetRequest(QStringLiteral("sys/upgrademodel"), KindUpgradeModel);
}
