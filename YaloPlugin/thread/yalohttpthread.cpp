// The service client's core: its addresses, building a request, routing a
// reply by its kind to its signal, and the service's own sys/ requests. The
// other requests and their replies are in the yalohttpthread*.cpp files by
// concern (recognition, camera, gallery, scale, cloud).

#include "yalohttpthread.h"

#include <QDebug>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>

#include "jsontext.h"
#include "hubinterface.h"
#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

// Store name shared with other code: a device-details answer sets it only when asked after the
// last save, and a save the service accepted sets it to the name that was sent.
QString g_storeName;

namespace {

// Most recently constructed client; current() falls back to it when the hub has none, and the
// destructor clears it only if it still points at that object.
YaloHttpThread *g_latestClient = nullptr;

// The serial serviceRequest stamped on the request; a request without that attribute gives 0,
// which whenAnswered never stores, so answer() finds no handler for it.
quint64 answerSerialOf(const QNetworkReply *reply)
{
    return reply->request().attribute(answerSerialAttribute).toULongLong();
}

// qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so that case falls
// back too; for example "8080" is used, while "0" or "70000" gives the fallback.
int environmentPort(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 && value < 65536 ? value : fallback;
}

} // namespace

// Read once per process through the static: a later change to the variable has no effect.
int YaloHttpThread::defaultServicePort()
{
    static const int servicePort = environmentPort("YALO_SERVICE_PORT", 47000);
    return servicePort;
}

// Both managers report to the same finished slot, so a reply is handled the same whichever manager
// sent it; managerFor picks between them by the captureManager flag.
YaloHttpThread::YaloHttpThread(QObject *parent)
    : QObject(parent)
    , networkManager(new QNetworkAccessManager(this))
    , captureNetworkManager(new QNetworkAccessManager(this))
    , webSocket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    , scaleTransTimer(new QTimer(this))
{
    qRegisterMetaType<CameraInfo>();
    qRegisterMetaType<QList<CameraInfo>>();
    // Read once, like the HTTP port; setWebSocketPort can still change it per client afterwards.
    static const int socketPort = environmentPort("YALO_SERVICE_WS_PORT", 47001);
    port = QString::number(defaultServicePort());
    webSocketPort = socketPort;

    connect(networkManager, &QNetworkAccessManager::finished, this, &YaloHttpThread::httpFinishedSlot);
    connect(captureNetworkManager, &QNetworkAccessManager::finished, this, &YaloHttpThread::httpFinishedSlot);
    connect(webSocket, &QWebSocket::connected, this, &YaloHttpThread::serverWebSocketConnectedSlot);
    connect(webSocket, &QWebSocket::textMessageReceived, this, &YaloHttpThread::serverWebSocketReceivedSlot);
    connect(webSocket, &QWebSocket::disconnected, this, &YaloHttpThread::serverWebSocketDisconnectedSlot);
    connect(scaleTransTimer, &QTimer::timeout, this, &YaloHttpThread::scaleTransTimeout);

    g_latestClient = this;
}

YaloHttpThread::~YaloHttpThread()
{
    if (g_latestClient == this)
        g_latestClient = nullptr;
}

// The hub's service client comes first; only when there is no hub, or it has no client, is the
// most recently constructed one returned, which may be null.
YaloHttpThread *YaloHttpThread::current()
{
    HubInterface *hub = HubInterface::instance();
    if (YaloHttpThread *hubClient = hub ? hub->serviceClient() : nullptr)
        return hubClient;
    return g_latestClient;
}

// Only requests built after this call use the new host and port; requests already sent keep their
// own URL.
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

// Kinds that isLongWork selects get 0, which setTransferTimeout treats as no time-out; every other
// kind gets the configured time-out.
int YaloHttpThread::requestTimeout(int kind) const
{
    return isLongWork(kind) ? 0 : requestTimeoutMs;
}

void YaloHttpThread::setCloudAddress(const QString &address)
{
    cloudAddress = address;
}

// ---- building requests ---------------------------------------------------

QNetworkRequest YaloHttpThread::serviceRequest(const QString &path, int kind, const QueryItems &query) const
{
    // One substitution, so a "%" inside the path is not substituted again.
    QUrl url(QStringLiteral("http://%1:%2/yalo/%3").arg(host, port, path), QUrl::TolerantMode);
    // The service reads "+" as a space: every value goes fully encoded.
    if (!query.isEmpty())
        url.setQuery(queryText(query), QUrl::StrictMode);
    // The kind attribute travels with the request and comes back on the reply, where
    // httpFinishedSlot routes by it.
    QNetworkRequest request(url);
    request.setAttribute(kindAttribute, kind);
    // A silent service ends in the time-out signal instead of waiting
    // forever; work that answers when it is done may take its time.
    request.setTransferTimeout(requestTimeout(kind));
    // Every built request takes the next serial, including device-details questions; senders
    // return it so a caller can pass it to whenAnswered.
    request.setAttribute(answerSerialAttribute, ++lastRequestSerial);
    return request;
}

QNetworkAccessManager *YaloHttpThread::managerFor(bool captureManager) const
{
    return captureManager ? captureNetworkManager : networkManager;
}

quint64 YaloHttpThread::sendGetRequest(const QString &path, const int &kind, const QueryItems &query,
                                       bool captureManager)
{
    const QNetworkRequest request = serviceRequest(path, kind, query);
    managerFor(captureManager)->get(request);
    return request.attribute(answerSerialAttribute).toULongLong();
}

// The body is sent as UTF-8 with a JSON content type; the query is encoded as for a GET.
quint64 YaloHttpThread::sendPostRequest(const QString &path, const int &kind, const QString &jsonBody,
                                        const QueryItems &query, bool captureManager)
{
    QNetworkRequest request = serviceRequest(path, kind, query);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    managerFor(captureManager)->post(request, jsonBody.toUtf8());
    return request.attribute(answerSerialAttribute).toULongLong();
}

// ---- answers to one request ----------------------------------------------

void YaloHttpThread::whenAnswered(quint64 request, QObject *context, AnswerHandler handler)
{
    // With no context or an empty handler nothing is stored, so a later answer to that serial is
    // dropped in answer().
    if (!context || !handler)
        return;
    // Serial 0 gets a default answer (Unreachable, not reached), delivered on a later pass of the
    // event loop in the context's thread and never from inside this call.
    if (request == 0) {
        QTimer::singleShot(0, context, [handler] { handler(ServiceAnswer()); });
        return;
    }
    waitingAnswers.insert(request, {QPointer<QObject>(context), std::move(handler)});
}

// The entry is removed before the handler runs, so each handler is called at most once, even when
// the handler sends new requests; if its context object is gone (the QPointer is null), the answer
// is dropped.
void YaloHttpThread::answer(quint64 request, const ServiceAnswer &answer)
{
    const auto waiting = waitingAnswers.find(request);
    if (waiting == waitingAnswers.end())
        return;
    const Waiting taken = waiting.value();
    waitingAnswers.erase(waiting);
    if (taken.context)
        taken.handler(answer);
}

// A body that is not a JSON object gives an empty reply and code 0, so it counts as Refused; only
// a whole-number code equal to 1 is Done, so {"code":1.5} is Refused.
ServiceAnswer YaloHttpThread::answerOf(const QByteArray &body)
{
    ServiceAnswer answer;
    answer.reply = bodyObject(body);
    answer.code = intMember(answer.reply, QStringLiteral("code"));
    answer.message = jsonTextMember(answer.reply, QStringLiteral("msg"));
    answer.state = answer.code == 1 ? ServiceAnswer::Done : ServiceAnswer::Refused;
    answer.reached = true;
    return answer;
}

QString YaloHttpThread::failureText(const ServiceAnswer &answer)
{
    switch (answer.state) {
    case ServiceAnswer::Done:
        return QString();
    case ServiceAnswer::Refused:
        return answer.message.isEmpty() ? tr("识别服务拒绝了请求") : answer.message;
    case ServiceAnswer::TimedOut:
        return tr("识别服务未响应");
    case ServiceAnswer::Unreachable:
        break;
    }
    return tr("识别服务未连接");
}

// Unlike failureText, a refusal gives the generic text here even when the service sent a message;
// the other states give the same text.
QString YaloHttpThread::failureReason(const ServiceAnswer &answer)
{
    if (answer.state == ServiceAnswer::Refused)
        return tr("识别服务拒绝了请求");
    return failureText(answer);
}

QString YaloHttpThread::jsonEscaped(const QString &text)
{
    return jsonStringContent(text);
}

// ---- handling replies ----------------------------------------------------

void YaloHttpThread::httpFinishedSlot(QNetworkReply *reply)
{
    // A reply whose request carried no kind attribute reads as 0.
    const int kind = reply->request().attribute(kindAttribute).toInt();
    // Called before the error check, so a crop-area request that fails also ends the pending set.
    if (kind == KindSetCropArea)
        cropSetFinished();
    if (reply->error() != QNetworkReply::NoError) {
        // The transfer time-out cancels the reply; nothing else here aborts one.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
                              || reply->error() == QNetworkReply::TimeoutError;
        // The error text holds the address, and a cloud address may hold a key.
        qDebug() << (timedOut ? "HTTP request timed out: kind" : "HTTP request failed: kind") << kind << "error"
                 << int(reply->error()) << "status"
                 << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // replyingSerial holds the recognition's learn serial only while requestTimedOut is
        // emitted, so a slot can compare it with its own; for other kinds it stays 0.
        if (timedOut) {
            // A window tells only the time-out of its own recognition.
            if (kind == KindRecognition)
                replyingSerial = reply->request().attribute(learnSerialAttribute).toULongLong();
            emit requestTimedOut(kind);
            replyingSerial = 0;
        }
        else
            emit serviceConnectError(false);
        // Emitted for every error, after the time-out or connection signal.
        emit requestFailed(kind);
        // deleteLater defers deletion to the event loop, so the reply is still read below.
        reply->deleteLater();
        // An error status is the service's own refusal; no status, no answer.
        const bool refused = !timedOut && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0;
        ServiceAnswer none = refused ? answerOf(reply->readAll()) : ServiceAnswer();
        none.state = timedOut ? ServiceAnswer::TimedOut : refused ? ServiceAnswer::Refused : ServiceAnswer::Unreachable;
        // Only a refused connection or an unknown host means the request cannot have reached the
        // service; any other error may have reached it.
        none.reached = reply->error() != QNetworkReply::ConnectionRefusedError
                       && reply->error() != QNetworkReply::HostNotFoundError;
        // A learn pair whose recognition failed has no picture to learn from.
        listsToShow.remove(answerSerialOf(reply));
        shopDetailsSent.remove(answerSerialOf(reply));
        if (kind == KindRecognition)
            learnPairFailed(reply->request().attribute(learnSerialAttribute).toULongLong(), none);
        answer(answerSerialOf(reply), none);
        return;
    }
    const QByteArray body = reply->readAll();
    // Replies carry the shop's contact and cloud tokens: only their size goes to the log.
    qDebug() << "reply kind" << kind << "status" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << "bytes" << body.size();
    // A gallery id learned from a successful answer is kept before any signal is emitted.
    const ServiceAnswer answered = answerOf(body);
    if (const QString gallery = learnedGallery(answered); !gallery.isEmpty())
        knownGalleryId = gallery;
    // The broadcast signals go out before the waiting handler runs; the upgrade case below relies
    // on the handler's entry still being present during dispatch.
    dispatch(kind, body, reply);
    reply->deleteLater();
    answer(answerSerialOf(reply), answered);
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
        // listToShowReplying is true only during cameraListReply and only if this request's serial
        // was recorded in listsToShow; the entry is removed either way.
        listToShowReplying = listsToShow.remove(answerSerialOf(reply));
        cameraListReply(body);
        listToShowReplying = false;
        break;
    case KindCropArea:
        // The area is reported only on code 1; a missing or non-integer member reads as 0.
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
        // Only an answer that is the shop's details replaces the stored ones:
        // a refusal, a service still starting, or one that holds no details
        // (a fresh or just restored service answers with empty texts) leaves
        // them alone.
        const QJsonObject info = object.value(QStringLiteral("deviceinfo")).toObject();
        const QStringList fields{QStringLiteral("storename"), QStringLiteral("storecontact"),
                                 QStringLiteral("storemobile")};
        // Example: code 1 with deviceinfo {"storename":"A"} passes, with absent fields read as
        // empty texts; a number in any field, or a deviceinfo that is not an object, fails the
        // check.
        bool details = code == 1 && object.value(QStringLiteral("deviceinfo")).isObject();
        bool anyText = false;
        for (const QString &field : fields) {
            const QJsonValue value = info.value(field);
            details = details && (value.isUndefined() || value.isString());
            anyText = anyText || !value.toString().isEmpty();
        }
        // Empty texts are the shop's details once the shop cleared them here.
        if (!details || (!anyText && !shopDetailsCleared)) {
            qDebug() << "device details answer without the shop's details, stored ones kept";
            break;
        }
        QString name = info.value(fields.at(0)).toString();
        QString contact = info.value(fields.at(1)).toString();
        QString mobile = info.value(fields.at(2)).toString();
        const quint64 detailsSerial = reply->request().attribute(detailsSerialAttribute).toULongLong();
        // An answer to a question asked before the shop's details were last
        // saved holds the old ones: labels keep the saved name.
        if (detailsSerial > shopSavedAfterDetails) {
            g_storeName = name;
            shopDetailsCleared = !anyText;
        }
        // Set only while the signal is emitted, so slots can tell which details question this
        // answers.
        detailsReplyingSerial = detailsSerial;
        emit storeInfoReply(name, contact, mobile);
        detailsReplyingSerial = 0;
        break;
    }
    case KindUpgradeInfo: {
        // An answer a window waits for (whenAnswered) is that window's alone:
        // the windows that take the broadcast would ask the same question again.
        if (waitingAnswers.contains(answerSerialOf(reply)))
            break;
        QString ver = jsonTextMember(object, QStringLiteral("ver"));
        QString url = jsonTextMember(object, QStringLiteral("url"));
        QString mode = jsonTextMember(object, QStringLiteral("mode"));
        // True only during the emit, for slots that ask whether the answer concerns the model
        // question.
        upgradeReplyForModel = reply->request().attribute(upgradeModelAttribute).toBool();
        emit upgradeInfoReply(ver, url, mode);
        upgradeReplyForModel = false;
        break;
    }
    case KindBatchLearn:
        emit btlearnReply(code == 1);
        break;
    case KindBatchLearnProgress:
        // Code 0 reports progress 120 with no estimate; any other code, even a refusal, reads
        // "process" and "estimate" from the reply.
        if (code == 0)
            emit btProgressReply(120, QString());
        else
            emit btProgressReply(intMember(object, QStringLiteral("process")), jsonTextMember(object, QStringLiteral("estimate")));
        break;
    case KindSyncAll:
        // Only a device the service really passed the data to is named.
        if (code == 1)
            emit syncDataReply(reply->request().attribute(syncAddressAttribute).toString());
        break;
    case KindCameraListForOpen:
        cameraListForOpenReply(body);
        break;
    case KindPreLearn: {
        QString message = jsonTextMember(object, QStringLiteral("msg"));
        emit preLearnReply(code, message);
        break;
    }
    case KindSetShopInfo: {
        // Taken: what was sent are the shop's details now, also when the shop
        // cleared them (the service then answers with empty texts).
        const QStringList sent = shopDetailsSent.take(answerSerialOf(reply));
        // The sent texts are taken whether or not the save succeeded; only code 1 with all three
        // texts updates the name and the cleared flag.
        if (code == 1 && sent.size() == 3) {
            g_storeName = sent.at(0);
            shopDetailsCleared = sent.join(QString()).isEmpty();
        }
        // Always asks again: the new question takes a details serial above shopSavedAfterDetails,
        // so its answer can update the stored name.
        requestDeviceDetails();
        break;
    }
    case KindModelInfo:
        // Failure is -2 here and -1 for the model upgrade below; on code 1 a missing "result"
        // reads as 0.
        emit checkNewModelUpdateReply(code == 1 ? intMember(object, QStringLiteral("result")) : -2);
        break;
    case KindUpgradeModel:
        emit modelUpdateReply(code == 1 ? intMember(object, QStringLiteral("result")) : -1);
        break;
    case KindVersion:
        // On any other code the earlier versions are kept.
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
        // This reply is judged by its "ok" member, not by "code"; without it the previous token
        // stays.
        if (object.value(QStringLiteral("ok")).toBool())
            cloudToken = jsonTextMember(object, QStringLiteral("token"));
        break;
    case KindSerialProtocols:
        serialProtocolsReply(body);
        break;
    case KindScaleOpen:
        // The socket is opened only when the service accepted the request, but scaleTransOpen
        // reports the outcome either way.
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

// ---- sys/ ------------------------------------------------------------------

void YaloHttpThread::requestDetails()
{
    sendGetRequest(QStringLiteral("sys/details"), KindDetails);
}

// Besides the answer serial, the request carries its own details serial, which the device-details
// case compares with the last save.
quint64 YaloHttpThread::requestDeviceDetails()
{
    QNetworkRequest request = serviceRequest(QStringLiteral("sys/details"), KindDeviceDetails, QueryItems());
    request.setAttribute(detailsSerialAttribute, ++lastDetailsSerial);
    networkManager->get(request);
    return request.attribute(answerSerialAttribute).toULongLong();
}

// The int argument is ignored.
quint64 YaloHttpThread::requestDeviceDetails(int)
{
    return requestDeviceDetails();
}

void YaloHttpThread::requestVersion()
{
    sendGetRequest(QStringLiteral("sys/version"), KindVersion);
}

void YaloHttpThread::requestExit()
{
    sendGetRequest(QStringLiteral("sys/exit"), KindExit);
}

quint64 YaloHttpThread::requestSetShopInfo(const QString &name, const QString &contact, const QString &mobile)
{
    // Recorded before sending, so every details question already sent counts as older than this
    // save.
    shopSavedAfterDetails = lastDetailsSerial;
    const quint64 request = sendGetRequest(QStringLiteral("sys/setshopinfo"), KindSetShopInfo,
                                           {{QStringLiteral("name"), name},
                                            {QStringLiteral("contact"), contact},
                                            {QStringLiteral("mobile"), mobile}});
    // Keyed by the answer serial; the reply or its failure removes the entry.
    shopDetailsSent.insert(request, {name, contact, mobile});
    return request;
}
