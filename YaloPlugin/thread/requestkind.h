#pragma once

#include <QNetworkRequest>

// The kind every request of YaloHttpThread carries; replies are routed by it.
enum RequestKind : int {
    KindDetails = 0,
    KindExit = 1,
    KindCameraList = 2,
    KindCropArea = 3,
    KindSetCropArea = 4,
    KindOpenCamera = 5,
    KindRecognition = 6,
    KindDeleteSku = 8,
    KindStudyRecognition = 9,
    KindCapture = 11,
    KindDeviceDetails = 12,
    KindUpgradeInfo = 13,
    KindBatchLearn = 15,
    KindBatchLearnProgress = 16,
    KindSyncAll = 18,
    KindCameraListForOpen = 19,
    KindPreLearn = 20,
    KindSetShopInfo = 21,
    KindSyncOnLearn = 22,
    KindModelInfo = 23,
    KindUpgradeModel = 24,
    KindFilterSkus = 26,
    KindNoLearn = 27,
    KindVersion = 28,
    KindThumbnailByName = 29,
    KindThumbnailsByNames = 30,
    KindLearn = 31,
    KindClearGallery = 32,
    KindExportGallery = 33,
    KindRestoreGallery = 34,
    KindUploadGallery = 35,
    KindDownloadGallery = 36,
    KindUploadPicture = 39,
    KindCloudToken = 40,
    KindSerialProtocols = 41,
    KindSerialOpen = 42,
    KindSerialClose = 43,
    KindSerialRead = 44,
    KindSerialZero = 45,
    KindSerialPeel = 46,
    KindScaleOpen = 47,
    KindScaleProtocols = 48,
    KindSwitchScaleProtocol = 49,
    KindScaleAdapt = 50,
};

// Work that the service answers only when it is done (a package written or
// read, a transfer to or from the cloud, the model replaced, a folder or a
// product list learned, learned data passed to a device). Such a request may
// take minutes: it gets no time-out, only a failure of the link ends it.
inline bool isLongWork(int kind)
{
    switch (kind) {
    case KindBatchLearn:
    case KindSyncAll:
    case KindPreLearn:
    case KindUpgradeModel:
    case KindExportGallery:
    case KindRestoreGallery:
    case KindUploadGallery:
    case KindDownloadGallery:
        return true;
    default:
        return false;
    }
}

// Request attributes: the kind, and the serial number of a recognition that
// has a learn pair waiting for its reply.
constexpr QNetworkRequest::Attribute kindAttribute = QNetworkRequest::User;
constexpr QNetworkRequest::Attribute learnSerialAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
// The number of a question for the device details, which its answer carries.
constexpr QNetworkRequest::Attribute detailsSerialAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);
// An upgrade question about the recognition model, not the program.
constexpr QNetworkRequest::Attribute upgradeModelAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 3);
// The device a request to pass the learned data on is for; its reply names it.
constexpr QNetworkRequest::Attribute syncAddressAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 4);
// The number every request gets, which its answer carries (whenAnswered).
constexpr QNetworkRequest::Attribute answerSerialAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 5);
