#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "camerainfo.h"
#include "goodslabeldata.h"
#include "serviceanswer.h"
#include "querytext.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;
class QWebSocket;

// Store name from the service's device details; printed on labels ("mdmc").
extern QString g_storeName;

// The front end's one client of the local recognition service: every request
// goes to http://<host>:<port>/yalo/<path> tagged with its kind, and every
// reply comes back as one signal. It also holds the WebSocket on which the
// service pushes the products of a scale transfer. Lives on the GUI thread;
// only the picture-path reply of kind 30 is parsed on the global thread pool.
// Its code is in files by concern: yalohttpthread.cpp (addresses, requests,
// reply routing, sys/), yalohttpthreadrecognition.cpp (recognition and
// learning), yalohttpthreadcamera.cpp, yalohttpthreadgallery.cpp (gallery and
// model), yalohttpthreadscale.cpp (scale protocols and transfer) and
// yalohttpthreadcloud.cpp (product pictures and the vendor cloud).
class YaloHttpThread : public QObject
{
    Q_OBJECT
public:
    explicit YaloHttpThread(QObject *parent = nullptr);
    ~YaloHttpThread() override;

    // The hub's client; before the hub has one, the latest client alive.
    static YaloHttpThread *current();

    // Defaults: 127.0.0.1, 47000 (or YALO_SERVICE_PORT) and the WebSocket on
    // 47001 (or YALO_SERVICE_WS_PORT); tests move them.
    void setServiceAddress(const QString &host, int port);
    void setWebSocketPort(int port);
    // A request that the service answers at once (a recognition, a
    // question) fails as timed out when no byte of its reply has come for
    // this long; 15000 ms unless set. Long work (isLongWork) has no time-out.
    void setRequestTimeout(int ms);
    // The time-out a request of this kind gets, in ms; 0: none.
    int requestTimeout(int kind) const;
    // Vendor cloud base address (picture upload, token); empty reads the
    // setting `cloudAddress` of `system_set` at each use.
    void setCloudAddress(const QString &address);
    // That address without a trailing "/"; empty when none is configured.
    QString cloudBase() const;

    // Both return the request's number, which its answer carries (whenAnswered).
    // The query's values are taken as typed and sent fully encoded.
    quint64 sendGetRequest(const QString &path, const int &kind, const QueryItems &query = QueryItems(),
                           bool captureManager = false);
    quint64 sendPostRequest(const QString &path, const int &kind, const QString &jsonBody,
                            const QueryItems &query = QueryItems(), bool captureManager = false);

    // Calls `handler` once, on the GUI thread, with the answer to the request
    // numbered `request` (what a request function returned): done, refused
    // with the service's reason, timed out, or unreachable. Nothing is called
    // when `context` is gone first. A request number of 0 (no request was
    // sent) is answered at once as unreachable.
    using AnswerHandler = std::function<void(const ServiceAnswer &)>;
    void whenAnswered(quint64 request, QObject *context, AnswerHandler handler);
    // What a person is told of an answer that is not success: the service's
    // own reason, or that the service did not answer or is not running.
    static QString failureText(const ServiceAnswer &answer);
    // The same in the interface's own words: a refusal says that the
    // service refused, never the service's (English) reason.
    static QString failureReason(const ServiceAnswer &answer);
    // The answer a reply body holds (Done for code 1, else Refused).
    static ServiceAnswer answerOf(const QByteArray &body);

    bool isCameraOpened() const { return cameraOpened; }
    // The shop's camera (its name), asked at each camera walk: the walk
    // tries it first.
    void setStoredCameraSource(std::function<QString()> source) { storedCamera = std::move(source); }
    void setCameraOpened(bool opened) { cameraOpened = opened; }

    // sys/
    Q_INVOKABLE virtual void requestDetails();
    Q_INVOKABLE quint64 requestDeviceDetails();
    Q_INVOKABLE quint64 requestDeviceDetails(int ignored);
    Q_INVOKABLE virtual void requestVersion();
    Q_INVOKABLE virtual void requestExit();
    Q_INVOKABLE quint64 requestSetShopInfo(const QString &name, const QString &contact, const QString &mobile);
    Q_INVOKABLE virtual quint64 requestUpgradeInfo(bool model);
    Q_INVOKABLE quint64 requestModelInfo();
    Q_INVOKABLE quint64 requestUpgradeModel();
    // cam/
    Q_INVOKABLE virtual void requestCameraList();
    Q_INVOKABLE void requestCameraListForOpen();
    // The camera list for a page to show: its cameraReply opens nothing
    // (cameraListToShow is true while it is emitted).
    quint64 requestCameraListToShow();
    bool cameraListToShow() const { return listToShowReplying; }
    Q_INVOKABLE quint64 requestOpenCamera(int id);
    Q_INVOKABLE virtual void requestCropArea();
    Q_INVOKABLE quint64 requestSetCropArea(int x, int y, int w, int h);
    Q_INVOKABLE void requestCapture();
    // ai/
    // Returns the request's number, which its reply carries (recReplyFor).
    Q_INVOKABLE quint64 requestRecognition(int top, int needRecImg, const QString &learnSkuId = QString(),
                                           const QString &learnProductName = QString());
    // The number of the last recognition sent, and of the recognition whose
    // reply recReply (or whose time-out requestTimedOut) is reporting (0
    // outside those), so that a window can tell its own reply from a late
    // one or another's.
    quint64 lastRecognitionRequest() const { return lastRecognitionSerial; }
    // A recognition (top 1) whose picture is learned as `code` once it is
    // answered. Returns the number whose answer (whenAnswered) is the
    // learn's; a recognition that failed answers it as refused (not
    // learned) with the recognition's reason.
    quint64 requestLearnByRecognition(int needRecImg, const QString &code, const QString &name);
    quint64 recognitionReplying() const { return replyingSerial; }
    // True while storeInfoReply answers a question asked before the shop's
    // details were last saved (requestSetShopInfo): it holds the old ones.
    bool staleDeviceDetailsReplying() const
    {
        return detailsReplyingSerial != 0 && detailsReplyingSerial <= shopSavedAfterDetails;
    }
    // True while upgradeInfoReply answers a question about the model
    // (requestUpgradeInfo with true), which is not the program's upgrade.
    bool upgradeInfoReplyForModel() const { return upgradeReplyForModel; }
    Q_INVOKABLE quint64 requestStudyRecognition();
    // ai/gallery/
    // With `recognitionId` (above 0) the learn names the recognition whose
    // picture is learned; else the service learns its latest one.
    Q_INVOKABLE quint64 requestLearn(const QString &skuId, const QString &productName, qint64 recognitionId = 0);
    quint64 requestLearnByRecIds(const QString &skuId, const QList<int> &recIds);
    Q_INVOKABLE quint64 requestNoLearn(const QString &skuId);
    Q_INVOKABLE quint64 requestSetLearnMode(const QString &learnMode);
    Q_INVOKABLE quint64 requestBatchLearn(const QString &path);
    Q_INVOKABLE virtual quint64 requestBatchLearnProgress();
    Q_INVOKABLE quint64 requestDeleteSku(const QString &skuId, int count);
    // The deletes of what one pick taught name the gallery it went into
    // (`gallery`, see learnedGallery; empty: not known): the service keeps
    // every sample of a gallery that replaced it (an import, a download),
    // whose ids may be the same.
    // Forgets the samples of `skuId` that a learn answered with ("sample_ids").
    quint64 requestDeleteSamples(const QString &skuId, const QList<qint64> &sampleIds,
                                 const QString &gallery = QString());
    // The samples a learn's answer names; empty when it names none.
    static QList<qint64> learnedSamples(const ServiceAnswer &answer);
    // Forgets the samples of `skuId` learned from the recognition
    // `recognitionId`: exactly what a learn of it taught, nothing when that
    // learn never happened.
    quint64 requestDeleteLearnedFrom(const QString &skuId, qint64 recognitionId, const QString &gallery = QString());
    // The gallery a learn's (or a recognition's) answer names; empty when
    // it names none.
    static QString learnedGallery(const ServiceAnswer &answer);
    // The gallery the service's latest answer named; empty before one did.
    QString knownGallery() const { return knownGalleryId; }
    // The recognition a learn named (requestLearnByRecognition's answer
    // carries it also when the learn was not answered); 0 when unknown.
    static qint64 learnedRecognition(const ServiceAnswer &answer);
    // The recognition id of a recognition reply; 0 when it has none.
    static qint64 recognitionIdOf(const QString &reply);
    Q_INVOKABLE quint64 requestExportGallery(const QString &packPath);
    Q_INVOKABLE quint64 requestRestoreGallery(const QString &unpackPath);
    Q_INVOKABLE virtual quint64 requestSyncOnLearn(int enable);
    Q_INVOKABLE quint64 requestSyncAll(const QString &ip);
    Q_INVOKABLE quint64 requestUploadGallery();
    Q_INVOKABLE quint64 requestDownloadGallery(const QString &excode);
    Q_INVOKABLE quint64 requestPreLearn(const QStringList &skuList, const QStringList &nameList, int preLearnType);
    Q_INVOKABLE virtual void requestFilterSkus(const QStringList &keepSkus);
    Q_INVOKABLE quint64 requestClearGallery();
    // serial/ (the front end reads the scale itself)
    Q_INVOKABLE void requestSerialProtocols(const QString &lang);
    Q_INVOKABLE void requestSerialOpen(const QString &devName, const QString &baudRate, int protocolIndex);
    Q_INVOKABLE void requestSerialClose();
    Q_INVOKABLE void requestSerialRead();
    Q_INVOKABLE void requestSerialZero();
    Q_INVOKABLE void requestSerialPeel();
    Q_INVOKABLE void requestSerialExitAsyncRead();
    QStringList serialProtocolList() const { return serialProtocols; }
    QStringList serialProtocolListTld() const { return serialProtocolsTld; }
    // scale/
    Q_INVOKABLE virtual quint64 requestScaleOpen(const QString &unitType);
    Q_INVOKABLE virtual void requestScaleProtocols(const QString &lang);
    Q_INVOKABLE quint64 requestScaleAdapt(int protocolIndex, const QString &lang);
    Q_INVOKABLE quint64 requestSwitchScaleProtocol(int protocolIndex, int adapt);
    Q_INVOKABLE virtual QStringList scaleProtocolCodes() const { return scaleCodes; }
    Q_INVOKABLE virtual QStringList scaleProtocolNames() const { return scaleNames; }
    // Product pictures and the vendor cloud.
    Q_INVOKABLE void requestThumbnailsByNames(const QStringList &names, const QString &lang);
    Q_INVOKABLE void requestThumbnailByName(const QString &id, const QString &name, const QString &lang);
    Q_INVOKABLE void uploadPicture(const QString &filePath);
    Q_INVOKABLE void requestCloudToken();

    // Kind-30 parser; runs on a pool thread and touches no member.
    static void thumbnailsByNamesReply(const QByteArray &body);
    void finishScaleTransfer();

    QString sdkVersion() const { return sdkVer; }
    QString modelVersion() const { return modelVer; }

    // What a clerk is told of a pre-learning reply (preLearnReply): the
    // failure with the service's message, "no parameters" for a count of -1,
    // the number of products learned when the reply gives one, else success
    // without a number.
    static QString preLearnReplyText(int code, const QString &result);
    // The same for the answer to one pre-learning request, also when the
    // service did not answer.
    static QString preLearnAnswerText(const ServiceAnswer &answer);

    // JSON string content of a text: quote, backslash and control characters escaped.
    static QString jsonEscaped(const QString &text);
    // The service's port: 47000, or YALO_SERVICE_PORT (read once).
    static int defaultServicePort();
    // The service's file of a recognition's picture (the plain file name its
    // reply gave). The service writes it just after replying: this waits up
    // to `waitMs` for it to appear, and returns the path either way. The
    // wait holds the calling thread, so there is no default: the screens
    // pass 0 and look for the file on a timer.
    static QString recognitionPictureFile(const QString &replyName, int waitMs);

signals:
    void initReply(int code);
    void areaReply(int x, int y, int w, int h, int area_w, int area_h);
    void recReply(QString &reply);
    // The same reply with the number of the request it answers.
    void recReplyFor(quint64 request, const QString &reply);
    void studyRecReply(QString &reply);
    void streamReply(QPixmap reply);
    void cameraReply(QList<CameraInfo> reply);
    void btlearnReply(bool result);
    void btProgressReply(int reply, QString estimate);
    void getFreqReply(QString &reply);
    void upgradeInfoReply(QString &ver, QString &url, QString &mode);
    void syncDataReply(QString ip);
    void preLearnReply(int code, QString &result);
    void storeInfoReply(QString &name, QString &contact, QString &tel);
    void checkNewModelUpdateReply(int result);
    void modelUpdateReply(int result);
    void openCameraFailed();
    void cameraIsBusy();
    void exportAiDataReply(bool success);
    void restoreAiDataReply(bool success, int result);
    void uploadAiDataReply(bool success, QString &excode);
    void downloadAiDataReply(bool success, int result);
    void getProductIconOnlineReply(QStringList &iconPathList, QString &productName, QString &productNameFiltered,
                                   QString &id);
    void serviceConnectError(bool error);
    // The products of a finished scale transfer, each with a code. The
    // catalogue, connected directly, stores them, fills in the codes and
    // names that `pr` did not hold yet and sets `stored` when `pr` took them
    // all (attachCatalogueToService); it removes from `products` those it
    // leaves out (a price that is no number), so they are not counted.
    void scaleProductsReceived(QList<GoodsLabelData> &products, QStringList &newCodes,
                               QStringList &newNames, bool &stored);
    void syncPrelearnProductList(QStringList &sku_list, QStringList &name_list);
    void syncProductsCount(int count);
    // A finished scale transfer whose `count` products `pr` did not take:
    // nothing was stored, so there is nothing to count, time or learn.
    void scaleTransferNotStored(int count);
    void scaleTransOpen(bool result);
    void scaleTransAdapt(QList<QString> &list);
    void scaleTransType();
    // A request that failed or got no complete reply in time, by its kind.
    void requestFailed(int kind);
    // A request that got no reply within its time-out (requestFailed follows):
    // the service is there but slow or stuck, which serviceConnectError does
    // not report.
    void requestTimedOut(int kind);

public slots:
    void httpFinishedSlot(QNetworkReply *reply);
    void serverWebSocketConnectedSlot();
    void serverWebSocketReceivedSlot(const QString &message);
    void serverWebSocketDisconnectedSlot();
    void scaleTransTimeout();

private:
    // A list of ids as the service reads it: "[1,2,3]".
    template <typename Id>
    static QString idListText(const QList<Id> &ids)
    {
        QStringList texts;
        for (Id id : ids)
            texts << QString::number(id);
        return QStringLiteral("[%1]").arg(texts.join(QLatin1Char(',')));
    }

    QNetworkRequest serviceRequest(const QString &path, int kind, const QueryItems &query) const;
    QNetworkAccessManager *managerFor(bool captureManager) const;
    void dispatch(int kind, const QByteArray &body, QNetworkReply *reply);
    void cameraListReply(const QByteArray &body);
    void cameraListForOpenReply(const QByteArray &body);
    void openCameraReply(const QByteArray &body);
    void captureReply(const QByteArray &body);
    void recognitionReply(const QByteArray &body, QNetworkReply *reply);
    void scaleProtocolsReply(const QByteArray &body);
    void scaleAdaptReply(const QByteArray &body);
    void serialProtocolsReply(const QByteArray &body);
    void thumbnailByNameReply(const QByteArray &body);

    QNetworkAccessManager *networkManager;
    QNetworkAccessManager *captureNetworkManager;
    QWebSocket *webSocket;
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("47000");
    QString sdkVer;
    QString modelVer;
    // Recognitions whose reply a learn waits for, by recognition number.
    struct LearnPair
    {
        QString code;
        QString name;
        quint64 answer = 0;   // the number the learn's answer goes to
    };
    QHash<quint64, LearnPair> learnPairs;
    void learnPairFailed(quint64 recognition, const ServiceAnswer &why);
    QString cloudToken;
    bool cameraOpened = false;
    bool cameraWalkActive = false;
    QList<int> cameraIds;
    std::function<QString()> storedCamera;
    QStringList pendingPictureNames;
    QStringList pendingPictureSearchNames;
    QStringList pendingPictureIds;
    QStringList serialProtocols;
    QStringList serialProtocolsTld;
    QStringList scaleNames;
    QStringList scaleCodes;
    QList<GoodsLabelData> scaleTransRecords;
    int cameraWalkIndex = 0;
    QTimer *scaleTransTimer;
    // Requests whose answer someone waits for, by request number.
    struct Waiting
    {
        QPointer<QObject> context;
        AnswerHandler handler;
    };
    QHash<quint64, Waiting> waitingAnswers;
    mutable quint64 lastRequestSerial = 0;
    void answer(quint64 request, const ServiceAnswer &answer);

    int webSocketPort = 47001;
    int requestTimeoutMs = 15000;
    QString cloudAddress;
    // Crop settings keep their order: a question for the crop area waits for
    // the settings sent before it, which may travel on another connection.
    int cropSetsInFlight = 0;
    bool cropAskWaiting = false;
    void cropSetFinished();
    quint64 lastRecognitionSerial = 0;
    QString knownGalleryId;   // see knownGallery
    quint64 replyingSerial = 0;       // set while recReply is emitted
    QSet<quint64> listsToShow;        // camera list requests of requestCameraListToShow
    bool listToShowReplying = false;  // set while cameraReply answers one of them
    quint64 lastDetailsSerial = 0;
    quint64 detailsReplyingSerial = 0; // set while storeInfoReply is emitted
    quint64 shopSavedAfterDetails = 0; // details asked up to this number predate the last save of the shop's
    QHash<quint64, QStringList> shopDetailsSent; // name, contact, mobile of each save in flight
    bool shopDetailsCleared = false;   // the shop's details are empty: an empty answer is theirs
    bool upgradeReplyForModel = false; // set while upgradeInfoReply is emitted
};
