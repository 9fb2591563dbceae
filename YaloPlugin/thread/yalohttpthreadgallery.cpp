// The learned gallery and the model: deleting, exporting, restoring,
// syncing to other devices, uploading and downloading the gallery, keeping
// the codes the catalogue holds, and the program and model updates.

#include "yalohttpthread.h"

#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

void YaloHttpThread::requestDeleteSku(const QString &skuId, int count)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sku_id"), skuId);
    query.addQueryItem(QStringLiteral("count"), QString::number(count));
    sendGetRequest(QStringLiteral("ai/gallery/deletesku"), KindDeleteSku, query);
}

void YaloHttpThread::requestExportGallery(const QString &packPath)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("packpath"), packPath);
    sendGetRequest(QStringLiteral("ai/gallery/export"), KindExportGallery, query);
}

void YaloHttpThread::requestRestoreGallery(const QString &unpackPath)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("unpackpath"), unpackPath);
    sendGetRequest(QStringLiteral("ai/gallery/restore"), KindRestoreGallery, query);
}

void YaloHttpThread::requestSyncOnLearn(int enable)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("enable"), QString::number(enable));
    sendGetRequest(QStringLiteral("ai/gallery/synconlearn"), KindSyncOnLearn, query);
}

void YaloHttpThread::requestSyncAll(const QString &ip)
{
    pendingSyncAddresses << ip;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ip"), ip);
    sendGetRequest(QStringLiteral("ai/gallery/syncall"), KindSyncAll, query);
}

void YaloHttpThread::clearSyncAddresses()
{
    pendingSyncAddresses.clear();
}

void YaloHttpThread::requestUploadGallery()
{
    sendGetRequest(QStringLiteral("ai/gallery/upload"), KindUploadGallery);
}

void YaloHttpThread::requestDownloadGallery(const QString &excode)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("excode"), excode);
    sendGetRequest(QStringLiteral("ai/gallery/download"), KindDownloadGallery, query);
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
    sendGetRequest(QStringLiteral("sys/upgradeinfo"), KindUpgradeInfo, query);
}

void YaloHttpThread::requestModelInfo()
{
    sendGetRequest(QStringLiteral("sys/modelinfo"), KindModelInfo);
}

void YaloHttpThread::requestUpgradeModel()
{
    sendGetRequest(QStringLiteral("sys/upgrademodel"), KindUpgradeModel);
}
