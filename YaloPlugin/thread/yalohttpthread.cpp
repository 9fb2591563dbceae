#include "yalohttpthread.h"

#include "loghandler.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>
#include <cmath>

#include "jsontext.h"
#include "goodsnew.h"
#include "hubinterface.h"
#include "productrows.h"
#include "requestkind.h"
#include "showpictures.h"
#include "sqlite.h"
#include "utils.h"

QString g_storeName;

namespace {

// Captures of 7999 bytes or fewer are the service's "no picture" answer.
constexpr int smallCaptureBytes = 8000;
constexpr int scaleTransIdleMs = 5000;
// The service's folder, relative to the front end's working directory.
const QString serviceFolder = QStringLiteral("YALO_Service_gRPC/");
// The front end's key string for the cloud token; a setting with this default.
const QString defaultCloudKey = QStringLiteral("YaloPlugin");

YaloHttpThread *g_latestClient = nullptr;

QJsonObject bodyObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

int intMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::floor(number) != number || std::fabs(number) > 2147483647.0)
        return 0;
    return int(number);
}

// The body as text, up to its first zero byte.
QString bodyText(const QByteArray &body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

int environmentPort(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 && value < 65536 ? value : fallback;
}

QString systemSetting(const QString &key)
{
    return readSetting(QStringLiteral("system_set"), key);
}

} // namespace

int YaloHttpThread::defaultServicePort()
{
    static const int servicePort = environmentPort("YALO_SERVICE_PORT", 47000);
    return servicePort;
}

YaloHttpThread::YaloHttpThread(QObject *parent)
    : QObject(parent)
    , networkManager(new QNetworkAccessManager(this))
    , captureNetworkManager(new QNetworkAccessManager(this))
    , webSocket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    , scaleTransTimer(new QTimer(this))
{
    qRegisterMetaType<CameraInfo>();
    qRegisterMetaType<QList<CameraInfo>>();
    static const int socketPort = environmentPort("YALO_SERVICE_WS_PORT", 47001);
    port = QString::number(defaultServicePort());
    webSocketPort = socketPort;

    connect(networkManager, &QNetworkAccessManager::finished, this, &YaloHttpThread::httpFinishedSlot);
    connect(captureNetworkManager, &QNetworkAccessManager::finished, this, &YaloHttpThread::httpFinishedSlot);
    connect(webSocket, &QWebSocket::connected, this, &YaloHttpThread::serverWebSocketConnectedSlot);
    connect(webSocket, &QWebSocket::textMessageReceived, this, &YaloHttpThread::serverWebSocketReceivedSlot);
    connect(webSocket, &QWebSocket::disconnected, this, &YaloHttpThread::serverWebSocketDisconnectedSlot);
    connect(scaleTransTimer, &QTimer::timeout, this, &YaloHttpThread::scaleTransTimeout);

    // The product editor reaches the camera and the cloud through this client.
    ShowPictures::attachToEditor();
    GoodsNew::uploadPicture = [this](const QString &path) { uploadPicture(path); };
    g_latestClient = this;
}

YaloHttpThread::~YaloHttpThread()
{
    if (g_latestClient == this) {
        g_latestClient = nullptr;
        GoodsNew::uploadPicture = nullptr;
    }
}

YaloHttpThread *YaloHttpThread::current()
{
    HubInterface *hub = HubInterface::instance();
    if (YaloHttpThread *hubClient = hub ? hub->serviceClient() : nullptr)
        return hubClient;
    return g_latestClient;
}

void YaloHttpThread::setServiceAddress(const QString &serviceHost, int servicePort)
{
    host = serviceHost;
    port = QString::number(servicePort);
}

void YaloHttpThread::setWebSocketPort(int socketPort)
{
    webSocketPort = socketPort;
}

void YaloHttpThread::setRequestTimeout(int ms)
{
    requestTimeoutMs = ms;
}

void YaloHttpThread::setCloudAddress(const QString &address)
{
    cloudAddress = address;
}

QString YaloHttpThread::cloudBase() const
{
    QString base = cloudAddress.isEmpty() ? systemSetting(QStringLiteral("cloudAddress")) : cloudAddress;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// ---- building requests ---------------------------------------------------

QNetworkRequest YaloHttpThread::serviceRequest(const QString &path, int kind, const QUrlQuery &query) const
{
    // One substitution, so a "%" inside the path is not substituted again.
    QUrl url(QStringLiteral("http://%1:%2/yalo/%3").arg(host, port, path), QUrl::TolerantMode);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setAttribute(kindAttribute, kind);
    // A silent service ends in the failure signal instead of waiting forever.
    request.setTransferTimeout(requestTimeoutMs);
    return request;
}

QNetworkAccessManager *YaloHttpThread::managerFor(bool captureManager) const
{
    return captureManager ? captureNetworkManager : networkManager;
}

void YaloHttpThread::sendGetRequest(const QString &path, const int &kind, const QUrlQuery &query, bool captureManager)
{
    managerFor(captureManager)->get(serviceRequest(path, kind, query));
}

void YaloHttpThread::sendPostRequest(const QString &path, const int &kind, const QString &jsonBody,
                                     const QUrlQuery &query, bool captureManager)
{
    QNetworkRequest request = serviceRequest(path, kind, query);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    managerFor(captureManager)->post(request, jsonBody.toUtf8());
}

QString YaloHttpThread::preLearnReplyText(int code, const QString &result)
{
    if (code == 0)
        return tr("预学习失败：") + result;
    if (result.toInt() == -1)
        return tr("参数为空");
    return tr("成功预学习商品数量：") + result;
}

QString YaloHttpThread::jsonEscaped(const QString &text)
{
    return jsonStringContent(text);
}

// ---- handling replies ----------------------------------------------------

void YaloHttpThread::httpFinishedSlot(QNetworkReply *reply)
{
    const int kind = reply->request().attribute(kindAttribute).toInt();
    if (kind == KindSetCropArea)
        cropSetFinished();
    if (reply->error() != QNetworkReply::NoError) {
        // The error text holds the address, and a cloud address may hold a key.
        qDebug() << "HTTP request failed: kind" << kind << "error" << int(reply->error()) << "status"
                 << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A learn pair whose recognition failed has no picture to learn from.
        const quint64 serial = reply->request().attribute(learnSerialAttribute).toULongLong();
        if (kind == KindRecognition && serial != 0 && serial == pendingLearnSerial) {
            pendingLearnCode.clear();
            pendingLearnName.clear();
            pendingLearnSerial = 0;
        }
        emit serviceConnectError(false);
        emit requestFailed(kind);
        reply->deleteLater();
        return;
    }
    const QByteArray body = reply->readAll();
    // Replies carry the shop's contact and cloud tokens: only their size goes to the log.
    qDebug() << "reply kind" << kind << "status" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << "bytes" << body.size();
    dispatch(kind, body, reply);
    reply->deleteLater();
}

void YaloHttpThread::dispatch(int kind, const QByteArray &body, QNetworkReply *reply)
{
    const QJsonObject object = bodyObject(body);
    const int code = intMember(object, QStringLiteral("code"));
    switch (kind) {
    case KindDetails:
        emit initReply(code);
        break;
    case KindCameraList:
        cameraListReply(body);
        break;
    case KindCropArea:
        if (code == 1)
            emit areaReply(intMember(object, QStringLiteral("x")), intMember(object, QStringLiteral("y")),
                           intMember(object, QStringLiteral("w")), intMember(object, QStringLiteral("h")),
                           intMember(object, QStringLiteral("area_w")), intMember(object, QStringLiteral("area_h")));
        break;
    case KindOpenCamera:
        openCameraReply(body);
        break;
    case KindRecognition:
        recognitionReply(body, reply);
        break;
    case KindStudyRecognition: {
        QString text = bodyText(body);
        emit studyRecReply(text);
        break;
    }
    case KindCapture:
        captureReply(body);
        break;
    case KindDeviceDetails: {
        const QJsonObject info = object.value(QStringLiteral("deviceinfo")).toObject();
        QString name = jsonTextMember(info, QStringLiteral("storename"));
        QString contact = jsonTextMember(info, QStringLiteral("storecontact"));
        QString mobile = jsonTextMember(info, QStringLiteral("storemobile"));
        g_storeName = name;
        emit storeInfoReply(name, contact, mobile);
        break;
    }
    case KindUpgradeInfo: {
        QString ver = jsonTextMember(object, QStringLiteral("ver"));
        QString url = jsonTextMember(object, QStringLiteral("url"));
        QString mode = jsonTextMember(object, QStringLiteral("mode"));
        emit upgradeInfoReply(ver, url, mode);
        break;
    }
    case KindBatchLearn:
        emit btlearnReply(code == 1);
        break;
    case KindBatchLearnProgress:
        if (code == 0)
            emit btProgressReply(120, QString());
        else
            emit btProgressReply(intMember(object, QStringLiteral("process")), jsonTextMember(object, QStringLiteral("estimate")));
        break;
    case KindSyncAll:
        if (!pendingSyncAddresses.isEmpty())
            emit syncDataReply(pendingSyncAddresses.takeFirst());
        break;
    case KindCameraListForOpen:
        cameraListForOpenReply(body);
        break;
    case KindPreLearn: {
        QString message = jsonTextMember(object, QStringLiteral("msg"));
        emit preLearnReply(code, message);
        break;
    }
    case KindSetShopInfo:
        requestDeviceDetails();
        break;
    case KindModelInfo:
        emit checkNewModelUpdateReply(code == 1 ? intMember(object, QStringLiteral("result")) : -2);
        break;
    case KindUpgradeModel:
        emit modelUpdateReply(code == 1 ? intMember(object, QStringLiteral("result")) : -1);
        break;
    case KindVersion:
        if (code == 1) {
            const QJsonObject versions = object.value(QStringLiteral("version")).toObject();
            sdkVer = jsonTextMember(versions, QStringLiteral("sdk_version"));
            modelVer = jsonTextMember(versions, QStringLiteral("model_version"));
        }
        break;
    case KindThumbnailByName:
        thumbnailByNameReply(body);
        break;
    case KindThumbnailsByNames:
        // One store update per product: off the GUI thread, on its own copy.
        QThreadPool::globalInstance()->start([body] { thumbnailsByNamesReply(body); });
        break;
    case KindExportGallery:
        emit exportAiDataReply(code == 1);
        break;
    case KindRestoreGallery:
        emit restoreAiDataReply(code == 1, intMember(object, QStringLiteral("result")));
        break;
    case KindUploadGallery: {
        QString excode = code == 1 ? jsonTextMember(object, QStringLiteral("excode")) : QString();
        emit uploadAiDataReply(code == 1, excode);
        break;
    }
    case KindDownloadGallery:
        emit downloadAiDataReply(code == 1, intMember(object, QStringLiteral("result")));
        break;
    case KindCloudToken:
        if (object.value(QStringLiteral("ok")).toBool())
            cloudToken = jsonTextMember(object, QStringLiteral("token"));
        break;
    case KindSerialProtocols:
        serialProtocolsReply(body);
        break;
    case KindScaleOpen:
        if (code == 1)
            webSocket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(webSocketPort)));
        emit scaleTransOpen(code == 1);
        break;
    case KindScaleProtocols:
        scaleProtocolsReply(body);
        break;
    case KindScaleAdapt:
        scaleAdaptReply(body);
        break;
    default:
        // Logged only.
        break;
    }
}

void YaloHttpThread::cameraListReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    if (intMember(object, QStringLiteral("code")) != 1)
        return;
    QList<CameraInfo> list;
    auto entry = [](const QJsonObject &camera) {
        CameraInfo info;
        // A camera without an id reads as id 0, in the duplicate test too.
        info.id = intMember(camera, QStringLiteral("id"));
        info.name = jsonTextMember(camera, QStringLiteral("name"));
        info.symbolicLink = jsonTextMember(camera, QStringLiteral("symboliclink"));
        return info;
    };
    if (object.contains(QStringLiteral("selected")))
        list << entry(object.value(QStringLiteral("selected")).toObject());
    if (object.contains(QStringLiteral("cameralist"))) {
        for (const QJsonValue &value : object.value(QStringLiteral("cameralist")).toArray()) {
            const CameraInfo info = entry(value.toObject());
            if (!list.isEmpty() && info.id == list.first().id)
                continue;
            list << info;
        }
    }
    emit cameraReply(list);
}

void YaloHttpThread::cameraListForOpenReply(const QByteArray &body)
{
    const QJsonValue cameras = bodyObject(body).value(QStringLiteral("cameralist"));
    if (!cameras.isArray()) {
        if (!cameraOpened)
            emit openCameraFailed();
        return;
    }
    const QJsonArray list = cameras.toArray();
    cameraIds.clear();
    if (list.isEmpty()) {
        emit openCameraFailed();
        return;
    }
    for (const QJsonValue &value : list)
        cameraIds << intMember(value.toObject(), QStringLiteral("id"));
    cameraWalkIndex = 0;
    cameraWalkActive = true;
    requestOpenCamera(cameraIds.first());
    requestCameraList();
}

void YaloHttpThread::openCameraReply(const QByteArray &body)
{
    cameraOpened = intMember(bodyObject(body), QStringLiteral("code")) != 0;
    if (!cameraWalkActive)
        return;
    if (cameraOpened) {
        cameraWalkActive = false;
    } else if (cameraWalkIndex >= cameraIds.size() - 1) {
        cameraWalkActive = false;
        emit cameraIsBusy();
    } else {
        ++cameraWalkIndex;
        requestOpenCamera(cameraIds.at(cameraWalkIndex));
    }
}

void YaloHttpThread::captureReply(const QByteArray &body)
{
    QPixmap picture;
    picture.loadFromData(body);
    if (body.size() < smallCaptureBytes)
        cameraOpened = false;
    emit streamReply(picture);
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

void YaloHttpThread::scaleProtocolsReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    if (intMember(object, QStringLiteral("code")) == 1) {
        QStringList list;
        for (const QJsonValue &value : object.value(QStringLiteral("protocol")).toArray())
            list << value.toString();
        if (!list.isEmpty() && list.first().startsWith(QLatin1String("AUTO")))
            scaleCodes = list;
        else
            scaleNames = list;
    }
    emit scaleTransType();
}

void YaloHttpThread::scaleAdaptReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    QList<QString> list;
    const QJsonValue adapt = object.value(QStringLiteral("adapt"));
    if (intMember(object, QStringLiteral("code")) == 1 && !adapt.isUndefined() && !adapt.isNull()) {
        for (const QJsonValue &value : adapt.toArray())
            list << (value.isString() ? value.toString() : QString());
    }
    emit scaleTransAdapt(list);
}

void YaloHttpThread::serialProtocolsReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    if (intMember(object, QStringLiteral("code")) != 1)
        return;
    QStringList list;
    for (const QJsonValue &value : object.value(QStringLiteral("protocol")).toArray())
        list << value.toString();
    if (!list.isEmpty() && list.first() == QLatin1String("TLD"))
        serialProtocolsTld = list;
    else
        serialProtocols = list;
}

// ---- sys/ ------------------------------------------------------------------

void YaloHttpThread::requestDetails()
{
    sendGetRequest(QStringLiteral("sys/details"), KindDetails);
}

void YaloHttpThread::requestDeviceDetails()
{
    sendGetRequest(QStringLiteral("sys/details"), KindDeviceDetails);
}

void YaloHttpThread::requestDeviceDetails(int)
{
    requestDeviceDetails();
}

void YaloHttpThread::requestVersion()
{
    sendGetRequest(QStringLiteral("sys/version"), KindVersion);
}

void YaloHttpThread::requestExit()
{
    sendGetRequest(QStringLiteral("sys/exit"), KindExit);
}

void YaloHttpThread::requestSetShopInfo(const QString &name, const QString &contact, const QString &mobile)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("contact"), contact);
    query.addQueryItem(QStringLiteral("mobile"), mobile);
    sendGetRequest(QStringLiteral("sys/setshopinfo"), KindSetShopInfo, query);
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

// ---- cam/ ------------------------------------------------------------------

void YaloHttpThread::requestCameraList()
{
    sendGetRequest(QStringLiteral("cam/list"), KindCameraList);
}

void YaloHttpThread::requestCameraListForOpen()
{
    sendGetRequest(QStringLiteral("cam/list"), KindCameraListForOpen);
}

void YaloHttpThread::requestOpenCamera(int id)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::number(id));
    sendGetRequest(QStringLiteral("cam/open"), KindOpenCamera, query);
}

void YaloHttpThread::requestCropArea()
{
    if (cropSetsInFlight > 0) {
        cropAskWaiting = true;
        return;
    }
    sendGetRequest(QStringLiteral("cam/croparea"), KindCropArea);
}

void YaloHttpThread::cropSetFinished()
{
    if (cropSetsInFlight > 0)
        --cropSetsInFlight;
    if (cropSetsInFlight == 0 && cropAskWaiting) {
        cropAskWaiting = false;
        sendGetRequest(QStringLiteral("cam/croparea"), KindCropArea);
    }
}

void YaloHttpThread::requestSetCropArea(int x, int y, int w, int h)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("x"), QString::number(x));
    query.addQueryItem(QStringLiteral("y"), QString::number(y));
    query.addQueryItem(QStringLiteral("w"), QString::number(w));
    query.addQueryItem(QStringLiteral("h"), QString::number(h));
    ++cropSetsInFlight;
    sendGetRequest(QStringLiteral("cam/setcroparea"), KindSetCropArea, query);
}

void YaloHttpThread::requestCapture()
{
    if (cameraOpened)
        sendGetRequest(QStringLiteral("cam/capture"), KindCapture, QUrlQuery(), true);
    else
        requestCameraListForOpen();
}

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

// ---- serial/ -----------------------------------------------------------------

void YaloHttpThread::requestSerialProtocols(const QString &lang)
{
    QUrlQuery query;
    if (!lang.isEmpty())
        query.addQueryItem(QStringLiteral("lang"), lang);
    sendGetRequest(QStringLiteral("serial/getprotocol"), KindSerialProtocols, query);
}

void YaloHttpThread::requestSerialOpen(const QString &devName, const QString &baudRate, int protocolIndex)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("dev_name"), devName);
    query.addQueryItem(QStringLiteral("baud_rate"), baudRate);
    query.addQueryItem(QStringLiteral("protocol_type"), serialProtocols.value(protocolIndex));
    query.addQueryItem(QStringLiteral("async_read"), QStringLiteral("1"));
    sendGetRequest(QStringLiteral("serial/open"), KindSerialOpen, query);
}

void YaloHttpThread::requestSerialClose()
{
    sendGetRequest(QStringLiteral("serial/close"), KindSerialClose);
}

void YaloHttpThread::requestSerialRead()
{
    sendGetRequest(QStringLiteral("serial/read"), KindSerialRead);
}

void YaloHttpThread::requestSerialZero()
{
    sendGetRequest(QStringLiteral("serial/zero"), KindSerialZero);
}

void YaloHttpThread::requestSerialPeel()
{
    sendGetRequest(QStringLiteral("serial/peel"), KindSerialPeel);
}

void YaloHttpThread::requestSerialExitAsyncRead()
{
    sendGetRequest(QStringLiteral("serial/exitasyncread"), KindSerialPeel);
}

// ---- scale/ ------------------------------------------------------------------

void YaloHttpThread::requestScaleOpen(const QString &unitType)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("unit_type"), unitType);
    sendGetRequest(QStringLiteral("scale/open"), KindScaleOpen, query);
}

void YaloHttpThread::requestScaleProtocols(const QString &lang)
{
    QUrlQuery query;
    if (!lang.isEmpty())
        query.addQueryItem(QStringLiteral("lang"), lang);
    sendGetRequest(QStringLiteral("scale/getprotocol"), KindScaleProtocols, query);
}

void YaloHttpThread::requestScaleAdapt(int protocolIndex, const QString &lang)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), scaleCodes.value(protocolIndex));
    query.addQueryItem(QStringLiteral("lang"), lang);
    sendGetRequest(QStringLiteral("scale/getadapt"), KindScaleAdapt, query);
}

void YaloHttpThread::requestSwitchScaleProtocol(int protocolIndex, int adapt)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), scaleCodes.value(protocolIndex));
    query.addQueryItem(QStringLiteral("adapt"), QString::number(adapt));
    sendGetRequest(QStringLiteral("scale/switchprotocol"), KindSwitchScaleProtocol, query);
}

// ---- scale transfer ------------------------------------------------------------

void YaloHttpThread::serverWebSocketConnectedSlot()
{
    qDebug() << "server websocket connected";
}

void YaloHttpThread::serverWebSocketDisconnectedSlot()
{
    qDebug() << "server websocket disconnected";
}

void YaloHttpThread::serverWebSocketReceivedSlot(const QString &message)
{
    qDebug().noquote() << "scale transfer message:" << logExcerpt(message);
    const QJsonObject object = bodyObject(message.toUtf8());
    if (object.value(QStringLiteral("type")).toString() != QLatin1String("scale"))
        return;
    scaleTransTimer->start(scaleTransIdleMs);

    const int total = intMember(object, QStringLiteral("total"));
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    GoodsLabelData record;
    record.bh = jsonTextMember(data, QStringLiteral("id"));
    record.mc = jsonTextMember(data, QStringLiteral("name"));
    record.zjf = jsonTextMember(data, QStringLiteral("mnemonic"));
    record.plu = jsonTextMember(data, QStringLiteral("plu"));
    record.jzfs = jsonTextMember(data, QStringLiteral("pricing"));
    record.bzq = intMember(data, QStringLiteral("ddl"));
    record.bq = jsonTextMember(data, QStringLiteral("specific"));
    record.lsj = jsonTextMember(data, QStringLiteral("unitprice"));
    record.dw = jsonTextMember(data, QStringLiteral("unit"));
    record.isBaned = false;
    scaleTransRecords << record;

    if (total == scaleTransRecords.size()) {
        scaleTransTimer->stop();
        finishScaleTransfer();
    }
}

void YaloHttpThread::scaleTransTimeout()
{
    qDebug() << "timeout timeout timeout timeout timeout timeout";
    if (!scaleTransRecords.isEmpty())
        finishScaleTransfer();
    scaleTransTimer->stop();
}

void YaloHttpThread::finishScaleTransfer()
{
    QList<GoodsLabelData> records;
    records.swap(scaleTransRecords);

    // A product without a code cannot be a row of `pr`.
    QList<GoodsLabelData> accepted;
    for (const GoodsLabelData &record : records) {
        if (record.bh.isEmpty())
            qDebug() << "scale transfer: record without a code refused:" << record.mc;
        else
            accepted << record;
    }

    QStringList newCodes;
    QStringList newNames;
    saveProductList(accepted, newCodes, newNames);

    HubInterface *hub = HubInterface::instance();
    if (SqLite *store = hub ? hub->store() : nullptr) {
        QStringList names;
        for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("mc"),
                                                                QStringLiteral("tp = '' or tp is NULL"),
                                                                QStringLiteral("pr")))
            names << row.value(0).toString();
        if (!names.value(0).isEmpty())
            requestThumbnailsByNames(names, hub->isChinese() ? QStringLiteral("zh") : QStringLiteral("en"));
    }

    emit syncPrelearnProductList(newCodes, newNames);
    emit syncProductsCount(accepted.size());
}

// ---- product pictures --------------------------------------------------------

void YaloHttpThread::requestThumbnailsByNames(const QStringList &names, const QString &lang)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lang"), lang);
    sendPostRequest(QStringLiteral("sys/thmbymultiname"), KindThumbnailsByNames,
                    QStringLiteral("{\"name\":[\"%1\"]}").arg(jsonEscaped(names.join(QLatin1Char('|')))), query);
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
        const QJsonArray paths = it.value().toArray();
        if (paths.isEmpty())
            continue;
        // Names and paths come from outside: bound, never spliced.
        if (!store->updateSqlValue(QStringLiteral("mc = ?"), QStringLiteral("tp = ?"), QStringLiteral("pr"),
                                   {serviceFolder + paths.first().toString(), it.key()}))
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
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), searchName);
    query.addQueryItem(QStringLiteral("lang"), lang);
    sendGetRequest(QStringLiteral("sys/thmbyname"), KindThumbnailByName, query);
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
    request.setTransferTimeout(requestTimeoutMs);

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
    QUrl url(base + QStringLiteral("/peloapi/index.php/api/token/get/") + key);
    const QByteArray digest = QCryptographicHash::hash(
        (key + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))).toUtf8(), QCryptographicHash::Md5);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), QString::fromLatin1(digest.toHex()));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setAttribute(kindAttribute, int(KindCloudToken));
    request.setTransferTimeout(requestTimeoutMs);
    networkManager->get(request);
}
